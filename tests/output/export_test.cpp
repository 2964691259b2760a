// 导出为EXCEL文件: the save dialog, the refusals, the success texts, the
// failure texts, and the files read back.
#include "entry/frmmain.h"
#include "ui/data_grid.h"
#include "ui/export.h"
#include "output/sheet_reader.h"
#include "settings/frmcjkc.h"
#include "state/database.h"
#include "state/global_state.h"
#include "ui/window_flow.h"
#include "support/fixtures.h"
#include "support/scripted_prompter.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::Fixture;
using qv::test::ScriptedPrompter;

namespace {

// The save dialog is recorded as the first box, so its title is checked against p.boxes[0].title.
const QString SaveTitle = QStringLiteral("导出为一个EXCEL文件,请为它命个名吧。");
// Descriptions and patterns alternate, separated by '|', giving three pairs; the tests compare the
// whole string verbatim.
const QString SaveFilter =
    QStringLiteral("所有文件(all files)|*.*|EXCEL文件(*.xls)|*.xls|EXCEL 2007及以上文件(*.xlsx)|*.xlsx");
// The success notice is this prefix followed directly by the chosen path, with nothing between, as
// the MainSuccess + path checks require.
const QString MainSuccess = QStringLiteral("成绩表，已经成功导出为一个EXCEL文件！它的路径是：");
// This is the warning text when the chosen file already exists; the refusal test expects it under
// the title 操作提示.
const QString Exists = QStringLiteral("你新建的文件已经存在，请更换一个新的！");

// One row of a sheet as text: numbers as "n:<value>", texts as they are,
// empty cells as "-".
QString rowText(const QVector<QVariant> &row)
{
    // Each cell becomes one token. Nulls become "-", so a missing score such as 李四's 数学 is
    // visible. Doubles get "n:", so a numeric 80 (QString::number gives "80", and "88.5" for 88.5)
    // is told apart from the text "80".
    QStringList out;
    for (const QVariant &v : row) {
        // Null is tested before the type, so an empty numeric cell prints "-" rather than "n:0".
        if (v.isNull())
            out << QStringLiteral("-");
        else if (v.typeId() == QMetaType::Double)
            out << QStringLiteral("n:") + QString::number(v.toDouble());
        else
            out << v.toString();
    }
    // Tokens are joined with single spaces, so a column name like "语 文" reads as two words; the
    // checks compare whole lines, so this stays unambiguous.
    return out.join(QLatin1Char(' '));
}

QStringList sheetText(const Sheet &s)
{
    // The first line is the column-name header; one line per row follows in the reader's order, so
    // row order is part of every comparison.
    QStringList out{s.columns.join(QLatin1Char(' '))};
    for (const auto &r : s.rows)
        out << rowText(r);
    return out;
}

// The tests are parameterised by the file extension, so each test runs once for ".xls" and once
// for ".xlsx".
struct MainWindowExport : ::testing::TestWithParam<const char *> {
    Fixture f;
    // The prompter records every box shown and hands out the answers queued with text(); as a
    // member, it lives for the whole test.
    ScriptedPrompter p;
    std::unique_ptr<Database> db;

    // The window-flow state is reset both here and in TearDown, so nothing left by another test
    // changes which boxes appear.
    void SetUp() override
    {
        resetWindowFlow();
        // The course name "语 文" contains a space, so the export must keep names with spaces intact
        // in the header row.
        db = f.gradeDb(QStringLiteral("g.mdb"), {{QStringLiteral("语 文")}, {QStringLiteral("数学")}});
        // Four students are added, which gives the rows 1001 to 1004 expected below.
        Fixture::addSmallClass(*db, 4);
    }
    void TearDown() override { resetWindowFlow(); }
    // This builds a path in the fixture folder with the current extension, for example "全部.xlsx".
    QString target(const QString &base) const { return f.file(base + QLatin1String(GetParam())); }
};

// With no browse before the export, the whole table is written in table order. 李四 has no 数学, so
// that cell is empty and the total is 70.
TEST_P(MainWindowExport, RightAfterLoadWritesAllRowsInTableOrder)
{
    Frmmain w;
    const QString path = target(QStringLiteral("全部"));
    // The queued text is the answer the save dialog returns.
    p.text(path);
    QTest::mouseClick(w.Commandexcel, Qt::LeftButton);
    // This is an ASSERT because boxes[0] and boxes[1] are indexed below.
    ASSERT_EQ(p.kinds(), (QStringList{"save", "notice"}));
    EXPECT_EQ(p.boxes[0].title, SaveTitle);
    EXPECT_EQ(p.lastFilter, SaveFilter);
    // The index 2 and default ".xls" are expected for both parameters: only the typed path carries
    // the extension, not the dialog's defaults.
    EXPECT_EQ(p.lastIndex, 2);
    EXPECT_EQ(p.lastExt, QStringLiteral(".xls"));
    EXPECT_EQ(p.boxes[1].title, QStringLiteral("导出成功"));
    EXPECT_EQ(p.boxes[1].text, MainSuccess + path);

    // The reader takes the format from the path; the sheet is always named sheet1.
    const Sheet s = SheetReader::read(path);
    EXPECT_EQ(s.name, QStringLiteral("sheet1"));
    EXPECT_EQ(sheetText(s), (QStringList{
                                QStringLiteral("学号 姓名 班级 语 文 数学 总分"),
                                QStringLiteral("1001 张三 1 n:80 n:90 n:170"),
                                QStringLiteral("1002 李四 2 n:70 - n:70"),
                                QStringLiteral("1003 王五 1 n:95 n:60 n:155"),
                                QStringLiteral("1004 欧阳明 1 n:88.5 n:70 n:158.5"),
                            }));
}

// After browsing class 1 sorted by total in descending order, the export follows the view: totals
// 170, 158.5, 155.
TEST_P(MainWindowExport, ClassViewWritesThatClassInTheViewsOrder)
{
    Frmmain w;
    w.Combobj->setCurrentText(QStringLiteral("1"));
    w.Optionjx->setChecked(true);  // 总分降序
    QTest::mouseClick(w.Cmdbrowse, Qt::LeftButton);
    // Browsing must raise no box, or the kinds checked later would include it.
    ASSERT_TRUE(p.boxes.isEmpty());
    const QString path = target(QStringLiteral("一班"));
    p.text(path);
    // The menu item 工具 → 导出为Excel文件 does what the button does.
    QAction *item = nullptr;
    // The action is searched by text across the whole menu bar; if the text repeats, the last
    // match wins.
    for (QAction *a : w.menuBar()->findChildren<QAction *>())
        if (a->text() == QStringLiteral("导出为Excel文件"))
            item = a;
    ASSERT_NE(item, nullptr);
    // Triggering the menu item must go through the same save and notice path as the button.
    item->trigger();
    ASSERT_EQ(p.kinds(), (QStringList{"save", "notice"}));
    EXPECT_EQ(p.last().text, MainSuccess + path);
    EXPECT_EQ(sheetText(SheetReader::read(path)), (QStringList{
                                                       QStringLiteral("学号 姓名 班级 语 文 数学 总分"),
                                                       QStringLiteral("1001 张三 1 n:80 n:90 n:170"),
                                                       QStringLiteral("1004 欧阳明 1 n:88.5 n:70 n:158.5"),
                                                       QStringLiteral("1003 王五 1 n:95 n:60 n:155"),
                                                   }));
}

// ".xls" and ".xlsx" are the two values of GetParam() used by target().
INSTANTIATE_TEST_SUITE_P(Formats, MainWindowExport, ::testing::Values(".xls", ".xlsx"));

// Three save answers are tried: the existing file, which is refused with a warning; a cancel
// (nullopt); and an empty OK. None of them writes anything, and each returns an empty path.
TEST(Export, ExistingFileIsRefusedAndCancelEndsQuietly)
{
    Fixture f;
    auto db = f.gradeDb(QStringLiteral("g.mdb"), {{QStringLiteral("语文")}});
    const QString existing = f.file(QStringLiteral("notes.xls"));
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // These non-workbook bytes let the final check detect any overwrite.
        file.write("not a workbook");
    }
    struct Case {
        // nullopt stands for cancelling the dialog; an empty QString stands for confirming with no
        // name.
        std::optional<QString> answer;
        QStringList kinds;
    };
    const Case cases[] = {
        {existing, {"save", "warn"}},
        {std::nullopt, {"save"}},
        {QString(), {"save"}},
    };
    for (const Case &c : cases) {
        // A fresh prompter per case makes kinds() hold only that call's boxes.
        ScriptedPrompter p;
        p.answers.push_back(c.answer);
        EXPECT_TRUE(exportToExcel(db.get(), ExportSource::table(QStringLiteral("xscj")), exporttexts::mainWindow())
                        .isEmpty());
        EXPECT_EQ(p.kinds(), c.kinds);
        // Only the refused case shows a second box.
        if (c.kinds.size() == 2) {
            EXPECT_EQ(p.last().title, QStringLiteral("操作提示"));
            EXPECT_EQ(p.last().text, Exists);
        }
    }
    // The pre-existing file must still hold exactly its original bytes after all three cases.
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("not a workbook"));
}

// The recursive query yields 65536 data rows; with the header row this exceeds the 65,536 rows an
// .xls sheet holds. The .xls export is refused before any file is made, and the same rows fit in
// .xlsx.
TEST(Export, TableTooBigForXlsIsRefusedBeforeWritingAndFitsXlsx)
{
    Fixture f;
    auto db = f.gradeDb(QStringLiteral("g.mdb"), {{QStringLiteral("语文")}});
    const ExportSource rows = ExportSource::query(
        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
                       "select i as \"序号\", '学生' || i as \"姓名\" from n"),
        {65536});
    ScriptedPrompter p;
    const QString xls = f.file(QStringLiteral("big.xls"));
    p.text(xls);
    EXPECT_TRUE(exportToExcel(db.get(), rows, exporttexts::mainWindow()).isEmpty());
    ASSERT_EQ(p.kinds(), (QStringList{"save", "warn"}));
    // The warning names the .xlsx filter entry so the user knows which format to choose.
    EXPECT_TRUE(p.last().text.contains(QStringLiteral("EXCEL 2007及以上文件(*.xlsx)"))) << p.last().text.toStdString();
    EXPECT_FALSE(QFile::exists(xls));

    // Recorded boxes and answers are cleared before the second call, so kinds() counts only the
    // .xlsx export.
    p.clear();
    const QString xlsx = f.file(QStringLiteral("big.xlsx"));
    p.text(xlsx);
    // On success the export returns the written path.
    EXPECT_EQ(exportToExcel(db.get(), rows, exporttexts::mainWindow()), xlsx);
    EXPECT_EQ(p.kinds(), (QStringList{"save", "notice"}));
    EXPECT_TRUE(QFile::exists(xlsx));
}

TEST(Export, FailuresAreToldInChineseWithTheEngineNumberAfter)
{
    Fixture f;
    auto db = f.gradeDb(QStringLiteral("g.mdb"), {{QStringLiteral("语文")}});
    // The folder is named but never created, so both extensions hit the missing-folder warning.
    const QString folder = f.file(QStringLiteral("不在"));
    for (const char *ext : {".xls", ".xlsx"}) {
        ScriptedPrompter p;
        const QString path = folder + QStringLiteral("/成绩") + QLatin1String(ext);
        p.text(path);
        EXPECT_TRUE(exportToExcel(db.get(), ExportSource::table(QStringLiteral("xscj")), exporttexts::mainWindow()).isEmpty());
        ASSERT_EQ(p.kinds(), (QStringList{"save", "warn"}));
        // The texts are compared as std::string so gtest prints readable text on failure.
        EXPECT_EQ(p.last().text.toStdString(),
                  QStringLiteral("文件夹“%1”不存在，请换一个文件夹。").arg(QDir::toNativeSeparators(folder)).toStdString());
        EXPECT_FALSE(QFile::exists(path));
    }
    // A failure of the grade database: its sentence, then its number.
    ScriptedPrompter p;
    const QString path = f.file(QStringLiteral("成绩.xls"));
    p.text(path);
    // The query names a table that does not exist, so the database error text is followed by its
    // number in parentheses.
    EXPECT_TRUE(exportToExcel(db.get(), ExportSource::query(QStringLiteral("select * from 没有的表")),
                              exporttexts::mainWindow())
                    .isEmpty());
    ASSERT_EQ(p.kinds(), (QStringList{"save", "warn"}));
    EXPECT_EQ(p.last().text.toStdString(),
              QStringLiteral("找不到输入表或查询“没有的表”。请确定它存在并且名称拼写正确。（错误号：3078）").toStdString());
    EXPECT_FALSE(QFile::exists(path));
}

// This fixture sets up the course-settings window's export, which uses its own texts.
struct CourseWindowExport : ::testing::Test {
    Fixture f;
    ScriptedPrompter p;
    std::unique_ptr<Database> db;
    void SetUp() override
    {
        resetWindowFlow();
        // 语文 gets explicit numbers in the order 总分, 及格分, 优秀分, 极低分 (120, 72, 96, 36). "计算 机" gets
        // none, and the sheet expects 100, 60, 80, 30 for it.
        db = f.gradeDb(QStringLiteral("g.mdb"), {{QStringLiteral("语文"), 120, 72, 96, 36}, {QStringLiteral("计算 机")}});
    }
    void TearDown() override { resetWindowFlow(); }
};

TEST_F(CourseWindowExport, WritesKcinfoWithItsOwnSuccessText)
{
    Frmcjkc w;
    // The export button must be enabled as soon as the window opens.
    ASSERT_TRUE(w.Commandexcel->isEnabled());
    const QString path = f.file(QStringLiteral("课程.xls"));
    p.text(path);
    QTest::mouseClick(w.Commandexcel, Qt::LeftButton);
    ASSERT_EQ(p.kinds(), (QStringList{"save", "notice"}));
    EXPECT_EQ(p.last().title, QStringLiteral("导出成功"));
    EXPECT_EQ(p.last().text, QStringLiteral("课程设置信息表，已经成功导出为一个EXCEL文件！它的路径是：") + path);
    EXPECT_EQ(sheetText(SheetReader::read(path)), (QStringList{
                                                       QStringLiteral("课程 总分 及格分 优秀分 极低分"),
                                                       QStringLiteral("语文 n:120 n:72 n:96 n:36"),
                                                       QStringLiteral("计算 机 n:100 n:60 n:80 n:30"),
                                                   }));
}

// After kcinfo is dropped, the failure is shown as a notice kind, not a warning, with the window's
// own title and text, and no file is written.
TEST_F(CourseWindowExport, MissingTableGetsTheWindowsFailureBox)
{
    Frmcjkc w;
    db->dropTable(QStringLiteral("kcinfo"));
    const QString path = f.file(QStringLiteral("课程.xls"));
    p.text(path);
    QTest::mouseClick(w.Commandexcel, Qt::LeftButton);
    ASSERT_EQ(p.kinds(), (QStringList{"save", "notice"}));
    EXPECT_EQ(p.last().title, QStringLiteral("操作提示：导出失败"));
    EXPECT_EQ(p.last().text,
              QStringLiteral("课程设置信息一览表不存在，请先点击左边的“生成课程设置信息”，再“查看”，确认无误后再行导出！"));
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
