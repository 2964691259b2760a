// qorvane-cli progress and borderline: the tables 进退步 and 临界生 written
// into the grade database and printed tab-separated, with their own --help
// and the exit codes of bad input.
#include "comparison/year_support.h"
#include "state/password.h"

using namespace qv;
using namespace qv::test;

TEST(CliProgress, PrintsTheTableItWritesAndReadsTheEarlierFileOnly)
{
    Fixture fx;
    const ProgressYears y = makeProgressYears(fx);
    // The earlier file is given the password old, and its bytes are kept so the end of this block
    // can show that the command only reads it.
    setDatabasePassword(y.before, QString(), QStringLiteral("old"));
    const QByteArray earlier = fileBytes(y.before);

    // The current exam comes first and the earlier one second; --earlier-password gives the
    // earlier file's password.
    const CliRun r = runCli({"progress", y.now, y.before, "--earlier-password", "old"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One header line plus the 9 and 16 rows that makeProgressYears's two exams give; any change
    // to that data changes this count.
    ASSERT_EQ(lines.size(), 1 + 9 + 16) << r.out.toStdString();
    EXPECT_EQ(lines.takeFirst(), "学号\t姓名\t班级\t上次级名次\t本次级名次\t进退");
    // What is printed must be the 进退步 table just written into the current file, row for row and in
    // the same order.
    EXPECT_EQ(lines, tableLines(y.now, QStringLiteral("进退步")));
    // Student 102 went from place 5 to place 2, and the last column is 5 − 2 = 3, so a gain in
    // place is positive.
    EXPECT_EQ(lines[1], "102\t乙\t01\t5\t2\t3");
    // The closing row holds the grade's mean change, -0.25, with both rank columns left empty.
    EXPECT_EQ(lines.last(), "******\t平均进退\t全年级\t\t\t-0.25");
    EXPECT_EQ(fileBytes(y.before), earlier);

    const QString raw = fx.smallGradeDb(QStringLiteral("raw.mdb"));
    const struct {
        QStringList args;
        int code;
        QString told;
    } cases[] = {
        {{"progress", y.now, y.before}, 3, QStringLiteral("--earlier-password")},
        {{"progress", y.now, y.before, "--earlier-password", "bad"}, 3, QStringLiteral("密码错误！")},
        {{"progress", y.now}, 1, QStringLiteral("两个成绩数据库文件名")},
        {{"progress", y.now, fx.file("none.mdb")}, 2, "找不到文件“" + fx.file("none.mdb") + "”。"},
        {{"progress", raw, y.now}, 5, QStringLiteral("成绩库中没有“级名次”表！")},
        {{"progress", y.now, raw}, 5, QStringLiteral("中没有“级名次”表！")},
    };
    // Each refusal is matched by exit code and by a piece of standard error. The code is 1 when
    // the second file name is missing, 2 for a file not found and 3 for an absent or wrong
    // password. It is 5 for a database without the 级名次 table, whichever of the two files that is.
    for (const auto &c : cases) {
        const CliRun bad = runCli(c.args);
        EXPECT_EQ(bad.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(bad.err.contains(c.told)) << bad.err.toStdString();
    }

    // Its own --help, and its place in the whole usage.
    const CliRun help = runCli({"progress", "--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.startsWith("  qorvane-cli progress 文件 以前的文件")) << help.out.toStdString();
    // A subcommand's --help prints only its own usage. The full --help lists both commands, with
    // borderline before the general --help line.
    EXPECT_FALSE(help.out.contains("qorvane-cli borderline"));
    const CliRun all = runCli({"--help"});
    EXPECT_TRUE(all.out.contains("qorvane-cli progress 文件") && all.out.contains("qorvane-cli borderline 文件"));
    EXPECT_LT(all.out.indexOf("qorvane-cli borderline"), all.out.indexOf("  qorvane-cli --help"));
}

TEST(CliBorderline, PrintsTheStudentsNearTheLine)
{
    Fixture fx;
    const QString path = makeBorderlineYear(fx);
    // At 268 with a band of one place, G sits on the line at distance 0, and E is one place below
    // at 240.5 − 268 = -27.5.
    const CliRun r = runCli({"borderline", path, "--score", "268", "--band", "1"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One header, two students and eight count rows: one above and one below the line for each of
    // the three classes and for the whole grade.
    ASSERT_EQ(lines.size(), 1 + 2 + 8) << r.out.toStdString();
    EXPECT_EQ(lines[0], "学号\t姓名\t班级\t总分\t级名次\t距线分\t薄弱学科");
    EXPECT_EQ(lines[1], "7\tG\t03\t268\t4\t0\t数学、化学");
    EXPECT_EQ(lines[2], "5\tE\t2\t240.5\t5\t-27.5\t语文、化学");
    EXPECT_EQ(lines.last(), "******\t线下人数\t全年级\t1\t\t\t");

    // The default band is 10 places: everyone here.
    const CliRun byRank = runCli({"borderline", path, "--rank", "3"});
    ASSERT_EQ(byRank.code, 0) << byRank.err.toStdString();
    // The line at place 3 with the default band of 10 takes all 7 students, so there are 1 + 7 + 8
    // lines.
    EXPECT_EQ(byRank.out.trimmed().split(QLatin1Char('\n')).size(), 1 + 7 + 8);

    const struct {
        QStringList args;
        int code;
        QString told;
    } cases[] = {
        {{"borderline", path}, 1, QStringLiteral("--score 分数 或 --rank 名次")},
        {{"borderline", path, "--score", "450", "--rank", "3"}, 1, QStringLiteral("两个只能选一个")},
        {{"borderline", path, "--score", "abc"}, 1, QStringLiteral("而不是“abc”")},
        {{"borderline", path, "--rank", "0"}, 1, QStringLiteral("不小于 1")},
        {{"borderline", path, "--score", "450", "--band", "-2"}, 1, QStringLiteral("不小于 0")},
        {{"borderline", path, "--rank", "8"}, 5, QStringLiteral("全年级只有 7 名学生，没有第 8 名。")},
        {{"borderline", fx.smallGradeDb(QStringLiteral("raw.mdb")), "--score", "100"}, 5,
         QStringLiteral("成绩库中没有“级名次”表！")},
    };
    for (const auto &c : cases) {
        const CliRun bad = runCli(c.args);
        EXPECT_EQ(bad.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(bad.err.contains(c.told)) << bad.err.toStdString();
    }
    const CliRun help = runCli({"borderline", "--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.startsWith("  qorvane-cli borderline 文件")) << help.out.toStdString();
}
