// qorvane-cli password: add, change, remove, and the refusals.
#include "state/database.h"
#include "support/fixtures.h"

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
