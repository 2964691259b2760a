// Rank segments: the counts of tempmcddb per class and range, ties at a
// range's border, the bottom segment, the stops and the chart data.
#include "comparison/rank_segments.h"
#include "analysis/rank_tables.h"
#include "positions/positions_support.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

const QString Yw = QStringLiteral("语文");
const QString Sx = QStringLiteral("数学");

// Students with these totals and classes (table order). 数学 is the row's
// place (1, 2, …: the last student is best in 数学) and 语文 the rest of
// the total.
std::unique_ptr<Database> gradeWith(Fixture &fx, const QVector<double> &totals, const QStringList &classes)
{
    // Full marks are 1000 in both courses. Student i gets 数学 i + 1 and 语文 total − (i + 1), so the
    // two add up to the total, and classes repeat in turn. With totals {1000, 999} and classes {1,
    // 2}, student 1001 (class 1) has 999 and 1, and student 1002 (class 2) has 997 and 2.
    auto db = fx.gradeDb(QStringLiteral("g.mdb"), {{Yw, 1000}, {Sx, 1000}});
    Database::Transaction t(*db);
    for (int i = 0; i < totals.size(); ++i)
        Fixture::addStudent(*db, QString::number(1001 + i), QStringLiteral("学生%1").arg(i + 1), classes[i % classes.size()],
                            {totals[i] - (i + 1), double(i + 1)}, totals[i]);
    // The inserts are committed before analyseGrade, so the analysis sees every student.
    t.commit();
    analyseGrade(*db);
    return db;
}

// Totals 1000, 999, … with no ties, so total ranks run 1 to n in table order.
QVector<double> distinctTotals(int n)
{
    QVector<double> out;
    for (int i = 0; i < n; ++i)
        out << 1000 - i;
    return out;
}

SegmentChoice only(int box, const QString &from, const QString &to)
{
    SegmentChoice c;
    // Turns off the default top-N block so that only the chosen box is counted; the bounds stay
    // text, as typed in the window.
    c.top = false;
    c.segment[size_t(box)] = true;
    c.from[size_t(box)] = from;
    c.to[size_t(box)] = to;
    return c;
}

const SegmentBlock &block(const SegmentResult &r, int i)
{
    // A default block stands in for an index past the end, so the checks after a failed size check
    // read an empty block instead of indexing out of range.
    static const SegmentBlock none;
    return i < r.blocks.size() ? r.blocks[i] : none;
}

}  // namespace

TEST(RankSegments, TopNCountsEveryStudentTiedAtTheLastRank)
{
    Fixture fx;
    QVector<double> totals = distinctTotals(99);
    totals << 500 << 500;  // students 100 and 101 share rank 100
    auto db = gradeWith(fx, totals, {QStringLiteral("1"), QStringLiteral("2")});
    const SegmentResult r = buildSegments(*db, {Yw, Sx}, SegmentChoice());
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.students, 101);
    EXPECT_EQ(r.classes, (QVector<int>{1, 2}));
    ASSERT_EQ(r.blocks.size(), 1);
    const SegmentBlock &b = block(r, 0);
    EXPECT_EQ(b.label, QStringLiteral("前100名"));
    // 语文 and 数学 have no ties and count exactly 100 each, while 总分 takes both students at rank 100.
    // In 总分, class 1 holds the even rows 0 to 100 (51 of them) and class 2 holds the odd rows
    // (50).
    EXPECT_EQ(b.totals, (QVector<int>{100, 100, 101}));  // 语文, 数学, 总分
    EXPECT_EQ(b.classCounts, (QVector<QVector<int>>{{50, 50, 51}, {50, 50, 50}}));
    EXPECT_FALSE(b.overreach);

    // The block as written: class rows, the total row, the separator.
    EXPECT_EQ(column(*db, segments::Table, QStringLiteral("说明")),
              (QStringList{QStringLiteral("前100名"), QStringLiteral("前100名"), QStringLiteral("实际统计"), QStringLiteral("****")}));
    EXPECT_EQ(column(*db, segments::Table, QStringLiteral("班级")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("<blank>"), QStringLiteral("<blank>")}));
    // Class rows come first, then the 实际统计 row with the grade count and a blank 班级, then the ****
    // separator, blank in every course column.
    EXPECT_EQ(column(*db, segments::Table, QStringLiteral("总分")),
              (QStringList{QStringLiteral("51"), QStringLiteral("50"), QStringLiteral("101"), QStringLiteral("<blank>")}));
}

TEST(RankSegments, StudentsTiedAtASegmentBorderCountOnlyInTheSegmentOfTheirRank)
{
    Fixture fx;
    QVector<double> totals = distinctTotals(49);
    // Ranks run 1 to 49, then two at 50, then 52. The default ranges 1–50 and 51–100 count 51 and
    // 1 students, because the pair tied at 50 stays whole in the first range.
    totals << 600 << 600 << 500;  // two at rank 50, the next one 52
    auto db = gradeWith(fx, totals, {QStringLiteral("1")});
    SegmentChoice c;
    c.top = false;
    c.segment[0] = c.segment[1] = true;
    const SegmentResult r = buildSegments(*db, {Yw, Sx}, c);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.blocks.size(), 2);
    EXPECT_EQ(block(r, 0).label, QStringLiteral("第1至50名"));
    // Each total label carries the box number plus one.
    EXPECT_EQ(block(r, 0).totalLabel, QStringLiteral("实际统计1"));
    EXPECT_EQ(block(r, 0).totals.last(), 51);
    EXPECT_EQ(block(r, 1).label, QStringLiteral("第51至100名"));
    EXPECT_EQ(block(r, 1).totalLabel, QStringLiteral("实际统计2"));
    EXPECT_EQ(block(r, 1).totals.last(), 1);
    // 51 to 100 reaches beyond the 52 students.
    EXPECT_FALSE(block(r, 0).overreach);
    // Range 51–100 ends beyond the 52 students, so it is flagged with overreachRank 100; range
    // 1–50 is not.
    EXPECT_TRUE(block(r, 1).overreach);
    EXPECT_EQ(block(r, 1).overreachRank, 100);
}

TEST(RankSegments, TheBottomSegmentEndsWithTheLastStudent)
{
    Fixture fx;
    // Ten students; the last one is class 3, alone.
    QStringList classes;
    for (int i = 0; i < 9; ++i)
        classes << QStringLiteral("1");
    classes << QStringLiteral("3");
    // Class 3 holds only the lowest total, rank 10. Nobody is in class 2, so it does not appear in
    // r.classes.
    auto db = gradeWith(fx, distinctTotals(10), classes);
    struct Case {
        QString from, to;
        QString label;
        int total, class3;
        bool overreach;
    } cases[] = {
        {"1", "3", "倒数第1至3名", 3, 1, false},      // ranks 8 .. 10
        {"1", "1", "倒数第1至1名", 1, 1, false},      // rank 10, the last student
        {"2", "3", "倒数第2至3名", 2, 0, false},      // ranks 8 .. 9
        {"1", "100", "倒数第1至100名", 10, 1, true},  // more than the grade
    };
    // Bottom bounds count from the end. 1 to 3 means ranks 8 to 10. 2 to 3 means ranks 8 to 9 and
    // leaves out the class-3 student. 1 to 100 takes all 10 students and is flagged.
    for (const Case &k : cases) {
        const SegmentResult r = buildSegments(*db, {Yw, Sx}, only(segments::BottomBox, k.from, k.to));
        ASSERT_TRUE(r.ok());
        ASSERT_EQ(r.blocks.size(), 1) << k.label.toStdString();
        const SegmentBlock &b = block(r, 0);
        EXPECT_EQ(b.label, k.label);
        // The bottom box's total row is labelled 实际统计5, whatever the bounds.
        EXPECT_EQ(b.totalLabel, QStringLiteral("实际统计5"));
        EXPECT_EQ(b.totals.last(), k.total) << k.label.toStdString();
        EXPECT_EQ(r.classes, (QVector<int>{1, 3}));
        // classCounts follows the order of r.classes, so index 1 is class 3.
        EXPECT_EQ(b.classCounts[1].last(), k.class3) << k.label.toStdString();
        EXPECT_EQ(b.overreach, k.overreach) << k.label.toStdString();
    }
    // With the defaults of the window the list holds this one range.
    const SegmentResult r = buildSegments(*db, {Yw, Sx}, only(segments::BottomBox, "1", "100"));
    // The labels of the result and those read back from the stored table agree.
    EXPECT_EQ(r.labels(), QStringList{QStringLiteral("倒数第1至100名")});
    EXPECT_EQ(storedSegmentLabels(*db), QStringList{QStringLiteral("倒数第1至100名")});
    // 数学 runs the other way: the last student is best there.
    EXPECT_EQ(block(r, 0).totals, (QVector<int>{10, 10, 10}));
}

TEST(RankSegments, StudentsTiedAtTheVeryEndAreAllInTheBottomSegment)
{
    // Ten students ranked 1 .. 8, 9, 9 in 语文, 数学 and 总分: the two last
    // ones (classes 2 and 3) are both 倒数第1名, nobody is 倒数第2名.
    Fixture fx;
    auto db = fx.gradeDb(QStringLiteral("g.mdb"), {{Yw, 1000}, {Sx, 1000}});
    for (int i = 0; i < 8; ++i)
        Fixture::addStudent(*db, QString::number(1001 + i), QStringLiteral("学生%1").arg(i + 1), QStringLiteral("1"),
                            {100.0 - i, 100.0 - i}, 200.0 - 2 * i);
    Fixture::addStudent(*db, QStringLiteral("1009"), QStringLiteral("学生9"), QStringLiteral("2"), {50, 50}, 100);
    Fixture::addStudent(*db, QStringLiteral("1010"), QStringLiteral("学生10"), QStringLiteral("3"), {50, 50}, 100);
    // The two totals of 100 tie for rank 9 in every course.
    analyseGrade(*db);
    EXPECT_EQ(column(*db, analysis::GradeRankTable, analysis::GradeRankColumn).mid(7, 3),
              (QStringList{QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("9")}));
    struct Case {
        const char *from, *to;
        int count, class2, class3;  // the same in 语文, 数学 and 总分
    } cases[] = {
        {"1", "1", 2, 1, 1},
        {"2", "2", 0, 0, 0},
        {"1", "2", 2, 1, 1},
        {"3", "3", 1, 0, 0},  // rank 8
        {"2", "3", 1, 0, 0},
    };
    // Both rank-9 students count as 倒数第1名, so nobody is 倒数第2名. 倒数第3名 is the rank-8 student of
    // class 1, which is why ranges 3–3 and 2–3 each hold one student, from neither class 2 nor
    // class 3.
    for (const Case &k : cases) {
        const SegmentResult r = buildSegments(*db, {Yw, Sx}, only(segments::BottomBox, k.from, k.to));
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        ASSERT_EQ(r.blocks.size(), 1);
        ASSERT_EQ(r.classes, (QVector<int>{1, 2, 3}));
        const SegmentBlock &b = block(r, 0);
        const std::string what = b.label.toStdString();
        EXPECT_EQ(b.totals, (QVector<int>{k.count, k.count, k.count})) << what;
        EXPECT_EQ(b.classCounts[1], (QVector<int>{k.class2, k.class2, k.class2})) << what;
        EXPECT_EQ(b.classCounts[2], (QVector<int>{k.class3, k.class3, k.class3})) << what;
    }
}

TEST(RankSegments, TopNBeyondTheGradeIsToldAndStillCounted)
{
    Fixture fx;
    auto db = gradeWith(fx, distinctTotals(5), {QStringLiteral("1"), QStringLiteral("2")});
    SegmentChoice c;
    c.topText = QStringLiteral("5");
    const SegmentResult r = buildSegments(*db, {Yw, Sx}, c);
    ASSERT_EQ(r.blocks.size(), 1);
    // A top 5 of 5 students is already flagged as overreach, yet all 5 are still counted.
    EXPECT_TRUE(block(r, 0).overreach);
    EXPECT_EQ(block(r, 0).totals.last(), 5);
    EXPECT_EQ(overreachText(5), QStringLiteral("你要分析的名次段---前5名分布对比超出了你的学生总数！\n请确定“名次”栏是否输错？"
                                                "你可以重新填一个有意义的名次段再对比，当然你也可以继续进行。"));
}

TEST(RankSegments, AnEmptyBoundStopsAfterTheBlocksAlreadyWritten)
{
    Fixture fx;
    auto db = gradeWith(fx, distinctTotals(20), {QStringLiteral("1")});
    SegmentChoice c;  // 前100名 ticked
    c.segment[0] = true;
    c.segment[2] = true;
    c.to[2] = QString();
    c.segment[3] = true;
    // Box 2 has an empty upper bound, so only the top-100 block and 第1至50名 are written and box 3
    // is never reached. With one class each block has 3 rows: 6 rows in all.
    const SegmentResult r = buildSegments(*db, {Yw, Sx}, c);
    EXPECT_EQ(r.problem, SegmentProblem::NoRange);
    EXPECT_EQ(r.labels(), (QStringList{QStringLiteral("前100名"), QStringLiteral("第1至50名")}));
    EXPECT_EQ(db->rowCount(segments::Table), 2 * 3);

    // A top N of 0 writes nothing.
    c = SegmentChoice();
    c.topText = QStringLiteral("0");
    EXPECT_EQ(buildSegments(*db, {Yw, Sx}, c).problem, SegmentProblem::NoRange);
    // A top N of 0 stops before any block, and the 6 rows written before are gone, so the table is
    // cleared before counting starts.
    EXPECT_EQ(db->rowCount(segments::Table), 0);
    EXPECT_EQ(noRangeText(), QStringLiteral("要研究的名次都没有，怎么分析？！"));
}

TEST(RankSegments, ClassesComeFromTheRankTableByTheClassRule)
{
    Fixture fx;
    auto db = gradeWith(fx, distinctTotals(4), {QStringLiteral("03"), QStringLiteral("3班"), QStringLiteral(" 3"),
                                                  QStringLiteral("x")});
    const SegmentResult r = buildSegments(*db, {Yw, Sx}, SegmentChoice());
    ASSERT_TRUE(r.ok());
    // 03, 3班 and " 3" all read as class 3, while x yields no class number.
    EXPECT_EQ(r.classes, QVector<int>{3});
    // The student without a class counts for the grade only.
    EXPECT_EQ(block(r, 0).classCounts, (QVector<QVector<int>>{{3, 3, 3}}));
    EXPECT_EQ(block(r, 0).totals, (QVector<int>{4, 4, 4}));
}

TEST(RankSegments, TheTableIsMadeAgainForTheCourseListAndMissingTablesChangeNothing)
{
    Fixture fx;
    auto db = gradeWith(fx, distinctTotals(6), {QStringLiteral("1")});
    db->exec(QStringLiteral("create table tempmcddb(`说明` text(30),`班级` text(12),`物理` single,`总分` single)"));
    // The leftover table has a 物理 column, so it is made again with 语文, 数学 and 总分.
    ASSERT_TRUE(buildSegments(*db, {Yw, Sx}, SegmentChoice()).ok());
    EXPECT_EQ(db->columnNames(segments::Table),
              (QStringList{QStringLiteral("说明"), QStringLiteral("班级"), Yw, Sx, QStringLiteral("总分")}));
    const qint64 rows = db->rowCount(segments::Table);
    // One class gives 3 rows: the class row, the total row and the separator.
    EXPECT_EQ(rows, 3);

    db->dropTable(singleSubjectTableName(Sx));
    // Without the 数学 single-subject table the build stops with NoCourseTable, names 数学 in r.course
    // and leaves the 3 rows untouched.
    SegmentResult r = buildSegments(*db, {Yw, Sx}, only(1, "1", "2"));
    EXPECT_EQ(r.problem, SegmentProblem::NoCourseTable);
    EXPECT_EQ(r.course, Sx);
    EXPECT_EQ(db->rowCount(segments::Table), rows);
    EXPECT_EQ(noCourseTableText(Sx), QStringLiteral("成绩库中没有数学单科成绩排名表！\n请确定成绩是否进行过分析。如果没有分析过，"
                                                   "就请使用“成绩分析页面”的“生成统计表”功能后，再行使用本功能。"));

    db->dropTable(analysis::GradeRankTable);
    // Without the grade rank table the build stops with NoRankTable and again leaves the rows as
    // they were.
    r = buildSegments(*db, {Yw, Sx}, SegmentChoice());
    EXPECT_EQ(r.problem, SegmentProblem::NoRankTable);
    EXPECT_EQ(db->rowCount(segments::Table), rows);
}

TEST(RankSegments, ChartOfOneRange)
{
    Fixture fx;
    auto db = gradeWith(fx, distinctTotals(6), {QStringLiteral("1"), QStringLiteral("2")});
    SegmentChartProblem p = SegmentChartProblem::None;
    ensureSegmentTable(*db, {Yw, Sx});
    // A newly made table with no rows gives Empty, while the stored labels still list 前100名.
    segmentChart(*db, {Yw, Sx}, QStringLiteral("前100名"), &p);
    EXPECT_EQ(p, SegmentChartProblem::Empty);
    EXPECT_EQ(storedSegmentLabels(*db), QStringList{QStringLiteral("前100名")});

    SegmentChoice c;
    c.topText = QStringLiteral("3");
    c.segment[0] = true;
    c.from[0] = QStringLiteral("4");
    c.to[0] = QStringLiteral("6");
    ASSERT_TRUE(buildSegments(*db, {Yw, Sx}, c).ok());
    EXPECT_EQ(storedSegmentLabels(*db), (QStringList{QStringLiteral("前3名"), QStringLiteral("第4至6名")}));
    // The label is matched with its surrounding spaces ignored.
    const ChartData d = segmentChart(*db, {Yw, Sx}, QStringLiteral(" 前3名 "), &p);
    EXPECT_EQ(p, SegmentChartProblem::None);
    EXPECT_EQ(d.title, QStringLiteral("各科年级前3名的各班人数分布对比图"));
    // Rows 0 to 5 alternate between classes 1 and 2. The top 3 in 语文 and 总分 are rows 0–2 (class 1
    // twice), and in 数学 rows 3–5 (class 2 twice), which gives {2, 1, 2} and {1, 2, 1}.
    EXPECT_EQ(d.rowLabels, (QStringList{QStringLiteral("1班"), QStringLiteral("2班")}));
    EXPECT_EQ(d.columnLabels, (QStringList{Yw, Sx, QStringLiteral("总分")}));
    // Totals 1000 .. 995 alternate between the classes; 数学 is best for the last rows.
    EXPECT_EQ(d.values, (QVector<QVector<double>>{{2, 1, 2}, {1, 2, 1}}));

    // Counted for 语文 and 数学, charted for another list: no rows, Stale.
    const QString Yy = QStringLiteral("英语");
    EXPECT_FALSE(segmentTableMatches(*db, {Yw, Yy}));
    // A table counted for 语文 and 数学 gives no data for 语文 and 英语 and reports Stale.
    EXPECT_TRUE(segmentChart(*db, {Yw, Yy}, QStringLiteral("前3名"), &p).isEmpty());
    EXPECT_EQ(p, SegmentChartProblem::Stale);
    // A fitting table is kept; another list's table is made again, empty.
    ensureSegmentTable(*db, {Yw, Sx});
    // The matching table keeps its 8 rows: two blocks, each with two class rows, a total row and a
    // separator.
    EXPECT_EQ(db->rowCount(segments::Table), 8);
    ensureSegmentTable(*db, {Yw, Yy});
    EXPECT_TRUE(segmentTableMatches(*db, {Yw, Yy}));
    // For another course list the table is made again with no rows.
    EXPECT_EQ(db->rowCount(segments::Table), 0);
}
