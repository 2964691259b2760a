// qorvane-cli import: a complete grade database from a sheet or a database.
#include "output/excel_workbook.h"
#include "state/database.h"
#include "state/schema.h"
#include "support/fixtures.h"
#include "support/jet_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qv;

namespace {


test::CliRun importCli(const QStringList &args) { return test::runCli(QStringList{"import"} + args); }

}  // namespace

// The columns other than 学号, 考号, 姓名, 性别, 班级, 总分 (the window's fixed
// columns) become courses with the
// full marks given and the other marks derived; rows become students with
// 学号 and 班级 as texts without ".0". An existing file is never replaced, a
// failed import leaves no file, a protected source needs its password.
TEST(CliImport, SheetAndDatabaseSources)
{
    test::Fixture fx;
    Workbook book;
    book.addSheet(QStringLiteral("Sheet1"), {"考号", "学号", "姓名", "性别", "班级", "语文", "数学", "总分"}).rows = {
        {101.0, 2024001.0, "张三", "男", 3.0, 88.5, 90.0, 1.0}, {102.0, 2024002.0, "李四", "女", 1.0, QVariant(), "缺考", 2.0}};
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

// A column without a heading stays in TestTable but becomes no course; scores
// above the full marks are kept, and each such course is named on stderr
// with how many there are.
TEST(CliImport, UnheadedColumnAndScoresOverFullMarks)
{
    test::Fixture fx;
    Workbook book;
    book.addSheet(QStringLiteral("Sheet1"), {"学号", "姓名", "班级", "语文", "", "数学", "英语"}).rows = {
        {"2024001", "张三", "1", 118.0, 7.0, 99.0, 100.0},
        {"2024002", "李四", "1", 101.0, 8.0, 100.0, 90.0},
        {"2024003", "王五", "2", 96.0, 9.0, 130.0, QVariant()}};
    const QString sheet = fx.file("名单.xlsx");
    book.save(sheet);
    const QString made = fx.file("new.mdb");
    const test::CliRun r = importCli({sheet, made});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err.trimmed().split(QLatin1Char('\n')),
              (QStringList{"注意：课程“语文”有 2 个成绩高于满分 100，请用 --full-marks 给出正确的满分，"
                           "或导入后在“课程信息设置”中修改。",
                           "注意：课程“数学”有 1 个成绩高于满分 100，请用 --full-marks 给出正确的满分，"
                           "或导入后在“课程信息设置”中修改。"}));
    EXPECT_TRUE(r.out.contains("3 名学生、3 门课程（语文、数学、英语"));
    auto db = Database::open(made);
    const QueryResult k = db->query("select 课程 from kcinfo order by rowid");
    ASSERT_EQ(k.size(), 3);
    EXPECT_EQ((QStringList{k.rows[0][0].toString(), k.rows[1][0].toString(), k.rows[2][0].toString()}),
              (QStringList{"语文", "数学", "英语"}));
    EXPECT_TRUE(db->columnNames(tbl::TestTable).contains("F5"));
    EXPECT_FALSE(db->columnNames(tbl::xscj).contains("F5"));
    EXPECT_EQ(db->scalar("select 语文 from xscj where 姓名='张三'")->toDouble(), 118);

    // With the right full marks nothing is said.
    const test::CliRun ok = importCli({sheet, fx.file("ok.mdb"), "--full-marks", "150"});
    ASSERT_EQ(ok.code, 0) << ok.err.toStdString();
    EXPECT_TRUE(ok.err.isEmpty()) << ok.err.toStdString();
}

// A file named like a spreadsheet is read as one, whatever it holds: what
// cannot be read is told as a spreadsheet, never as a grade database.
TEST(CliImport, UnreadableSpreadsheetIsToldAsSpreadsheet)
{
    test::Fixture fx;
    const QList<std::pair<QString, QByteArray>> cases = {
        {"bad.xlsx", "学号,姓名\n1,张三\n"},
        {"bad.XLS", "just some text"},
        {"bad.ods", QByteArray("SQLite format 3\0rest", 20)},
        {"empty.xlsx", QByteArray()}};
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name.toStdString());
        const QString path = fx.file(name);
        ASSERT_TRUE(test::writeBytes(path, bytes));
        const QString made = fx.file("n.mdb");
        const test::CliRun r = importCli({path, made});
        EXPECT_EQ(r.code, 5);
        EXPECT_EQ(r.err.trimmed(), QStringLiteral("导入失败：文件“%1”不是EXCEL文件(*.xls、*.xlsx)或ODS文件，无法读取。")
                                       .arg(QDir::toNativeSeparators(path)));
        EXPECT_FALSE(QFileInfo::exists(made));
    }
}

// A legacy Access file: its only table by default; students, classes and
// scores arrive in xscj.
TEST(CliImport, LegacyAccessFile)
{
    test::Fixture fx;
    using test::JetColumn;
    const test::JetTable t{QStringLiteral("学生"),
                           {{"学号", JetColumn::Text, 20},
                            {"姓名", JetColumn::Text, 10},
                            {"班级", JetColumn::Integer},
                            {"语文", JetColumn::Double},
                            {"数学", JetColumn::Single}},
                           {{"2024001", "张三", 3, 88.5, 90.0}, {"2024002", "李四", 1, QVariant(), 75.0}}};
    const QString source = fx.file("旧.mdb");
    ASSERT_TRUE(test::writeJet4(source, {t}));
    const QString made = fx.file("new.mdb");
    const test::CliRun r = importCli({source, made});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    auto db = Database::open(made);
    const QueryResult k = db->query("select 课程 from kcinfo order by rowid");
    ASSERT_EQ(k.size(), 2);
    EXPECT_EQ(k.rows[0][0].toString(), "语文");
    EXPECT_EQ(k.rows[1][0].toString(), "数学");
    const QueryResult x = db->query("select 学号, 姓名, 班级, 语文, 数学, 总分 from xscj order by rowid");
    ASSERT_EQ(x.size(), 2);
    EXPECT_EQ(x.rows[0][0], QVariant(QStringLiteral("2024001")));
    EXPECT_EQ(x.rows[0][1], QVariant(QStringLiteral("张三")));
    EXPECT_EQ(x.rows[0][2], QVariant(QStringLiteral("3")));
    EXPECT_EQ(x.rows[0][3].toDouble(), 88.5);
    EXPECT_EQ(x.rows[0][5].toDouble(), 178.5);
    EXPECT_EQ(x.rows[1][2], QVariant(QStringLiteral("1")));
    EXPECT_TRUE(x.rows[1][3].isNull());
    EXPECT_EQ(x.rows[1][4].toDouble(), 75);
}
