/*
 * Follows one student's results across examinations. chooseStudent finds the student in the
 * current 级名次 and copies that row into Table. collectTrend reads the same student's 级名次 row from
 * each exam: the open database, an earlier file of this program opened through openEarlier, or a
 * legacy Access file. It lines the values up under the current 级名次 columns, with the exam label in
 * the 学号 column. writeTrend stores these rows in Table, and trendChart reads one item back as
 * labels and values. A failing exam is told through the callbacks and left out, while the other
 * exams go on.
 */
#include "comparison/trend.h"

#include "analysis/rank_tables.h"
#include "state/access_reader.h"
#include "state/database.h"
#include "state/import_source.h"
#include "state/numbers.h"
#include "state/schema.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <limits>

namespace qv::trend {

namespace {

const QString Tip = QStringLiteral("操作提示");
const QString NumberColumn = QStringLiteral("学号");

QString shownPath(const QString &path) { return QDir::toNativeSeparators(path); }

// A stored 学号 as text: whole numbers without a decimal point.
QString numberTextOf(const QVariant &v) { return shownText(v).trimmed(); }

// The exact name is tried first, then a case-insensitive match, so a column spelled in another
// case still counts; -1 when absent.
int indexOfColumn(const QStringList &columns, const QString &name)
{
    const int exact = int(columns.indexOf(name));
    if (exact >= 0)
        return exact;
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Nothing is shown when no tell callback is set; every message carries the title 操作提示.
void tell(const LinkCallbacks &c, const QString &text)
{
    if (c.tell)
        c.tell(Tip, text);
}

// The 学号 of every row of 级名次 with its rowid, in table order.
void readNumbers(Database &db, QVector<QVariant> &numbers, QVector<qint64> &rowids)
{
    // The rowids are kept in step with the numbers, so the index findNumber returns can fetch the
    // full row.
    Statement s = db.prepare(QStringLiteral("select rowid, %1 from %2 order by rowid")
                                 .arg(quoteName(NumberColumn), quoteName(analysis::GradeRankTable)));
    while (s.next()) {
        rowids << s.columnInt64(0);
        numbers << s.value(1);
    }
}

// The student's row of 级名次 in a grade database of this program.
std::optional<ExamRow> readFromDatabase(Database &db, const QString &path, const QString &label,
                                        const QString &typed, const LinkCallbacks &callbacks)
{
    if (!db.tableExists(analysis::GradeRankTable)) {
        tell(callbacks, noRankTableText(path));
        return std::nullopt;
    }
    QVector<QVariant> numbers;
    QVector<qint64> rowids;
    readNumbers(db, numbers, rowids);
    // Numbers are matched here with findNumber rather than in SQL, so the exact-then-numeric rule
    // is the same for every kind of file.
    const int at = findNumber(numbers, typed);
    if (at < 0) {
        tell(callbacks, notFoundText(label, searchNumber(typed)));
        return std::nullopt;
    }
    const QueryResult q =
        db.query(QStringLiteral("select * from %1 where rowid = ?").arg(quoteName(analysis::GradeRankTable)), {rowids[at]});
    // A row that vanished between the two reads is told as not found.
    if (q.rows.isEmpty()) {
        tell(callbacks, notFoundText(label, searchNumber(typed)));
        return std::nullopt;
    }
    ExamRow row;
    row.columns = q.columns;
    for (const QVariant &v : q.rows.first())
        row.values << v;
    return row;
}

// The student's row of 级名次 in a legacy Access grade database.
std::optional<ExamRow> readFromAccess(const Exam &exam, const QString &typed, const LinkCallbacks &callbacks)
{
    ForeignTable t;
    try {
        t = readAccessTable(exam.path, analysis::GradeRankTable);
    } catch (const DbError &e) {
        // The error number chooses the message: TableMissing means no 级名次, NotGradeDatabase means
        // another kind of file, and anything else is told as unreadable with its description.
        if (e.number() == dberr::TableMissing)
            tell(callbacks, noRankTableText(exam.path));
        else if (e.number() == dberr::NotGradeDatabase)
            tell(callbacks, otherFileText(exam.label, exam.path));
        else
            tell(callbacks, unreadableText(exam.label, exam.path, e.description()));
        return std::nullopt;
    }
    ExamRow row;
    for (const ForeignColumn &c : t.columns)
        row.columns << c.name;
    // Without a 学号 column the number list stays empty and the student is told as not found.
    const int numberAt = indexOfColumn(row.columns, NumberColumn);
    QVector<QVariant> numbers;
    if (numberAt >= 0)
        for (const QVariantList &r : t.rows)
            numbers << r.value(numberAt);
    const int at = findNumber(numbers, typed);
    if (at < 0) {
        tell(callbacks, notFoundText(exam.label, searchNumber(typed)));
        return std::nullopt;
    }
    // The index lines up with t.rows because the numbers were collected from every row in order.
    row.values = t.rows[at];
    return row;
}

}  // namespace

// An earlier file of this program, asking for its password while it needs one.
std::unique_ptr<Database> openEarlier(const Exam &exam, const LinkCallbacks &callbacks)
{
    QString password;
    bool again = false;
    // The first try uses an empty password. After WrongPassword the callback is asked, with again
    // false the first time and true afterwards. An empty answer or a missing callback returns
    // null; any other error is told and returns null.
    for (;;) {
        try {
            return openSourceDatabase(exam.path, password);
        } catch (const DbError &e) {
            if (e.number() == dberr::NotGradeDatabase) {
                tell(callbacks, otherFileText(exam.label, exam.path));
                return nullptr;
            }
            if (e.number() != dberr::WrongPassword) {
                tell(callbacks, unreadableText(exam.label, exam.path, e.description()));
                return nullptr;
            }
        }
        password = callbacks.password ? callbacks.password(exam.path, again).trimmed() : QString();
        again = true;
        if (password.isEmpty())
            return nullptr;  // the user gave up: this exam is left out
    }
}

// For example, earlierLabel(2) gives "第2次".
QString earlierLabel(int n) { return QStringLiteral("第%1次").arg(n); }
QString currentLabel() { return QStringLiteral("本次"); }

QString searchNumber(const QString &typed)
{
    const QString t = typed.trimmed();
    return isNumeric(t) ? studentNumberText(t) : t;
}

// First match in list order wins. Typed "7" matches a stored 7 in the first pass. Typed "007"
// fails that pass but matches in the second, because both numeric forms are "7". Empty text and
// StatMark give -1 at once.
int findNumber(const QVector<QVariant> &numbers, const QString &typed)
{
    const QString shown = typed.trimmed();
    // A statistic row (学号 ******) is never a student.
    if (shown.isEmpty() || shown == StatMark)
        return -1;
    for (int i = 0; i < numbers.size(); ++i)
        if (numberTextOf(numbers[i]) == shown)
            return i;
    // A number that is no number ("A12") is looked for as typed only.
    if (!isNumeric(shown))
        return -1;
    const QString numeric = searchNumber(shown);
    for (int i = 0; i < numbers.size(); ++i) {
        const QString t = numberTextOf(numbers[i]);
        if (isNumeric(t) && studentNumberText(t) == numeric)
            return i;
    }
    return -1;
}

QString chooseProblemText(ChooseProblem problem, const QString &number)
{
    switch (problem) {
    case ChooseProblem::NoNumber:
        return QStringLiteral("学号都没有，怎么查？！");
    case ChooseProblem::NoRankTable:
        return QStringLiteral("成绩库中没有“级名次”表！请确定成绩是否进行过分析。如果没有分析过，"
                              "就请使用“成绩分析页面”的“生成统计表”功能后，再行使用本功能。");
    case ChooseProblem::NotFound:
        return notFoundText(currentLabel(), number);
    // None and Database give no text here; a Database failure carries its own text in the result's
    // error.
    default:
        return {};
    }
}

ChooseResult chooseStudent(Database &db, const QString &typed)
{
    ChooseResult r;
    r.student.typed = typed.trimmed();
    r.student.number = searchNumber(typed);
    if (r.student.typed.isEmpty()) {
        r.problem = ChooseProblem::NoNumber;
        return r;
    }
    try {
        Database::Transaction t(db);
        // Table is emptied first, and the transaction is committed even when 级名次 or the student is
        // missing, so an earlier student's row never stays behind.
        if (db.tableExists(Table))
            db.exec(QStringLiteral("delete from %1").arg(quoteName(Table)));
        if (!db.tableExists(analysis::GradeRankTable)) {
            t.commit();
            r.problem = ChooseProblem::NoRankTable;
            return r;
        }
        QVector<QVariant> numbers;
        QVector<qint64> rowids;
        readNumbers(db, numbers, rowids);
        const int at = findNumber(numbers, r.student.typed);
        if (at < 0) {
            t.commit();
            r.problem = ChooseProblem::NotFound;
            return r;
        }
        // Made again from 级名次, so that its columns are always those of
        // the analysis now in the file.
        db.dropTableIfExists(Table);
        db.selectInto(Table, QStringLiteral("select * from %1 where rowid = ?").arg(quoteName(analysis::GradeRankTable)),
                      {rowids[at]});
        // The name and class are read back from the copied row; the class goes through
        // numberTextOf, so a stored 3 shows as "3".
        const QueryResult q = db.query(QStringLiteral("select %1, %2 from %3")
                                           .arg(quoteName(QStringLiteral("姓名")), quoteName(QStringLiteral("班级")),
                                                quoteName(Table)));
        if (!q.rows.isEmpty()) {
            r.student.name = q.rows[0][0].toString().trimmed();
            r.student.klass = numberTextOf(q.rows[0][1]);
        }
        t.commit();
    } catch (const DbError &e) {
        r.problem = ChooseProblem::Database;
        r.error = e.text();
    }
    return r;
}

std::optional<ExamRow> readExam(Database &current, const Exam &exam, const QString &typed,
                                const LinkCallbacks &callbacks)
{
    // An empty path stands for the current examination, read from the open database.
    if (exam.path.isEmpty()) {
        try {
            return readFromDatabase(current, current.path(), exam.label, typed, callbacks);
        } catch (const DbError &e) {
            tell(callbacks, unreadableText(exam.label, current.path(), e.description()));
            return std::nullopt;
        }
    }
    // Plain and Encrypted files go on to openEarlier below; Access files go to the Access reader.
    // Unreadable is told as a missing file or one that cannot be opened, and any other kind is
    // told as not a grade database.
    switch (fileKind(exam.path)) {
    case FileKind::Plain:
    case FileKind::Encrypted:
        break;
    case FileKind::Access:
        return readFromAccess(exam, typed, callbacks);
    case FileKind::Unreadable:
        tell(callbacks, unreadableText(exam.label, exam.path,
                                       QFileInfo::exists(exam.path) ? QStringLiteral("文件无法打开")
                                                                    : QStringLiteral("文件不存在")));
        return std::nullopt;
    default:
        tell(callbacks, otherFileText(exam.label, exam.path));
        return std::nullopt;
    }
    const std::unique_ptr<Database> db = openEarlier(exam, callbacks);
    if (!db)
        return std::nullopt;
    try {
        return readFromDatabase(*db, exam.path, exam.label, typed, callbacks);
    } catch (const DbError &e) {
        tell(callbacks, unreadableText(exam.label, exam.path, e.description()));
        return std::nullopt;
    }
}

// Returns one value per column of the current 级名次, matched by name in the exam's row; a column the
// exam lacks becomes a null QVariant. For example, columns 学号, 姓名, 语文 and an earlier row without
// 语文 give {"第1次", name, null}.
QVariantList trendRow(const QStringList &columns, const QString &label, const ExamRow &row)
{
    QVariantList out;
    out.reserve(columns.size());
    for (const QString &c : columns) {
        if (c == NumberColumn) {
            out << label;
            continue;
        }
        const int at = indexOfColumn(row.columns, c);
        out << (at >= 0 ? row.values.value(at) : QVariant());
    }
    return out;
}

TrendTable collectTrend(Database &current, const QString &typed, const QVector<Exam> &exams,
                        const LinkCallbacks &callbacks)
{
    // The columns come from the current 级名次. When it is missing, every exam ends in skipped, yet
    // readExam still runs for each exam and may tell its messages.
    TrendTable t;
    if (current.tableExists(analysis::GradeRankTable))
        t.columns = current.columnNames(analysis::GradeRankTable);
    for (const Exam &e : exams) {
        const std::optional<ExamRow> row = readExam(current, e, typed, callbacks);
        if (row && !t.columns.isEmpty())
            t.rows << trendRow(t.columns, e.label, *row);
        else
            t.skipped << e.label;
    }
    return t;
}

void writeTrend(Database &db, const TrendTable &table)
{
    Database::Transaction t(db);
    const bool exists = db.tableExists(Table);
    // With no columns the stored trend is only emptied.
    if (table.columns.isEmpty()) {
        if (exists)
            db.exec(QStringLiteral("delete from %1").arg(quoteName(Table)));
        t.commit();
        return;
    }
    // The same columns in the same order keep the table and delete its rows. Otherwise it is made
    // again, empty, with the layout of 级名次 copied through "where 0".
    if (exists && db.columnNames(Table) == table.columns) {
        db.exec(QStringLiteral("delete from %1").arg(quoteName(Table)));
    } else {
        db.dropTableIfExists(Table);
        db.selectInto(Table, QStringLiteral("select * from %1 where 0").arg(quoteName(analysis::GradeRankTable)));
    }
    QStringList names, marks;
    for (const QString &c : table.columns) {
        names << quoteName(c);
        marks << QStringLiteral("?");
    }
    // The insert names every column, so values go by name in TrendTable column order.
    Statement insert = db.prepare(QStringLiteral("insert into %1(%2) values(%3)")
                                      .arg(quoteName(Table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    for (const QVariantList &row : table.rows)
        insert.run(row);
    t.commit();
}

QString noRankTableText(const QString &path)
{
    return QStringLiteral("成绩库") + shownPath(path) +
           QStringLiteral("中没有“级名次”表！请确定成绩是否进行过分析。如果没有分析过，"
                          "就请使用“成绩分析页面”的“生成统计表”功能后，再行使用本功能。");
}

QString notFoundText(const QString &label, const QString &number)
{
    return label + QStringLiteral("成绩中没有找到学号为 ") + number + QStringLiteral(" 的学生！请确定学号是否正确。");
}

QString otherFileText(const QString &label, const QString &path)
{
    return label + QStringLiteral("成绩的文件 ") + shownPath(path) +
           QStringLiteral(" 不是成绩数据库（本程序的成绩数据库或旧版的 Access 成绩库），这次成绩不能关联，已略过。");
}

QString unreadableText(const QString &label, const QString &path, const QString &why)
{
    return label + QStringLiteral("成绩的文件 ") + shownPath(path) + QStringLiteral(" 无法读取（") + why +
           QStringLiteral("），这次成绩已略过。");
}

std::optional<TrendChart> trendChart(Database &db, const QString &name, const QString &item)
{
    // Returns nullopt only when Table is missing; an empty Table gives a chart with no points.
    if (!db.tableExists(Table))
        return std::nullopt;
    TrendChart c;
    c.item = item;
    c.title = name + QStringLiteral("的") + item + QStringLiteral("成绩发展走势图  ");
    const QueryResult q = db.query(QStringLiteral("select * from %1 order by rowid").arg(quoteName(Table)));
    const int labelAt = indexOfColumn(q.columns, NumberColumn);
    const int valueAt = indexOfColumn(q.columns, item);
    for (const QVector<QVariant> &r : q.rows) {
        c.labels << (labelAt >= 0 ? numberTextOf(r[labelAt]) : QString());
        const QVariant v = valueAt >= 0 ? r[valueAt] : QVariant();
        // Null or blank text becomes NaN rather than zero. A missing item column gives NaN for
        // every row, because its value stays a null QVariant.
        const bool blank = v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
        c.values << (blank ? std::numeric_limits<double>::quiet_NaN() : valueOf(v));
    }
    return c;
}

// True only for the two rank columns, 级名次 and 班名次.
bool isRankItem(const QString &item)
{
    return item == QStringLiteral("级名次") || item == QStringLiteral("班名次");
}

// Offers the courses, then 总分 and 级名次; 班名次 is not among the items.
QStringList chartItems(const QStringList &courses)
{
    return QStringList(courses) << QStringLiteral("总分") << QStringLiteral("级名次");
}

}  // namespace qv::trend
