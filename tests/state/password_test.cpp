// The password of a whole grade database file: add, change, remove.
#include "state/database.h"
#include "state/password.h"
#include "support/fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qv;

TEST(DatabasePassword, AddChangeRemoveKeepTheData)
{
    test::Fixture fx;
    const QString path = fx.smallGradeDb("g.mdb");
    ASSERT_TRUE(test::plainSqliteHeader(path));
    ASSERT_TRUE(test::fileBytes(path).contains(QStringLiteral("张三").toUtf8()));
    EXPECT_FALSE(hasDatabasePassword(path));

    EXPECT_EQ(setDatabasePassword(path, {}, "甲1"), PasswordChange::Added);
    EXPECT_FALSE(test::plainSqliteHeader(path));
    EXPECT_FALSE(test::fileBytes(path).contains(QStringLiteral("张三").toUtf8()));
    EXPECT_FALSE(test::fileBytes(path).contains(QByteArray("xscj")));
    EXPECT_TRUE(hasDatabasePassword(path));
    EXPECT_EQ(test::dbErrorOf([&] { Database::open(path); }), dberr::WrongPassword);
    EXPECT_EQ(test::dbErrorOf([&] { Database::open(path, "甲2"); }), dberr::WrongPassword);
    {
        auto db = Database::open(path, "甲1");
        EXPECT_EQ(db->scalar("select 姓名 from xscj order by rowid")->toString(), "张三");
        EXPECT_EQ(db->scalar("pragma user_version")->toInt(), 411);
    }

    EXPECT_EQ(setDatabasePassword(path, "甲1", "乙2"), PasswordChange::Changed);
    EXPECT_EQ(test::dbErrorOf([&] { Database::open(path, "甲1"); }), dberr::WrongPassword);
    EXPECT_EQ(Database::open(path, "乙2")->rowCount("xscj"), 2);

    EXPECT_EQ(setDatabasePassword(path, "乙2", {}), PasswordChange::Removed);
    EXPECT_TRUE(test::plainSqliteHeader(path));
    EXPECT_FALSE(hasDatabasePassword(path));
    auto db = Database::open(path);
    EXPECT_EQ(db->rowCount("xscj"), 2);
    EXPECT_EQ(db->scalar("pragma user_version")->toInt(), 411);
    // Nothing is left beside the file.
    EXPECT_EQ(QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden), QStringList{"g.mdb"});
}

// A wrong or missing old password, an empty new one when adding, a file that
// is no grade database: refused, and the file keeps every byte.
TEST(DatabasePassword, RefusedChangesLeaveTheBytes)
{
    test::Fixture fx;
    const QString keyed = fx.smallGradeDb("k.mdb");
    setDatabasePassword(keyed, {}, "right");
    const QString plain = fx.smallGradeDb("p.mdb");
    QFile text(fx.file("t.mdb"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("学号,姓名\n");
    text.close();
    const struct {
        QString path, old, now;
        int number;
    } cases[] = {
        {keyed, "wrong", "new", dberr::WrongPassword},   // change
        {keyed, "wrong", "", dberr::WrongPassword},      // remove
        {keyed, "", "new", dberr::WrongPassword},        // add on a protected file
        {plain, "", "", dberr::WrongPassword},           // nothing to add, nothing to remove
        {fx.file("t.mdb"), "", "new", dberr::NotGradeDatabase},
        {fx.file("none.mdb"), "", "new", dberr::FileNotFound},
    };
    for (const auto &c : cases) {
        const QByteArray before = test::fileBytes(c.path);
        EXPECT_EQ(test::dbErrorOf([&] { setDatabasePassword(c.path, c.old, c.now); }), c.number) << c.path.toStdString();
        EXPECT_EQ(test::fileBytes(c.path), before) << c.path.toStdString();
    }
    EXPECT_EQ(Database::open(keyed, "right")->rowCount("xscj"), 2);
    EXPECT_EQ(QDir(fx.dir()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

namespace {

// A short busy wait for the tests that meet a busy file; the program's own
// wait comes back afterwards.
struct ShortBusyWait {
    ShortBusyWait() { Database::setBusyTimeout(50); }
    ~ShortBusyWait() { Database::setBusyTimeout(2000); }
};

}  // namespace

// Another connection in the middle of a read or a write: adding, changing and
// removing the password are refused as a busy file, the file keeps every
// byte, and the other connection's work then lands in the file.
TEST(DatabasePassword, BusyFileIsRefusedAndKeepsTheOtherWork)
{
    ShortBusyWait shortWait;
    enum class Hold { Read, Write };
    const struct {
        QString was, old, now;
        Hold hold;
    } cases[] = {
        {{}, {}, "新1", Hold::Write},   // add
        {{}, {}, "新1", Hold::Read},
        {"k", "k", {}, Hold::Write},   // remove
        {"k", "k", {}, Hold::Read},
        {"k", "k", "新1", Hold::Write},  // change
        {"k", "k", "新1", Hold::Read},
    };
    int n = 0;
    for (const auto &c : cases) {
        const std::string label = QStringLiteral("%1 -> %2, %3")
                                      .arg(c.was, c.now, c.hold == Hold::Write ? "write" : "read")
                                      .toStdString();
        test::Fixture fx;
        const QString path = fx.smallGradeDb("g.mdb");
        if (!c.was.isEmpty())
            setDatabasePassword(path, {}, c.was);
        auto other = Database::open(path, c.was);
        other->exec("begin");
        if (c.hold == Hold::Write)
            other->exec("insert into xscj(学号, 姓名) values('1009', 'NEW1')");
        else
            EXPECT_EQ(other->scalar("select count(*) from xscj")->toInt(), 2) << label;
        const QByteArray before = test::fileBytes(path);
        ASSERT_FALSE(before.isEmpty()) << label;

        EXPECT_EQ(test::dbErrorOf([&] { setDatabasePassword(path, c.old, c.now); }), dberr::FileInUse) << label;
        EXPECT_EQ(test::fileBytes(path), before) << label;

        if (c.hold == Hold::Read)
            other->exec("insert into xscj(学号, 姓名) values('1009', 'NEW1')");
        other->exec("commit");
        other.reset();
        auto db = Database::open(path, c.was);
        EXPECT_EQ(db->scalar("select count(*) from xscj where 姓名 = 'NEW1'")->toInt(), 1) << label;
        EXPECT_EQ(db->rowCount("xscj"), 3) << label;
        db.reset();
        EXPECT_EQ(QDir(fx.dir()).entryList(QDir::Files | QDir::Hidden), QStringList{"g.mdb"}) << label;
        // With the file free again the same change goes through and keeps the row.
        setDatabasePassword(path, c.old, c.now);
        EXPECT_EQ(Database::open(path, c.now)->scalar("select count(*) from xscj where 姓名 = 'NEW1'")->toInt(), 1)
            << label;
        EXPECT_EQ(QDir(fx.dir()).entryList(QDir::Files | QDir::Hidden), QStringList{"g.mdb"}) << label;
        ++n;
    }
    EXPECT_EQ(n, 6);
}

// Adding and removing a password keep the file's permissions; through a
// symbolic link, the file it points to is changed and the link stays a link.
TEST(DatabasePassword, KeepsPermissionsAndLinks)
{
    test::Fixture fx;
    const QString path = fx.smallGradeDb("g.mdb");
    const auto privateToOwner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                QFileDevice::WriteUser;
    ASSERT_TRUE(QFile::setPermissions(path, privateToOwner));
    const QString link = fx.file("link.mdb");
    ASSERT_TRUE(QFile::link(path, link));

    EXPECT_EQ(setDatabasePassword(link, {}, "甲1"), PasswordChange::Added);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(path).absoluteFilePath());
    EXPECT_TRUE(hasDatabasePassword(path));
    EXPECT_EQ(QFile::permissions(path), privateToOwner);

    EXPECT_EQ(setDatabasePassword(link, "甲1", {}), PasswordChange::Removed);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(test::plainSqliteHeader(path));
    EXPECT_EQ(QFile::permissions(path), privateToOwner);
    EXPECT_EQ(QDir(fx.dir()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              (QStringList{"g.mdb", "link.mdb"}));
}
