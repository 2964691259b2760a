#include "state/schema.h"

#include "state/database.h"
#include "state/global_state.h"
#include "state/numbers.h"

namespace qv {

QString kcinfoCreateSql()
{
    return QStringLiteral("create table \"kcinfo\"(\"课程\" text(20),\"总分\" single,\"及格分\" single,"
                          "\"优秀分\" single,\"极低分\" single)");
}

QString fsdinfoCreateSql()
{
    return QStringLiteral("create table \"fsdinfo\"(\"区间\" text(10),\"课程\" text(20),\"最小 >=\" single,"
                          "\"最大 <\" single)");
}

QString xxnjinfoCreateSql()
{
    return QStringLiteral("create table \"xxnjinfo\"(\"学校\" text(40),\"年级\" text(20))");
}

QString xscjCreateSql(const QStringList &courses)
{
    QString clause;
    for (const QString &c : courses)
        clause += quoteName(c) + QStringLiteral(" single,");
    return QStringLiteral("create table \"xscj\"(\"学号\" text(20),\"姓名\" text(10),\"班级\" text(12),") + clause +
           QStringLiteral("\"总分\" single)");
}

QString courseNameProblem(const QString &name, const QStringList &existing)
{
    const QString t = name.trimmed();
    if (t.isEmpty())
        return QStringLiteral("课程名称不能为空。");
    if (name.size() > 20)
        return QStringLiteral("课程名称“%1”太长了，最多只能有20个字。").arg(name);
    static const QStringList fixed = {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("班级"),
                                      QStringLiteral("总分"), QStringLiteral("考号")};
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
    Statement ins = db.prepare(QStringLiteral("insert into fsdinfo values(?,?,?,?)"));
    auto writeSix = [&](const QString &course, float full) {
        const float d = full / 10.0f;
        ins.run({QStringLiteral("1"), course, storeSingle(full), storeSingle(full)});
        for (int k = 2; k <= 6; ++k) {
            const float lo = full - d * float(k - 1);
            const float hi = full - d * float(k - 2);
            ins.run({QString::number(k), course, storeSingle(lo), storeSingle(hi)});
        }
    };
    float sum = 0.0f;
    Statement s = db.prepare(QStringLiteral("select \"课程\", \"总分\" from kcinfo order by rowid"));
    QVector<QPair<QString, float>> rows;
    while (s.next())
        rows.push_back({s.value(0).toString(), float(valueOf(s.value(1)))});
    for (const auto &[course, full] : rows) {
        sum += full;
        writeSix(course, full);
    }
    writeSix(QStringLiteral("总分"), sum);
    t.commit();
}

void resetBands(Database &db)
{
    Database::Transaction t(db);
    db.dropTableIfExists(tbl::fsdinfo);
    db.exec(fsdinfoCreateSql());
    writeDefaultBands(db);
    t.commit();
}

}  // namespace qv
