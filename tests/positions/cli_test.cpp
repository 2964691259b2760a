// qorvane-cli positions on real files.
#include "positions_support.h"


#include <algorithm>

using namespace qv;
using namespace qv::test;

namespace {

// Short alias so each call below reads as a command line; `runCli` returns a CliRun whose code,
// out and err are checked.
constexpr auto cli = runCli;

}  // namespace

TEST(PositionsCli, NeedsTheAnalysisThenComputesLevelsTotalsAndRanks)
{
    Fixture fx;
    const QString file = fx.file("cli.mdb");
    {
        auto db = fx.gradeDb("cli.mdb", {{"语文"}, {"数学"}});
        // Class is 1 + i % 2, so even rows go to class 1 and odd rows to class 2; totals run 165,
        // 180, 160, 165, 151, 176, 90.
        const QList<QList<double>> scores = {{95, 70}, {85, 95}, {72, 88}, {95, 70}, {60, 91}, {88, 88}, {50, 40}};
        for (int i = 0; i < scores.size(); ++i)
            Fixture::addStudent(*db, QString::number(100 + i), QStringLiteral("生%1").arg(i), QString::number(1 + i % 2),
                                {scores[i][0], scores[i][1]}, scores[i][0] + scores[i][1]);
        // 数学 has no band below 80, so 70 and 40 get no 数学 value; by the lambda below, student 0
        // gets 5 + 0, student 1 gets 4 + 5 = 9.
        writeRules(*db, {{"定分", "语文", "90", "100", "5"}, {"定分", "语文", "80", "90", "4"}, {"定分", "语文", "0", "80", "2"},
                         {"定分", "数学", "90", "100", "5"}, {"定分", "数学", "80", "90", "3"}});
    }
    // Without 生成统计表: exit 5, naming the command that builds the tables.
    CliRun r = cli({"positions", file});
    EXPECT_EQ(r.code, 5);
    EXPECT_TRUE(r.err.contains("qorvane-cli analyze")) << r.err.toStdString();
    {
        auto db = Database::open(file);
        // The refused run must not leave a partial 位置分 behind.
        EXPECT_FALSE(db->tableExists("位置分"));
    }

    ASSERT_EQ(cli({"analyze", file}).code, 0);
    r = cli({"positions", file, "--counts", "5,3", "--compare"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("生成换算表")) << r.out.toStdString();

    // The same numbers computed here, straight from the rules.
    auto db = Database::open(file);
    // Rows with 学号 '******' are statistic rows, so only the seven students remain, in insertion
    // order.
    const QueryResult q = db->query("select `学号`,`语文`,`数学`,`语文位置分`,`数学位置分`,`位置分总分`,`位置分名次` "
                                    "from `位置分` where `学号`<>'******' order by rowid");
    ASSERT_EQ(q.size(), 7);
    // Bands are tried in the listed order, highest lower bound first, so a score equal to a bound
    // (90) takes the upper band; 0 stands for no band.
    auto level = [](double s, const QList<QPair<double, int>> &bounds) -> int {
        for (const auto &[low, v] : bounds)
            if (s >= low)
                return v;
        return 0;
    };
    QList<double> totals;
    for (const auto &row : q.rows) {
        const int a = level(row[1].toDouble(), {{90, 5}, {80, 4}, {0, 2}});
        const int b = level(row[2].toDouble(), {{90, 5}, {80, 3}});
        EXPECT_EQ(row[3].toString(), QString::number(a));
        // A score outside every 数学 band leaves the column NULL, counted here as 0.
        EXPECT_EQ(row[4].isNull() ? 0 : row[4].toInt(), b);
        EXPECT_EQ(row[5].toDouble(), a + b);
        totals << a + b;
    }
    for (int i = 0; i < q.size(); ++i) {
        // Rank is one plus the number of strictly higher totals, so ties share a rank: totals 9,
        // 7, 7, 5, 5, 5, 2 rank 1, 2, 2, 4, 4, 4, 7.
        const int better = int(std::count_if(totals.begin(), totals.end(), [&](double t) { return t > totals[i]; }));
        EXPECT_EQ(q.rows[i][6].toInt(), better + 1) << q.rows[i][0].toString().toStdString();
    }
    // The class tables come from the same run, one per class present.
    EXPECT_TRUE(db->tableExists("1班位置分"));
    EXPECT_TRUE(db->tableExists("2班位置分"));
    // `--counts 5,3` adds one statistic row per listed value, in the given order.
    EXPECT_EQ(column(*db, "位置分2", "姓名", "where `学号`='******'"), (QStringList{"=5人数", "=3人数"}));
    // Grade-wide rows first, then each class after a '***' separator row.
    EXPECT_EQ(column(*db, "位置分对比", "班级"), (QStringList{"全年级", "全年级", "***", "1", "1", "***", "2", "2"}));
}
