// The rank-segment window as a teacher drives it: its controls, 选定 with
// its messages, the chart of one range, the stop at an empty range and the
// close question that goes back to the class comparison.
#include "analysis/window_fixture.h"
#include "comparison/formmcd.h"
#include "comparison/rank_segments.h"
#include "output/page_writer.h"
#include "ui/page_writer_qt.h"
#include "output/sheet_reader.h"
#include "ui/chart_panel.h"
#include "ui/help_window.h"
#include "ui/window_flow.h"

#include <QBarSeries>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>

using namespace qv;
using namespace qv::test;

namespace {
// Collects a combo box's item texts in order so that whole lists can be compared; an empty box
// gives an empty list.
QStringList items(QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}
}  // namespace

TEST(RankSegmentWindow, ControlsAndOpening)
{
    GradedYear y;
    // prepare() runs no analysis, unlike analyse() in the later tests, and the last check here
    // relies on that through noRankTableText().
    y.prepare();
    ScriptedPrompter p;
    resetWindowFlow();
    Formmcd w;
    EXPECT_EQ(w.windowTitle(), "各班名次段分布对比");
    // Check1(0), Check1(3) and Check1(4) are object names of Check1 array elements whose captions
    // differ by range kind; the other two elements are not checked here.
    const QList<std::pair<QString, QString>> captions{
        {"Check2", "年级前"},          {"Check1(0)", "年级第"},         {"Check1(3)", "年级第"},
        {"Check1(4)", "年级倒数第"},   {"Commandxdxs", "选定"},         {"Option1", "条状图"},
        {"Option2", "折线图"},         {"Command1", "生成对比图"},      {"Commandexcel", "导出为EXCEL文件"},
        {"Commandprintpreview", "打印/预览 上表"}, {"Cmdcopy", "复制上图"}, {"Commandhelp", "帮助"},
        {"Commandcjfx", "关 闭"},      {"Checkps", "给表配色"}};
    for (const auto &[name, text] : captions) {
        auto *b = w.findChild<QAbstractButton *>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        EXPECT_EQ(b->text(), text);
    }
    EXPECT_EQ(w.Commandxdxs->toolTip(), "这是第1步。先选定要分析的名次范围，生成一个统计表");
    EXPECT_EQ(w.Command1->toolTip(), "这是第2步，依据你所选生成条状图或折线图");
    EXPECT_EQ(w.Cmdcopy->toolTip(), "复制上面的图表到剪贴板，然后可粘贴于WORD、PHOTOSHOP等软件中，再行处理。");
    EXPECT_TRUE(w.Label2->text().startsWith("提示：由于存在名次相等的问题"));
    EXPECT_TRUE(w.Check2->isChecked());
    EXPECT_EQ(w.Textxh->text(), "100");
    // The five default ranges are 1–50, 51–100, 101–200 and 201–300, and for the fifth (倒数第)
    // 1–100; all start unchecked.
    const QStringList from{"1", "51", "101", "201", "1"}, to{"50", "100", "200", "300", "100"};
    for (int k = 0; k < 5; ++k) {
        EXPECT_FALSE(w.Check1[k]->isChecked());
        EXPECT_EQ(w.Text1[k]->text(), from[k]);
        EXPECT_EQ(w.Text2[k]->text(), to[k]);
    }
    EXPECT_TRUE(w.Option1->isChecked());
    EXPECT_TRUE(w.Checkps->isChecked());
    EXPECT_EQ(w.Labelz->text(), "数值：");
    // The table is made for the course list; empty, the list holds 前100名.
    EXPECT_EQ(y.db->columnNames(segments::Table), (QStringList{"说明", "班级", "语文", "数学", "总分"}));
    EXPECT_EQ(items(w.Combo1), QStringList{"前100名"});
    EXPECT_TRUE(p.boxes.isEmpty());

    // No ranges chosen yet: the chart asks for 选定 first.
    w.Command1->click();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].kind, "notice");
    EXPECT_EQ(p.boxes[0].text, "没有选定要研究的名次段范围，请先点击上边的“选定”，确认无误后再“生成对比图”！");

    // Without an analysis: the message, nothing else.
    p.clear();
    w.Commandxdxs->click();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].kind, "warn");
    EXPECT_EQ(p.boxes[0].title, "操作提示");
    EXPECT_EQ(p.boxes[0].text, noRankTableText());
}

TEST(RankSegmentWindow, ChooseTellsTheOverreachAndChartsTheBottomSegment)
{
    GradedYear y;
    y.analyse();
    ScriptedPrompter p;
    resetWindowFlow();
    Formmcd w;
    // The default 前100名 reaches past the six students, so one overreach notice appears, and
    // counting still goes on.
    w.Commandxdxs->click();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].text, overreachText(100));
    EXPECT_EQ(w.TDBGrid1->caption(), "各科年级名次的各班人数分布对比表");
    // There are three class rows, then 实际统计, then the **** row that closes the range; in 总分, 2 + 2
    // + 2 gives the 6 in 实际统计.
    EXPECT_EQ(column(w.TDBGrid1, "说明"), (QStringList{"前100名", "前100名", "前100名", "实际统计", "****"}));
    EXPECT_EQ(column(w.TDBGrid1, "总分"), (QStringList{"2", "2", "2", "6", ""}));

    // Only the bottom two: 202 (class 2) and 301 (class 3), last in every ranking.
    p.clear();
    // Only the fifth range stays on, narrowed to 倒数第1至2名.
    w.Check2->setChecked(false);
    w.Check1[4]->setChecked(true);
    w.Text2[4]->setText("2");
    w.Commandxdxs->click();
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    EXPECT_EQ(items(w.Combo1), QStringList{"倒数第1至2名"});
    w.Command1->click();
    const ChartData &d = w.MSChart1->data();
    EXPECT_EQ(d.title, "各科年级倒数第1至2名的各班人数分布对比图");
    EXPECT_EQ(d.kind, ChartData::Bar);
    EXPECT_EQ(d.rowLabels, (QStringList{"1班", "2班", "3班"}));
    EXPECT_EQ(d.columnLabels, (QStringList{"语文", "数学", "总分"}));
    // There is one row per class and one column per course plus 总分. Class 1 has neither bottom
    // student, and classes 2 and 3 each have one in every column.
    EXPECT_EQ(d.values, (QVector<QVector<double>>{{0, 0, 0}, {1, 1, 1}, {1, 1, 1}}));
    ASSERT_NE(w.MSChart1->chart(), nullptr);
    EXPECT_EQ(w.MSChart1->chart()->series().size(), 1);
    EXPECT_NE(qobject_cast<QBarSeries *>(w.MSChart1->chart()->series().value(0)), nullptr);
    // Point (1, 2) is row 2班, column 总分, and its value 1 goes to Labelz.
    EXPECT_TRUE(w.MSChart1->clickPoint(1, 2));
    EXPECT_EQ(w.Labelz->text(), "分值：1");

    // 折线图: one line per column.
    w.Option2->setChecked(true);
    w.Command1->click();
    EXPECT_EQ(w.MSChart1->data().kind, ChartData::Line);
    EXPECT_EQ(w.MSChart1->chart()->series().size(), 3);
    EXPECT_NE(qobject_cast<QLineSeries *>(w.MSChart1->chart()->series().value(0)), nullptr);
    EXPECT_TRUE(p.boxes.isEmpty());

    // A new 选定 takes the old chart and its title away, whatever it finds.
    w.Commandxdxs->click();
    EXPECT_TRUE(w.MSChart1->data().isEmpty());
    EXPECT_TRUE(w.MSChart1->chart()->title().isEmpty());
    EXPECT_TRUE(w.MSChart1->chart()->series().isEmpty());
}

TEST(RankSegmentWindow, AReversedRangeIsRefusedAndNothingIsCounted)
{
    GradedYear y;
    y.analyse();
    ScriptedPrompter p;
    resetWindowFlow();
    Formmcd w;
    // Narrowing to 前3名 keeps this first 选定 free of the overreach notice, so each later case starts
    // with no boxes.
    w.Textxh->setText("3");
    w.Commandxdxs->click();
    ASSERT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    // The table is saved here so that each refused run can be shown to leave it unchanged.
    const QStringList before = column(w.TDBGrid1, "说明");
    const struct {
        int box;
        const char *from, *to, *text;
    } cases[] = {
        {1, "100", "51", "名次段“年级第100名至51名”前面的名次大于后面的名次，这样统计不到任何学生！\n"
                         "请把小的名次填在前面，如“年级第51名至100名”。"},
        {4, "5", "2", "名次段“年级倒数第5名至2名”前面的名次大于后面的名次，这样统计不到任何学生！\n"
                      "请把小的名次填在前面，如“年级倒数第2名至5名”。"},
    };
    // Each case turns on its range, gets exactly one warning, and turns the range off again so the
    // next case runs alone.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from);
        p.clear();
        w.Check1[c.box]->setChecked(true);
        w.Text1[c.box]->setText(c.from);
        w.Text2[c.box]->setText(c.to);
        w.Commandxdxs->click();
        ASSERT_EQ(p.kinds(), QStringList{"warn"});
        EXPECT_EQ(p.boxes[0].text, QString::fromUtf8(c.text));
        // Nothing counted again: the table and the list stay.
        EXPECT_EQ(column(w.TDBGrid1, "说明"), before);
        EXPECT_EQ(items(w.Combo1), QStringList{"前3名"});
        w.Check1[c.box]->setChecked(false);
    }
}

TEST(RankSegmentWindow, ATableOfAnotherCourseListIsMadeAgainOrChoosingIsAskedFor)
{
    GradedYear y;
    y.analyse();
    // Left from a course list with 英语 instead of 数学.
    y.db->exec(segmentTableSql({"语文", "英语"}));
    // The stale table also holds a row. Opening the window must leave the current columns and no
    // rows.
    y.db->exec("insert into tempmcddb values('前100名','1',1,1,2)");
    ScriptedPrompter p;
    resetWindowFlow();
    Formmcd w;
    EXPECT_EQ(y.db->columnNames(segments::Table), (QStringList{"说明", "班级", "语文", "数学", "总分"}));
    EXPECT_EQ(y.db->rowCount(segments::Table), 0);
    EXPECT_EQ(items(w.Combo1), QStringList{"前100名"});
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();

    // The course list changes after 选定: the chart asks for 选定 again
    // instead of failing on the missing column.
    w.Textxh->setText("3");
    w.Commandxdxs->click();
    ASSERT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    // Removing 数学 from kcinfo after the count leaves the table with a column that the course list
    // no longer has.
    y.db->exec("delete from kcinfo where 课程='数学'");
    w.Command1->click();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].kind, "notice");
    EXPECT_EQ(p.boxes[0].text, "科目设置已经改变，名次段分布对比表还是按原来的科目统计的！\n"
                               "请先点击上边的“选定”重新统计，确认无误后再“生成对比图”！");
    EXPECT_TRUE(w.MSChart1->data().isEmpty());
}

TEST(RankSegmentWindow, AnEmptyRangeStopsWithTheListEmpty)
{
    GradedYear y;
    y.analyse();
    ScriptedPrompter p;
    resetWindowFlow();
    Formmcd w;
    // Three ranges run in order: 前3名 from the default Check2, 第1至50名, and the third range with its
    // end box emptied.
    w.Textxh->setText("3");
    w.Check1[0]->setChecked(true);
    w.Check1[2]->setChecked(true);
    w.Text2[2]->setText("");
    w.Commandxdxs->click();
    // 第1至50名 reaches past the six students; then the empty box stops the run.
    EXPECT_EQ(p.texts(), (QStringList{overreachText(50), "要研究的名次都没有，怎么分析？！"}));
    // The empty end box aborts the whole run, so even the two ranges counted before it leave
    // nothing in Combo1.
    EXPECT_EQ(w.Combo1->count(), 0);
    // There is one **** row for each range counted before the stop, as the single-range run in the
    // earlier test shows.
    EXPECT_EQ(column(w.TDBGrid1, "说明").count("****"), 2);
    // No range to draw: told, no empty chart.
    p.clear();
    w.Command1->click();
    EXPECT_EQ(p.texts(), QStringList{"没有选定要研究的名次段范围，请先点击上边的“选定”，确认无误后再“生成对比图”！"});
    EXPECT_TRUE(w.MSChart1->data().isEmpty());
}

TEST(RankSegmentWindow, ClosingAsksAndGoesBackToTheClassComparison)
{
    GradedYear y;
    y.analyse();
    ScriptedPrompter p;
    resetWindowFlow();
    // Registering Win::ClassCompare lets the test see whether closing opens that window.
    registerWindow(Win::ClassCompare, [] { return new QWidget; });
    auto *w = new Formmcd;
    // Without delete-on-close the widget outlives its close, so its visibility can still be read,
    // and the test deletes it.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    // The first close is answered No: the window stays, and no class comparison window is opened.
    p.no();
    w->Commandcjfx->click();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].kind, "ask");
    EXPECT_EQ(p.boxes[0].text, "您现在确实要关闭当前窗口吗？");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(openWindow(Win::ClassCompare), nullptr);
    p.yes();
    w->Commandcjfx->click();
    EXPECT_FALSE(w->isVisible());
    QWidget *back = openWindow(Win::ClassCompare);
    EXPECT_NE(back, nullptr);
    delete back;
    delete w;

    // The program closing its companion windows asks nothing.
    p.clear();
    auto *again = new Formmcd;
    again->show();
    // This close does not go through the 关 闭 button, and no question may appear.
    again->close();
    EXPECT_TRUE(p.boxes.isEmpty());
    delete again;
    resetWindowFlow();
}

TEST(RankSegmentWindow, ExportPrintAndHelp)
{
    GradedYear y;
    y.analyse();
    ScriptedPrompter p;
    resetWindowFlow();
    // Help pages are read from the help folder two levels above this source file.
    gs().ProgramFolder = QDir::cleanPath(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/../../help");
    Formmcd w;
    // 复制上图 before any chart is drawn: told.
    w.Cmdcopy->click();
    EXPECT_EQ(p.texts(), QStringList{"上面还没有对比图，请先点击“生成对比图”，再“复制上图”！"});
    p.clear();
    w.Textxh->setText("2");
    w.Commandxdxs->click();
    ASSERT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();

    // 导出为EXCEL文件: tempmcddb as a sheet.
    const QString path = y.fx.file("mcd.xlsx");
    p.text(path);
    w.Commandexcel->click();
    ASSERT_EQ(p.boxes.size(), 2) << p.texts().join('|').toStdString();
    EXPECT_EQ(p.boxes[1].text, "各班名次段分布对比表，已经成功导出为一个EXCEL文件！它的路径是：" + path);
    const Sheet s = SheetReader::read(path, 0);
    EXPECT_EQ(s.columns, (QStringList{"说明", "班级", "语文", "数学", "总分"}));
    // There are five rows: three classes, 实际统计 and ****.
    ASSERT_EQ(s.rows.size(), 5);
    EXPECT_EQ(s.rows[3][0].toString(), "实际统计");
    // Row 3 is 实际统计 after the three class rows, and its 总分 cell (column 4) holds 2, the two
    // students in 前2名.
    EXPECT_EQ(s.rows[3][4].toDouble(), 2);

    // 打印/预览 上表: the grid's rows in the preview.
    QVector<QStringList> docs;
    setPreviewHook([&](const RecordingPageWriter &doc, const QString &) {
        docs << doc.texts();
        return PreviewOutcome::Closed;
    });
    p.clear();
    // The No answers the title question that comes before the preview, which is box 1 below.
    p.no();
    w.Commandprintpreview->click();
    setPreviewHook({});
    ASSERT_EQ(docs.size(), 1) << p.texts().join('|').toStdString();
    EXPECT_TRUE(docs[0].contains("实际统计"));
    EXPECT_TRUE(docs[0].contains("前2名"));
    ASSERT_GE(p.boxes.size(), 2);
    EXPECT_TRUE(p.boxes[1].text.startsWith("您即将打印的是一个各班名次段分布对比表。"));

    // 帮助 opens mcd.htm.
    p.clear();
    w.Commandhelp->click();
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    HelpWindow *h = HelpWindow::current();
    ASSERT_NE(h, nullptr);
    // The page is checked both by the end of its local path and by a phrase in its text, so its
    // contents were loaded, not only its name.
    EXPECT_TRUE(h->Browser->source().toLocalFile().endsWith("/readme/mcd.htm"));
    EXPECT_TRUE(h->Browser->toPlainText().contains("倒数第1至100名"));
    h->close();
}
