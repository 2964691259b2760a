// qorvane-cli exam and next: rooms and numbers written as the window writes
// them, a reproducible random seating, the next grade database, and the
// refusals with their exit codes.
#include "state/database.h"
#include "support/fixtures.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

QString gradeFile(Fixture &fx)
{
    // Five students of class 1 have 学号 5, 10, 15, 20 and 25, and their totals are 1 to 5.
    auto db = fx.gradeDb("g.mdb", {{"语文"}, {"数学"}});
    for (int i = 1; i <= 5; ++i)
        Fixture::addStudent(*db, QString::number(i * 5), QStringLiteral("学生%1").arg(i), "1", {1.0, 2.0}, double(i));
    return db->path();
}

// Returns the column in rowid order, which is insertion order. Each call opens its own connection,
// so it sees what the CLI process committed.
QStringList column(const QString &path, const QString &table, const QString &col)
{
    auto db = Database::open(path);
    QStringList out;
    for (const auto &row : db->query(QStringLiteral("select %1 from %2 order by rowid").arg(quoteName(col), quoteName(table))).rows)
        out << row[0].toString();
    return out;
}

}  // namespace

TEST(CliExam, RoomsNumbersAndTheNextDatabase)
{
    Fixture fx;
    const QString file = gradeFile(fx);
    // Rooms of 2 for 5 students give rooms of 2, 2 and 1, hence three rooms.
    CliRun run = runCli({"exam", file, "--order", "number", "--room-size", "2", "--prefix", "2019"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("5 名学生，3 个考场")) << run.out.toStdString();
    // 学号 as text: "10" < "15" < "20" < "25" < "5".
    EXPECT_EQ(column(file, "考场考号信息", "学号"), (QStringList{"10", "15", "20", "25", "5"}));
    // Each exam number is the prefix 2019 followed by a seat counter from 0001, in seating order.
    EXPECT_EQ(column(file, "考场考号信息", "考号"), (QStringList{"20190001", "20190002", "20190003", "20190004", "20190005"}));
    EXPECT_EQ(column(file, "考场考号信息", "考场"), (QStringList{"第1考场", "第1考场", "第2考场", "第2考场", "第3考场"}));

    // The same seed seats the students the same way.
    QStringList seatings[2];
    // Each run rewrites 登分册, so the two seatings are read after separate runs with seed 42.
    for (QStringList &s : seatings) {
        run = runCli({"exam", file, "--order", "random", "--room-size", "30", "--seed", "42"});
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains("种子是 42"));
        s = column(file, "登分册", "学号");
    }
    ASSERT_EQ(seatings[0].size(), 5);
    EXPECT_EQ(seatings[0], seatings[1]);

    const QString next = fx.file("next.mdb");
    run = runCli({"next", file, next});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("你为下次考试新建的数据文件已经成功完成！"));
    EXPECT_TRUE(plainSqliteHeader(next));
    // The next database takes its student order from the last seating, which was seed 42.
    EXPECT_EQ(column(next, "xscj", "学号"), seatings[0]);
    EXPECT_EQ(column(next, "kcinfo", "课程"), (QStringList{"语文", "数学"}));

    // An existing file is never overwritten.
    const QByteArray before = fileBytes(next);
    run = runCli({"next", file, next});
    EXPECT_EQ(run.code, 5);
    EXPECT_TRUE(run.err.contains("你新建的文件已经存在，请更换一个新的！"));
    EXPECT_EQ(fileBytes(next), before);
}

TEST(CliExam, RefusalsKeepThePreviousTables)
{
    Fixture fx;
    const QString file = gradeFile(fx);
    // One successful seating first, so each refusal below can be checked against its 登分册.
    ASSERT_EQ(runCli({"exam", file, "--order", "total", "--room-size", "30"}).code, 0);
    const QStringList before = column(file, "登分册", "学号");
    ASSERT_EQ(before.size(), 5);
    struct Case {
        QStringList args;
        int code;
        QString said;
    } cases[] = {
        {{"exam", file, "--room-size", "30"}, 1, "没有选择一个考场的分布方式"},
        {{"exam", file, "--order", "seat", "--room-size", "30"}, 1, "--order 只能是"},
        {{"exam", file, "--order", "total", "--room-size", "2.5"}, 1, "每考场的人数不是一个大于0的整数，请更改！"},
        {{"exam", file, "--order", "total", "--room-size", "30", "--prefix", "123456"}, 1, "考号的前缀要是1至5位数字"},
        {{"exam", file, "--order", "total", "--room-size", "30", "--prefix", "0123"}, 1, "不能以0开头"},
        {{"exam", file, "--order", "random", "--room-size", "30", "--seed", "-1"}, 1, "--seed"},
        {{"exam", fx.file("none.mdb"), "--order", "total", "--room-size", "30"}, 2, ""},
        {{"next", file, fx.file("none/next.mdb"), "--password", "x"}, 5, "新建下次考试的数据文件时出错"},
    };
    for (const Case &c : cases) {
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.said)) << run.err.toStdString();
        // After each refusal, the 登分册 from the successful run is unchanged.
        EXPECT_EQ(column(file, "登分册", "学号"), before);
    }
    // The refused next command does not create the missing directory.
    EXPECT_FALSE(QFileInfo::exists(fx.file("none")));

    // A course of kcinfo that xscj lacks: every order refuses with exit 5 and names it.
    Database::open(file)->exec("insert into kcinfo values('物理',100,60,80,30)");
    for (const char *order : {"total", "number", "random"}) {
        const CliRun run = runCli({"exam", file, "--order", order, "--room-size", "30"});
        EXPECT_EQ(run.code, 5) << order;
        EXPECT_TRUE(run.err.contains("课程设置里的“物理”在学生成绩表中没有")) << run.err.toStdString();
        EXPECT_EQ(column(file, "登分册", "学号"), before) << order;
        // Not even a partial 登分册 with the new course column is left behind.
        EXPECT_FALSE(Database::open(file)->hasColumn("登分册", "物理")) << order;
    }
    Database::open(file)->exec("delete from kcinfo where 课程 = '物理'");

    // Without xscj (or kcinfo) the file is no grade database: the message names
    // only the table that is missing, and the old tables stay.
    Database::open(file)->exec("alter table xscj rename to xscj_old");
    CliRun run = runCli({"exam", file, "--order", "total", "--room-size", "30"});
    // Exit 4 marks a file that is not a grade database.
    EXPECT_EQ(run.code, 4);
    EXPECT_TRUE(run.err.contains("不是成绩数据库：里面没有学生成绩表 xscj。")) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("kcinfo")) << run.err.toStdString();
    EXPECT_EQ(column(file, "登分册", "学号"), before);
    {
        auto db = Database::open(file);
        db->exec("alter table xscj_old rename to xscj");
        db->exec("alter table kcinfo rename to kcinfo_old");
    }
    run = runCli({"exam", file, "--order", "total", "--room-size", "30"});
    EXPECT_EQ(run.code, 4);
    EXPECT_TRUE(run.err.contains("不是成绩数据库：里面没有课程设置表 kcinfo。")) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("xscj")) << run.err.toStdString();
    // kcinfo is still renamed, so both tables are now missing and the message names both.
    Database::open(file)->exec("alter table xscj rename to xscj_old");
    run = runCli({"exam", file, "--order", "total", "--room-size", "30"});
    EXPECT_EQ(run.code, 4);
    EXPECT_TRUE(run.err.contains("不是成绩数据库：里面没有课程设置表 kcinfo 和学生成绩表 xscj。")) << run.err.toStdString();
    EXPECT_EQ(column(file, "登分册", "学号"), before);
}
