#include "analysis/rank_tables.h"

#include "state/database.h"
#include "state/global_state.h"
#include "state/schema.h"

namespace qv {

using namespace analysis;

QString classTableName(int classNumber) { return QString::number(classNumber); }

QString singleSubjectTableName(const QString &course) { return course + QStringLiteral("单科成绩排名"); }

QStringList analysisTablesToDrop(const QStringList &courses)
{
    QStringList out = {GradeRankTable, QStringLiteral("各班情况对比"), QStringLiteral("各班情况对比2"),
                       QStringLiteral("tempcjdb"), QStringLiteral("tempmcddb")};
    for (const QString &c : courses)
        out << singleSubjectTableName(c);
    for (int n = 1; n <= MaxClasses; ++n)
        out << classTableName(n);
    out << WorkTable;
    return out;
}

namespace analysis {

namespace {

// Hints the processor to fetch the stored cells of a row that will be
// written soon: rows are written in rank order, far apart in memory.
inline void prefetchRow(const void *p, size_t bytes)
{
    const char *c = static_cast<const char *>(p);
    for (size_t off = 0; off < bytes; off += 64)
        __builtin_prefetch(c + off);
}

// Binds a stored value as it was read, so it is written back unchanged.
void bindCell(Statement &ins, int i, const Cell &c)
{
    switch (c.kind) {
    case Cell::Null:
        ins.bindNull(i);
        break;
    case Cell::Int:
        ins.bindInt64(i, c.i);
        break;
    case Cell::Real:
        ins.bindDouble(i, c.d);
        break;
    case Cell::Text:
        ins.bindUtf8(i, c.s);
        break;
    case Cell::Blob:
        ins.bindBlob(i, c.s);
        break;
    }
}

QString placeholders(int n)
{
    QString marks;
    for (int i = 0; i < n; ++i)
        marks += i ? QStringLiteral(",?") : QStringLiteral("?");
    return marks;
}

QString rankTableCreateSql(const QString &table, const GradeData &g)
{
    QStringList defs;
    for (const ColumnInfo &c : g.columns)
        defs << (c.type.isEmpty() ? quoteName(c.name) : quoteName(c.name) + QLatin1Char(' ') + c.type);
    defs << quoteName(ClassRankColumn) + QStringLiteral(" single") << quoteName(GradeRankColumn) + QStringLiteral(" single");
    return QStringLiteral("create table %1(%2)").arg(quoteName(table), defs.join(QLatin1Char(',')));
}

}  // namespace

qint64 writeRankTable(Database &db, const QString &table, const GradeData &g, const RankTableRows &t)
{
    db.exec(rankTableCreateSql(table, g));
    const int ncol = int(g.columns.size());
    Statement ins(db, QStringLiteral("insert into %1 values(%2)").arg(quoteName(table), placeholders(ncol + 2)));
    constexpr size_t ahead = 8;
    for (size_t k = 0; k < t.rows.size(); ++k) {
        const int r = t.rows[k];
        if (k + ahead < t.rows.size()) {
            const int next = t.rows[k + ahead];
            prefetchRow(&g.cell(next, 0), sizeof(Cell) * size_t(g.nPass));
            prefetchRow(&g.score[size_t(next) * size_t(g.nScore)], sizeof(double) * size_t(g.nScore));
        }
        for (int j = 0; j < ncol; ++j) {
            const int s = g.scoreOfColumn[size_t(j)];
            if (s >= 0)
                ins.bindDouble(j + 1, g.sc(r, s));
            else
                bindCell(ins, j + 1, g.cell(r, g.passOfColumn[size_t(j)]));
        }
        ins.bindDouble(ncol + 1, t.classRank[k]);
        ins.bindDouble(ncol + 2, t.gradeRank[k]);
        ins.run();
    }
    const std::string mark = toUtf8(StatMark);
    for (const OutRow &o : t.extra) {
        for (int j = 0; j < ncol; ++j) {
            const int s = g.scoreOfColumn[size_t(j)];
            const int p = g.passOfColumn[size_t(j)];
            if (s >= 0)
                ins.bindDouble(j + 1, o.v[size_t(s)]);
            else if (p == g.passXh)
                ins.bindUtf8(j + 1, mark);
            else if (p == g.passXm)
                ins.bindUtf8(j + 1, o.name);
            else if (p == g.passBj && !o.cls.empty())
                ins.bindUtf8(j + 1, o.cls);
            else
                ins.bindNull(j + 1);
        }
        ins.bindNull(ncol + 1);
        ins.bindNull(ncol + 2);
        ins.run();
    }
    return qint64(t.rows.size() + t.extra.size());
}

qint64 writeSingleSubject(Database &db, const QString &course, const GradeData &g, const RankOrder &sorted,
                          const std::vector<double> &rank)
{
    const QString table = singleSubjectTableName(course);
    db.exec(QStringLiteral("create table %1(`学号` text(20),`姓名` text(10),`班级` text(12),%2 single,"
                           "`级名次` single)")
                .arg(quoteName(table), quoteName(course)));
    Statement ins(db, QStringLiteral("insert into %1 values(?,?,?,?,?)").arg(quoteName(table)));
    const std::vector<int> &order = sorted.order;
    constexpr size_t ahead = 8;
    for (size_t k = 0; k < order.size(); ++k) {
        const int r = order[k];
        if (k + ahead < order.size())
            prefetchRow(&g.cell(order[k + ahead], 0), sizeof(Cell) * size_t(g.nPass));
        bindCell(ins, 1, g.cell(r, g.passXh));
        bindCell(ins, 2, g.cell(r, g.passXm));
        bindCell(ins, 3, g.cell(r, g.passBj));
        ins.bindDouble(4, sorted.value[k]);
        ins.bindDouble(5, rank[k]);
        ins.run();
    }
    return qint64(order.size());
}

}  // namespace analysis

}  // namespace qv
