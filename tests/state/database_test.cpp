/*
 * Exercises the Database wrapper and its Statement, BulkInsert, LargeCache and Transaction helpers
 * against files made by test::Fixture in a scratch directory. The tests cover error numbers,
 * passwords and file kinds, quoted names and bound values, typed reads and writes, and batched
 * inserts. They also cover scoped cache sizes, copying a query into a table, rollback and nested
 * transactions, and the val function. The rest use a second connection that holds a read or an
 * exclusive lock to force a save or drop to wait and give up. ShortBusyWait changes a timeout set
 * through the class rather than one connection, so those tests declare it first and restore the
 * value on exit.
 */
#include "state/database.h"
#include "state/schema.h"
#include "support/fixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

using namespace qv;

namespace {

// A short busy wait for the tests that meet a busy file; the program's own
// wait comes back afterwards.
struct ShortBusyWait {
    // Declared as a local at the top of a test, so the destructor restores the timeout even when
    // an ASSERT returns from the test early.
    ShortBusyWait() { Database::setBusyTimeout(50); }
    ~ShortBusyWait() { Database::setBusyTimeout(2000); }
};

// ASSERT_TRUE inside this void helper returns only from the helper: the test goes on, and later
// checks then fail on the missing file.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The scalar result is dereferenced without a check, so xscj must hold at least one row; the
// callers' updates set every row, so whichever row comes back shows whether the save stuck.
QString nameOf(Database &db)
{
    return db.scalar("select `姓名` from xscj")->toString();
}

}  // namespace

// Each call sits in its own lambda so dbErrorOf can catch the failure and hand back its number,
// one check per kind of missing or clashing object.
TEST(Database, MissingTablesColumnsAndDropsCarryTheirNumbers)
{
    test::Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文"}});
    EXPECT_EQ(test::dbErrorOf([&] { db->query("select * from nothere"); }), dberr::TableMissing);
    EXPECT_EQ(test::dbErrorOf([&] { db->columns("nothere"); }), dberr::TableMissing);
    EXPECT_EQ(test::dbErrorOf([&] { db->query("select " + quoteName("英语") + " from xscj"); }), dberr::FieldMissing);
    EXPECT_EQ(test::dbErrorOf([&] { db->dropTable("nothere"); }), dberr::DropMissing);
    // gradeDb has already made kcinfo, so creating it again must fail with TableExists.
    EXPECT_EQ(test::dbErrorOf([&] { db->exec(kcinfoCreateSql()); }), dberr::TableExists);
    EXPECT_FALSE(db->dropTableIfExists("nothere"));
    // Opening a path with no file fails instead of making a new file; Database::create is the way
    // to make one.
    EXPECT_EQ(test::dbErrorOf([&] { Database::open(fx.file("none.mdb")); }), dberr::FileNotFound);
}

TEST(Database, PlainFileOpensWithAnyPassword)
{
    test::Fixture fx;
    // Resetting the returned connection closes it, so only the file on disk is left to be opened
    // with and without a password.
    fx.gradeDb("a.mdb", {{"语文"}}).reset();
    EXPECT_NO_THROW(Database::open(fx.file("a.mdb"), "whatever"));
    EXPECT_NO_THROW(Database::open(fx.file("a.mdb")));
}

TEST(Database, EncryptedFileNeedsTheRightPassword)
{
    test::Fixture fx;
    const QString path = fx.file("secret.mdb");
    {
        // The inner scope closes the creating connection, so each later open depends only on what
        // was written to the file.
        auto db = Database::create(path, "geheim");
        db->exec(kcinfoCreateSql());
    }
    // ASSERT rather than EXPECT: if the file were not encrypted, the password checks below would
    // test the plain path and prove nothing.
    ASSERT_EQ(fileKind(path), FileKind::Encrypted);
    EXPECT_EQ(test::dbErrorOf([&] { Database::open(path); }), dberr::WrongPassword);
    EXPECT_EQ(test::dbErrorOf([&] { Database::open(path, "wrong"); }), dberr::WrongPassword);
    auto db = Database::open(path, "geheim");
    EXPECT_TRUE(db->tableExists("kcinfo"));
}

TEST(Database, HostileNamesAreOnlyNames)
{
    test::Fixture fx;
    // The two names hold a closing bracket, quote, semicolon and comment marker, and both
    // identifier quote characters this file uses; columnNames returning them verbatim and xscj
    // still existing shows no text of a name ran as SQL.
    const QString evil = QStringLiteral("语文]'; drop table xscj; --");
    const QString quote = QStringLiteral("a\"b`c");
    auto db = fx.gradeDb("a.mdb", {{evil}, {quote}, {"数学"}});
    // Scores fill the course columns in order, so 90 lands under the first hostile name and 80
    // under the second, which the quoted select below reads back.
    test::Fixture::addStudent(*db, "1", "张三", "1", {90, 80, 70});
    EXPECT_TRUE(db->tableExists("xscj"));
    EXPECT_EQ(db->columnNames("xscj"),
              (QStringList{"学号", "姓名", "班级", evil, quote, "数学", "总分"}));
    auto r = db->query(QStringLiteral("select %1, %2 from xscj").arg(quoteName(evil), quoteName(quote)));
    EXPECT_EQ(r.rows[0][0].toDouble(), 90);
    EXPECT_EQ(r.rows[0][1].toDouble(), 80);
    // A value with quotes is bound, never pasted.
    db->exec("insert into xscj(\"学号\",\"姓名\") values(?,?)", {"2", "O'Brien'); drop table xscj; --"});
    // A count of 2 shows the quoted text went in as one row's value and its drop statement never
    // ran.
    EXPECT_EQ(db->scalar("select count(*) from xscj")->toInt(), 2);
}

TEST(Database, TypedBindsAndReadsKeepEachValueAndItsType)
{
    test::Fixture fx;
    auto db = Database::create(fx.file("t.mdb"));
    // Column a has no declared type, so it keeps each value's own storage class: a 64-bit integer
    // in the first row and a blob in the third.
    db->exec("create table t(a, b single, c text(10))");
    const std::string name = "语文";
    // The explicit length keeps the leading zero byte; building the view from the literal alone
    // would stop at it and give an empty blob.
    const std::string_view blob("\0\x01", 2);
    {
        Statement ins = db->prepare("insert into t values(?,?,?)");
        // One prepared statement inserts all three rows; 9007199254740993 is 2^53 + 1, the first
        // integer a double cannot hold, so reading it back equal shows it never passed through a
        // double.
        ins.bindInt64(1, 9007199254740993LL).bindDouble(2, 72.5).bindText(3, QStringLiteral("甲"));
        ins.run();
        ins.bindDouble(1, std::nan("")).bindNull(2).bindUtf8(3, name);  // NaN is a blank value: Null
        ins.run();
        // Bindings last from one run to the next, so without this the third row would keep the
        // second row's text in c; the checks at 184 and 185 depend on it.
        ins.clearBindings();
        ins.bindBlob(1, blob);
        ins.run();
    }
    // Ordering by rowid makes the read order the insert order the checks below assume.
    Statement q = db->prepare("select a, b, c from t order by rowid");
    ASSERT_EQ(q.step(), Statement::Step::Row);
    EXPECT_EQ(q.columnType(0), ValueType::Integer);
    EXPECT_EQ(q.columnInt64(0), 9007199254740993LL);  // beyond a double's whole digits
    EXPECT_EQ(q.columnType(1), ValueType::Real);
    EXPECT_EQ(q.columnDouble(1), 72.5);
    EXPECT_EQ(q.columnType(2), ValueType::Text);
    EXPECT_EQ(q.columnText(2), QStringLiteral("甲"));
    ASSERT_EQ(q.step(), Statement::Step::Row);
    EXPECT_TRUE(q.isNull(0));
    EXPECT_TRUE(q.isNull(1));
    EXPECT_EQ(q.columnUtf8(2), name);
    ASSERT_EQ(q.step(), Statement::Step::Row);
    EXPECT_EQ(q.columnType(0), ValueType::Blob);
    EXPECT_EQ(q.columnBlob(0), blob);
    EXPECT_TRUE(q.isNull(1));  // cleared bindings are Null
    EXPECT_TRUE(q.isNull(2));
    EXPECT_EQ(q.step(), Statement::Step::Done);
    q.reset();
    ASSERT_EQ(q.step(), Statement::Step::Row);  // from the first row again
    EXPECT_EQ(q.columnInt64(0), 9007199254740993LL);

    // The not null column makes a step fail on a bound Null; binding a value and stepping again
    // then shows the statement is not left stuck after a thrown step.
    db->exec("create table u(x not null)");
    Statement refused = db->prepare("insert into u values(?)");
    refused.bindNull(1);
    EXPECT_THROW(refused.step(), DbError);
    refused.bindInt64(1, 1);
    EXPECT_EQ(refused.step(), Statement::Step::Done);  // usable again after the failure
}

TEST(Database, BulkInsertWritesEveryRowInOrderAcrossFullAndPartBatches)
{
    test::Fixture fx;
    auto db = Database::create(fx.file("t.mdb"));
    db->exec("create table t(n, x single, s text(10), b)");
    const std::vector<std::string> names = {"甲", "乙", "丙"};
    const std::string_view blob("\0\x02", 2);
    const int count = 150;  // two full batches of 64 rows and a rest of 22
    // BulkInsert is told the table and its 4 columns; the set calls fill the current row by
    // 1-based position and endRow queues it.
    BulkInsert ins(*db, "t", 4);
    for (int n = 0; n < count; ++n) {
        ins.setInt64(1, n);
        // Rows 0, 10, …, 140 (15 rows) bind NaN and must read back as Null; the others store n +
        // 0.5.
        ins.setDouble(2, n % 10 == 0 ? std::nan("") : n + 0.5);
        if (n % 3)
            ins.setUtf8(3, names[size_t(n) % names.size()]);  // every third row leaves it Null
        // Only row 149 has a blob, and it falls in the final part batch of 22, so it checks that
        // finish() keeps each value in its column.
        if (n == count - 1)
            ins.setBlob(4, blob);
        ins.endRow();
    }
    EXPECT_LT(db->rowCount("t"), count);  // the rest waits for finish()
    ins.finish();
    EXPECT_EQ(ins.rows(), count);

    Statement q = db->prepare("select n, x, s, b from t order by rowid");
    int n = 0;
    // Counting rows here and checking n against count at 239 catches a missing or extra row as
    // well as wrong values.
    while (q.step() == Statement::Step::Row) {
        EXPECT_EQ(q.columnInt64(0), n);
        if (n % 10 == 0)
            EXPECT_TRUE(q.isNull(1)) << n;
        else
            EXPECT_EQ(q.columnDouble(1), n + 0.5);
        if (n % 3)
            EXPECT_EQ(q.columnUtf8(2), names[size_t(n) % names.size()]);
        else
            EXPECT_TRUE(q.isNull(2)) << n;
        if (n == count - 1)
            EXPECT_EQ(q.columnBlob(3), blob);
        else
            EXPECT_TRUE(q.isNull(3)) << n;
        ++n;
    }
    EXPECT_EQ(n, count);

    db->exec("create table u(x not null)");
    BulkInsert refused(*db, "u", 1);
    // The single queued row breaks the not null rule, so finish() throws and a row count of 0
    // shows the refused row was not kept.
    refused.endRow();  // a row left Null
    EXPECT_THROW(refused.finish(), DbError);
    EXPECT_EQ(db->rowCount("u"), 0);
}

TEST(Database, LargeCacheLastsForItsScope)
{
    test::Fixture fx;
    auto db = Database::create(fx.file("t.mdb"));
    // A negative cache_size is a size in KiB; setting -3000 first makes sure the scope restores
    // the previous value, not a default.
    const auto cacheSize = [&] { return db->scalar("pragma cache_size")->toLongLong(); };
    db->exec("pragma cache_size = -3000");
    {
        // The cache is set for the lifetime of this object only.
        Database::LargeCache cache(*db, 65536);
        EXPECT_EQ(cacheSize(), -65536);
    }
    EXPECT_EQ(cacheSize(), -3000);
}

TEST(Database, SelectIntoKeepsDeclaredTypesAndRowOrder)
{
    test::Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文"}, {"数学"}});
    // Students are added out of order with totals 145, 185 and 165; sorting by 总分 descending gives
    // 学号 1, 2, 3, so reading the copy by rowid checks that selectInto kept the query's row order.
    test::Fixture::addStudent(*db, "3", "丙", "1", {70, 75}, 145);
    test::Fixture::addStudent(*db, "1", "甲", "2", {90, 95}, 185);
    test::Fixture::addStudent(*db, "2", "乙", "1", {80, 85}, 165);
    EXPECT_EQ(db->selectInto("copy", "select * from xscj order by \"总分\" desc"), 3);
    const auto cols = db->columns("copy");
    QStringList types;
    for (const auto &c : cols)
        types << c.type;
    // The copy keeps xscj's declared type names: 学号, 姓名 and 班级 as text(20), text(10) and text(12),
    // then 语文, 数学 and 总分 as single.
    EXPECT_EQ(types, (QStringList{"text(20)", "text(10)", "text(12)", "single", "single", "single"}));
    auto r = db->query("select \"学号\" from copy order by rowid");
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r.rows[0][0].toString(), "1");
    EXPECT_EQ(r.rows[1][0].toString(), "2");
    EXPECT_EQ(r.rows[2][0].toString(), "3");
    // A second copy under a taken name fails with TableExists and does not replace the table.
    EXPECT_EQ(test::dbErrorOf([&] { db->selectInto("copy", "select * from xscj"); }), dberr::TableExists);
}

TEST(Database, TransactionRollsBackUnlessCommitted)
{
    test::Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文"}});
    test::Fixture::addStudent(*db, "1", "甲", "1", {90});
    try {
        Database::Transaction t(*db);
        db->exec("delete from xscj");
        // This throws before commit() runs, so the Transaction's destructor undoes the delete; the
        // empty catch lets the test go on to check that the row is still there.
        db->exec("select * from nothere");
        t.commit();
    } catch (const DbError &) {
    }
    EXPECT_EQ(db->rowCount("xscj"), 1);
    {
        // Two Transactions on one connection, one inside the other, are accepted; the delete stays
        // once both have committed.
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
    // val reads the number at the start of the text: "12班" gives 12, while text that does not
    // start with a number and Null both give 0.
    EXPECT_EQ(db->scalar("select val(?)", {"12班"})->toDouble(), 12);
    EXPECT_EQ(db->scalar("select val(?)", {"abc"})->toDouble(), 0);
    EXPECT_EQ(db->scalar("select val(null)")->toDouble(), 0);
}

TEST(Database, DropOfATableBeingReadIsRefusedAsInUse)
{
    ShortBusyWait shortWait;
    test::Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文"}});
    test::Fixture::addStudent(*db, "1", "甲", "1", {90});
    test::Fixture::addStudent(*db, "2", "乙", "1", {90});
    auto other = Database::open(fx.file("a.mdb"));
    Statement reading = other->prepare("select * from xscj");
    // With two rows, the first next() leaves the read unfinished, so the other connection still
    // holds the table while the drop is tried.
    ASSERT_TRUE(reading.next());
    EXPECT_EQ(test::dbErrorOf([&] { db->dropTable("xscj"); }), dberr::TableInUse);
}


TEST(Database, FilesAreOpenedByWhatTheirFirstBytesSay)
{
    test::Fixture fx;
    fx.gradeDb("plain.mdb", {{"语文"}}).reset();
    Database::create(fx.file("secret.mdb"), "pw")->exec(kcinfoCreateSql());
    QByteArray random(4096, '\0');
    QRandomGenerator gen(7);
    for (char &c : random)
        c = char(gen.bounded(256));
    // Files that are not grade databases; the cases table below gives the kind each must be seen
    // as and the error an open must give.
    const QByteArray jet = QByteArray("\x00\x01\x00\x00", 4) + "Standard Jet DB" + QByteArray(2000, '\0');
    const QByteArray ace = QByteArray("\x00\x01\x00\x00", 4) + "Standard ACE DB" + QByteArray(2000, '\0');
    const QByteArray ole = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(4088, '\0');
    const QByteArray zip = QByteArray("PK\x03\x04\x14\x00\x06\x00", 8) + random.left(500);
    const struct {
        const char *name;
        QByteArray bytes;  // empty name bytes: the file is made above
        FileKind kind;
        int error;  // of an open without password, 0 when it opens
    } cases[] = {
        {"plain.mdb", {}, FileKind::Plain, 0},
        {"secret.mdb", {}, FileKind::Encrypted, dberr::WrongPassword},
        {"random.mdb", random, FileKind::Encrypted, dberr::WrongPassword},
        {"jet.mdb", jet, FileKind::Access, dberr::NotGradeDatabase},
        {"ace.accdb", ace, FileKind::Access, dberr::NotGradeDatabase},
        {"book.xls", ole, FileKind::Office, dberr::NotGradeDatabase},
        {"book.xlsx", zip, FileKind::Zip, dberr::NotGradeDatabase},
        {"empty.mdb", "", FileKind::Empty, dberr::NotGradeDatabase},
        {"utf8.mdb", "学号,姓名,班级\r\n1,张三,3\r\n", FileKind::Text, dberr::NotGradeDatabase},
        {"gbk.mdb", "\xd1\xa7\xba\xc5,\xd0\xd5\xc3\xfb\n", FileKind::Text, dberr::NotGradeDatabase},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = fx.file(c.name);
        // plain.mdb and secret.mdb were made by Database above and keep their contents; empty.mdb
        // has no bytes too, but does not exist yet, so it is written as a zero-length file.
        if (!QFileInfo::exists(path))
            writeFile(path, c.bytes);
        EXPECT_EQ(fileKind(path), c.kind);
        // Each file is tried with no password and with a wrong one, and both must give the same
        // result: the plain file opens with either.
        for (const QString password : {"", "pw-not-right"}) {
            try {
                Database::open(path, password);
                // Reaching this line means the open succeeded, which passes only for cases whose
                // error is 0.
                EXPECT_EQ(c.error, 0) << "opened with '" << password.toStdString() << "'";
            } catch (const DbError &e) {
                EXPECT_EQ(e.number(), c.error) << e.text().toStdString();
                if (c.error == dberr::WrongPassword) {
                    EXPECT_EQ(e.description(), "密码不对，或者这不是成绩数据库文件。");
                }
                if (c.error == dberr::NotGradeDatabase) {
                    EXPECT_TRUE(e.description().contains("不是") && e.description().contains(path))
                        << e.text().toStdString();
                }
            }
        }
    }
    // After all the failed opens, the right password still opens the encrypted file.
    EXPECT_NO_THROW(Database::open(fx.file("secret.mdb"), "pw"));
}

TEST(Database, EngineFailuresAreToldInChinese)
{
    test::Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文"}});
    {
        Database::Transaction t(*db);
        // 400 students with 40-character names make the file larger than 8 blocks of 4096 bytes,
        // which 402 checks before a block 4 blocks from the end is overwritten.
        for (int i = 0; i < 400; ++i)
            test::Fixture::addStudent(*db, QString::number(i), QString(40, QChar(u'名')), "1", {i});
        t.commit();
    }
    // The connection is closed before the copy, so damaged.mdb starts from every committed row.
    db.reset();
    // A plain header over garbage, and a good header over a damaged table.
    writeFile(fx.file("header.mdb"), QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\x5a'));
    QFile::copy(fx.file("a.mdb"), fx.file("damaged.mdb"));
    {
        QFile f(fx.file("damaged.mdb"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_GT(f.size(), 8 * 4096);
        f.seek(f.size() - 4 * 4096);
        f.write(QByteArray(4096, '\x5a'));
    }
    const struct {
        const char *what;
        std::function<void()> run;
        int error;
    } cases[] = {
        {"garbage after the header", [&] { Database::open(fx.file("header.mdb"))->tables(); }, dberr::Corrupt},
        {"damaged table",
         [&] { Database::open(fx.file("damaged.mdb"))->query("select * from xscj order by rowid"); },
         dberr::Corrupt},
        {"read-only connection",
         [&] {
             auto ro = Database::open(fx.file("a.mdb"));
             // query_only makes this connection refuse writes; the next case repeats the delete
             // inside a Transaction, where the refusal may come at the delete or at commit, and
             // must still be ReadOnly.
             ro->exec("pragma query_only = 1");
             ro->exec("delete from xscj");
         },
         dberr::ReadOnly},
        {"read-only connection, one unit of work",
         [&] {
             auto ro = Database::open(fx.file("a.mdb"));
             ro->exec("pragma query_only = 1");
             Database::Transaction t(*ro);
             ro->exec("delete from xscj");
             t.commit();
         },
         dberr::ReadOnly},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.run();
            ADD_FAILURE() << "no failure";
        } catch (const DbError &e) {
            EXPECT_EQ(e.number(), c.error);
            // Chinese sentences, no engine English.
            EXPECT_FALSE(e.description().contains(QRegularExpression("[A-Za-z]{4,}"))) << e.text().toStdString();
            EXPECT_TRUE(e.description().endsWith("。")) << e.text().toStdString();
        }
    }
}

TEST(Database, SaveRefusedWhileAnotherConnectionReadsIsToldAndLaterSavesStick)
{
    ShortBusyWait shortWait;
    test::Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文"}});
    test::Fixture::addStudent(*db, "1", "甲", "1", {90});
    test::Fixture::addStudent(*db, "2", "乙", "1", {80});
    auto other = Database::open(fx.file("a.mdb"));
    // The statement is held through a pointer so reset() can end the read partway through the test
    // while its connection stays open.
    auto reading = std::make_unique<Statement>(other->prepare("select * from xscj"));
    ASSERT_TRUE(reading->next());

    // The commit has to wait for the reader and gives up: told, not kept.
    try {
        Database::Transaction outer(*db);
        {
            Database::Transaction inner(*db);
            db->exec("update xscj set `姓名`='丙'");
            inner.commit();
        }
        outer.commit();
        ADD_FAILURE() << "a save that could not be written was reported as done";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), dberr::FileInUse);
        EXPECT_TRUE(e.description().startsWith("这次的修改没有保存：成绩数据库文件正被其他程序使用"))
            << e.text().toStdString();
        // reopened() false: the failed save was rolled back on the same connection, and 甲 still
        // being read at 473 shows the update was undone.
        EXPECT_FALSE(e.reopened());
    }
    EXPECT_EQ(nameOf(*db), "甲");

    // The reader lets go; the next save is on disk.
    reading.reset();
    {
        Database::Transaction t(*db);
        db->exec("update xscj set `姓名`='丁'");
        t.commit();
    }
    // Both connections are closed before a fresh open, so 丁 is read from the file on disk.
    db.reset();
    other.reset();
    EXPECT_EQ(nameOf(*Database::open(fx.file("a.mdb"))), "丁");
}

namespace {
// An SQLite authorizer callback: for a transaction action the third argument names the operation,
// and this one denies ROLLBACK, compared ignoring case, while allowing everything else.
int refuseRollback(void *, int action, const char *what, const char *, const char *, const char *)
{
    return action == SQLITE_TRANSACTION && QByteArray(what).compare("ROLLBACK", Qt::CaseInsensitive) == 0
               ? SQLITE_DENY
               : SQLITE_OK;
}
}  // namespace

TEST(Database, ConnectionIsOpenedAgainWhenAFailedSaveCannotBeRolledBack)
{
    ShortBusyWait shortWait;
    test::Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文"}});
    test::Fixture::addStudent(*db, "1", "甲", "1", {90});
    auto other = Database::open(fx.file("a.mdb"));
    auto reading = std::make_unique<Statement>(other->prepare("select * from xscj"));
    ASSERT_TRUE(reading->next());
    // With rollback denied, the commit that fails because of the reader cannot be undone in place,
    // which takes the reopen path that reopened() reports.
    db->setAuthorizerForTest(refuseRollback, nullptr);
    try {
        Database::Transaction t(*db);
        db->exec("update xscj set `姓名`='丙'");
        t.commit();
        ADD_FAILURE() << "a save that could not be written was reported as done";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), dberr::FileInUse);
        EXPECT_TRUE(e.reopened());
        EXPECT_TRUE(e.description().contains("这次的修改没有保存") && e.description().contains("重新打开"))
            << e.text().toStdString();
    }
    // Once the reader lets go, the reopened connection reads the old name 甲 and then saves 丁 as
    // usual.
    reading.reset();
    EXPECT_EQ(nameOf(*db), "甲");
    {
        Database::Transaction t(*db);
        db->exec("update xscj set `姓名`='丁'");
        t.commit();
    }
    db.reset();
    other.reset();
    EXPECT_EQ(nameOf(*Database::open(fx.file("a.mdb"))), "丁");
}

TEST(Database, FileHeldByAnotherProgramIsInUse)
{
    ShortBusyWait shortWait;
    test::Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文"}});
    auto holder = Database::open(fx.file("a.mdb"));
    // An exclusive transaction on another connection makes both a fresh open and a commit through
    // db fail with FileInUse until it is rolled back.
    holder->exec("begin exclusive");
    EXPECT_EQ(test::dbErrorOf([&] { Database::open(fx.file("a.mdb")); }), dberr::FileInUse);
    EXPECT_EQ(test::dbErrorOf([&] {
                  Database::Transaction t(*db);
                  db->exec("delete from xscj");
                  t.commit();
              }),
              dberr::FileInUse);
    holder->exec("rollback");
    EXPECT_NO_THROW(Database::open(fx.file("a.mdb")));
}
