// The statistic rows appended to 级名次 and the class tables.
#include "engine_support.h"

#include <cmath>

using namespace qv;
using namespace qv::test;

namespace {

// The order the rows take when all are chosen; rowNames gives the same order.
const QStringList allRows = {"科满分",   "科人平分", "难度值",   "科最高分", "科最低分",
                             "及格人数", "及格率 %", "优生人数", "优生率 %", "低分人数",
                             "低分率 %", "有效分",   "有效人数", "吻合率 %"};

// The class of four: 语文 100, 90, 58, 0 (or blank) with marks 120/72/96/24.
std::unique_ptr<Database> classOfFour(Fixture &fx, const QVariant &last)
{
    // Course marks are full, pass, excellent and low, so 总分's marks are their sums,
    // 220/132/176/54.
    auto db = fx.gradeDb("a.mdb", {{"语文", 120, 72, 96, 24}, {"数学", 100, 60, 80, 30}});
    Fixture::addStudent(*db, "1", "甲", "1", {100, 50}, 150);
    Fixture::addStudent(*db, "2", "乙", "1", {90, 60}, 150);
    Fixture::addStudent(*db, "3", "丙", "1", {58, 70}, 128);
    Fixture::addStudent(*db, "4", "丁", "1", {last, 80}, last.isNull() ? 80 : 80 + last.toDouble());
    return db;
}

}  // namespace

TEST(EngineStats, ClassOfFourGivesTheExpectedRows)
{
    // The blank run shows the 语文 average still divides by all four, (100 + 90 + 58) / 4 = 62,
    // while the blank counts neither as low score nor as lowest.
    for (const QVariant &last : {QVariant(0), QVariant()}) {
        Fixture fx;
        auto db = classOfFour(fx, last);
        // The third argument false leaves out band rows, so only statistic rows follow the
        // students.
        analyse(*db, optionsFor(*db, StatOptions::all(), false));
        for (const QString table : {"1", "级名次"}) {
            EXPECT_EQ(texts(*db, table, "姓名", Statistics), allRows);
            EXPECT_EQ(stat(*db, table, "科满分", "语文"), 120);
            EXPECT_EQ(stat(*db, table, "科人平分", "语文"), 62);
            // Pass at 72 takes 100 and 90 (2, 50 %); excellent at 96 takes 100 alone; low at 24
            // takes only the 0.
            EXPECT_EQ(stat(*db, table, "及格人数", "语文"), 2);
            EXPECT_EQ(stat(*db, table, "及格率 %", "语文"), 50);
            EXPECT_EQ(stat(*db, table, "优生人数", "语文"), 1);
            EXPECT_EQ(stat(*db, table, "优生率 %", "语文"), 25);
            EXPECT_EQ(stat(*db, table, "低分人数", "语文"), last.isNull() ? 0 : 1);
            EXPECT_EQ(stat(*db, table, "低分率 %", "语文"), last.isNull() ? 0 : 25);
            EXPECT_EQ(stat(*db, table, "科最高分", "语文"), 100);
            EXPECT_EQ(stat(*db, table, "科最低分", "语文"), last.isNull() ? 58 : 0);
            EXPECT_FLOAT_EQ(stat(*db, table, "难度值", "语文"), 0.52f);  // 62 / 120
            // 总分: full 220, pass 132, excellent 176, low 54.
            EXPECT_EQ(stat(*db, table, "科满分", "总分"), 220);
            // Totals 150, 150, 128, 80: two reach 132 and none is at or below 54.
            EXPECT_EQ(stat(*db, table, "及格人数", "总分"), 2);
            EXPECT_EQ(stat(*db, table, "低分人数", "总分"), 0);
        }
        // The second statistic row's 班级 cell carries the head count; the first is empty.
        EXPECT_EQ(texts(*db, "1", "班级", Statistics)[1], "共4人");
        EXPECT_EQ(texts(*db, "1", "班级", Statistics)[0], QString());
    }
}

TEST(EngineStats, AveragesAndRatesKeepTwoDecimals)
{
    Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文", 100, 60, 80, 30}});
    Fixture::addStudent(*db, "1", "甲", "1", {70}, 70);
    Fixture::addStudent(*db, "2", "乙", "1", {70}, 70);
    Fixture::addStudent(*db, "3", "丙", "1", {71}, 71);
    Fixture::addStudent(*db, "4", "丁", "1", {99.5}, 99.5);
    Fixture::addStudent(*db, "5", "戊", "1", {10}, 10);
    Fixture::addStudent(*db, "6", "己", "1", {66.5}, 66.5);
    analyse(*db, optionsFor(*db, StatOptions::all(), false));
    EXPECT_FLOAT_EQ(stat(*db, "1", "科人平分", "语文"), 64.5f);      // 387 / 6
    EXPECT_FLOAT_EQ(stat(*db, "1", "及格率 %", "语文"), 83.33f);     // 5 / 6
    EXPECT_FLOAT_EQ(stat(*db, "1", "优生率 %", "语文"), 16.67f);     // 1 / 6
    // Each total equals the 语文 score, so 10 is the one low total of six.
    EXPECT_FLOAT_EQ(stat(*db, "1", "低分率 %", "总分"), 16.67f);
    EXPECT_FLOAT_EQ(stat(*db, "1", "难度值", "语文"), 0.65f);        // 0.645 -> 0.65
    EXPECT_FLOAT_EQ(stat(*db, "1", "科最高分", "语文"), 99.5f);
}

TEST(EngineStats, MarksAreInclusive)
{
    Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文", 100, 60, 80, 30}});
    Fixture::addStudent(*db, "1", "甲", "1", {60}, 60);
    Fixture::addStudent(*db, "2", "乙", "1", {80}, 80);
    Fixture::addStudent(*db, "3", "丙", "1", {30}, 30);
    Fixture::addStudent(*db, "4", "丁", "1", {59.5}, 59.5);
    analyse(*db, optionsFor(*db, StatOptions::all(), false));
    // 60 passes, 80 is excellent and 30 is low: each mark counts when reached, while 59.5 misses
    // the pass.
    EXPECT_EQ(stat(*db, "1", "及格人数", "语文"), 2);
    EXPECT_EQ(stat(*db, "1", "优生人数", "语文"), 1);
    EXPECT_EQ(stat(*db, "1", "低分人数", "语文"), 1);
}

TEST(EngineStats, DefaultAndChosenRows)
{
    const struct {
        StatOptions options;
        QStringList rows;
    } cases[] = {
        {StatOptions(), {"科人平分", "科最高分", "及格率 %", "优生率 %"}},
        {StatOptions::none(), {}},
        {StatOptions::all(), allRows},
    };
    for (const auto &c : cases) {
        Fixture fx;
        auto db = fx.gradeDb("a.mdb", {{"语文"}});
        Fixture::addStudent(*db, "1", "甲", "1", {60}, 60);
        const AnalysisResult r = analyse(*db, optionsFor(*db, c.options, false));
        EXPECT_EQ(texts(*db, "级名次", "姓名", Statistics), c.rows);
        EXPECT_EQ(texts(*db, "1", "姓名", Statistics), c.rows);
        EXPECT_EQ(c.options.rowNames(), c.rows);
        // statisticRows counts the rows added after the students.
        EXPECT_EQ(r.statisticRows, c.rows.size());
    }
}

TEST(EngineStats, EffectiveScoresAreGradeWide)
{
    Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文"}, {"数学"}});
    //                        语文 数学 总分
    Fixture::addStudent(*db, "1", "甲", "1", {95, 60}, 155);
    Fixture::addStudent(*db, "2", "乙", "1", {70, 90}, 160);
    Fixture::addStudent(*db, "3", "丙", "2", {90, 80}, 170);
    Fixture::addStudent(*db, "4", "丁", "2", {40, 30}, 70);
    Fixture::addStudent(*db, "5", "戊", "2", {90, 20}, 110);
    StatOptions rows = StatOptions::none();
    rows.match = true;
    // The effective place is given as text; " 2 " with spaces is read as place 2.
    analyse(*db, optionsFor(*db, rows, false, " 2 "));

    // 2nd best: 语文 90 (95, 90, 90 ...), 数学 80, 总分 160.
    for (const QString table : {"级名次", "1", "2"}) {
        EXPECT_EQ(stat(*db, table, "有效分", "语文"), 90);
        EXPECT_EQ(stat(*db, table, "有效分", "数学"), 80);
        EXPECT_EQ(stat(*db, table, "有效分", "总分"), 160);
        EXPECT_EQ(texts(*db, table, "班级", Statistics).first(), "第2名");
    }
    // Grade: total reached by 3 (170) and 2 (160); 语文 ≥ 90 among them: 3; 数学 ≥ 80: 2 and 3.
    EXPECT_EQ(stat(*db, "级名次", "有效人数", "总分"), 2);
    EXPECT_EQ(stat(*db, "级名次", "有效人数", "语文"), 1);  // 1 has 95 but misses the total
    EXPECT_EQ(stat(*db, "级名次", "有效人数", "数学"), 2);
    EXPECT_EQ(stat(*db, "级名次", "吻合率 %", "语文"), 50);
    EXPECT_EQ(stat(*db, "级名次", "吻合率 %", "数学"), 100);
    EXPECT_EQ(stat(*db, "级名次", "吻合率 %", "总分"), 40);
    // Class 1: only 2 reaches the total.
    EXPECT_EQ(stat(*db, "1", "有效人数", "总分"), 1);
    EXPECT_EQ(stat(*db, "1", "吻合率 %", "语文"), 0);
    EXPECT_EQ(stat(*db, "1", "吻合率 %", "数学"), 100);
    EXPECT_EQ(stat(*db, "1", "吻合率 %", "总分"), 50);
}

TEST(EngineStats, EffectivePlaceOutsideTheRowsTakesTheLastOrFirst)
{
    const struct {
        const char *n;
        double course, total;
        const char *label;  // the rank actually used, shown in the 有效分 row
    } cases[] = {{"60", 40, 70, "第5名"},  {"5", 40, 70, "第5名"},  {"0", 95, 170, "第1名"},   {"-3", 95, 170, "第1名"},
                 {"abc", 95, 170, "第1名"}, {"1", 95, 170, "第1名"}, {"2.5", 90, 160, "第2名"}};
    for (const auto &c : cases) {
        Fixture fx;
        auto db = fx.gradeDb("a.mdb", {{"语文"}});
        Fixture::addStudent(*db, "1", "甲", "1", {95}, 155);
        Fixture::addStudent(*db, "2", "乙", "1", {70}, 160);
        Fixture::addStudent(*db, "3", "丙", "2", {90}, 170);
        Fixture::addStudent(*db, "4", "丁", "2", {40}, 70);
        Fixture::addStudent(*db, "5", "戊", "2", {90}, 110);
        const AnalysisResult r = analyse(*db, optionsFor(*db, StatOptions::all(), false, c.n));
        EXPECT_EQ(stat(*db, "级名次", "有效分", "语文"), c.course) << c.n;
        EXPECT_EQ(stat(*db, "1", "有效分", "总分"), c.total) << c.n;
        // The last entry of r.grade carries 总分's effective score.
        EXPECT_EQ(r.grade.last().effective, c.total) << c.n;
        for (const QString table : {"级名次", "1", "2"})
            EXPECT_EQ(texts(*db, table, "班级", "where \"姓名\"='有效分'"), QStringList{c.label}) << c.n;
    }
}

TEST(EngineStats, NobodyReachingTheEffectiveTotalGivesZeroRates)
{
    Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文"}});
    Fixture::addStudent(*db, "1", "甲", "1", {95}, 95);
    Fixture::addStudent(*db, "2", "乙", "2", {10}, 10);
    StatOptions rows = StatOptions::none();
    rows.match = true;
    // Place 1 makes the effective total 95, which class 2's only student (10) misses, so its rates
    // come out 0 rather than blank.
    analyse(*db, optionsFor(*db, rows, false, "1"));
    EXPECT_EQ(stat(*db, "2", "有效人数", "总分"), 0);
    EXPECT_EQ(stat(*db, "2", "吻合率 %", "语文"), 0);
    EXPECT_EQ(stat(*db, "2", "吻合率 %", "总分"), 0);
}

TEST(EngineStats, EmptyClassKeepsItsRowsWithBlankQuotients)
{
    Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文"}});
    Fixture::addStudent(*db, "1", "甲", "1", {95}, 95);
    // Class 3 flagged (by an earlier 成绩分析) but without students now.
    AnalysisOptions o = optionsFor(*db, StatOptions::all(), false);
    // Class 3 is flagged with no student in it, so its table is made with statistic rows only.
    o.classPresent[3] = true;
    analyse(*db, o);
    ASSERT_TRUE(db->tableExists("3"));
    EXPECT_EQ(texts(*db, "3", "姓名"), allRows);
    EXPECT_EQ(texts(*db, "3", "班级", Statistics)[1], "共0人");
    // Quotients over zero students stay blank, while counts and the highest score read 0.
    EXPECT_TRUE(std::isnan(stat(*db, "3", "科人平分", "语文")));
    EXPECT_TRUE(std::isnan(stat(*db, "3", "及格率 %", "总分")));
    EXPECT_TRUE(std::isnan(stat(*db, "3", "吻合率 %", "总分")));
    EXPECT_EQ(stat(*db, "3", "及格人数", "语文"), 0);
    EXPECT_EQ(stat(*db, "3", "科最高分", "语文"), 0);
}

TEST(EngineStats, OptionNamesParse)
{
    StatOptions o;
    // ASCII comma, full-width comma and 、 all separate names; 有效分 brings 有效人数 and 吻合率 % with it,
    // and rowNames keeps the fixed order, not the input order.
    EXPECT_TRUE(parseStatOptions("科满分,及格率 %，有效分、低分人数", o));
    EXPECT_EQ(o.rowNames(), (QStringList{"科满分", "及格率 %", "低分人数", "有效分", "有效人数", "吻合率 %"}));
    EXPECT_TRUE(parseStatOptions(statOptionNames().join(","), o));
    EXPECT_EQ(o.rowNames(), allRows);
    QString bad;
    // The first unknown name is reported through bad and o keeps its earlier choice.
    EXPECT_FALSE(parseStatOptions("科满分,平均分", o, &bad));
    EXPECT_EQ(bad, "平均分");
    EXPECT_EQ(o.rowNames(), allRows);  // unchanged on failure
}
