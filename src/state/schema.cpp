/*
 * Builds the create statements for the fixed tables, reads kcinfo and xxnjinfo into records,
 * checks whether a course name is acceptable, and fills fsdinfo with default score bands.
 * writeDefaultBands reads the courses through readCourseTable, so kcinfo must already hold the
 * courses. resetBands drops and recreates fsdinfo and refills it inside one transaction.
 */
#include "state/schema.h"

#include "state/database.h"
#include "state/decimal.h"
#include "state/global_state.h"
#include "state/numbers.h"

namespace qv {

QString kcinfoCreateSql()
{
    return QStringLiteral("create table `kcinfo`(`课程` text(20),`总分` single,`及格分` single,"
                          "`优秀分` single,`极低分` single)");
}

QString fsdinfoCreateSql()
{
    return QStringLiteral("create table `fsdinfo`(`区间` text(10),`课程` text(20),`最小 >=` single,"
                          "`最大 <` single)");
}

QString xxnjinfoCreateSql()
{
    return QStringLiteral("create table `xxnjinfo`(`学校` text(40),`年级` text(20))");
}

QString xscjCreateSql(const QStringList &courses)
{
    QString clause;
    // The course columns go between 班级 and 总分 in list order: ["语文","数学"] gives `语文` single,`数学`
    // single,`总分` single.
    for (const QString &c : courses)
        clause += quoteName(c) + QStringLiteral(" single,");
    return QStringLiteral("create table `xscj`(`学号` text(20),`姓名` text(10),`班级` text(12),") + clause +
           QStringLiteral("`总分` single)");
}

QVector<CourseRecord> readCourseTable(Database &db)
{
    QVector<CourseRecord> rows;
    Statement s = db.prepare(QStringLiteral("select * from %1 order by rowid").arg(quoteName(tbl::kcinfo)));
    // A course table edited elsewhere may lack a mark column: its marks read 0.
    const int name = s.columnIndex(QStringLiteral("课程"));
    // Only the 课程 column is required.
    if (name < 0)
        throw DbError(dberr::FieldMissing, QStringLiteral("在此集合中找不到项目“%1”。").arg(QStringLiteral("课程")));
    const int marks[] = {s.columnIndex(QStringLiteral("总分")), s.columnIndex(QStringLiteral("及格分")),
                         s.columnIndex(QStringLiteral("优秀分")), s.columnIndex(QStringLiteral("极低分"))};
    // A missing mark column reads as 0. Null reads as 0, and a text value is read by val().
    auto mark = [&](int k) { return marks[k] < 0 ? 0.0 : valueOf(s.value(marks[k])); };
    while (s.next())
        rows.push_back({s.value(name).toString(), mark(0), mark(1), mark(2), mark(3)});
    return rows;
}

std::optional<SchoolRecord> readSchoolRecord(Database &db)
{
    if (!db.tableExists(tbl::xxnjinfo))
        return std::nullopt;
    const QueryResult r = db.query(QStringLiteral("select %1, %2 from %3 order by rowid limit 1")
                                       .arg(quoteName(QStringLiteral("学校")), quoteName(QStringLiteral("年级")),
                                            quoteName(tbl::xxnjinfo)));
    if (r.rows.isEmpty())
        return std::nullopt;
    return SchoolRecord{r.rows[0][0].toString(), r.rows[0][1].toString()};
}

QString courseNameProblem(const QString &name, const QStringList &existing)
{
    const QString t = name.trimmed();
    if (t.isEmpty())
        return QStringLiteral("课程名称不能为空。");
    // The limit of 20 matches the text(20) of 课程 in kcinfo.
    if (name.size() > 20)
        return QStringLiteral("课程名称“%1”太长了，最多只能有20个字。").arg(name);
    static const QStringList fixed = {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("班级"),
                                      QStringLiteral("总分"), QStringLiteral("考号")};
    // The comparisons ignore case, so "Math" clashes with an existing "math".
    for (const QString &f : fixed)
        if (name.compare(f, Qt::CaseInsensitive) == 0)
            return QStringLiteral("“%1”是成绩表的固定栏目，不能用作课程名称。").arg(name);
    for (const QString &e : existing)
        if (name.compare(e, Qt::CaseInsensitive) == 0)
            return QStringLiteral("课程“%1”重复了，同一个课程名称只能用一次。").arg(name);
    return {};
}

void writeDefaultBands(Database &db)
{
    Database::Transaction t(db);
    Statement ins = db.prepare(QStringLiteral("insert into `fsdinfo` values(?,?,?,?)"));
    // Worked example for full 100: d is 10. Band 1 is 100 to 100. Band k runs from 100-10(k-1) up
    // to 100-10(k-2), so band 2 is 90 to 100 and band 6 is 50 to 60. The values are computed in
    // float and passed through storeSingle, as the single columns hold them.
    auto writeSix = [&](const QString &course, float full) {
        const float d = full / 10.0f;
        ins.run({QStringLiteral("1"), course, storeSingle(full), storeSingle(full)});
        for (int k = 2; k <= 6; ++k) {
            const float lo = full - d * float(k - 1);
            const float hi = full - d * float(k - 2);
            ins.run({QString::number(k), course, storeSingle(lo), storeSingle(hi)});
        }
    };
    // The 总分 bands use the full scores added up in table order, taken from sum.single().
    ScoreSum sum;
    for (const CourseRecord &course : readCourseTable(db)) {
        const float full = float(course.full);
        sum.add(course.full);
        writeSix(course.name, full);
    }
    writeSix(QStringLiteral("总分"), float(sum.single()));
    t.commit();
}

void resetBands(Database &db)
{
    Database::Transaction t(db);
    // Dropping, recreating and refilling happen in one transaction.
    db.dropTableIfExists(tbl::fsdinfo);
    db.exec(fsdinfoCreateSql());
    writeDefaultBands(db);
    t.commit();
}

}  // namespace qv
