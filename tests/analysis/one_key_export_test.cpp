// The one-key exports: 一键导出 of the analysis window and the two menu
// commands of the main window, read back from the written workbook.
#include "window_fixture.h"

#include "analysis/one_key_export.h"
#include "ui/one_key_commands.h"
#include "output/sheet_reader.h"

#include <QFile>
#include <QPushButton>

using namespace qv;
using namespace qv::test;

namespace {

// Every one-key export, from the window or from either menu command, is expected to open its save
// dialog under this title.
const QString SaveTitle = QStringLiteral("导出为一个EXCEL文件,请为它命个名吧。");
const QString NeverAnalysed = QStringLiteral("你是不是从没在“成绩分析”页面进行过有效的分析呀？！");
const QString StopAdvice = QStringLiteral("强烈建议你停止批量导出！按“是”去停止，按“否”将继续导下一张表。");

// Builds the three-line question asked when a table is missing: the line naming the table, then a
// hint (the 成绩分析 hint unless another is passed), then the advice to stop; the comparison export
// passes its own hint as the second argument.
QString stopText(const QString &first, const QString &second = NeverAnalysed)
{
    return first + "\n" + second + "\n" + StopAdvice;
}

}  // namespace

TEST(OneKeyExport, WindowWritesTheGradeThenEveryClassInOrder)
{
    // The same flow runs for an .xls and an .xlsx name, and both expect filter index 2 and
    // extension .xls, so the name typed does not change how the dialog is opened.
    for (const QString &file : {QStringLiteral("all.xls"), QStringLiteral("all.xlsx")}) {
        SCOPED_TRACE(file.toStdString());
        GradedYear y;
        y.analyse();
        ScriptedPrompter p;
        Frmcjfx w;
        ASSERT_TRUE(w.Commandyjdc->isEnabled());
        const QString path = y.fx.file(file);
        // Queues the path that the scripted save dialog hands back when the command asks for a
        // file name.
        p.text(path);
        w.Commandyjdc->click();

        EXPECT_EQ(p.lastTitle, SaveTitle);
        EXPECT_TRUE(p.lastFilter.startsWith("所有文件(all files)|*.*|EXCEL文件(*.xls)|*.xls")) << p.lastFilter.toStdString();
        EXPECT_EQ(p.lastIndex, 2);
        EXPECT_EQ(p.lastExt, ".xls");
        // Box 0 is the save dialog itself, which the prompter records like a message; box 1 is the
        // success notice.
        ASSERT_EQ(p.boxes.size(), 2);
        EXPECT_EQ(p.boxes[1].kind, "notice");
        EXPECT_EQ(p.boxes[1].title, "导出成功");
        EXPECT_EQ(p.boxes[1].text, "全年级和各班成绩分析表，已经全部成功导出为一个EXCEL文件！它的路径是：" + path);

        // The grade sheet comes first, then one sheet per class flagged by analyse, in class
        // order.
        EXPECT_EQ(SheetReader::sheetNames(path), (QStringList{"全年级", "1班", "2班", "3班"}));
        // Each sheet is the whole table: students, statistic and band rows.
        const Sheet grade = SheetReader::read(path, "全年级");
        EXPECT_EQ(grade.columns, y.db->columnNames("级名次"));
        EXPECT_EQ(grade.rows.size(), y.db->rowCount("级名次"));
        // The grade sheet is in total order, so its first row is 302, and column 5 holds that
        // student's total of 220.
        EXPECT_EQ(grade.rows[0][0].toString(), "302");
        EXPECT_EQ(grade.rows[0][5].toDouble(), 220);
        const Sheet two = SheetReader::read(path, "2班");
        EXPECT_EQ(two.rows.size(), y.db->rowCount("2"));
        EXPECT_EQ(two.rows[0][1].toString(), "丙");
        // The last row of a class sheet is a statistic or band row, which carries ****** in place
        // of a 学号.
        EXPECT_EQ(two.rows.last()[0].toString(), "******");
    }
}

TEST(OneKeyExport, AnExistingFileIsNeverTouched)
{
    GradedYear y;
    y.analyse();
    ScriptedPrompter p;
    // The file is filled with bytes that are not a workbook, so the check at the end can prove the
    // export left it byte for byte as it was.
    const QString path = y.fx.file("old.xls");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
    }
    p.text(path);
    // Box 0 is the save dialog; box 1 is the refusal, and nothing is written.
    oneKeyExportAnalysis(*y.db);
    ASSERT_EQ(p.boxes.size(), 2);
    EXPECT_EQ(p.boxes[1].kind, "warn");
    EXPECT_EQ(p.boxes[1].title, "操作提示");
    EXPECT_EQ(p.boxes[1].text, "你新建的文件已经存在，请更换一个新的！");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("not a workbook"));

    // Cancelling the dialog ends quietly.
    p.clear();
    // A cancelled dialog leaves only the save dialog in the record, with no message after it.
    p.cancel();
    oneKeyExportAllComparison(*y.db);
    EXPECT_EQ(p.kinds(), QStringList{"save"});
}

TEST(OneKeyExport, WindowReportsAMissingClassTableInsteadOfSuccess)
{
    GradedYear y;
    y.analyse();
    // Class 5 is flagged present but has no table, so the export meets a missing class while the
    // other tables still go out.
    gs().ClassPresent[5] = true;  // flagged, but 5 has no table
    ScriptedPrompter p;
    const QString path = y.fx.file("part.xls");
    p.text(path);
    oneKeyExportAnalysis(*y.db);
    ASSERT_EQ(p.boxes.size(), 3);
    EXPECT_EQ(p.boxes[1].kind, "warn");
    // Only the start of the text is checked, because the rest names the missing table.
    EXPECT_TRUE(p.boxes[1].text.startsWith("找不到")) << p.boxes[1].text.toStdString();  // a sentence, no number
    EXPECT_EQ(p.boxes[2].text, "分析表不存在或所选班级不存在。请确定：1、已经先点击过左边的“生成统计表”；\n"
                               "2、是否班级录入错误，如果是，可使用主界面中的“刷新班级”功能自动纠正！");
    // The tables that exist are in the file all the same.
    EXPECT_EQ(SheetReader::sheetNames(path), (QStringList{"全年级", "1班", "2班", "3班"}));
}

TEST(OneKeyExport, MenuOnANeverAnalysedDatabaseAsksForEachTable)
{
    GradedYear y;
    y.prepare();
    // With every flag cleared, the check at the end shows that the menu command flags classes 1 to
    // 3 from xscj on its own.
    gs().clearClassPresent();  // the menu flags the classes of xscj itself
    ScriptedPrompter p;
    const QString path = y.fx.file("none.xls");
    // Four No answers, one for the missing grade table and one for each of the three class tables;
    // each No carries on to the next table.
    p.text(path).no().no().no().no();
    oneKeyExportAllAnalysis(*y.db);

    const QString title = "操作提示:导出一个表失败";
    // Six boxes: the save dialog, four questions and the closing info message.
    ASSERT_EQ(p.boxes.size(), 6);
    EXPECT_EQ(p.boxes[1].title, title);
    EXPECT_EQ(p.boxes[1].text, stopText("数据库中没有“全年级的成绩分析表”，"));
    EXPECT_EQ(p.boxes[2].text, stopText("数据库中没有“1班的成绩分析表”，"));
    EXPECT_EQ(p.boxes[4].text, stopText("数据库中没有“3班的成绩分析表”，"));
    // Nothing went out: no success, no path of a file that was never written.
    EXPECT_EQ(p.boxes[5].kind, "info");
    EXPECT_EQ(p.boxes[5].title, "操作提示");
    EXPECT_EQ(p.boxes[5].text, "全年级和各班成绩分析表中，没有导出任何表，没有生成EXCEL文件。");
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(gs().ClassPresent[1] && gs().ClassPresent[2] && gs().ClassPresent[3]);
}

TEST(OneKeyExport, MenuStopsAtOnceWhenTheUserSaysYes)
{
    GradedYear y;
    y.analyse();
    // Class 2's table is dropped, so the third table asked for is missing and the single Yes stops
    // the run there.
    y.db->dropTable("2");
    ScriptedPrompter p;
    const QString path = y.fx.file("stop.xls");
    p.text(path).yes();
    oneKeyExportAllAnalysis(*y.db);
    ASSERT_EQ(p.boxes.size(), 2);
    EXPECT_EQ(p.boxes[1].text, stopText("数据库中没有“2班的成绩分析表”，"));
    // What was gathered before the stop is kept.
    EXPECT_EQ(SheetReader::sheetNames(path), (QStringList{"全年级", "1班"}));

    // Going on past it counts the tables written.
    p.clear();
    const QString path2 = y.fx.file("go.xls");
    // Answering No goes past the missing class; the count of 3 covers the grade, 1班 and 3班.
    p.text(path2).no();
    oneKeyExportAllAnalysis(*y.db);
    EXPECT_EQ(p.last().text, "全年级和各班成绩分析表中，共有3个表已经成功导出为一个EXCEL文件！它的路径是：" + path2);
    EXPECT_EQ(SheetReader::sheetNames(path2), (QStringList{"全年级", "1班", "3班"}));
}

TEST(OneKeyExport, MenuComparisonWithOnlyTheRankSegmentTable)
{
    GradedYear y;
    // Only the rank segment table exists, so both comparison tables trigger a question, and each
    // No lets the run go on to the next table.
    y.db->exec("create table tempmcddb(\"名次段\" text(20), \"1班\" single)");
    y.db->exec("insert into tempmcddb values('1-10', 3)");
    ScriptedPrompter p;
    const QString path = y.fx.file("cmp.xls");
    p.text(path).no().no();
    oneKeyExportAllComparison(*y.db);
    EXPECT_EQ(p.texts().mid(1),
              (QStringList{stopText("数据库中没有“各班情况对比分析表”，", "你是不是从没在“各班情况对比分析”页面进行过有效的分析呀？！"),
                           stopText("数据库中没有“各班情况对比分析表2”，", "你是不是从没在“各班情况对比分析”页面进行过有效的分析呀？！"),
                           "各班成绩分析对比和名次段分布对比表中，共有1个表已经成功导出为一个EXCEL文件！它的路径是：" + path}));
    EXPECT_EQ(SheetReader::sheetNames(path), QStringList{"名次段分布对比"});
    // Read by index, since the single sheet is the only one in the workbook.
    const Sheet s = SheetReader::read(path, 0);
    EXPECT_EQ(s.columns, (QStringList{"名次段", "1班"}));
    EXPECT_EQ(s.rows[0][0].toString(), "1-10");
}
