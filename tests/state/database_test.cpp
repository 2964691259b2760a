#include "state/database.h"
#include "state/schema.h"
#include "support/fixtures.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qv;

namespace {

int errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const DbError &e) {
        return e.number();
    }
    return 0;
}

}  // namespace

TEST(Database, MissingTablesColumnsAndDropsCarryTheirNumbers)
{
    test::Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文"}});
    EXPECT_EQ(errorOf([&] { db->query("select * from nothere"); }), dberr::TableMissing);
    EXPECT_EQ(errorOf([&] { db->columns("nothere"); }), dberr::TableMissing);
    EXPECT_EQ(errorOf([&] { db->query("select " + quoteName("英语") + " from xscj"); }), dberr::FieldMissing);
    EXPECT_EQ(errorOf([&] { db->dropTable("nothere"); }), dberr::DropMissing);
    EXPECT_EQ(errorOf([&] { db->exec(kcinfoCreateSql()); }), dberr::TableExists);
    EXPECT_FALSE(db->dropTableIfExists("nothere"));
    EXPECT_EQ(errorOf([&] { Database::open(fx.file("none.mdb")); }), dberr::FileNotFound);
}

TEST(Database, PlainFileOpensWithAnyPassword)
{
    test::Fixture fx;
    fx.gradeDb("a.mdb", {{"语文"}}).reset();
    EXPECT_NO_THROW(Database::open(fx.file("a.mdb"), "whatever"));
    EXPECT_NO_THROW(Database::open(fx.file("a.mdb")));
}

TEST(Database, EncryptedFileNeedsTheRightPassword)
{
    test::Fixture fx;
    const QString path = fx.file("secret.mdb");
    {
        auto db = Database::create(path, "geheim");
        db->exec(kcinfoCreateSql());
    }
    ASSERT_FALSE(isPlainDatabaseFile(path));
    EXPECT_EQ(errorOf([&] { Database::open(path); }), dberr::WrongPassword);
    EXPECT_EQ(errorOf([&] { Database::open(path, "wrong"); }), dberr::WrongPassword);
    auto db = Database::open(path, "geheim");
    EXPECT_TRUE(db->tableExists("kcinfo"));
}

TEST(Database, HostileNamesAreOnlyNames)
{
    test::Fixture fx;
    const QString evil = QStringLiteral("语文]'; drop table xscj; --");
    const QString quote = QStringLiteral("a\"b`c");
    auto db = fx.gradeDb("a.mdb", {{evil}, {quote}, {"数学"}});
    test::Fixture::addStudent(*db, "1", "张三", "1", {90, 80, 70});
    EXPECT_TRUE(db->tableExists("xscj"));
    EXPECT_EQ(db->columnNames("xscj"),
              (QStringList{"学号", "姓名", "班级", evil, quote, "数学", "总分"}));
    auto r = db->query(QStringLiteral("select %1, %2 from xscj").arg(quoteName(evil), quoteName(quote)));
    EXPECT_EQ(r.rows[0][0].toDouble(), 90);
    EXPECT_EQ(r.rows[0][1].toDouble(), 80);
    // A value with quotes is bound, never pasted.
    db->exec("insert into xscj(\"学号\",\"姓名\") values(?,?)", {"2", "O'Brien'); drop table xscj; --"});
    EXPECT_EQ(db->scalar("select count(*) from xscj")->toInt(), 2);
}

TEST(Database, SelectIntoKeepsDeclaredTypesAndRowOrder)
{
    test::Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文"}, {"数学"}});
    test::Fixture::addStudent(*db, "3", "丙", "1", {70, 75}, 145);
    test::Fixture::addStudent(*db, "1", "甲", "2", {90, 95}, 185);
    test::Fixture::addStudent(*db, "2", "乙", "1", {80, 85}, 165);
    EXPECT_EQ(db->selectInto("copy", "select * from xscj order by \"总分\" desc"), 3);
    const auto cols = db->columns("copy");
    QStringList types;
    for (const auto &c : cols)
        types << c.type;
    EXPECT_EQ(types, (QStringList{"text(20)", "text(10)", "text(12)", "single", "single", "single"}));
    auto r = db->query("select \"学号\" from copy order by rowid");
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r.rows[0][0].toString(), "1");
    EXPECT_EQ(r.rows[1][0].toString(), "2");
    EXPECT_EQ(r.rows[2][0].toString(), "3");
    EXPECT_EQ(errorOf([&] { db->selectInto("copy", "select * from xscj"); }), dberr::TableExists);
}

TEST(Database, TransactionRollsBackUnlessCommitted)
{
    test::Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文"}});
    test::Fixture::addStudent(*db, "1", "甲", "1", {90});
    try {
        Database::Transaction t(*db);
        db->exec("delete from xscj");
        db->exec("select * from nothere");
        t.commit();
    } catch (const DbError &) {
    }
    EXPECT_EQ(db->rowCount("xscj"), 1);
    {
        Database::Transaction outer(*db);
        {
            Database::Transaction inner(*db);
            db->exec("delete from xscj");
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(db->rowCount("xscj"), 0);
}

TEST(Database, ValFunctionFollowsTheNumberRule)
{
    test::Fixture fx;
    auto db = fx.gradeDb("a.mdb", {});
    EXPECT_EQ(db->scalar("select val(?)", {"12班"})->toDouble(), 12);
    EXPECT_EQ(db->scalar("select val(?)", {"abc"})->toDouble(), 0);
    EXPECT_EQ(db->scalar("select val(null)")->toDouble(), 0);
}

TEST(Database, DropOfATableBeingReadIsRefusedAsInUse)
{
    test::Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文"}});
    test::Fixture::addStudent(*db, "1", "甲", "1", {90});
    test::Fixture::addStudent(*db, "2", "乙", "1", {90});
    auto other = Database::open(fx.file("a.mdb"));
    Statement reading = other->prepare("select * from xscj");
    ASSERT_TRUE(reading.next());
    EXPECT_EQ(errorOf([&] { db->dropTable("xscj"); }), dberr::TableInUse);
}
