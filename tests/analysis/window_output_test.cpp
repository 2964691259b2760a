// 导出为EXCEL文件 and 打印/预览 of the analysis window: the current view and
// the band settings grid.
#include "window_fixture.h"

#include "ui/grid_print.h"
#include "output/page_writer.h"
#include "ui/page_writer_qt.h"
#include "output/sheet_reader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// Catches the print preview and keeps what was laid out.
struct PreviewCatcher {
    // Counts the previews; because the hook returns Printed, nothing is shown on screen.
    int shown = 0;
    QStringList texts;
    QString caption;
    PreviewCatcher()
    {
        // Replaces the real preview for the lifetime of this object and keeps the laid-out texts
        // and the caption from the last preview.
        setPreviewHook([this](const RecordingPageWriter &doc, const QString &c) {
            ++shown;
            texts = doc.texts();
            caption = c;
            return PreviewOutcome::Printed;
        });
    }
    // Clears the hook, so later tests get the normal preview again.
    ~PreviewCatcher() { setPreviewHook({}); }
};

}  // namespace

TEST(AnalysisOutput, ExportWritesTheCurrentView)
{
    GradedYear y;
    y.analyse();
    ScriptedPrompter p;
    Frmcjfx w;
    ASSERT_TRUE(w.Commandexcel->isEnabled());

    // Class 2: its students and statistic rows.
    w.cmbCombo1->setCurrentText("2");
    // Command4 shows the view of the class chosen in cmbCombo1, and Commandexcel exports that
    // view.
    w.Command4->click();
    const QString path = y.fx.file("class2.xls");
    p.text(path);
    w.Commandexcel->click();
    ASSERT_EQ(p.boxes.size(), 2);
    EXPECT_EQ(p.boxes[1].title, "导出成功");
    EXPECT_EQ(p.boxes[1].text, "成绩分析表，已经成功导出为一个EXCEL文件！它的路径是：" + path);
    const Sheet s = SheetReader::read(path, 0);
    // A single-view export writes one sheet named sheet1.
    EXPECT_EQ(s.name, "sheet1");
    EXPECT_EQ(s.columns, y.db->columnNames("2"));
    EXPECT_EQ(s.rows.size(), y.db->rowCount("2"));
    EXPECT_EQ(s.rows[0][0].toString(), "201");

    // A single-subject view with its limit.
    p.clear();
    w.Combo2->setCurrentText("数学");
    // The limit of 1 keeps ranks up to 1; 201 and 302 tie at 100 in 数学, so two rows come out, with
    // 302 second.
    w.Checkdk->setChecked(true);
    w.Textdk->setText("1");
    w.Command7->click();
    const QString path2 = y.fx.file("maths.xls");
    p.text(path2);
    w.Commandexcel->click();
    const Sheet m = SheetReader::read(path2, 0);
    EXPECT_EQ(m.columns, (QStringList{"学号", "姓名", "班级", "数学", "级名次"}));
    ASSERT_EQ(m.rows.size(), 2);
    EXPECT_EQ(m.rows[1][0].toString(), "302");
}

TEST(AnalysisOutput, ExportAfterAFindWritesTheRowsFound)
{
    GradedYear y;
    y.analyse();
    ScriptedPrompter p;
    Frmcjfx w;
    w.cmbCombo1->setCurrentText("1");
    w.Command4->click();
    // Commandfind opens the find frame and Commandcha runs the search.
    w.Commandfind->click();
    w.Textxh->setText("301");
    w.Commandcha->click();

    const QString path = y.fx.file("found.xls");
    p.text(path);
    w.Commandexcel->click();
    const Sheet s = SheetReader::read(path, 0);
    ASSERT_EQ(s.rows.size(), 1);
    EXPECT_EQ(s.rows[0][0].toString(), "301");
    // The columns are those of 级名次 even though class 1 was on view, so a find shows rows of the
    // grade table.
    EXPECT_EQ(s.columns, y.db->columnNames("级名次"));

    // Nobody found: the grid and the export show the whole grade table.
    p.clear();
    // A number that matches nobody puts the whole grade table back, and that is what is exported.
    w.Textxh->setText("999");
    w.Commandcha->click();
    const QString all = y.fx.file("all.xls");
    p.text(all);
    w.Commandexcel->click();
    EXPECT_EQ(SheetReader::read(all, 0).rows.size(), y.db->rowCount("级名次"));
}

TEST(AnalysisOutput, PrintPreviewOfTheStudentGrid)
{
    GradedYear y;
    y.analyse();
    gs().SchoolName = "实验中学";
    gs().GradeName = "九年级";
    ScriptedPrompter p;
    PreviewCatcher preview;
    Frmcjfx w;
    // Yes to the title question, then a title with spaces around it; the check below finds it
    // without those spaces.
    p.yes().text("  期中成绩  ");
    w.Commandprintpreview->click();

    // Three boxes: the W1 warning, the title question and the title input.
    ASSERT_EQ(p.boxes.size(), 3);
    EXPECT_EQ(p.boxes[0].kind, "warn");
    EXPECT_EQ(p.boxes[0].text, gridprint::warningW1());
    EXPECT_EQ(p.boxes[1].title, "打印询问");
    EXPECT_EQ(p.boxes[1].text, "您即将打印的是一个全年级学生成绩分析表。\n想要给打印的成绩表添上一个标题吗？\n"
                               "如：实验中学九年级全年级学生成绩分析表");
    EXPECT_EQ(p.boxes[2].title, "打印成绩分析表的标题");
    EXPECT_EQ(preview.shown, 1);
    EXPECT_TRUE(preview.texts.contains("期中成绩"));
    EXPECT_TRUE(preview.texts.contains("己"));
    EXPECT_FALSE(preview.texts.contains("* Qorvane"));
    // The grid keeps the caption of the grade view.
    EXPECT_EQ(w.TDBGrid1->caption(), "全年级学生成绩分析表");
}

TEST(AnalysisOutput, BandGridExportAndPrint)
{
    GradedYear y;
    ScriptedPrompter p;
    PreviewCatcher preview;
    Frmcjfx w;
    w.openBandFrame();
    // Index 1 filters the band grid to 语文, so six rows are exported.
    w.Combo3->setCurrentIndex(1);
    Q_EMIT w.Combo3->activated(1);
    p.clear();

    const QString path = y.fx.file("bands.xls");
    p.text(path);
    // Command14 exports the band grid, and Command13 prints it.
    w.Command14->click();
    ASSERT_EQ(p.boxes.size(), 2);
    EXPECT_EQ(p.boxes[1].title, "导出成功");
    EXPECT_EQ(p.boxes[1].text, "成绩表，已经成功导出为一个EXCEL文件！它的路径是：" + path);
    const Sheet s = SheetReader::read(path, 0);
    EXPECT_EQ(s.columns, (QStringList{"区间", "课程", "最小 >=", "最大 <"}));
    ASSERT_EQ(s.rows.size(), 6);
    EXPECT_EQ(s.rows[0][1].toString(), "语文");

    p.clear();
    // After the W1 warning, the band settings question is answered No, and a preview is still
    // shown once.
    p.no();
    w.Command13->click();
    EXPECT_EQ(p.texts(), (QStringList{gridprint::warningW1(), gridprint::bandSettings().question}));
    EXPECT_EQ(preview.shown, 1);
}
