#include "settings/course_settings.h"

#include "entry/maintenance.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/import_source.h"
#include "state/numbers.h"
#include "state/schema.h"

namespace qv {

void createGradeDatabase(const QString &path)
{
    auto db = Database::create(path);
    try {
        db->exec(kcinfoCreateSql());
    } catch (const DbError &) {
        // an existing kcinfo is kept
    }
}

AddCourse addCourse(Database &db, const QString &name, const CourseMarks &marks, QString *problem)
{
    if (marks.full == 0)
        return AddCourse::BadFull;
    const QStringList existing = readCourseNames(db);
    for (const QString &e : existing)
        if (e.compare(name, Qt::CaseInsensitive) == 0 || e.trimmed() == name.trimmed())
            return AddCourse::Duplicate;
    if (existing.size() >= MaxCourses)
        return AddCourse::TooMany;
    const QString why = courseNameProblem(name, existing);
    if (!why.isEmpty()) {
        if (problem)
            *problem = why;
        return AddCourse::BadName;
    }
    db.exec(QStringLiteral("insert into `kcinfo` values(?,?,?,?,?)"),
            {name, storeSingle(marks.full), storeSingle(marks.pass), storeSingle(marks.excellent),
             storeSingle(marks.low)});
    return AddCourse::Added;
}

bool modifyCourse(Database &db, const QString &name, const CourseMarks &marks)
{
    if (!db.scalar(QStringLiteral("select 1 from `kcinfo` where rtrim(`课程`)=rtrim(?)"), {name}))
        return false;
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

// Carries the import rows of TestTable into the new xscj.
void carryImport(Database &db, const QStringList &courses)
{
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
        for (int i = 0; i < courses.size(); ++i) {
            const QVariant cell = read.value(3 + i);
            if (cell.isNull() || cell.toString().trimmed().isEmpty())
                v << QVariant();
            else
                v << storeSingle(float(valueOf(cell)));
        }
        ins.run(v);
    }
}

}  // namespace

FinishResult finishCourses(Database &db, bool newDatabase, bool importPending)
{
    const QStringList courses = readCourseNames(db);
    // Refuse names that cannot be columns before anything is dropped.
    QStringList seen;
    for (const QString &c : courses) {
        const QString why = courseNameProblem(c, seen);
        if (!why.isEmpty())
            return {false, false, why + QStringLiteral("请先在课程设置中改正它，再按“完 成”。")};
        seen << c;
    }
    if (courses.size() > MaxCourses)
        return {false, false, QStringLiteral("课程最多只能设置20门，请先删除多余的课程，再按“完 成”。")};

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
            db.selectInto(tbl::tempxscj, QStringLiteral("select * from %1 order by rowid").arg(quoteName(tbl::xscj)));
            db.dropTable(tbl::xscj);
            db.exec(xscjCreateSql(courses));
            const QStringList old = db.columnNames(tbl::tempxscj);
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
        return {false, false, QStringLiteral("成绩表没有能重建，原有的成绩数据保持不变。") + e.text()};
    }
    return {};
}

}  // namespace qv
