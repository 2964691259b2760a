/*
 * Keeps the course list in kcinfo and rebuilds the score table xscj to match it. addCourse,
 * modifyCourse and deleteCourse edit kcinfo rows directly, with names compared with trailing
 * blanks ignored. finishCourses reads the list back and checks every name, then in one transaction
 * replaces xscj with a table holding those course columns. Students and scores come from the
 * import table TestTable for a new database, or from a copy of the old xscj in tempxscj; totals
 * are then recomputed and bands reset. untakenScoreColumns lets the caller ask first when import
 * columns would be left behind.
 */
#include "settings/course_settings.h"

#include "entry/maintenance.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/import_source.h"
#include "state/numbers.h"
#include "state/schema.h"

#include <QHash>

namespace qv {

void createGradeDatabase(const QString &path)
{
    // Only the kcinfo statement is guarded; a failure of Database::create itself reaches the
    // caller.
    auto db = Database::create(path);
    try {
        db->exec(kcinfoCreateSql());
    } catch (const DbError &) {
        // an existing kcinfo is kept
    }
}

AddCourse addCourse(Database &db, const QString &name, const CourseMarks &marks, QString *problem)
{
    // The checks run in a fixed order: a zero full mark is reported before a duplicate, and a
    // duplicate before TooMany or a bad name. No refusal inserts anything, and only BadName fills
    // `problem`.
    if (marks.full == 0)
        return AddCourse::BadFull;
    const QStringList existing = readCourseNames(db);
    // A duplicate is a case-insensitive match ("Math" against "math") or a match after trimming
    // both ("语文 " against "语文").
    for (const QString &e : existing)
        if (e.compare(name, Qt::CaseInsensitive) == 0 || e.trimmed() == name.trimmed())
            return AddCourse::Duplicate;
    // The count is taken before the insert, so kcinfo stops growing at MaxCourses rows.
    if (existing.size() >= MaxCourses)
        return AddCourse::TooMany;
    const QString why = courseNameProblem(name, existing);
    if (!why.isEmpty()) {
        if (problem)
            *problem = why;
        return AddCourse::BadName;
    }
    // The insert names no columns, so it relies on kcinfo having exactly name, full, pass,
    // excellent and low in that order; each mark is stored as a single.
    db.exec(QStringLiteral("insert into `kcinfo` values(?,?,?,?,?)"),
            {name, storeSingle(marks.full), storeSingle(marks.pass), storeSingle(marks.excellent),
             storeSingle(marks.low)});
    return AddCourse::Added;
}

bool modifyCourse(Database &db, const QString &name, const CourseMarks &marks)
{
    // The existence check lets the function return false without touching kcinfo.
    if (!db.scalar(QStringLiteral("select 1 from `kcinfo` where rtrim(`课程`)=rtrim(?)"), {name}))
        return false;
    // Only the first matching row (lowest rowid) is updated, whereas deleteCourse removes every
    // matching row.
    db.exec(QStringLiteral("update `kcinfo` set `总分`=?,`及格分`=?,`优秀分`=?,`极低分`=? where rowid="
                           "(select min(rowid) from `kcinfo` where rtrim(`课程`)=rtrim(?))"),
            {storeSingle(marks.full), storeSingle(marks.pass), storeSingle(marks.excellent), storeSingle(marks.low),
             name});
    return true;
}

bool deleteCourse(Database &db, const QString &name)
{
    if (!db.scalar(QStringLiteral("select 1 from `kcinfo` where rtrim(`课程`)=rtrim(?)"), {name}))
        return false;
    db.exec(QStringLiteral("delete from `kcinfo` where rtrim(`课程`)=rtrim(?)"), {name});
    return true;
}

namespace {

// An imported cell as a score: blank stays blank, anything else its numeric
// value as a single.
QVariant importedScore(const QVariant &cell)
{
    // Null or whitespace-only cells become null: " " stays blank, while "85" becomes 85 stored as
    // a single.
    if (cell.isNull() || cell.toString().trimmed().isEmpty())
        return QVariant();
    return storeSingle(float(valueOf(cell)));
}

// The columns of an import that are never scores of a course.
const QStringList &importFixedColumns()
{
    static const QStringList fixed = {QStringLiteral("学号"), QStringLiteral("考号"), QStringLiteral("姓名"),
                                      QStringLiteral("性别"), QStringLiteral("班级"), QStringLiteral("总分"),
                                      QStringLiteral("名次")};
    return fixed;
}

// A course set after the import, with no column in the old xscj, takes the
// scores of the TestTable column of its name: each student of xscj gets the
// values of the first TestTable row with the same 学号 (and the same 姓名
// when several rows have that 学号).
void carryLaterCourses(Database &db, const QStringList &courses)
{
    if (courses.isEmpty())
        return;
    const QStringList have = db.columnNames(tbl::TestTable);
    QStringList select;
    // A 学号 or 姓名 column missing from TestTable is selected as null, so the value positions 0 and 1
    // stay fixed.
    for (const QString &c : {QStringLiteral("学号"), QStringLiteral("姓名")})
        select << (have.contains(c) ? quoteName(c) : QStringLiteral("null"));
    for (const QString &c : courses)
        select << quoteName(c);
    struct Source {
        QString name;
        QVariantList scores;
    };
    // Rows are read in rowid order, so front() of each list is the first TestTable row with that
    // trimmed 学号.
    QHash<QString, QVector<Source>> byNumber;
    {
        Statement read = db.prepare(QStringLiteral("select %1 from %2 order by rowid")
                                        .arg(select.join(QLatin1Char(',')), quoteName(tbl::TestTable)));
        while (read.next()) {
            Source s{importedText(read.value(1)).toString().trimmed(), {}};
            for (int i = 0; i < courses.size(); ++i)
                s.scores << importedScore(read.value(2 + i));
            byNumber[importedText(read.value(0)).toString().trimmed()] << s;
        }
    }
    QStringList sets;
    for (const QString &c : courses)
        sets << quoteName(c) + QStringLiteral("=?");
    Statement write = db.prepare(
        QStringLiteral("update `xscj` set %1 where rowid=?").arg(sets.join(QLatin1Char(','))));
    Statement students = db.prepare(QStringLiteral("select rowid,`学号`,`姓名` from `xscj` order by rowid"));
    // Updates are gathered first and run only after the select over xscj has finished stepping.
    std::vector<std::pair<qint64, QVariantList>> changes;
    while (students.next()) {
        const auto it = byNumber.constFind(students.value(1).toString().trimmed());
        // A student whose 学号 has no TestTable row is left out, keeping whatever the new columns
        // hold.
        if (it == byNumber.constEnd())
            continue;
        // With one row that row is used. With several, the first whose 姓名 equals the student's
        // trimmed name wins, else the first row: rows (12, A) and (12, B) give student 12 B the
        // second row's scores.
        const Source *match = &it->front();
        if (it->size() > 1)
            for (const Source &s : *it)
                if (s.name == students.value(2).toString().trimmed()) {
                    match = &s;
                    break;
                }
        changes.push_back({students.columnInt64(0), match->scores});
    }
    for (auto &[rowid, values] : changes) {
        // The rowid goes last, matching the final ? of "where rowid=?".
        values << rowid;
        write.run(values);
    }
}

// Carries the import rows of TestTable into the new xscj.
void carryImport(Database &db, const QStringList &courses)
{
    // Without TestTable nothing is carried, and the new xscj stays empty.
    if (!db.tableExists(tbl::TestTable))
        return;
    const QStringList have = db.columnNames(tbl::TestTable);
    QStringList cols = {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("班级")};
    QStringList select;
    for (const QString &c : cols)
        select << (have.contains(c) ? quoteName(c) : QStringLiteral("null"));
    for (const QString &c : courses)
        select << (have.contains(c) ? quoteName(c) : QStringLiteral("null"));
    QStringList target;
    for (const QString &c : cols + courses)
        target << quoteName(c);
    QString marks;
    // One placeholder per target column: 3 fixed columns plus 2 courses give "?,?,?,?,?".
    for (int i = 0; i < target.size(); ++i)
        marks += i ? QStringLiteral(",?") : QStringLiteral("?");
    Statement ins = db.prepare(
        QStringLiteral("insert into %1(%2) values(%3)").arg(quoteName(tbl::xscj), target.join(QLatin1Char(',')), marks));
    Statement read = db.prepare(
        QStringLiteral("select %1 from %2 order by rowid").arg(select.join(QLatin1Char(',')), quoteName(tbl::TestTable)));
    while (read.next()) {
        QVariantList v;
        // 学号, 姓名 and 班级 are texts: a number read from a sheet is
        // written as the number rules write it (3, not 3.0).
        for (int i = 0; i < 3; ++i)
            v << importedText(read.value(i));
        for (int i = 0; i < courses.size(); ++i)
            v << importedScore(read.value(3 + i));
        ins.run(v);
    }
}

}  // namespace

QStringList untakenScoreColumns(Database &db, const QStringList &courses)
{
    QStringList out;
    if (!db.tableExists(tbl::TestTable))
        return out;
    for (const QString &c : db.columnNames(tbl::TestTable)) {
        // Blank-named columns, the fixed columns and courses that already take a column are never
        // counted.
        if (c.trimmed().isEmpty() || importFixedColumns().contains(c) || courses.contains(c))
            continue;
        Statement s = db.prepare(QStringLiteral("select %1 from %2 where %1 is not null")
                                     .arg(quoteName(c), quoteName(tbl::TestTable)));
        while (s.next()) {
            const QVariant v = s.value(0);
            // A value counts when it is stored as a number or its text is numeric. The first such
            // value adds the column and stops the scan.
            const bool number = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong ||
                                v.typeId() == QMetaType::Int || isNumeric(v.toString());
            if (number) {
                out << c;
                break;
            }
        }
    }
    return out;
}

QString untakenScoresQuestion(const QStringList &columns)
{
    return QStringLiteral("导入的数据中，“") + columns.join(QStringLiteral("”、“")) +
           QStringLiteral("”这些列里有成绩，但没有同名的课程，按“是”继续的话，这些成绩不会转入成绩表。\n"
                          "如果要用这些成绩，就按“否”，设定与列名相同的课程后再按“完 成”。");
}

FinishResult finishCourses(Database &db, bool newDatabase, bool importPending)
{
    const QStringList courses = readCourseNames(db);
    // Refuse names that cannot be columns before anything is dropped.
    QStringList seen;
    for (const QString &c : courses) {
        // Each name is checked only against the names before it, so the first name is checked
        // against an empty list and a later repeat is refused.
        const QString why = courseNameProblem(c, seen);
        if (!why.isEmpty())
            return {false, false, why + QStringLiteral("请先在课程设置中改正它，再按“完 成”。")};
        seen << c;
    }
    // A list longer than MaxCourses is refused only after every name has passed.
    if (courses.size() > MaxCourses)
        return {false, false, QStringLiteral("课程最多只能设置20门，请先删除多余的课程，再按“完 成”。")};

    // Every drop and insert below runs inside t; commit is the last step, after totals and bands.
    Database::Transaction t(db);
    try {
        if (newDatabase) {
            db.dropTableIfExists(tbl::xscj);
            db.exec(xscjCreateSql(courses));
            if (importPending)
                carryImport(db, courses);
        } else {
            // A fresh copy of the current table, never a stale one.
            db.dropTableIfExists(tbl::tempxscj);
            // Any leftover tempxscj is dropped first, so the copy always reflects the current
            // xscj, in rowid order.
            db.selectInto(tbl::tempxscj, QStringLiteral("select * from %1 order by rowid").arg(quoteName(tbl::xscj)));
            db.dropTable(tbl::xscj);
            db.exec(xscjCreateSql(courses));
            const QStringList old = db.columnNames(tbl::tempxscj);
            // Only 学号, 姓名, 班级 and the courses the old table already had are copied; new courses
            // start blank.
            QStringList cols = {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("班级")};
            for (const QString &c : courses)
                if (old.contains(c))
                    cols << c;
            QStringList quoted;
            for (const QString &c : cols)
                quoted << quoteName(c);
            const QString list = quoted.join(QLatin1Char(','));
            db.exec(QStringLiteral("insert into %1(%2) select %2 from %3 order by rowid")
                        .arg(quoteName(tbl::xscj), list, quoteName(tbl::tempxscj)));
            // While the import rows are kept, a course set later takes them.
            if (db.tableExists(tbl::TestTable)) {
                const QStringList imported = db.columnNames(tbl::TestTable);
                QStringList later;
                for (const QString &c : courses)
                    if (!old.contains(c) && imported.contains(c) && !importFixedColumns().contains(c))
                        later << c;
                carryLaterCourses(db, later);
            }
        }
        // The carried-over students get their totals over the new course list.
        refreshTotals(db, courses, true);
        resetBands(db);
        t.commit();
    } catch (const DbError &e) {
        // In use inside this program (3211) or by another one (busy until the
        // commit gave up): the same answer, press 完 成 again later.
        if (e.number() == dberr::TableInUse || e.number() == dberr::FileInUse)
            return {false, true,
                    QStringLiteral("表正在使用，不能删除！") +
                        (e.reopened() ? QStringLiteral("\n") + e.description() : QString())};
        // Any other DbError is returned with ok false and its text appended after the notice.
        return {false, false, QStringLiteral("成绩表没有能重建，原有的成绩数据保持不变。") + e.text()};
    }
    // The default FinishResult means done: ok true, tableInUse false and an empty message.
    return {};
}

}  // namespace qv
