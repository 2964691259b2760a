// 临界生: the students within K places of a line given as a total or as a
// place of the grade rank, their distance to the line, their two weakest
// courses by score rate, and the counts above and below per class.
#include "comparison/borderline.h"
#include "year_support.h"

using namespace qv;
using namespace qv::test;

namespace {

// Opens the file again for each build, so every case writes over the table that the previous case
// left in the same file.
borderline::Result build(const QString &path, const borderline::Line &line)
{
    auto db = Database::open(path);
    return borderline::buildBorderline(*db, line);
}

// A line given by total; byRank and rank keep their defaults.
borderline::Line byScore(double s, int band)
{
    borderline::Line l;
    l.score = s;
    l.band = band;
    return l;
}

// A line given by place in the grade rank; score keeps its default.
borderline::Line byRank(int n, int band)
{
    borderline::Line l;
    l.byRank = true;
    l.rank = n;
    l.band = band;
    return l;
}

}  // namespace

TEST(Borderline, TheStudentsNearTheLineWithTheirWeakCoursesAndTheCounts)
{
    Fixture fx;
    const QString path = makeBorderlineYear(fx);
    // Each case names its line, the total and rank it must resolve to, and every row the table
    // must then hold, students first and the per-class counts after.
    const struct {
        const char *what;
        borderline::Line line;
        double value;
        int lineRank;
        QStringList lines;
    } cases[] = {
        {"a score between two totals: rank 4 (three above), ranks 2 to 6", byScore(270, 2), 270, 4,
         {"2\tB\t3班\t290.5\t2\t20.5\t物理、化学", "4\tD\t2\t290.5\t2\t20.5\t物理、化学",
          "7\tG\t03\t268\t4\t-2\t数学、化学", "5\tE\t2\t240.5\t5\t-29.5\t语文、化学",
          "3\tC\t3\t240\t6\t-30\t化学、物理",
          "******\t线上人数\t1\t0\t\t\t", "******\t线下人数\t1\t0\t\t\t",
          "******\t线上人数\t2\t1\t\t\t", "******\t线下人数\t2\t1\t\t\t",
          "******\t线上人数\t3\t1\t\t\t", "******\t线下人数\t3\t2\t\t\t",
          "******\t线上人数\t全年级\t2\t\t\t", "******\t线下人数\t全年级\t3\t\t\t"}},
        {"a score on a total: that student is on the line, above it", byScore(268, 1), 268, 4,
         {"7\tG\t03\t268\t4\t0\t数学、化学", "5\tE\t2\t240.5\t5\t-27.5\t语文、化学",
          "******\t线上人数\t1\t0\t\t\t", "******\t线下人数\t1\t0\t\t\t",
          "******\t线上人数\t2\t0\t\t\t", "******\t线下人数\t2\t1\t\t\t",
          "******\t线上人数\t3\t1\t\t\t", "******\t线下人数\t3\t0\t\t\t",
          "******\t线上人数\t全年级\t1\t\t\t", "******\t线下人数\t全年级\t1\t\t\t"}},
        {"place 3 falls in the tie at rank 2: the line is 290.5 at rank 2", byRank(3, 1), 290.5, 2,
         {"1\tA\t1\t340\t1\t49.5\t物理、化学", "2\tB\t3班\t290.5\t2\t0\t物理、化学",
          "4\tD\t2\t290.5\t2\t0\t物理、化学",
          "******\t线上人数\t1\t1\t\t\t", "******\t线下人数\t1\t0\t\t\t",
          "******\t线上人数\t2\t1\t\t\t", "******\t线下人数\t2\t0\t\t\t",
          "******\t线上人数\t3\t1\t\t\t", "******\t线下人数\t3\t0\t\t\t",
          "******\t线上人数\t全年级\t3\t\t\t", "******\t线下人数\t全年级\t0\t\t\t"}},
        {"the last place with no band", byRank(7, 0), 207, 7,
         {"6\tF\t1\t207\t7\t0\t物理、化学",
          "******\t线上人数\t1\t1\t\t\t", "******\t线下人数\t1\t0\t\t\t",
          "******\t线上人数\t2\t0\t\t\t", "******\t线下人数\t2\t0\t\t\t",
          "******\t线上人数\t3\t0\t\t\t", "******\t线下人数\t3\t0\t\t\t",
          "******\t线上人数\t全年级\t1\t\t\t", "******\t线下人数\t全年级\t0\t\t\t"}},
    };
    // Case one traced: 270 lies below 340 and below the tie at 290.5, so three students are above
    // it and the line is rank 4. A band of 2 takes ranks 2 to 6. The labels 3班, 03 and 3 all count
    // as class 3: B is above, G and C are below. A and F lie outside the band and are counted
    // nowhere.
    for (const auto &c : cases) {
        // When the score equals a total, as 268 equals G's, that student is on the line and
        // counted above it. Band 1 around rank 4 gives ranks 3 to 5, and with no rank 3 after the
        // tie only G and E remain.
        const borderline::Result r = build(path, c.line);
        ASSERT_TRUE(r.ok()) << c.what << ": " << r.error.toStdString();
        // For place 3 the line takes the total found at that place, 290.5 inside the tie, and
        // reports the tie's rank 2. A at 340 is then 49.5 above it.
        EXPECT_EQ(r.line, c.value) << c.what;
        EXPECT_EQ(r.lineRank, c.lineRank) << c.what;
        // The table is read after every build, so each build must replace the earlier rows, not
        // add to them.
        EXPECT_EQ(tableLines(path, borderline::Table), c.lines) << c.what;
    }
    auto db = Database::open(path);
    // The table's columns must be exactly those that columns() names, in that order.
    EXPECT_EQ(db->columnNames(borderline::Table), borderline::columns());
}

TEST(Borderline, ADecimalLineMeetsADecimalTotal)
{
    Fixture fx;
    // The totals are 70.25 + 80.5 = 150.75 and 60.5 + 70.25 = 130.75.
    const QString path = analysedYear(fx, QStringLiteral("dec.mdb"), {{QStringLiteral("语文")}, {QStringLiteral("数学")}},
                                      {{"1", "甲", "1", {70.25, 80.5}}, {"2", "乙", "1", {60.5, 70.25}}});
    // 150.75 and 130.75: a line of exactly 150.75 has the first student on it.
    const borderline::Result r = build(path, byScore(150.75, 0));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.lineRank, 1);
    ASSERT_EQ(r.rows.size(), 1);
    // Distance is compared exactly: equal decimal totals must give 0, not a tiny remainder.
    EXPECT_EQ(r.rows[0].distance, 0);
    EXPECT_EQ(tableLines(path, borderline::Table).value(0), "1\t甲\t1\t150.75\t1\t0\t语文、数学");
}

TEST(Borderline, TellsWhatCannotBeDone)
{
    Fixture fx;
    const QString path = makeBorderlineYear(fx);
    // A good table is built first so that the failing builds below can be shown to leave it
    // untouched.
    ASSERT_TRUE(build(path, byScore(270, 2)).ok());
    const QStringList before = tableLines(path, borderline::Table);
    const QString raw = fx.smallGradeDb(QStringLiteral("raw.mdb"));
    const struct {
        QString path;
        borderline::Line line;
        borderline::Problem problem;
        QString text;
    } cases[] = {
        {path, byRank(8, 10), borderline::Problem::RankBeyond,
         QStringLiteral("全年级只有 7 名学生，没有第 8 名。请输入 1 到 7 之间的名次。")},
        {path, byScore(270, -1), borderline::Problem::BadBand, QStringLiteral("上下的名次数不能是负数。")},
        {raw, byScore(100, 10), borderline::Problem::NoRankTable,
         QStringLiteral("成绩库中没有“级名次”表！请确定成绩是否进行过分析。如果没有分析过，"
                        "就请使用“成绩分析页面”的“生成统计表”功能后，再行使用本功能。")},
    };
    // problemText takes the line too, since the RankBeyond text names the place asked for, 8, and
    // the range 1 to 7.
    for (const auto &c : cases) {
        const borderline::Result r = build(c.path, c.line);
        EXPECT_EQ(r.problem, c.problem) << c.text.toStdString();
        EXPECT_EQ(borderline::problemText(r, c.line), c.text);
    }
    // The table made before stays as it was.
    EXPECT_EQ(tableLines(path, borderline::Table), before);
}
