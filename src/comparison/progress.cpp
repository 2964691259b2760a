/*
 * Computes 进退步 from two 级名次 tables. readRanks and readEarlierRanks turn the current database and
 * an earlier file into RankedStudent lists. matchProgress pairs those lists into rows plus
 * per-class and grade summaries, and writeProgress replaces the 进退步 table with the result.
 * buildProgress runs these steps in that order and stops before writing when either side can't be
 * read, reporting through Result; problems with the earlier file are told through the callbacks'
 * tell. viewQuery builds the query that shows the written table.
 */
#include "comparison/progress.h"

#include "analysis/rank_tables.h"
#include "state/access_reader.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/numbers.h"
#include "state/schema.h"

#include <QFileInfo>
#include <QHash>

#include <map>

namespace qv::progress {

namespace {

const QString NumberColumn = QStringLiteral("学号");
const QString NameColumn = QStringLiteral("姓名");
const QString ClassColumn = QStringLiteral("班级");
// The rank column follows the analysis code's own name for it, so reading uses the same heading
// that 级名次 was written with.
const QString RankColumn = analysis::GradeRankColumn;

int indexOfColumn(const QStringList &names, const QString &name)
{
    // An exact name wins. Otherwise the first column equal to it ignoring case is used, and -1
    // means the column is absent.
    const int exact = int(names.indexOf(name));
    if (exact >= 0)
        return exact;
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A rank as stored (a number, or its text in an older file); none when blank.
std::optional<double> rankOf(const QVariant &v)
{
    // shownText lets a stored number and its text form both pass through val. A blank or all-space
    // cell gives no rank rather than 0.
    const QString t = shownText(v).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return val(t);
}

// The student rows of a 级名次 read as columns and rows.
QVector<RankedStudent> studentsOf(const QStringList &names, const QList<QVariantList> &rows)
{
    const int xh = indexOfColumn(names, NumberColumn);
    const int xm = indexOfColumn(names, NameColumn);
    const int bj = indexOfColumn(names, ClassColumn);
    const int mc = indexOfColumn(names, RankColumn);
    QVector<RankedStudent> out;
    // Without a 学号 column no row can be keyed, so the result is empty. The other three columns are
    // optional and leave blanks, or no rank, when they are absent.
    if (xh < 0)
        return out;
    for (const QVariantList &r : rows) {
        RankedStudent s;
        s.number = shownText(r.value(xh)).trimmed();
        if (s.number == StatMark)
            continue;  // a statistic row is no student
        s.name = xm >= 0 ? shownText(r.value(xm)).trimmed() : QString();
        s.klass = bj >= 0 ? r.value(bj) : QVariant();
        s.rank = mc >= 0 ? rankOf(r.value(mc)) : std::nullopt;
        out << s;
    }
    return out;
}

QVector<RankedStudent> readFromDatabase(Database &db)
{
    // Ordering by rowid keeps the table's stored order, which the result rows, and in turn 进退步,
    // follow.
    const QueryResult q = db.query(QStringLiteral("select * from %1 order by rowid").arg(quoteName(analysis::GradeRankTable)));
    return studentsOf(q.columns, q.rows);
}

const QString Tip = QStringLiteral("操作提示");

void tell(const trend::LinkCallbacks &c, const QString &text)
{
    // Without a tell callback the message is dropped.
    if (c.tell)
        c.tell(Tip, text);
}

// A 学号 in its numeric form ("0123" -> "123"); empty for one that is no number.
QString numericForm(const QString &number) { return isNumeric(number) ? studentNumberText(number) : QString(); }

// The earlier rows by one kind of key: the first row of each 学号 and 姓名,
// the rows of each 学号, and how many current students hold each 学号.
struct KeyIndex {
    QHash<QString, int> byNumberAndName;
    QHash<QString, QVector<int>> byNumber;
    QHash<QString, int> currentCount;

    // The NUL character separates the parts, so 学号 "1" with 姓名 "23" and 学号 "12" with 姓名 "3" make
    // different keys.
    static QString pair(const QString &number, const QString &name) { return number + QChar(0) + name; }

    // The earlier row of this key and name; -1 when none fits.
    int find(const QString &key, const QString &name) const
    {
        if (key.isEmpty())
            return -1;
        const auto both = byNumberAndName.constFind(pair(key, name));
        if (both != byNumberAndName.constEnd())
            return *both;
        const auto alone = byNumber.constFind(key);
        // Falling back to 学号 alone needs exactly one earlier row and exactly one current student
        // holding it. With duplicates on either side the name cannot decide, so no match is made.
        if (alone != byNumber.constEnd() && alone->size() == 1 && currentCount.value(key) == 1)
            return alone->first();
        return -1;
    }
};

}  // namespace

QStringList columns()
{
    return {NumberColumn, NameColumn, ClassColumn, BeforeColumn, NowColumn, ChangeColumn};
}

QVector<RankedStudent> readRanks(Database &db)
{
    // Checked first so that a missing table reports dberr::TableMissing with a readable message,
    // not a failed select.
    if (!db.tableExists(analysis::GradeRankTable))
        throw DbError(dberr::TableMissing, QStringLiteral("找不到表“%1”。").arg(analysis::GradeRankTable));
    return readFromDatabase(db);
}

std::optional<QVector<RankedStudent>> readEarlierRanks(const QString &path, const trend::LinkCallbacks &callbacks)
{
    const QString label = QStringLiteral("上次");
    // Plain and encrypted files leave the switch and are opened as databases below. The Access
    // branch returns from inside its try, so it never reaches the Unreadable case.
    switch (fileKind(path)) {
    case FileKind::Plain:
    case FileKind::Encrypted:
        break;
    case FileKind::Access: {
        // The older program's file, read in a process of its own.
        try {
            const ForeignTable t = readAccessTable(path, analysis::GradeRankTable);
            QStringList names;
            for (const ForeignColumn &c : t.columns)
                names << c.name;
            return studentsOf(names, t.rows);
        } catch (const DbError &e) {
            // The DbError number picks the message: no 级名次 table, a file that is not a grade
            // database, or any other read failure with its description.
            if (e.number() == dberr::TableMissing)
                tell(callbacks, trend::noRankTableText(path));
            else if (e.number() == dberr::NotGradeDatabase)
                tell(callbacks, trend::otherFileText(label, path));
            else
                tell(callbacks, trend::unreadableText(label, path, e.description()));
            return std::nullopt;
        }
    }
    case FileKind::Unreadable:
        // The message tells apart a path that does not exist from one that exists but cannot be
        // opened.
        tell(callbacks, trend::unreadableText(label, path,
                                              QFileInfo::exists(path) ? QStringLiteral("文件无法打开")
                                                                      : QStringLiteral("文件不存在")));
        return std::nullopt;
    default:
        tell(callbacks, trend::otherFileText(label, path));
        return std::nullopt;
    }
    // openEarlier reports its own failures through the callbacks, so a null result only needs to
    // return nullopt.
    const std::unique_ptr<Database> db = trend::openEarlier({path, label}, callbacks);
    if (!db)
        return std::nullopt;
    try {
        if (!db->tableExists(analysis::GradeRankTable)) {
            tell(callbacks, trend::noRankTableText(path));
            return std::nullopt;
        }
        return readFromDatabase(*db);
    } catch (const DbError &e) {
        tell(callbacks, trend::unreadableText(label, path, e.description()));
        return std::nullopt;
    }
}

ProgressTable matchProgress(const QVector<RankedStudent> &current, const QVector<RankedStudent> &earlier)
{
    // Each 学号 and 姓名 names its first row in table order.
    KeyIndex shown, numeric;
    // Only the first earlier row of each 学号 and 姓名 pair is indexed, so later duplicates are never
    // matched by pair. byNumber still lists every row, so duplicates block the 学号-alone fallback.
    for (int i = 0; i < earlier.size(); ++i) {
        const RankedStudent &e = earlier[i];
        // A 学号 that is not numeric gets no numeric key and can only match through its shown form.
        const QString n = numericForm(e.number);
        if (!e.number.isEmpty()) {
            if (!shown.byNumberAndName.contains(KeyIndex::pair(e.number, e.name)))
                shown.byNumberAndName.insert(KeyIndex::pair(e.number, e.name), i);
            shown.byNumber[e.number] << i;
        }
        if (!n.isEmpty()) {
            if (!numeric.byNumberAndName.contains(KeyIndex::pair(n, e.name)))
                numeric.byNumberAndName.insert(KeyIndex::pair(n, e.name), i);
            numeric.byNumber[n] << i;
        }
    }
    // These counts feed the one-to-one rule that KeyIndex::find applies to 学号 alone.
    for (const RankedStudent &c : current) {
        if (!c.number.isEmpty())
            ++shown.currentCount[c.number];
        const QString n = numericForm(c.number);
        if (!n.isEmpty())
            ++numeric.currentCount[n];
    }

    ProgressTable t;
    std::map<int, Summary> classes;
    Summary grade;
    std::map<int, double> classSums;
    double gradeSum = 0;
    for (const RankedStudent &c : current) {
        ProgressRow row;
        row.number = c.number;
        row.name = c.name;
        row.klass = c.klass;
        row.now = c.rank;
        // The shown text is tried before the numeric form. For example, "0123" against an earlier
        // "123" fails the first lookup and matches on "123" in the second.
        int at = shown.find(c.number, c.name);
        if (at < 0)
            at = numeric.find(numericForm(c.number), c.name);
        if (at >= 0)
            row.before = earlier[at].rank;
        // A class outside 1..MaxClasses still gets its row, but it counts only in the grade
        // summary.
        const int k = classOf(c.klass);
        const bool inClass = k >= 1 && k <= MaxClasses;
        // Every class met gets a summary, even when none of its students matches; such a summary
        // keeps no average.
        if (inClass && !classes.count(k))
            classes[k].klass = k;
        if (row.before && row.now) {
            // For example, earlier rank 30 and now 20 give a change of 10, counted as progressed.
            // Earlier 20 and now 30 give -10, counted as regressed.
            const double change = *row.before - *row.now;
            row.change = change;
            ++t.matched;
            // The grade summary always counts. The class pointer is null outside the class range
            // and is skipped.
            for (Summary *s : {&grade, inClass ? &classes[k] : nullptr}) {
                if (!s)
                    continue;
                ++s->matched;
                if (change > 0)
                    ++s->progressed;
                else if (change < 0)
                    ++s->regressed;
                else
                    ++s->unchanged;
            }
            gradeSum += change;
            if (inClass)
                classSums[k] += change;
        }
        t.rows << row;
    }
    // std::map keeps the classes in ascending number, which is the order the summaries take. The
    // grade summary (klass 0) is appended last.
    for (auto &[k, s] : classes) {
        // For example, three matched students with changes 5, -2 and 1 average 4/3, stored as
        // 1.33.
        if (s.matched > 0)
            s.average = round2(classSums[k] / s.matched);
        t.summaries << s;
    }
    if (grade.matched > 0)
        grade.average = round2(gradeSum / grade.matched);
    t.summaries << grade;
    return t;
}

void writeProgress(Database &db, const ProgressTable &table)
{
    Database::Transaction tr(db);
    // The table is dropped and created anew on every call. The commit comes only after every row
    // is inserted.
    db.dropTableIfExists(Table);
    db.exec(QStringLiteral("create table %1(%2 text(20),%3 text(10),%4 text(12),%5 single,%6 single,%7 single)")
                .arg(quoteName(Table), quoteName(NumberColumn), quoteName(NameColumn), quoteName(ClassColumn),
                     quoteName(BeforeColumn), quoteName(NowColumn), quoteName(ChangeColumn)));
    Statement insert = db.prepare(QStringLiteral("insert into %1 values(?,?,?,?,?,?)").arg(quoteName(Table)));
    // Missing ranks become null cells rather than 0.
    const auto opt = [](const std::optional<double> &v) { return v ? QVariant(*v) : QVariant(); };
    for (const ProgressRow &r : table.rows)
        insert.run({r.number, r.name, r.klass, opt(r.before), opt(r.now), opt(r.change)});
    for (const Summary &s : table.summaries) {
        // A class summary is labelled with its number and the grade summary with GradeScope. Each
        // scope writes four rows, in the order progressed, regressed, unchanged, average.
        const QString scope = s.klass > 0 ? QString::number(s.klass) : GradeScope;
        insert.run({StatMark, Progressed, scope, QVariant(), QVariant(), s.progressed});
        insert.run({StatMark, Regressed, scope, QVariant(), QVariant(), s.regressed});
        insert.run({StatMark, Unchanged, scope, QVariant(), QVariant(), s.unchanged});
        insert.run({StatMark, Average, scope, QVariant(), QVariant(), opt(s.average)});
    }
    tr.commit();
}

QString noRankTableText()
{
    return QStringLiteral("成绩库中没有“级名次”表！请确定成绩是否进行过分析。如果没有分析过，"
                          "就请使用“成绩分析页面”的“生成统计表”功能后，再行使用本功能。");
}

Result buildProgress(Database &current, const QString &earlierPath, const trend::LinkCallbacks &callbacks)
{
    Result r;
    QVector<RankedStudent> now;
    try {
        // A missing 级名次 is its own problem, so the caller can show noRankTableText instead of a
        // database error.
        if (!current.tableExists(analysis::GradeRankTable)) {
            r.problem = Problem::NoRankTable;
            return r;
        }
        now = readRanks(current);
    } catch (const DbError &e) {
        r.problem = Problem::Database;
        r.error = e.text();
        r.errorNumber = e.number();
        return r;
    }
    // The earlier file is read only after the current one succeeds. A nullopt means the reason was
    // already told.
    const std::optional<QVector<RankedStudent>> before = readEarlierRanks(earlierPath, callbacks);
    if (!before) {
        r.problem = Problem::Earlier;
        return r;
    }
    r.table = matchProgress(now, *before);
    // A write failure keeps the matched table in the result but marks the problem as Database.
    try {
        writeProgress(current, r.table);
    } catch (const DbError &e) {
        r.problem = Problem::Database;
        r.error = e.text();
        r.errorNumber = e.number();
    }
    return r;
}

TableQuery viewQuery(int klass, Order order)
{
    TableQuery q(Table);
    // A klass of 0 or below applies no filter, so every class is shown.
    if (klass > 0)
        q.where(ClassColumn, TableQuery::Match::Class, klass);
    // Students first, summary rows after them in table order; the order
    // chosen applies to the students only, those without a 进退 last.
    q.rowsLast(NumberColumn, StatMark);
    // Order::Rank adds no sort and keeps table order. The other two orders sort 进退 with nulls last
    // and keep the summary rows out of the sort.
    if (order != Order::Rank) {
        TableQuery::Order o;
        o.column = ChangeColumn;
        o.descending = order == Order::MostProgress;
        o.nullsLast = true;
        o.apartColumn = NumberColumn;
        o.apartValue = StatMark;
        q.order.push_back(o);
    }
    return q;
}

}  // namespace progress
