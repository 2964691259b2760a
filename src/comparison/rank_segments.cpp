/*
 * Counts how many students of each class fall into chosen rank ranges, for each course's
 * single-subject ranking and for the total from 级名次, and stores the counts in the segment table.
 * buildSegments checks the tables it needs, reads each ranking table once, builds one SegmentBlock
 * per chosen range and rewrites the table in one transaction. The chosen ranges are a top N,
 * numbered ranges, and a bottom range counted from the last student. Each stored block is its
 * class rows, then a totals row, then a separator row. storedSegmentLabels and segmentChart read
 * the table back by those labels, and segmentTableMatches tells whether its columns still fit the
 * current courses.
 */
#include "comparison/rank_segments.h"

#include "analysis/rank_tables.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/numbers.h"
#include "state/schema.h"

#include <QSet>

#include <algorithm>
#include <map>

#include <cmath>

namespace qv {

using namespace segments;

namespace {

// A row of a ranking table as the counting walk sees it.
struct RankedRow {
    int klass = 0;       // by the class rule; 0 outside 1 .. 30
    double rank = 0;
    bool blankRank = false;
    bool statistic = false;  // 学号 "******": the student rows end here
};

std::vector<RankedRow> readRanked(Database &db, const QString &table)
{
    std::vector<RankedRow> out;
    Statement s = db.prepare(QStringLiteral("select %1,%2,%3 from %4 order by rowid")
                                 .arg(quoteName(QStringLiteral("学号")), quoteName(ClassColumn),
                                      quoteName(analysis::GradeRankColumn), quoteName(table)));
    while (s.next()) {
        RankedRow r;
        // Rows from the first StatMark row on are summary rows, and every walk below stops there.
        r.statistic = s.columnText(0) == StatMark;
        const int c = classOf(s.value(1));
        // Classes outside 1..MaxClasses go to slot 0, which is never read on output, because
        // r.classes holds only 1..MaxClasses.
        r.klass = c >= 1 && c <= MaxClasses ? c : 0;
        // A null rank is marked blank, and both counting walks skip it.
        r.blankRank = s.isNull(2);
        r.rank = s.columnDouble(2);
        out.push_back(r);
    }
    return out;
}

struct Count {
    // Indexed by class number, with slot 0 collecting the rows that belong to no class.
    std::array<int, MaxClasses + 1> perClass{};
    int total = 0;
    bool reachedEnd = false;  // the walk ran out of ranked students before passing the last rank
};

// Walks the table from its first row while the rank is not greater than
// `last`; a row counts when its rank is at least `first`. Tied students at
// `last` share the rank and are all counted.
Count countRange(const std::vector<RankedRow> &rows, int first, int last)
{
    Count c;
    bool passed = false;
    for (const RankedRow &r : rows) {
        if (r.statistic)
            break;
        if (r.blankRank)
            continue;
        // The walk stops at the first rank above last, so it needs the rows in ascending rank
        // order.
        if (r.rank > last) {
            passed = true;
            break;
        }
        if (r.rank >= first) {
            ++c.total;
            ++c.perClass[size_t(r.klass)];
        }
    }
    // reachedEnd is true when no ranked student exceeded last, such as 前60名 in a grade of 50.
    c.reachedEnd = !passed;
    return c;
}

// The bottom range t .. u counted from the last student up: a student's
// place from the bottom is 1 + the students ranked below his whole tie group
// (S - (rank + tied - 1) + 1 with S the students of the grade), so students
// tied at the very end are all 倒数第1名 and the last student is always in
// 倒数第1至N名. Without ties it is the ranks S-u+1 .. S-t+1.
Count countBottom(const std::vector<RankedRow> &rows, qint64 students, int t, int u)
{
    // The first pass finds how many students share each rank, so that a tie group's place from the
    // bottom can be computed.
    std::map<double, int> tied;
    for (const RankedRow &r : rows) {
        if (r.statistic)
            break;
        if (!r.blankRank)
            ++tied[r.rank];
    }
    Count c;
    for (const RankedRow &r : rows) {
        if (r.statistic)
            break;
        if (r.blankRank)
            continue;
        // For example, with S = 10, ranks 1..8 and two students tied at 9, rank 9 gives
        // 10-(9+2-1)+1 = 1, so both are 倒数第1名. Rank 8 gives 3.
        const double fromBottom = double(students) - (r.rank + tied[r.rank] - 1) + 1;
        if (fromBottom >= t && fromBottom <= u) {
            ++c.total;
            ++c.perClass[size_t(r.klass)];
        }
    }
    return c;
}

// The whole-number value of a bound typed in a box (its numeric value taken
// down to a whole number, kept within reach of any rank).
int boundOf(const QString &text)
{
    // Fractions are floored, so "12.7" gives 12. NaN or infinity gives 0, and the clamp keeps the
    // int conversion in range.
    const double v = std::floor(val(text.trimmed()));
    if (!std::isfinite(v))
        return 0;
    return int(std::clamp(v, -1e9, 1e9));
}

// A bound of 0 counts as empty, the same as a blank box.
bool emptyBound(const QString &text) { return text.trimmed().isEmpty() || val(text.trimmed()) == 0; }

}  // namespace

QString segmentTableSql(const QStringList &courses)
{
    // The columns are label, class, one single column per course in the given order, then the
    // total; segmentTableMatches expects this same order.
    QString sql = QStringLiteral("create table %1(%2 text(30),%3 text(12),")
                      .arg(quoteName(Table), quoteName(LabelColumn), quoteName(ClassColumn));
    for (const QString &c : courses)
        sql += quoteName(c) + QStringLiteral(" single,");
    return sql + quoteName(TotalColumn) + QStringLiteral(" single)");
}

bool segmentTableMatches(Database &db, const QStringList &courses)
{
    if (!db.tableExists(Table))
        return false;
    QStringList wanted{LabelColumn, ClassColumn};
    wanted << courses << TotalColumn;
    // The comparison is exact and ordered, so a renamed, added or reordered course makes the table
    // no longer match.
    return db.columnNames(Table) == wanted;
}

void ensureSegmentTable(Database &db, const QStringList &courses)
{
    // A matching table keeps its rows. Any other table is dropped and recreated empty.
    if (segmentTableMatches(db, courses))
        return;
    Database::Transaction t(db);
    if (db.tableExists(Table))
        db.dropTable(Table);
    db.exec(segmentTableSql(courses));
    t.commit();
}

QStringList SegmentResult::labels() const
{
    QStringList out;
    for (const SegmentBlock &b : blocks)
        out << b.label;
    return out;
}

SegmentResult buildSegments(Database &db, const QStringList &courses, const SegmentChoice &choice)
{
    SegmentResult r;
    r.courses = courses;
    try {
        if (!db.tableExists(analysis::GradeRankTable)) {
            r.problem = SegmentProblem::NoRankTable;
            return r;
        }
        // Course tables are required only when some range is chosen. With none, no blocks are made
        // and only an empty table is written.
        const bool anyRange = choice.top || std::any_of(choice.segment.begin(), choice.segment.end(), [](bool b) { return b; });
        if (anyRange)
            for (const QString &c : courses)
                if (!db.tableExists(singleSubjectTableName(c))) {
                    r.problem = SegmentProblem::NoCourseTable;
                    r.course = c;
                    return r;
                }

        const std::vector<RankedRow> grade = readRanked(db, analysis::GradeRankTable);
        QSet<int> present;
        for (const RankedRow &row : grade) {
            if (row.statistic)
                break;
            // r.students counts every student row before the summary rows, blank ranks included.
            // It is the S of the bottom ranges.
            ++r.students;
            if (row.klass > 0)
                present.insert(row.klass);
        }
        // Walking 1..MaxClasses puts r.classes in ascending order whatever the table order.
        for (int c = 1; c <= MaxClasses; ++c)
            if (present.contains(c))
                r.classes << c;

        std::vector<std::vector<RankedRow>> courseRows;
        if (anyRange)
            for (const QString &c : courses)
                courseRows.push_back(readRanked(db, singleSubjectTableName(c)));

        // One block: course counts, then 总分 from 级名次; `count` counts
        // one ranking table.
        auto block = [&](const QString &label, const QString &totalLabel, int first, int last, auto count) {
            SegmentBlock b;
            b.label = label;
            b.totalLabel = totalLabel;
            b.first = first;
            b.last = last;
            b.classCounts.resize(r.classes.size());
            // Counts go course by course in the order of courses, then the total from 级名次,
            // matching the table's columns after 班级.
            std::vector<Count> counts;
            for (const auto &rows : courseRows)
                counts.push_back(count(rows));
            const Count total = count(grade);
            counts.push_back(total);
            // Told when the range reaches past the last student, not when
            // students tied at the last rank end the grade.
            b.overreach = total.reachedEnd && last >= r.students;
            b.overreachRank = last;
            // classCounts[i] gets one count per column for the i-th present class, and totals gets
            // the all-class counts in the same column order.
            for (const Count &c : counts) {
                for (int i = 0; i < r.classes.size(); ++i)
                    b.classCounts[i] << c.perClass[size_t(r.classes[i])];
                b.totals << c.total;
            }
            return b;
        };

        if (choice.top) {
            // A chosen but empty 前N名 box sets NoRange, and r.ok() then stops the range loop before
            // its first box.
            if (emptyBound(choice.topText)) {
                r.problem = SegmentProblem::NoRange;
            } else {
                const int n = boundOf(choice.topText);
                r.blocks << block(QStringLiteral("前%1名").arg(n), QStringLiteral("实际统计"), 1, n,
                                  [n](const std::vector<RankedRow> &rows) { return countRange(rows, 1, n); });
            }
        }
        for (int k = 0; k < SegmentBoxes && r.ok(); ++k) {
            if (!choice.segment[size_t(k)])
                continue;
            // Either bound being blank or 0 sets NoRange and stops at this box, keeping the blocks
            // built before it.
            if (emptyBound(choice.from[size_t(k)]) || emptyBound(choice.to[size_t(k)])) {
                r.problem = SegmentProblem::NoRange;
                break;
            }
            const int a = boundOf(choice.from[size_t(k)]);
            const int b = boundOf(choice.to[size_t(k)]);
            const QString total = QStringLiteral("实际统计%1").arg(k + 1);
            // Boxes before BottomBox count ranks a..b from the top, and BottomBox counts from the
            // bottom.
            if (k < BottomBox) {
                r.blocks << block(QStringLiteral("第%1至%2名").arg(a).arg(b), total, a, b,
                                  [a, b](const std::vector<RankedRow> &rows) { return countRange(rows, a, b); });
            } else {
                // The bottom t .. u: counted from the last student up, so
                // 倒数第1名 is rank S (and whoever is tied with it).
                const int s = r.students;
                // first and last hold the matching top ranks: with S = 200, 倒数第1至10名 stores
                // 191..200.
                SegmentBlock bottom = block(QStringLiteral("倒数第%1至%2名").arg(a).arg(b), total,
                                            int(std::clamp(qint64(s) - b + 1, qint64(-1e9), qint64(1e9))),
                                            int(std::clamp(qint64(s) - a + 1, qint64(-1e9), qint64(1e9))),
                                            [s, a, b](const std::vector<RankedRow> &rows) { return countBottom(rows, s, a, b); });
                // This replaces the overreach the lambda computed: a bottom range overreaches
                // whenever b exceeds the number of students.
                bottom.overreach = b > s;
                bottom.overreachRank = b;
                r.blocks << bottom;
            }
        }

        Database::Transaction t(db);
        if (db.tableExists(Table))
            db.dropTable(Table);
        db.exec(segmentTableSql(courses));
        // Two text columns, plus one per course, plus the total.
        const int columns = 2 + int(courses.size()) + 1;
        QString marks = QStringLiteral("?");
        for (int i = 1; i < columns; ++i)
            marks += QStringLiteral(",?");
        Statement ins = db.prepare(QStringLiteral("insert into %1 values(%2)").arg(quoteName(Table), marks));
        auto write = [&](const QVariant &label, const QVariant &klass, const QVector<int> &counts) {
            // Bindings are cleared for each row, so the separator row, written with no counts,
            // leaves every count cell null rather than repeating the last row's values.
            ins.clearBindings();
            ins.bind(1, label);
            ins.bind(2, klass);
            for (int i = 0; i < counts.size(); ++i)
                ins.bind(3 + i, counts[i]);
            ins.run();
        };
        // Each block writes one row per present class under the block label, then its totals row
        // under totalLabel, then a Separator row that marks where the next block starts.
        for (const SegmentBlock &b : r.blocks) {
            for (int i = 0; i < r.classes.size(); ++i)
                write(b.label, QString::number(r.classes[i]), b.classCounts[i]);
            write(b.totalLabel, QVariant(), b.totals);
            write(Separator, QVariant(), {});
        }
        t.commit();
    } catch (const DbError &e) {
        r.problem = SegmentProblem::Database;
        r.error = e.text();
        r.errorNumber = e.number();
        // On a database error no blocks are returned, so the caller never sees partial counts.
        r.blocks.clear();
    }
    return r;
}

QString noRankTableText()
{
    return QStringLiteral("成绩库中没有“级名次”表！请确定成绩是否进行过分析。如果没有分析过，就请使用“成绩分析页面”的"
                          "“生成统计表”功能后，再行使用本功能。");
}

QString noCourseTableText(const QString &course)
{
    return QStringLiteral("成绩库中没有") + course +
           QStringLiteral("单科成绩排名表！\n请确定成绩是否进行过分析。如果没有分析过，就请使用“成绩分析页面”的"
                          "“生成统计表”功能后，再行使用本功能。");
}

int reversedSegment(const SegmentChoice &choice)
{
    for (int k = 0; k < SegmentBoxes; ++k) {
        const QString &from = choice.from[size_t(k)];
        const QString &to = choice.to[size_t(k)];
        // Returns the first chosen box whose from bound exceeds its to bound, floored as in
        // buildSegments, or -1 when there is none.
        if (choice.segment[size_t(k)] && !emptyBound(from) && !emptyBound(to) && boundOf(from) > boundOf(to))
            return k;
    }
    return -1;
}

QString reversedRangeText(const SegmentChoice &choice, int box)
{
    const int a = boundOf(choice.from[size_t(box)]);
    const int b = boundOf(choice.to[size_t(box)]);
    // The bottom box is worded 年级倒数第 and the others 年级第; the hint swaps the two numbers.
    const QString word = box == BottomBox ? QStringLiteral("年级倒数第") : QStringLiteral("年级第");
    return QStringLiteral("名次段“%1%2名至%3名”前面的名次大于后面的名次，这样统计不到任何学生！\n"
                          "请把小的名次填在前面，如“%1%3名至%2名”。")
        .arg(word)
        .arg(a)
        .arg(b);
}

QString noRangeText() { return QStringLiteral("要研究的名次都没有，怎么分析？！"); }

QString overreachText(int rank)
{
    return QStringLiteral("你要分析的名次段---前%1名分布对比超出了你的学生总数！\n"
                          "请确定“名次”栏是否输错？你可以重新填一个有意义的名次段再对比，当然你也可以继续进行。")
        .arg(rank);
}

QString noSegmentsText()
{
    return QStringLiteral("没有选定要研究的名次段范围，请先点击上边的“选定”，确认无误后再“生成对比图”！");
}

QString staleSegmentsText()
{
    return QStringLiteral("科目设置已经改变，名次段分布对比表还是按原来的科目统计的！\n"
                          "请先点击上边的“选定”重新统计，确认无误后再“生成对比图”！");
}

QStringList storedSegmentLabels(Database &db)
{
    QStringList out;
    if (!db.tableExists(Table))
        return out;
    Statement s = db.prepare(QStringLiteral("select %1 from %2 order by rowid").arg(quoteName(LabelColumn), quoteName(Table)));
    // next is true at the start and after each Separator, so only the first label of each block is
    // taken and the totals rows are skipped.
    bool next = true;
    bool any = false;
    while (s.next()) {
        any = true;
        const QString label = s.columnText(0);
        if (next && label != Separator)
            out << label;
        next = label == Separator;
    }
    // An existing but empty table still offers 前100名 as its one label, while a missing table
    // offers none.
    if (!any)
        out << QStringLiteral("前100名");
    return out;
}

ChartData segmentChart(Database &db, const QStringList &courses, const QString &label, SegmentChartProblem *problem)
{
    ChartData chart;
    if (problem)
        *problem = SegmentChartProblem::None;
    // problem may be null. A missing or empty table is Empty, and a column layout that no longer
    // fits the courses is Stale.
    if (!db.tableExists(Table) || db.rowCount(Table) == 0) {
        if (problem)
            *problem = SegmentChartProblem::Empty;
        return chart;
    }
    if (!segmentTableMatches(db, courses)) {
        if (problem)
            *problem = SegmentChartProblem::Stale;
        return chart;
    }
    const QString wanted = label.trimmed();
    chart.title = QStringLiteral("各科年级") + wanted + QStringLiteral("的各班人数分布对比图");
    chart.columnLabels = courses;
    chart.columnLabels << TotalColumn;
    QString columns = quoteName(ClassColumn);
    for (const QString &c : chart.columnLabels)
        columns += QLatin1Char(',') + quoteName(c);
    Statement s = db.prepare(
        QStringLiteral("select %1 from %2 where %3=? order by rowid").arg(columns, quoteName(Table), quoteName(LabelColumn)));
    // Only class rows carry the block label, because the totals row has its own label and is not
    // selected.
    s.bind(1, wanted);
    while (s.next()) {
        // Each class row becomes a row label with 班 appended and a row of counts, the courses
        // first and then the total.
        chart.rowLabels << s.columnText(0) + QStringLiteral("班");
        QVector<double> row;
        for (int i = 0; i < chart.columnLabels.size(); ++i)
            row << s.columnDouble(1 + i);
        chart.values << row;
    }
    return chart;
}

}  // namespace qv
