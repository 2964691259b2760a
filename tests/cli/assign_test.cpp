// qorvane-cli assign: table 赋分 written and each course's level counts told;
// refusals leave the database as it was.
#include "state/database.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

TEST(CliAssign, ConvertsTheChosenCoursesAndTellsTheLevelCounts)
{
    Fixture fx;
    QString file;
    {
        auto db = fx.gradeDb("g.mdb", {{"语文"}, {"化学"}, {"生物"}});
        // 20 students: 化学 100, 99 … 81 (no ties), 生物 blank for the last two.
        for (int i = 0; i < 20; ++i)
            Fixture::addStudent(*db, QString::number(i + 1), QStringLiteral("学生%1").arg(i + 1), "1",
                                {80, 100 - i, i < 18 ? QVariant(90 - i) : QVariant()});
        file = db->path();
    }
    CliRun r = runCli({"assign", file, "--courses", "化学，生物"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // 20 with a score: A to round(3), B to round(10), C to round(17), D to round(19.6) = 20.
    EXPECT_TRUE(r.out.contains("化学：A 3 人，B 7 人，C 7 人，D 3 人，E 0 人（共 20 人有成绩）")) << r.out.toStdString();
    // 18 with a score: A to round(2.7) = 3, B to 9, C to round(15.3) = 15, D to round(17.64) = 18.
    EXPECT_TRUE(r.out.contains("生物：A 3 人，B 6 人，C 6 人，D 3 人，E 0 人（共 18 人有成绩）")) << r.out.toStdString();
    {
        auto db = Database::open(file);
        EXPECT_EQ(db->rowCount("赋分"), 20);
        EXPECT_EQ(db->scalar("select `化学赋分` from `赋分` where `学号` = '1'")->toInt(), 100);
        EXPECT_EQ(db->scalar("select `化学赋分` from `赋分` where `学号` = '3'")->toInt(), 86);
        EXPECT_TRUE(db->scalar("select `生物赋分` from `赋分` where `学号` = '20'")->isNull());
    }

    r = runCli({"assign", file, "--courses", "历史"});
    EXPECT_EQ(r.code, 5);
    EXPECT_TRUE(r.err.contains("没有“历史”这门课程")) << r.err.toStdString();
    EXPECT_EQ(runCli({"assign", file}).code, 1);
    EXPECT_EQ(runCli({"assign", fx.file("none.mdb"), "--courses", "化学"}).code, 2);
}
