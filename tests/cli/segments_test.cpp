// qorvane-cli segments: the rank-segment table printed tab-separated, with
// ties, the bottom segment and the refusals.
#include "positions/positions_support.h"
#include "state/database.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// Ten students alternating between classes 1 and 2, totals 100 down to 91,
// the fourth and fifth tied; 数学 holds the row's place.
QString gradeFile(Fixture &fx, bool analysed)
{
    auto db = fx.gradeDb("g.mdb", {{"语文", 200}, {"数学", 200}});
    const double totals[10] = {100, 99, 98, 97, 97, 95, 94, 93, 92, 91};
    for (int i = 0; i < 10; ++i)
        Fixture::addStudent(*db, QString::number(1001 + i), QStringLiteral("学生%1").arg(i + 1), i % 2 ? "2" : "1",
                            {totals[i] - (i + 1), double(i + 1)}, totals[i]);
    if (analysed)
        analyseGrade(*db);
    return db->path();
}

}  // namespace

TEST(CliSegments, PrintsTheTableOfCounts)
{
    Fixture fx;
    const QString file = gradeFile(fx, true);
    const CliRun r = runCli({"segments", file, "--top", "4", "--segment", "5-6", "--bottom", "2"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines, (QStringList{"说明\t班级\t语文\t数学\t总分",
                                  // 前4名: the two students tied at rank 4 both count.
                                  "前4名\t1\t2\t2\t3", "前4名\t2\t2\t2\t2", "实际统计\t\t4\t4\t5", "****\t\t\t\t",
                                  // ranks 5 to 6: only rank 6 is left after the tie.
                                  "第5至6名\t1\t1\t1\t0", "第5至6名\t2\t1\t1\t1", "实际统计1\t\t2\t2\t1", "****\t\t\t\t",
                                  // the last two students, ranks 9 and 10.
                                  "倒数第1至2名\t1\t1\t1\t1", "倒数第1至2名\t2\t1\t1\t1", "实际统计5\t\t2\t2\t2",
                                  "****\t\t\t\t"}));
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();

    // The window's default (前100名) reaches past the ten students: told, still counted.
    const CliRun d = runCli({"segments", file, "--top", "100"});
    ASSERT_EQ(d.code, 0);
    EXPECT_TRUE(d.out.contains("实际统计\t\t10\t10\t10"));
    EXPECT_TRUE(d.err.contains("你要分析的名次段---前100名分布对比超出了你的学生总数！"));

    // Only what is asked for: --segment alone gives that block and nothing else.
    const CliRun s = runCli({"segments", file, "--segment", "5-6"});
    ASSERT_EQ(s.code, 0) << s.err.toStdString();
    EXPECT_EQ(s.out.split('\n', Qt::SkipEmptyParts),
              (QStringList{"说明\t班级\t语文\t数学\t总分", "第5至6名\t1\t1\t1\t0", "第5至6名\t2\t1\t1\t1",
                           "实际统计1\t\t2\t2\t1", "****\t\t\t\t"}));
    EXPECT_TRUE(s.err.isEmpty()) << s.err.toStdString();
}

TEST(CliSegments, Refusals)
{
    Fixture fx;
    const QString file = gradeFile(fx, false);
    struct Case {
        QStringList args;
        int code;
        QString err;
    } cases[] = {
        {{"segments", file, "--bottom", "3"}, 5, "成绩库中没有“级名次”表！"},
        {{"segments", file}, 1, "没有要统计的名次段"},
        {{"segments", file, "--segment", "50"}, 1, "名次段“50”不对"},
        {{"segments", file, "--segment", "0-50"}, 1, "名次段“0-50”不对"},
        {{"segments", file, "--segment", "10-1"}, 1, "名次段“10-1”不对"},
        {{"segments", file, "--segment", "a-5"}, 1, "名次段“a-5”不对"},
        {{"segments", file, "--bottom", "9-2"}, 1, "--bottom 后面要写"},
        {{"segments", file, "--bottom", "5", "--bottom", "1-1"}, 1, "--bottom 只能给一次"},
        {{"segments", file, "--top", "3", "--top", "4"}, 1, "--top 只能给一次"},
        {{"segments", file, "--top", "abc"}, 1, "--top 后面要写一个大于 0 的整数"},
        {{"segments", file, "--top", "5", "--no-top"}, 1, "不认识的选项：--no-top"},
        {{"segments", fx.file("none.mdb"), "--top", "5"}, 2, "找不到文件“" + fx.file("none.mdb") + "”。"},
    };
    for (const Case &c : cases) {
        const CliRun r = runCli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    auto db = Database::open(file);
    EXPECT_FALSE(db->tableExists("tempmcddb"));
}
