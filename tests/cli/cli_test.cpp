// qorvane-cli as a user runs it: demo, analyze and export on real files.
#include "output/sheet_reader.h"
#include "state/database.h"
#include "state/schema.h"
#include "support/fixtures.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qv;

namespace {

using test::cliPath;
using test::CliRun;
// Alias for the shared runner, so each call below passes the arguments after the program name and
// gets back the exit code and the captured stdout and stderr.
constexpr auto cli = test::runCli;

class Cli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Built with the tests (a CMake dependency): a missing program is a failure.
        ASSERT_TRUE(QFileInfo(cliPath()).isExecutable()) << "qorvane-cli is missing: " << cliPath().toStdString();
    }
    // Google Test builds a new Cli object for each TEST_F, so every test gets its own Fixture and
    // the paths fx.file hands out.
    test::Fixture fx;
};

}  // namespace

TEST_F(Cli, DemoThenAnalyzeBuildsTheTables)
{
    const QString file = fx.file("demo.mdb");
    // The fixed seed makes the generated students the same on every run, and three courses give
    // the 语文, 数学 and 英语 columns checked below.
    CliRun r = cli({"demo", file, "--students", "120", "--classes", "4", "--courses", "3", "--seed", "5"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    {
        auto db = Database::open(file);
        EXPECT_EQ(db->rowCount("xscj"), 120);
        EXPECT_EQ(db->columnNames("xscj"), (QStringList{"学号", "姓名", "班级", "语文", "数学", "英语", "总分"}));
        EXPECT_EQ(db->scalar("select \"总分\" from kcinfo where \"课程\"='语文'")->toDouble(), 120);
        EXPECT_EQ(db->rowCount("fsdinfo"), 4 * 6);
        EXPECT_EQ(db->scalar("select count(distinct \"班级\") from xscj")->toInt(), 4);
    }
    // An existing file is never overwritten.
    EXPECT_NE(cli({"demo", file, "--students", "10"}).code, 0);

    // The value passed to --effective comes back as the 有效分 row's 班级 text, "第10名", which is
    // checked further down.
    r = cli({"analyze", file, "--effective", "10", "--all-rows"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("级名次")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("用时"));
    auto db = Database::open(file);
    // One table per class, named by the class number from 1 to 4, sits beside 级名次 and the
    // per-course ranking tables.
    for (const QString t : {"级名次", "1", "2", "3", "4", "语文单科成绩排名", "英语单科成绩排名"})
        EXPECT_TRUE(db->tableExists(t)) << t.toStdString();
    EXPECT_EQ(db->scalar("select count(*) from xscj where \"语文\" is null")->toInt(), 0);
    EXPECT_EQ(db->scalar("select \"班级\" from \"级名次\" where \"姓名\"='有效分'")->toString(), "第10名");
    EXPECT_EQ(db->scalar("select count(*) from \"级名次\" where \"学号\"='******' and \"班级\"='人数'")->toInt(), 6);

    r = cli({"analyze", file, "--rows", "科满分,吻合率", "--no-bands"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(db->query("select \"姓名\" from \"级名次\" where \"学号\"='******' order by rowid").rows.size(), 4);
}

TEST_F(Cli, ClearMessagesForFilesItCannotUse)
{
    const QString plain = fx.file("plain.mdb");
    // A readable database that holds no grade tables, so opening it works but the content check
    // fails with code 4.
    Database::create(plain)->exec("create table x(a text)");
    const QString secret = fx.file("secret.mdb");
    {
        // The right password and a kcinfo row plus an xscj table make this a usable grade
        // database, so the final analyze with "geheim" must exit with 0.
        auto db = Database::create(secret, "geheim");
        db->exec(kcinfoCreateSql());
        db->exec("insert into kcinfo values('语文',100,60,80,30)");
        db->exec(xscjCreateSql({"语文"}));
    }
    // A failed open is only an EXPECT, so the test goes on, and the returned path is used as a
    // case below even when nothing was written.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(fx.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return fx.file(name);
    };
    // The bytes come from a fixed formula, so the noise is the same on every run: i = 0 gives 13
    // and i = 1 gives 7932 % 251 = 151.
    QByteArray random(4096, '\0');
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 251);
    const QString access = write("access.mdb", QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(2000, '\0'));
    const QString excel = write("excel.mdb", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0'));
    const QString zip = write("zip.mdb", QByteArray("PK\x03\x04", 4) + QByteArray(600, '\x01'));
    const QString text = write("text.mdb", "学号,姓名\n1,张三\n");
    const QString empty = write("empty.mdb", "");
    const QString noise = write("noise.mdb", random);
    // The header text is correct but every byte after it is 0x5a, so the file passes as a database
    // and then fails as damaged with code 5.
    const QString damaged = write("damaged.mdb", QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\x5a'));
    const QString busy = fx.file("busy.mdb");
    // The handle gradeDb returns is dropped before `holder` opens the file again, so the exclusive
    // transaction below is the only hold on it.
    fx.gradeDb("busy.mdb", {{"语文"}}).reset();
    auto holder = Database::open(busy);
    // The exclusive transaction stays open through the case loop, so analyze on this file meets a
    // locked database and must report code 6.
    holder->exec("begin exclusive");
    // Another program writing: the file opens, the analysis meets it busy.
    const QString writing = fx.file("writing.mdb");
    fx.gradeDb("writing.mdb", {{"语文"}}).reset();
    auto writer = Database::open(writing);
    writer->exec("begin immediate");
    // Each case gives the exact exit code and a piece of text that stderr must contain, not its
    // whole message.
    const struct {
        QStringList args;
        int code;
        const char *words;
    } cases[] = {
        {{"analyze", fx.file("none.mdb")}, 2, "找不到文件"},
        {{"analyze", plain}, 4, "不是成绩数据库"},
        {{"analyze", access}, 4, "Access 数据库文件，不是本程序的成绩数据库文件"},
        {{"analyze", excel}, 4, "不是成绩数据库文件"},
        {{"analyze", zip}, 4, "不是成绩数据库文件"},
        {{"analyze", text}, 4, "文本文件，不是成绩数据库文件"},
        {{"analyze", empty}, 4, "空文件，不是成绩数据库文件"},
        {{"analyze", noise}, 3, "密码不对，或者这不是成绩数据库文件"},
        {{"analyze", secret}, 3, "--password"},
        {{"analyze", secret, "--password", "wrong"}, 3, "密码不对，或者这不是成绩数据库文件"},
        {{"analyze", damaged}, 5, "损坏"},
        {{"analyze", busy}, 6, "成绩数据库文件正被其他程序使用，请关闭其他程序后再试。"},
        {{"analyze", writing}, 6, "成绩数据库文件正被其他程序使用，请关闭其他程序后再试。"},
        {{"analyze", plain, "--rows", "平均分"}, 1, "平均分"},
        {{"frobnicate"}, 1, "不认识的命令"},
    };
    for (const auto &c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.words))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("”有密码")) << r.err.toStdString();  // never claimed
    }
    // Both transactions end once the cases are done, leaving their files free for the runs that
    // follow.
    holder->exec("rollback");
    writer->exec("rollback");
    const CliRun ok = cli({"analyze", secret, "--password", "geheim"});
    EXPECT_EQ(ok.code, 0) << ok.err.toStdString();
    const CliRun help = cli({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains("用法")) << help.out.toStdString();
    // The general help also lists the exit codes with their meanings, shown here by the text for
    // code 6.
    EXPECT_TRUE(help.out.contains("6  成绩数据库文件正被其他程序使用")) << help.out.toStdString();
}

TEST_F(Cli, EachCommandsHelpShowsOnlyItsOwnPart)
{
    const struct {
        const char *command;
        int parts;  // print has three: the notices, the exam documents and the student reports
    } cases[] = {{"demo", 1}, {"import", 1}, {"print", 3}, {"segments", 1}, {"next", 1}};
    const QStringList commands{"demo",  "analyze", "export", "import", "positions", "password", "print",
                               "trend", "exam",    "next",   "compare", "chart",    "segments"};
    for (const auto &c : cases) {
        const QString command = QString::fromUtf8(c.command);
        const CliRun r = cli({command, "--help"});
        EXPECT_EQ(r.code, 0) << c.command;
        // The two leading spaces and the trailing space make this match only a usage line for this
        // command, not a word inside some other text.
        EXPECT_EQ(r.out.count("  qorvane-cli " + command + " "), c.parts) << r.out.toStdString();
        // Every other command in the list must be missing from this help, which is how "only its
        // own part" is checked.
        for (const QString &other : commands) {
            if (other == command)
                continue;
            EXPECT_FALSE(r.out.contains("  qorvane-cli " + other + " ")) << c.command << " shows " << other.toStdString();
        }
        // The exit codes stay with every part.
        EXPECT_TRUE(r.out.contains("6  成绩数据库文件正被其他程序使用")) << c.command;
    }
}

TEST_F(Cli, ExportWritesOneSheetPerTable)
{
    const QString file = fx.file("demo.mdb");
    ASSERT_EQ(cli({"demo", file, "--students", "30", "--classes", "2", "--courses", "2"}).code, 0);
    ASSERT_EQ(cli({"analyze", file}).code, 0);
    for (const QString &out : {fx.file("a.xls"), fx.file("a.xlsx")}) {
        const CliRun r = cli({"export", file, out, "级名次", "2"});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        // The sheet names follow the table names in the order the arguments give them.
        EXPECT_EQ(SheetReader::sheetNames(out), (QStringList{"级名次", "2"}));
        const Sheet grade = SheetReader::read(out, 0);
        auto db = Database::open(file);
        EXPECT_EQ(grade.columns, db->columnNames("级名次"));
        EXPECT_EQ(grade.rows.size(), db->rowCount("级名次"));
        // The 级名次 table ends with its '******' rows, so the last exported row must be one of them.
        EXPECT_EQ(grade.rows.last()[0].toString(), "******");
    }
    // One missing table fails the whole export even though 级名次 exists, and no partial workbook may
    // be left behind.
    const CliRun missing = cli({"export", file, fx.file("b.xlsx"), "级名次", "没有这个表"});
    EXPECT_NE(missing.code, 0);
    EXPECT_TRUE(missing.err.contains("没有这个表"));
    EXPECT_FALSE(QFileInfo::exists(fx.file("b.xlsx")));
}

TEST_F(Cli, ExportNeverOverwritesAFile)
{
    const QString file = fx.file("成绩.mdb");
    ASSERT_EQ(cli({"demo", file, "--students", "10", "--classes", "1", "--courses", "1"}).code, 0);
    const QString old = fx.file("old.xlsx");
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the teacher's own file");
    }
    const QByteArray database = test::fileBytes(file);
    ASSERT_FALSE(database.isEmpty());
    const struct {
        QString target;
        QByteArray before;
    } cases[] = {{old, "the teacher's own file"}, {file, database}};
    for (const auto &c : cases) {
        const CliRun r = cli({"export", file, c.target, "xscj"});
        EXPECT_EQ(r.code, 5) << c.target.toStdString();
        EXPECT_TRUE(r.err.contains("已经存在")) << r.err.toStdString();
        EXPECT_EQ(test::fileBytes(c.target), c.before) << c.target.toStdString();
    }
    // After the refused export onto itself, the source still opens and keeps all 10 students.
    EXPECT_EQ(Database::open(file)->rowCount("xscj"), 10);
}

TEST_F(Cli, AnalyzeGivesExactTotalsAndSharedRanksForOneDecimalScores)
{
    const QString file = fx.file("dec.mdb");
    {
        // 物理 and 化学 have full marks of 100 while 丙 has 109.9 in 化学, so analyze has to keep a score
        // above full marks without refusing it.
        auto db = fx.gradeDb("dec.mdb", {{"语文", 150}, {"数学", 150}, {"英语", 150}, {"物理", 100}, {"化学", 100}});
        // 甲 sums to 102.8 + 115.3 + 83.7 + 92 + 77.8 = 471.6, 乙 to 110 × 3 + 71.6 + 70 = 471.6,
        // and 丙 to 493.1.
        test::Fixture::addStudent(*db, "1", "甲", "1", {102.8, 115.3, 83.7, 92, 77.8});
        test::Fixture::addStudent(*db, "2", "乙", "1", {110, 110, 110, 71.6, 70});
        test::Fixture::addStudent(*db, "3", "丙", "2", {98.6, 101.2, 88.3, 95.1, 109.9});
    }
    const CliRun r = cli({"analyze", file});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    {
        auto db = Database::open(file);
        const QueryResult q = db->query("select 学号, 总分, 级名次 from 级名次 where 学号<>'******' order by 学号");
        ASSERT_EQ(q.size(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(q.rows[i][1].toDouble(), (QList<double>{471.6, 471.6, 493.1}[i])) << i;
        // The two equal totals of 471.6 share rank 2 behind 丙's 493.1, which takes rank 1.
        EXPECT_EQ(q.rows[0][2].toInt(), 2);
        EXPECT_EQ(q.rows[1][2].toInt(), 2);
        EXPECT_EQ(q.rows[2][2].toInt(), 1);
    }
    // The exported numeric cells hold the totals as they are.
    const QString out = fx.file("dec.xlsx");
    ASSERT_EQ(cli({"export", file, out, "xscj"}).code, 0);
    const Sheet sheet = SheetReader::read(out, 0);
    // The column is found by its heading rather than a fixed position, and indexOf returns -1 when
    // the heading is absent, which the next assertion rejects.
    const int total = int(sheet.columns.indexOf("总分"));
    ASSERT_GE(total, 0);
    ASSERT_EQ(sheet.rows.size(), 3);
    EXPECT_EQ(sheet.rows[0][total].toDouble(), 471.6);
    EXPECT_EQ(sheet.rows[2][total].toDouble(), 493.1);
}
