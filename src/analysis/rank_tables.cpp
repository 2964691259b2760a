/*
 * Names the tables a statistics run builds or drops, and writes the rows of a rank table (级名次 or
 * one class table) and of a single-subject ranking table through BulkInsert. Each writer first
 * creates its table with a plain create statement and then fills it row by row, with 1-based
 * parameter positions matching the declared column order. Student rows are read from GradeData in
 * ranking order, so consecutive rows lie far apart in memory; each writer hints the cells of the
 * row eight places ahead. writeRankTable then appends the statistic rows from
 * RankTableRows::extra, and both writers call finish before reading the row count.
 */
#include "analysis/rank_tables.h"

#include "state/database.h"
#include "state/global_state.h"
#include "state/schema.h"

namespace qv {

using namespace analysis;

// The name is just the decimal number: class 12 writes to a table named "12".
QString classTableName(int classNumber) { return QString::number(classNumber); }

QString singleSubjectTableName(const QString &course) { return course + QStringLiteral("单科成绩排名"); }

QStringList analysisTablesToDrop(const QStringList &courses)
{
    // Fixed tables come first, then one single-subject table per course, then a table for every
    // class number from 1 to MaxClasses, whether or not that class has students, and WorkTable
    // last.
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
    // One hint per 64-byte step: a 200-byte row gets hints at offsets 0, 64, 128 and 192.
    for (size_t off = 0; off < bytes; off += 64)
        __builtin_prefetch(c + off);
}

QString rankTableCreateSql(const QString &table, const GradeData &g)
{
    QStringList defs;
    // A column without a declared type is created with only its quoted name.
    for (const ColumnInfo &c : g.columns)
        defs << (c.type.isEmpty() ? quoteName(c.name) : quoteName(c.name) + QLatin1Char(' ') + c.type);
    // The two rank columns follow every xscj column, so they sit at parameter positions ncol+1 and
    // ncol+2.
    defs << quoteName(ClassRankColumn) + QStringLiteral(" single") << quoteName(GradeRankColumn) + QStringLiteral(" single");
    return QStringLiteral("create table %1(%2)").arg(quoteName(table), defs.join(QLatin1Char(',')));
}

}  // namespace

qint64 writeRankTable(Database &db, const QString &table, const GradeData &g, const RankTableRows &t)
{
    db.exec(rankTableCreateSql(table, g));
    const int ncol = int(g.columns.size());
    BulkInsert ins(db, table, ncol + 2, qint64(t.rows.size() + t.extra.size()));
    constexpr size_t ahead = 8;
    for (size_t k = 0; k < t.rows.size(); ++k) {
        const int r = t.rows[k];
        // The last eight rows have no row eight places ahead, so they get no hint.
        if (k + ahead < t.rows.size()) {
            const int next = t.rows[k + ahead];
            prefetchRow(&g.cell(next, 0), sizeof(Cell) * size_t(g.nPass));
            prefetchRow(&g.score[size_t(next) * size_t(g.nScore)], sizeof(double) * size_t(g.nScore));
        }
        // Parameters are 1-based: column j goes to j+1. A column with a score index takes its
        // value from the score array, and any other column copies its stored cell.
        for (int j = 0; j < ncol; ++j) {
            const int s = g.scoreOfColumn[size_t(j)];
            if (s >= 0)
                ins.setDouble(j + 1, g.sc(r, s));
            else
                setCell(ins, j + 1, g.cell(r, g.passOfColumn[size_t(j)]));
        }
        ins.setDouble(ncol + 1, t.classRank[k]);
        ins.setDouble(ncol + 2, t.gradeRank[k]);
        ins.endRow();
    }
    // Converted once here, because every statistic row writes the same mark.
    const std::string mark = toUtf8(StatMark);
    for (const OutRow &o : t.extra) {
        // For a statistic row, score columns take o.v at their score index. 学号 gets StatMark, 姓名
        // the row name, and 班级 the class text only when it is non-empty. No value is set for the
        // other columns or for the two rank columns.
        for (int j = 0; j < ncol; ++j) {
            const int s = g.scoreOfColumn[size_t(j)];
            const int p = g.passOfColumn[size_t(j)];
            if (s >= 0)
                ins.setDouble(j + 1, o.v[size_t(s)]);
            else if (p == g.passXh)
                ins.setUtf8(j + 1, mark);
            else if (p == g.passXm)
                ins.setUtf8(j + 1, o.name);
            else if (p == g.passBj && !o.cls.empty())
                ins.setUtf8(j + 1, o.cls);
        }
        ins.endRow();
    }
    ins.finish();
    return ins.rows();
}

qint64 writeSingleSubject(Database &db, const QString &course, const GradeData &g, const RankOrder &sorted,
                          const std::vector<double> &rank)
{
    const QString table = singleSubjectTableName(course);
    // Five columns in a fixed order. The fourth is named after the course itself, so its parameter
    // position 4 holds the course value.
    db.exec(QStringLiteral("create table %1(`学号` text(20),`姓名` text(10),`班级` text(12),%2 single,"
                           "`级名次` single)")
                .arg(quoteName(table), quoteName(course)));
    // Every row of the order is written, blank-valued rows included.
    BulkInsert ins(db, table, 5, qint64(sorted.order.size()));
    const std::vector<int> &order = sorted.order;
    constexpr size_t ahead = 8;
    for (size_t k = 0; k < order.size(); ++k) {
        const int r = order[k];
        if (k + ahead < order.size())
            prefetchRow(&g.cell(order[k + ahead], 0), sizeof(Cell) * size_t(g.nPass));
        setCell(ins, 1, g.cell(r, g.passXh));
        setCell(ins, 2, g.cell(r, g.passXm));
        setCell(ins, 3, g.cell(r, g.passBj));
        // The value and the rank are taken by position k, so sorted.value and rank must line up
        // with sorted.order.
        ins.setDouble(4, sorted.value[k]);
        ins.setDouble(5, rank[k]);
        ins.endRow();
    }
    ins.finish();
    return ins.rows();
}

}  // namespace analysis

}  // namespace qv
