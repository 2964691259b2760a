// The band count rows (分数段1 ...) appended after the statistic rows.
#include "engine_support.h"

#include <cmath>

using namespace qv;
using namespace qv::test;

namespace {

// Band rows are the ones carrying this 学号 and 班级 value, which tells them apart from the student
// and statistic rows.
QVector<double> bandColumn(Database &db, const QString &table, const QString &column)
{
    return numbers(db, table, column, "where \"学号\"='******' and \"班级\"='人数'");
}

}  // namespace

TEST(EngineBands, DefaultBandsOfAHundredTwentyScoreCourse)
{
    Fixture fx;
    // Only one course, so each student's 总分 equals the 语文 score, and the two columns give the same
    // counts.
    auto db = fx.gradeDb("a.mdb", {{"语文", 120, 72, 96, 24}});
    Fixture::addStudent(*db, "1", "甲", "1", {120}, 120);
    Fixture::addStudent(*db, "2", "乙", "1", {119}, 119);
    Fixture::addStudent(*db, "3", "丙", "2", {60}, 60);
    Fixture::addStudent(*db, "4", "丁", "2", {59.5}, 59.5);
    const AnalysisResult r = analyse(*db, optionsFor(*db));
    EXPECT_EQ(r.bandRows, 6);
    EXPECT_TRUE(r.messages.isEmpty());

    // Band 1 is 120 alone, band 2 [108, 120), ... band 6 [60, 72); 59.5 is in none.
    EXPECT_EQ(texts(*db, "级名次", "姓名", Statistics).mid(4),
              (QStringList{"分数段1", "分数段2", "分数段3", "分数段4", "分数段5", "分数段6"}));
    // 120 falls in band 1, 119 in band 2 and 60 in band 6, while 59.5 lies below band 6.
    EXPECT_EQ(bandColumn(*db, "级名次", "语文"), (QVector<double>{1, 1, 0, 0, 0, 1}));
    EXPECT_EQ(bandColumn(*db, "级名次", "总分"), (QVector<double>{1, 1, 0, 0, 0, 1}));
    // Class 1 holds 120 and 119, class 2 holds 60 and 59.5, so the class tables split the grade
    // counts.
    EXPECT_EQ(bandColumn(*db, "1", "语文"), (QVector<double>{1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(bandColumn(*db, "2", "语文"), (QVector<double>{0, 0, 0, 0, 0, 1}));
    // Band rows come after the statistic rows and carry no ranks.
    EXPECT_EQ(texts(*db, "2", "姓名").last(), "分数段6");
    EXPECT_TRUE(std::isnan(numbers(*db, "2", "班名次").last()));
}

TEST(EngineBands, OwnBandsSingleScoreBandsAndMissingCells)
{
    Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文"}, {"数学"}});
    db->exec("delete from fsdinfo");
    // Each settings row is a band number, a course, a low and a high; the expectations below show
    // low counted, high not, and equal bounds meaning that one score.
    db->exec("insert into fsdinfo values('7','语文',90,90),('2','数学',0,100),('2','语文',0,60),"
             "('1','总分',150,300),('9','物理',0,100)");
    Fixture::addStudent(*db, "1", "甲", "1", {90, 50}, 140);
    Fixture::addStudent(*db, "2", "乙", "1", {90.5, QVariant()}, 90.5);
    Fixture::addStudent(*db, "3", "丙", "1", {20, 100}, 120);
    const AnalysisResult r = analyse(*db, optionsFor(*db, StatOptions::none()));
    // Rows in the order the numbers are first met: 语文's 7 and 2, then 总分's 1.
    EXPECT_EQ(texts(*db, "级名次", "姓名", Statistics), (QStringList{"分数段7", "分数段2", "分数段1"}));
    const QVector<double> chinese = bandColumn(*db, "级名次", "语文");
    const QVector<double> maths = bandColumn(*db, "级名次", "数学");
    const QVector<double> total = bandColumn(*db, "级名次", "总分");
    EXPECT_EQ(chinese[0], 1);  // exactly 90
    EXPECT_EQ(chinese[1], 1);  // 20 in [0, 60)
    // Band 1 is set only for 总分, so 语文's cell in that row stays blank (NaN).
    EXPECT_TRUE(std::isnan(chinese[2]));
    EXPECT_TRUE(std::isnan(maths[0]));
    EXPECT_EQ(maths[1], 1);  // 50; 100 is not below 100; a blank lies in no band
    EXPECT_TRUE(std::isnan(total[0]));
    // Band 1 of 总分 is [150, 300), and the totals 140, 90.5 and 120 all fall below it.
    EXPECT_EQ(total[2], 0);
    EXPECT_TRUE(r.messages.isEmpty());  // a course not in the list is simply left out
}

TEST(EngineBands, SettingsThatCannotBeCountedAreSkippedAndNamed)
{
    Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文"}});
    db->exec("delete from fsdinfo");
    // Only '1' [60, 100) and '2' [0, 60) are usable, taking 70 and 30; the rest are gathered into
    // one message.
    db->exec("insert into fsdinfo values('abc','语文',0,100),('31','语文',0,100),('3','语文',null,100),"
             "('1','语文',60,100),('2.5','语文',0,60),('2','语文',0,60)");
    Fixture::addStudent(*db, "1", "甲", "1", {70}, 70);
    Fixture::addStudent(*db, "2", "乙", "1", {30}, 30);
    const AnalysisResult r = analyse(*db, optionsFor(*db, StatOptions::none()));
    EXPECT_EQ(texts(*db, "1", "姓名", Statistics), (QStringList{"分数段1", "分数段2"}));
    EXPECT_EQ(bandColumn(*db, "1", "语文"), (QVector<double>{1, 1}));
    ASSERT_EQ(r.messages.size(), 1);
    const QString m = r.messages.first();
    for (const char *bad : {"abc", "31", "“3”", "2.5"})
        EXPECT_TRUE(m.contains(QString::fromUtf8(bad))) << bad << " " << m.toStdString();
    EXPECT_FALSE(m.contains("“1”"));
}

TEST(EngineBands, NoBandRowsWithoutSettingsOrWhenNotWanted)
{
    // Variant 0 empties the settings, 1 turns bands off, 2 drops the table and 3 leaves it without
    // the expected columns; only 2 and 3 give a message.
    for (int variant = 0; variant < 4; ++variant) {
        Fixture fx;
        auto db = fx.gradeDb("a.mdb", {{"语文"}});
        Fixture::addStudent(*db, "1", "甲", "1", {70}, 70);
        if (variant == 0)
            db->exec("delete from fsdinfo");
        if (variant == 2)
            db->exec("drop table fsdinfo");
        if (variant == 3) {  // a settings table that cannot be read
            db->exec("drop table fsdinfo");
            db->exec("create table fsdinfo(x text)");
        }
        const AnalysisResult r = analyse(*db, optionsFor(*db, StatOptions::none(), variant != 1));
        // One row each because StatOptions::none adds no statistic rows and no band rows are made.
        EXPECT_EQ(db->rowCount("级名次"), 1) << variant;
        EXPECT_EQ(db->rowCount("1"), 1) << variant;
        EXPECT_EQ(r.messages.size(), variant >= 2 ? 1 : 0) << variant;
    }
}
