// The tables 生成统计表 builds: 级名次, the class tables and the
// single-subject rankings, their columns, row orders and ranks.
#include "engine_support.h"

#include <cmath>

using namespace qv;
using namespace qv::test;

namespace {

// Lists each column as "name type" in the table's declared order, so one comparison checks the
// column order and the types together.
QStringList layout(Database &db, const QString &table)
{
    QStringList out;
    for (const ColumnInfo &c : db.columns(table))
        out << c.name + QLatin1Char(' ') + c.type;
    return out;
}

}  // namespace

// Totals are 275, 300, 280 and 280, so the grade table runs 乙, 丙, 丁, 甲 with competition ranks: the
// two 280s share rank 2 and the next student takes 4, not 3.
TEST(EngineTables, GradeRankTableSortsByTotalAndRanksOneTwoTwoFour)
{
    Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文", 150}, {"数学", 150}});
    Fixture::addStudent(*db, "1", "甲", "1", {140, 135}, 275);
    Fixture::addStudent(*db, "2", "乙", "1", {150, 150}, 300);
    Fixture::addStudent(*db, "3", "丙", "2", {140, 140}, 280);
    Fixture::addStudent(*db, "4", "丁", "2", {130, 150}, 280);
    const AnalysisResult r = analyse(*db, optionsFor(*db));

    EXPECT_EQ(layout(*db, "级名次"), (QStringList{"学号 text(20)", "姓名 text(10)", "班级 text(12)", "语文 single",
                                                  "数学 single", "总分 single", "班名次 single", "级名次 single"}));
    // The tied 丙 and 丁 keep their xscj order, 3 before 4, so ties do not reorder students.
    EXPECT_EQ(texts(*db, "级名次", "学号", Students), (QStringList{"2", "3", "4", "1"}));
    EXPECT_EQ(numbers(*db, "级名次", "级名次", Students), (QVector<double>{1, 2, 2, 4}));
    // Class ranks in 级名次 row order: 乙 leads class 1, 丙 and 丁 tie at 1 in class 2, and 甲 is second
    // in class 1 behind 乙.
    EXPECT_EQ(numbers(*db, "级名次", "班名次", Students), (QVector<double>{1, 1, 1, 2}));
    // Statistic rows follow the students and carry no ranks.
    const QVector<double> statisticRanks = numbers(*db, "级名次", "级名次", Statistics);
    EXPECT_EQ(statisticRanks.size(), 4 + 6);  // the default statistic rows and six bands
    for (double v : statisticRanks)
        EXPECT_TRUE(std::isnan(v));
    // The table list runs: the grade table, then one single-subject ranking per course in course
    // order, then the class tables by number.
    EXPECT_EQ(r.tables, (QStringList{"级名次", "语文单科成绩排名", "数学单科成绩排名", "1", "2"}));
    // 班级 holds "1" and "2", so classes 1 and 2 are reported.
    EXPECT_EQ(r.classes, (QVector<int>{1, 2}));
}

TEST(EngineTables, RankRuleTiesAllZeroAndBlanks)
{
    // Each case: totals in xscj order -> grade ranks in 级名次 order.
    const struct {
        QVariantList totals;
        QVector<double> ranks;
    } cases[] = {
        {{0, 0, 0}, {1, 1, 1}},
        {{275, 280, 300, 280}, {1, 2, 2, 4}},
        {{90, QVariant(), 100}, {1, 2, 2}},           // a blank total sorts last and takes the rank before it
        {{QVariant(), QVariant()}, {1, 1}},
        {{50, 50, 40, 40, 40, 10}, {1, 1, 3, 3, 3, 6}},
    };
    // Each case builds a fresh database, so tables and classes from the previous case cannot carry
    // over.
    for (const auto &c : cases) {
        Fixture fx;
        auto db = fx.gradeDb("a.mdb", {{"语文"}});
        int i = 0;
        for (const QVariant &t : c.totals)
            Fixture::addStudent(*db, QString::number(++i), "某", "1", {t}, t);
        // With StatOptions::none() and no bands there are no statistic rows, so the columns read
        // below need no Students filter.
        analyse(*db, optionsFor(*db, StatOptions::none(), false));
        EXPECT_EQ(numbers(*db, "级名次", "级名次"), c.ranks);
        EXPECT_EQ(numbers(*db, "1", "班名次"), c.ranks);
        EXPECT_EQ(numbers(*db, "语文单科成绩排名", "级名次"), c.ranks);
    }
}

TEST(EngineTables, StatisticRowLeftInTheGradeTableTakesAPlaceButNoRank)
{
    Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文"}});
    Fixture::addStudent(*db, "1", "甲", "1", {90}, 90);
    // The statistic row stored in xscj, with 85, falls between the 90 and the 80s.
    Fixture::addStudent(*db, "******", "科人平分", "", {85}, 85);
    Fixture::addStudent(*db, "2", "乙", "1", {80}, 80);
    Fixture::addStudent(*db, "3", "丙", "1", {80}, 80);
    analyse(*db, optionsFor(*db, StatOptions::none(), false));
    for (const QString table : {"级名次", "语文单科成绩排名"}) {
        EXPECT_EQ(texts(*db, table, "学号"), (QStringList{"1", "******", "2", "3"})) << table.toStdString();
        const QVector<double> ranks = numbers(*db, table, "级名次");
        ASSERT_EQ(ranks.size(), 4);
        EXPECT_EQ(ranks[0], 1);
        EXPECT_TRUE(std::isnan(ranks[1])) << table.toStdString();
        // The statistic row still takes a place: the two 80s rank 3, not 2.
        EXPECT_EQ(ranks[2], 3);
        EXPECT_EQ(ranks[3], 3);
    }
}

TEST(EngineTables, SingleSubjectRankingTable)
{
    Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文"}, {"数学"}});
    Fixture::addStudent(*db, "1", "甲", "1", {90, 10}, 100);
    // 乙 has a blank 数学. That blank is what the 数学 ranking below must place last.
    Fixture::addStudent(*db, "2", "乙", "2", {95, QVariant()}, 95);
    Fixture::addStudent(*db, "3", "丙", "5班", {95, 30}, 125);
    analyse(*db, optionsFor(*db));

    EXPECT_EQ(layout(*db, "语文单科成绩排名"),
              (QStringList{"学号 text(20)", "姓名 text(10)", "班级 text(12)", "语文 single", "级名次 single"}));
    // The two 95s tie at rank 1 and keep xscj order, 2 before 3. The 90 then takes rank 3.
    EXPECT_EQ(texts(*db, "语文单科成绩排名", "学号"), (QStringList{"2", "3", "1"}));
    EXPECT_EQ(numbers(*db, "语文单科成绩排名", "语文"), (QVector<double>{95, 95, 90}));
    EXPECT_EQ(numbers(*db, "语文单科成绩排名", "级名次"), (QVector<double>{1, 1, 3}));
    // The class text, "5班" included, is copied as stored.
    EXPECT_EQ(texts(*db, "语文单科成绩排名", "班级"), (QStringList{"2", "5班", "1"}));
    // Blank scores last, every student listed, no statistic rows.
    EXPECT_EQ(texts(*db, "数学单科成绩排名", "学号"), (QStringList{"3", "1", "2"}));
    // All three students appear, one with a blank score, and no statistic rows are appended.
    EXPECT_EQ(db->rowCount("数学单科成绩排名"), 3);
}

TEST(EngineTables, ClassTablesFollowTheClassRuleAndWriteClassRanksBack)
{
    Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文"}});
    Fixture::addStudent(*db, "1", "甲", "3", {80}, 80);
    Fixture::addStudent(*db, "2", "乙", "3班", {99}, 99);   // class 3 by the class rule
    Fixture::addStudent(*db, "3", "丙", " 03", {90}, 90);   // class 3 as well
    Fixture::addStudent(*db, "4", "丁", "", {70}, 70);       // no class
    Fixture::addStudent(*db, "5", "戊", "31", {60}, 60);     // outside 1..30
    Fixture::addStudent(*db, "6", "己", "7", {50}, 50);      // a class of one
    Fixture::addStudent(*db, "7", "庚", "abc", {40}, 40);    // no number, no class
    const AnalysisResult r = analyse(*db, optionsFor(*db));

    // Only classes 3 and 7 get tables. "3班" and " 03" both count as class 3. "31" is outside
    // 1..30. The blank and "abc" classes hold no number.
    EXPECT_EQ(r.classes, (QVector<int>{3, 7}));
    EXPECT_EQ(texts(*db, "3", "学号", Students), (QStringList{"2", "3", "1"}));
    // The stored class text is carried over as it was typed.
    EXPECT_EQ(texts(*db, "3", "班级", Students), (QStringList{"3班", " 03", "3"}));
    EXPECT_EQ(numbers(*db, "3", "班名次", Students), (QVector<double>{1, 2, 3}));
    EXPECT_EQ(numbers(*db, "3", "级名次", Students), (QVector<double>{1, 2, 3}));
    // In a class table, the 班级 cell of the first statistic row holds the class headcount, here
    // 共3人.
    EXPECT_EQ(texts(*db, "3", "班级", Statistics).value(0), "共3人");  // 科人平分
    EXPECT_EQ(texts(*db, "7", "学号", Students), QStringList{"6"});
    EXPECT_EQ(numbers(*db, "7", "班名次", Students), QVector<double>{1});
    // A class of one still gets statistic rows.
    EXPECT_FALSE(texts(*db, "7", "姓名", Statistics).isEmpty());
    // Class tables use exactly the grade table's columns and types.
    EXPECT_EQ(layout(*db, "3"), layout(*db, "级名次"));

    // 级名次 order: 2 (99), 3 (90), 1 (80), 4 (70), 5 (60), 6 (50), 7 (40).
    const QVector<double> classRanks = numbers(*db, "级名次", "班名次", Students);
    ASSERT_EQ(classRanks.size(), 7);
    EXPECT_EQ(classRanks[0], 1);
    EXPECT_EQ(classRanks[1], 2);
    EXPECT_EQ(classRanks[2], 3);
    // Students without a class table (丁 and 戊 here) keep a blank class rank in 级名次.
    EXPECT_TRUE(std::isnan(classRanks[3]));
    EXPECT_TRUE(std::isnan(classRanks[4]));
    // 己, alone in class 7, is ranked 1 there, and that rank is written back to 级名次.
    EXPECT_EQ(classRanks[5], 1);
    EXPECT_TRUE(std::isnan(classRanks[6]));
    EXPECT_EQ(numbers(*db, "级名次", "级名次", Students), (QVector<double>{1, 2, 3, 4, 5, 6, 7}));
}

// Each row keeps its own class rank: students who share a number, or have
// none, never get each other's.
TEST(EngineTables, SharedOrMissingStudentNumbersKeepTheirOwnClassRanks)
{
    Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文"}});
    Fixture::addStudent(*db, "8", "甲", "1", {90}, 90);
    Fixture::addStudent(*db, "8", "乙", "1", {80}, 80);
    Fixture::addStudent(*db, "", "丙", "1", {85}, 85);
    Fixture::addStudent(*db, "9", "丁", "1", {70}, 70);
    // addStudent takes the number as text, so the Null number is set with a direct update.
    db->exec("update xscj set \"学号\"=null where \"姓名\"='丁'");
    analyse(*db, optionsFor(*db));
    const QString students = "where ifnull(\"学号\",'')<>'******'";  // a Null number is a student too
    EXPECT_EQ(texts(*db, "1", "姓名", students), (QStringList{"甲", "丙", "乙", "丁"}));
    EXPECT_EQ(numbers(*db, "1", "班名次", students), (QVector<double>{1, 2, 3, 4}));
    EXPECT_EQ(texts(*db, "级名次", "姓名", students), (QStringList{"甲", "丙", "乙", "丁"}));
    // Two rows numbered "8", a blank number and a Null number each keep the class rank of their
    // own row, 1 to 4 in score order.
    EXPECT_EQ(numbers(*db, "级名次", "班名次", students), (QVector<double>{1, 2, 3, 4}));
}

TEST(EngineTables, ExamNumberColumnIsCarriedIntoTheRankTables)
{
    Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文"}});
    // xscj is recreated with 考号 in front of 学号 to check that an extra leading column carries
    // through.
    db->exec("drop table xscj");
    db->exec("create table xscj(\"考号\" text(30),\"学号\" text(20),\"姓名\" text(10),\"班级\" text(12),"
             "\"语文\" single,\"总分\" single)");
    db->exec("insert into xscj values('K01','1','甲','1',80,80),('K02','2','乙','1',90,90)");
    analyse(*db, optionsFor(*db));
    // The extra column keeps its place ahead of 学号 in the grade table.
    EXPECT_EQ(db->columnNames("级名次"),
              (QStringList{"考号", "学号", "姓名", "班级", "语文", "总分", "班名次", "级名次"}));
    EXPECT_EQ(texts(*db, "级名次", "考号", Students), (QStringList{"K02", "K01"}));
    // Statistic rows leave 考号 blank.
    EXPECT_EQ(texts(*db, "1", "考号", Statistics).first(), QString());
    // The single-subject ranking keeps its five columns and takes no 考号.
    EXPECT_EQ(db->columnNames("语文单科成绩排名").size(), 5);
}

TEST(EngineTables, RunningTwiceGivesTheSameTablesAndDropsWhatIsStale)
{
    Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文"}});
    Fixture::addStudent(*db, "1", "甲", "1", {80}, 80);
    Fixture::addStudent(*db, "2", "乙", "2", {90}, 90);
    analyse(*db, optionsFor(*db));
    const QueryResult first = db->query("select * from \"级名次\" order by rowid");
    // Both stray tables are names a run removes. They are created here to show that the second run
    // drops them.
    db->exec("create table \"临时\"(x text)");
    db->exec("create table \"各班情况对比\"(x text)");
    db->exec("update xscj set \"班级\"='1'");
    AnalysisOptions o = optionsFor(*db);
    // Class 2 is marked absent after everyone moves to class 1, so its old table must disappear.
    o.classPresent[2] = false;
    analyse(*db, o);

    EXPECT_FALSE(db->tableExists("2"));
    EXPECT_FALSE(db->tableExists("临时"));
    EXPECT_FALSE(db->tableExists("各班情况对比"));
    // Class 1 now holds every student, so it has as many rows as the grade table, statistic rows
    // included.
    EXPECT_EQ(db->rowCount("1"), db->rowCount("级名次"));

    // Restoring the first grades must give row-for-row the first 级名次, whatever tables earlier runs
    // left behind.
    db->exec("update xscj set \"班级\"='2' where \"学号\"='2'");
    analyse(*db, optionsFor(*db));
    const QueryResult again = db->query("select * from \"级名次\" order by rowid");
    EXPECT_EQ(again.rows, first.rows);
}

TEST(EngineTables, FailureLeavesTheOldTablesAlone)
{
    Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文"}});
    Fixture::addStudent(*db, "1", "甲", "1", {80}, 80);
    analyse(*db, optionsFor(*db));
    // A course set in kcinfo that xscj does not have yet.
    db->exec("insert into kcinfo values('数学',100,60,80,30)");
    // generateStatistics is called directly because analyse expects success.
    const AnalysisResult r = generateStatistics(*db, optionsFor(*db));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("数学")) << r.error.toStdString();
    EXPECT_TRUE(db->tableExists("级名次"));
    EXPECT_TRUE(db->tableExists("1"));
    EXPECT_TRUE(db->tableExists("语文单科成绩排名"));

    // Without xscj the run fails as well, and the tables from the first run stay.
    db->exec("drop table xscj");
    EXPECT_FALSE(generateStatistics(*db, optionsFor(*db)).ok);
    EXPECT_TRUE(db->tableExists("级名次"));
}

TEST(EngineTables, EmptyGradeTableStillGivesTheTables)
{
    Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文"}});
    // StatOptions::all() is used so that the statistic rows read below exist even with no
    // students.
    AnalysisOptions o = optionsFor(*db, StatOptions::all());
    const AnalysisResult r = analyse(*db, o);
    EXPECT_EQ(r.students, 0);
    EXPECT_EQ(db->rowCount("语文单科成绩排名"), 0);
    // With no scores the average is blank, while a count such as 及格人数 is 0.
    EXPECT_TRUE(std::isnan(stat(*db, "级名次", "科人平分", "语文")));
    EXPECT_EQ(stat(*db, "级名次", "及格人数", "语文"), 0);
}

TEST(EngineTables, ClassTableNamesAndDropList)
{
    EXPECT_EQ(classTableName(3), "3");
    EXPECT_EQ(singleSubjectTableName("语文"), "语文单科成绩排名");
    // The drop list includes class tables at both ends of 1..30, the single-subject ranking for
    // each course passed in, and the fixed analysis tables.
    const QStringList drop = analysisTablesToDrop({"语文"});
    for (const char *t : {"级名次", "各班情况对比", "各班情况对比2", "tempcjdb", "tempmcddb", "语文单科成绩排名",
                             "1", "30", "临时"})
        EXPECT_TRUE(drop.contains(QString::fromUtf8(t))) << t;
}
