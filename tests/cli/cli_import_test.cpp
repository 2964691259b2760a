// qorvane-cli import: a complete grade database from a sheet or a database.
#include "output/excel_workbook.h"
#include "state/database.h"
#include "state/schema.h"
#include "support/fixtures.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qv;

namespace {


test::CliRun importCli(const QStringList &args) { return test::runCli(QStringList{"import"} + args); }

}  // namespace

// The columns other than 学号, 姓名, 班级, 总分, 考号 become courses with the
// full marks given and the other marks derived; rows become students with
// 学号 and 班级 as texts without ".0". An existing file is never replaced, a
// failed import leaves no file, a protected source needs its password.
TEST(CliImport, SheetAndDatabaseSources)
{
    test::Fixture fx;
    Workbook book;
    book.addSheet(QStringLiteral("Sheet1"), {"考号", "学号", "姓名", "班级", "语文", "数学", "总分"}).rows = {
        {101.0, 2024001.0, "张三", 3.0, 88.5, 90.0, 1.0}, {102.0, 2024002.0, "李四", 1.0, QVariant(), "缺考", 2.0}};
    const QString sheet = fx.file("名单.xlsx");
    book.save(sheet);
    const QString made = fx.file("new.mdb");
    test::CliRun r = importCli({sheet, made, "--sheet", "sheet1", "--full-marks", "120"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    {
        auto db = Database::open(made);
        const QueryResult k = db->query("select * from kcinfo order by rowid");
        ASSERT_EQ(k.size(), 2);
        EXPECT_EQ(k.rows[0][0].toString(), "语文");
        EXPECT_EQ((QList<double>{k.rows[0][1].toDouble(), k.rows[0][2].toDouble(), k.rows[0][3].toDouble(),
                                 k.rows[0][4].toDouble()}),
                  (QList<double>{120, 72, 96, 36}));
        const QueryResult x = db->query("select 学号, 姓名, 班级, 语文, 数学, 总分 from xscj order by rowid");
        ASSERT_EQ(x.size(), 2);
        EXPECT_EQ(x.rows[0][0], QVariant(QStringLiteral("2024001")));
        EXPECT_EQ(x.rows[0][2], QVariant(QStringLiteral("3")));
        EXPECT_EQ(x.rows[0][5].toDouble(), 178.5);
        EXPECT_TRUE(x.rows[1][3].isNull());
        EXPECT_EQ(x.rows[1][4].toDouble(), 0);  // "缺考" has no number
    }
    // Never over an existing file; a missing sheet leaves nothing.
    EXPECT_EQ(importCli({sheet, made}).code, 5);
    EXPECT_EQ(importCli({sheet, fx.file("x.mdb"), "--sheet", "Sheet1$"}).code, 5);
    EXPECT_FALSE(QFileInfo::exists(fx.file("x.mdb")));

    // Another grade database with a password: its xscj by default.
    {
        auto src = Database::create(fx.file("secret.mdb"), "pw");
        src->exec(xscjCreateSql({"英语"}));
        src->exec("insert into xscj(学号,姓名,班级,英语,总分) values('2024009','王五','2',77,77)");
    }
    EXPECT_EQ(importCli({fx.file("secret.mdb"), fx.file("y.mdb")}).code, 3);
    EXPECT_FALSE(QFileInfo::exists(fx.file("y.mdb")));
    r = importCli({fx.file("secret.mdb"), fx.file("y.mdb"), "--source-password", "pw"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(fileKind(fx.file("y.mdb")), FileKind::Plain);
    auto db = Database::open(fx.file("y.mdb"));
    EXPECT_EQ(db->scalar("select 英语 from xscj where 姓名='王五'")->toDouble(), 77);
}
