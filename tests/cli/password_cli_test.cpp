// qorvane-cli password: add, change, remove, and the refusals.
#include "state/database.h"
#include "support/fixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

using namespace qv;

namespace {

constexpr auto cli = test::runCli;

}  // namespace

TEST(CliPassword, AddChangeRemove)
{
    test::Fixture fx;
    const QString path = fx.smallGradeDb("g.mdb");

    test::CliRun r = cli({"password", path, "--new", " 一二三 "});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_FALSE(test::plainSqliteHeader(path));
    EXPECT_FALSE(test::fileBytes(path).contains(QStringLiteral("张三").toUtf8()));
    EXPECT_EQ(Database::open(path, "一二三")->rowCount("xscj"), 2);

    // A wrong old password: exit 3, not a byte changed.
    const QByteArray before = test::fileBytes(path);
    r = cli({"password", path, "--old", "一二", "--new", "x"});
    EXPECT_EQ(r.code, 3);
    EXPECT_FALSE(r.err.isEmpty());
    EXPECT_EQ(test::fileBytes(path), before);
    // Adding to a protected file asks for --old.
    r = cli({"password", path, "--new", "x"});
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(r.err.contains("--old")) << r.err.toStdString();
    EXPECT_EQ(test::fileBytes(path), before);

    r = cli({"password", path, "--old", "一二三", "--new", "abc"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(Database::open(path, "abc")->rowCount("xscj"), 2);

    r = cli({"password", path, "--old", "abc"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(test::plainSqliteHeader(path));
    EXPECT_EQ(Database::open(path)->rowCount("xscj"), 2);
}

TEST(CliPassword, Refusals)
{
    test::Fixture fx;
    fx.gradeDb("g.mdb", {{"语文"}});
    const QString path = fx.file("g.mdb");
    const QByteArray before = test::fileBytes(path);
    const struct {
        QStringList args;
        int code;
    } cases[] = {
        {{"password", fx.file("none.mdb"), "--new", "x"}, 2},
        {{"password", path}, 1},                    // neither --old nor --new
        {{"password", path, "--new", "  "}, 1},     // an empty new password
        {{"password", path, "--old", "x"}, 3},      // nothing to remove
        {{"password", path, "--new"}, 1},
    };
    for (const auto &c : cases) {
        const test::CliRun r = cli(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_FALSE(r.err.isEmpty()) << c.args.join(' ').toStdString();
    }
    EXPECT_EQ(test::fileBytes(path), before);
    EXPECT_TRUE(cli({"--help"}).out.contains("qorvane-cli password 文件"));
}

// Password changes killed at moments spread over a whole change: whatever a
// kill left, the next command that opens the file removes, and the file opens
// with one of the passwords with every student. Files of other names stay.
TEST(CliPassword, KilledChangesLeaveNothingAfterTheNextCommand)
{
    test::Fixture fx;
    const QString path = fx.file("g.mdb");
    ASSERT_EQ(cli({"demo", path, "--students", "6000", "--classes", "12", "--courses", "9"}).code, 0);
    const qint64 students = Database::open(path)->rowCount("xscj");
    const QString notOurs = fx.file(".g.mdb.notours.tmp");
    {
        QFile f(notOurs);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const auto change = [&](bool isProtected) {
        return isProtected ? QStringList{"password", path, "--old", "pw"} : QStringList{"password", path, "--new", "pw"};
    };
    bool isProtected = false;
    QElapsedTimer whole;
    whole.start();
    ASSERT_EQ(cli(change(isProtected)).code, 0);
    const qint64 full = qMax<qint64>(whole.elapsed(), 20);
    isProtected = true;

    for (int k = 0; k < 24; ++k) {
        QProcess p;
        p.start(test::cliPath(), change(isProtected));
        ASSERT_TRUE(p.waitForStarted());
        if (!p.waitForFinished(int(full * k / 24))) {
            p.kill();
            p.waitForFinished();
        }
        isProtected = test::plainSqliteHeader(path) == false;
    }
    // One more command.
    const test::CliRun last = cli(change(isProtected));
    ASSERT_EQ(last.code, 0) << last.err.toStdString();
    isProtected = !isProtected;

    EXPECT_EQ(QDir(fx.dir()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
              (QStringList{".g.mdb.notours.tmp", "g.mdb"}));
    EXPECT_EQ(Database::open(path, isProtected ? "pw" : "")->rowCount("xscj"), students);
}
