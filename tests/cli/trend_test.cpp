// qorvane-cli trend: one student's trend table over earlier exams, printed
// tab-separated, with the exams left out told on standard error.
#include "comparison/trend.h"
#include "comparison/trend_support.h"

using namespace qv;
using namespace qv::test;

TEST(CliTrend, PrintsOneRowPerExamFoundAndTellsTheOthers)
{
    Fixture fx;
    const TrendExams e = makeTrendExams(fx);
    const CliRun r = runCli({"trend", e.now, "--student", "00123", e.e1, e.e2, e.old, e.e3, "--earlier-password",
                             "4=pw3"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 5) << r.out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("学号\t姓名\t班级\t语文\t数学\t物理\t总分\t班名次\t级名次"));
    // The first exam had no 物理; the Access file is the third exam.
    EXPECT_EQ(lines[1], QStringLiteral("第1次\t张三\t2\t99\t98\t\t197\t1\t1"));
    EXPECT_EQ(lines[2], QStringLiteral("第3次\t张三\t2\t61.5\t62\t63\t186.5\t4\t5"));
    EXPECT_EQ(lines[3], QStringLiteral("第4次\t张三\t2\t70\t71\t72\t213\t2\t3"));
    EXPECT_EQ(lines[4], QStringLiteral("本次\t张三\t2\t80\t90\t70\t240\t1\t2"));
    EXPECT_EQ(r.err.trimmed(), trend::notFoundText(QStringLiteral("第2次"), QStringLiteral("123")));
}

TEST(CliTrend, EarlierPasswordsWrongOrMissingLeaveThatExamOut)
{
    Fixture fx;
    const TrendExams e = makeTrendExams(fx);
    const struct {
        QStringList extra;
        QString told;
    } cases[] = {
        {{"--earlier-password", "1=nope"}, QStringLiteral("密码错误！")},
        {{}, QStringLiteral("--earlier-password 1=密码")},
        {{"--earlier-password", "1="}, QStringLiteral("--earlier-password 1=密码")},
    };
    for (const auto &c : cases) {
        const CliRun r = runCli(QStringList{"trend", e.now, "--student", "123", e.e3} + c.extra);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.told)) << r.err.toStdString();
        const QStringList lines = r.out.trimmed().split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 2) << r.out.toStdString();
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("本次\t")));
    }
    // The same file given twice: each place takes its own password.
    const CliRun twice = runCli({"trend", e.now, "--student", "123", e.e3, e.e3, "--earlier-password", "2=pw3"});
    EXPECT_EQ(twice.code, 0) << twice.err.toStdString();
    EXPECT_TRUE(twice.err.contains(QStringLiteral("第1次成绩的文件"))) << twice.err.toStdString();
    EXPECT_FALSE(twice.err.contains(QStringLiteral("第2次"))) << twice.err.toStdString();
    const QStringList twiceLines = twice.out.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(twiceLines.size(), 3) << twice.out.toStdString();
    EXPECT_TRUE(twiceLines[1].startsWith(QStringLiteral("第2次\t")));

    // The current database's own password is --password.
    const CliRun wrong = runCli({"trend", e.e3, "--student", "123", "--password", "bad"});
    EXPECT_EQ(wrong.code, 3);
}

TEST(CliTrend, RefusesWhatCannotMakeATrend)
{
    Fixture fx;
    const TrendExams e = makeTrendExams(fx);
    const QString text = makeTextFile(fx, QStringLiteral("notes.txt"));
    const struct {
        QStringList args;
        int code;
        QString told;
    } cases[] = {
        {{"trend", e.now, "--student", "999", e.e1}, 5, QStringLiteral("本次成绩中没有找到学号为 999 的学生！")},
        // Not in the current exam: said before any earlier file is opened.
        {{"trend", e.now, "--student", "999", text}, 5, QStringLiteral("本次成绩中没有找到学号为 999 的学生！")},
        {{"trend", e.now}, 1, QStringLiteral("--student")},
        {{"trend", e.now, "--student", "123", e.e1, "--earlier-password", "2=x"}, 1, QStringLiteral("只给出了 1 个")},
        {{"trend", e.now, "--student", "123", e.e1, e.e1, e.e1, e.e1, e.e1, e.e1}, 1, QStringLiteral("最多五次")},
        {{"trend", fx.file("none.mdb"), "--student", "123"}, 2, "找不到文件“" + fx.file("none.mdb") + "”。"},
    };
    for (const auto &c : cases) {
        const CliRun r = runCli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.told)) << r.err.toStdString();
        if (c.code == 5) {  // the one message, nothing said of the earlier files
            EXPECT_EQ(r.err.trimmed(), trend::notFoundText(trend::currentLabel(), QStringLiteral("999")))
                << r.err.toStdString();
        }
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    // A file that is no database: one line, and the rest goes on.
    const CliRun r = runCli({"trend", e.now, "--student", "123", text});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err.trimmed(), trend::otherFileText(QStringLiteral("第1次"), text));
    EXPECT_EQ(r.out.trimmed().split(QLatin1Char('\n')).size(), 2);
}
