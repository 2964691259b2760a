// The student comparison window as a teacher drives it: picking students
// by number and through 学号查询, 删除 and 清空 with their messages, the
// grid click, the chart, the export, print and copy, and the close question.
#include "analysis/window_fixture.h"
#include "comparison/formmcd.h"
#include "comparison/formxddb.h"
#include "comparison/selected_students.h"
#include "output/page_writer.h"
#include "ui/page_writer_qt.h"
#include "output/sheet_reader.h"
#include "ui/chart_panel.h"
#include "ui/grid_print.h"
#include "ui/help_window.h"
#include "ui/student_lookup.h"
#include "ui/window_behaviours.h"
#include "ui/window_flow.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QChart>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>

using namespace qv;
using namespace qv::test;

namespace {

// Keeps the texts of the documents the print preview is shown.
struct Previews {
    // Holds the texts of each previewed document while the object lives, one entry per preview.
    QVector<QStringList> docs;
    // The constructor installs the hook and the destructor clears it, so the capture ends with
    // this object's scope even when an assertion returns early.
    Previews()
    {
        setPreviewHook([this](const RecordingPageWriter &doc, const QString &) {
            docs << doc.texts();
            return PreviewOutcome::Closed;
        });
    }
    ~Previews() { setPreviewHook({}); }
};

}  // namespace

TEST(StudentCompareWindow, ControlsAndOpening)
{
    GradedYear y;
    y.analyse();
    ScriptedPrompter p;
    resetWindowFlow();
    Formxddb w;
    EXPECT_EQ(w.windowTitle(), "特定几个学生成绩对比");
    const QList<std::pair<QString, QString>> captions{
        {"Commandxdxs", "选定"}, {"Commanddel", "删除"}, {"Commandqk", "清空"}, {"Commandsx", "学号查询"},
        {"Check1", "加上“总分”"}, {"Check2", "加上“年级名次”"}, {"Option1", "条状图"}, {"Option2", "折线图"},
        {"Command1", "生成对比图"}, {"Commandexcel", "导出为EXCEL文件"}, {"Commandprintpreview", "打印/预览 上表"},
        {"Cmdcopy", "复制上图"}, {"Commandhelp", "帮助"}, {"Commandcjfx", "关 闭"}, {"Checkps", "给表配色"}};
    for (const auto &[name, text] : captions) {
        auto *b = w.findChild<QAbstractButton *>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        EXPECT_EQ(b->text(), text);
    }
    EXPECT_EQ(w.Label1->text(), "被研究学生学号：");
    EXPECT_EQ(w.Textxh->toolTip(), "在此填入学生的学号，用于识别学生。");
    EXPECT_EQ(w.Commanddel->toolTip(), "删除所选学号的学生，不把他列入对比范围");
    EXPECT_EQ(w.Commandqk->toolTip(), "清空右边表中的所有学生成绩，常用于重新选定学生");
    EXPECT_EQ(w.Check2->toolTip(), "在对比项目里加上“年级名次”");
    EXPECT_EQ(w.Label2->text(), "提示：选定的对比的学生人数最好不要超过10人，不然做的图表会非常小不便于观察。");
    EXPECT_FALSE(w.Check1->isChecked());
    EXPECT_FALSE(w.Check2->isChecked());
    EXPECT_TRUE(w.Option1->isChecked());
    // The 学号查询 panel starts hidden, and Commandsx shows it.
    EXPECT_TRUE(w.Framesx->isHidden());
    // Opening the window builds picked::Table with columns for the current courses, 语文 and 数学.
    EXPECT_EQ(y.db->columnNames(picked::Table), pickedColumns({"语文", "数学"}));
    EXPECT_TRUE(p.boxes.isEmpty());

    // No student yet: the chart says so; an empty number says so.
    w.Command1->click();
    w.Commandxdxs->click();
    w.Commanddel->click();
    // Three clicks give three boxes: the chart with no students, 选定 with an empty number, and 删除
    // with an empty number.
    ASSERT_EQ(p.boxes.size(), 3);
    EXPECT_EQ(p.boxes[0].text, "选定学生的成绩对比表中，还没选定学生，请先点击上边的“选定”，确认无误后再“生成对比图”！");
    EXPECT_EQ(p.boxes[1].text, "学号都没有，怎么查？！");
    EXPECT_EQ(p.boxes[2].title, "警告");
    EXPECT_EQ(p.boxes[2].text, "学号为空，如何删除！？");
}

TEST(StudentCompareWindow, PickDeleteAndChart)
{
    GradedYear y;
    y.analyse();
    ScriptedPrompter p;
    resetWindowFlow();
    Formxddb w;
    // The number 0101 finds student 101, since the grid later lists 101, so leading zeros do not
    // stop the match.
    w.Textxh->setText("0101");
    w.Commandxdxs->click();
    w.Textxh->setText("302");
    // Enter in the number box picks a student the same way 选定 does.
    Q_EMIT w.Textxh->returnPressed();
    w.Textxh->setText("101");
    w.Commandxdxs->click();
    // Only the repeated 101 raised a box.
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].text, "选定学生成绩对比表中已经有学号为101的这个学生！请不要重复输入，或确定是否学号搞错。");
    EXPECT_EQ(column(w.TDBGrid1, "学号"), (QStringList{"101", "302"}));

    // A click on a row puts that row's number in the box, whichever row was
    // current before (the press comes before the current row moves).
    w.Textxh->setText("201");
    w.Commandxdxs->click();
    ASSERT_EQ(column(w.TDBGrid1, "学号"), (QStringList{"101", "302", "201"}));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Each case sets a current row (−1 means none) and clicks the first cell of a row. The clicked
    // row's number must land in the box, and that row must become current.
    const struct {
        int current, clicked;
        QString number;
    } clicks[] = {{2, 0, "101"}, {0, 1, "302"}, {0, 2, "201"}, {-1, 2, "201"}};
    for (const auto &c : clicks) {
        w.Textxh->clear();
        w.TDBGrid1->setCurrentRow(c.current);
        QTableView *view = w.TDBGrid1->view();
        const QRect cell = view->visualRect(view->model()->index(c.clicked, 0));
        ASSERT_TRUE(cell.isValid());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_EQ(w.Textxh->text(), c.number) << c.current << " -> " << c.clicked;
        EXPECT_EQ(w.TDBGrid1->currentRow(), c.clicked);
    }
    // 删除 after a click takes the clicked student, and keeps the others.
    w.TDBGrid1->setCurrentRow(0);
    QTest::mouseClick(w.TDBGrid1->view()->viewport(), Qt::LeftButton, {},
                      w.TDBGrid1->view()->visualRect(w.TDBGrid1->view()->model()->index(2, 0)).center());
    p.clear();
    p.yes();
    w.Commanddel->click();
    EXPECT_EQ(column(w.TDBGrid1, "学号"), (QStringList{"101", "302"}));
    w.hide();

    // The chart with 总分: one row per student, in the order picked.
    p.clear();
    // Check1 adds 总分 as a third column.
    w.Check1->setChecked(true);
    w.Command1->click();
    EXPECT_TRUE(p.boxes.isEmpty());
    const ChartData &d = w.MSChart1->data();
    EXPECT_EQ(d.title, "2个学生的成绩对比图  ");
    EXPECT_EQ(d.rowLabels, (QStringList{"甲", "己"}));
    EXPECT_EQ(d.columnLabels, (QStringList{"语文", "数学", "总分"}));
    // 总分 is the sum of the two courses: 96 + 80 = 176 for 甲 and 120 + 100 = 220 for 己.
    EXPECT_EQ(d.values, (QVector<QVector<double>>{{96, 80, 176}, {120, 100, 220}}));
    EXPECT_EQ(w.MSChart1->chart()->series().size(), 1);
    EXPECT_NE(qobject_cast<QBarSeries *>(w.MSChart1->chart()->series().value(0)), nullptr);
    // Point (0, 2) is 甲's 总分.
    EXPECT_TRUE(w.MSChart1->clickPoint(0, 2));
    EXPECT_EQ(w.Labelz->text(), "分值：176");

    // A 选定 that finds nobody takes the chart, its title and the value away.
    p.clear();
    // No student has number 999. The warning still clears the chart, its title and Labelz,
    // although the table keeps its two students.
    w.Textxh->setText("999");
    w.Commandxdxs->click();
    EXPECT_EQ(p.kinds(), QStringList{"warn"});
    EXPECT_TRUE(w.MSChart1->data().isEmpty());
    EXPECT_TRUE(w.MSChart1->chart()->title().isEmpty());
    EXPECT_TRUE(w.MSChart1->chart()->series().isEmpty());
    EXPECT_EQ(w.Labelz->text(), "分值：");

    // 删除 by the typed 00101: the student 101 goes, and a second time nothing matches.
    p.clear();
    w.Textxh->setText("00101");
    // There are three answers for three clicks. Yes deletes 101 (ask, then success). Yes again
    // finds nothing (ask, then a warning). No stops the third (ask only). That makes 5 boxes in
    // all.
    p.yes().yes().no();
    w.Commanddel->click();
    w.Commanddel->click();
    w.Commanddel->click();
    ASSERT_EQ(p.boxes.size(), 5) << p.texts().join('|').toStdString();
    EXPECT_EQ(p.boxes[0].title, "操作询问");
    EXPECT_EQ(p.boxes[0].text, "您即将要删除的是：选定学生成绩对比表中，学号为00101的数据记录！");
    EXPECT_EQ(p.boxes[1].title, "提示");
    EXPECT_EQ(p.boxes[1].text, "学号为00101的数据成功删除！");
    EXPECT_EQ(p.boxes[3].kind, "warn");
    // The not-found warning names 101, while the first two boxes repeat the typed 00101.
    EXPECT_EQ(p.boxes[3].text, "选定学生成绩对比表中没有学号为101的学生，没有删除任何数据！");
    EXPECT_EQ(p.boxes[4].kind, "ask");
    EXPECT_EQ(column(w.TDBGrid1, "学号"), QStringList{"302"});

    // 清空 asks nothing, and the chart of the students before goes with them.
    w.Command1->click();
    ASSERT_FALSE(w.MSChart1->data().isEmpty());
    p.clear();
    w.Commandqk->click();
    EXPECT_TRUE(p.boxes.isEmpty());
    EXPECT_EQ(w.TDBGrid1->totalRows(), 0);
    EXPECT_TRUE(w.MSChart1->data().isEmpty());
    EXPECT_TRUE(w.MSChart1->chart()->title().isEmpty());
}

TEST(StudentCompareWindow, StudentsWithTheSameNameOrNoneEachKeepTheirBars)
{
    GradedYear y;
    // Student 102 now shares 甲 with 101, and 201 gets a null name.
    y.db->exec("update xscj set 姓名='甲' where 学号='102'");
    y.db->exec("update xscj set 姓名=null where 学号='201'");
    y.analyse();
    ScriptedPrompter p;
    resetWindowFlow();
    Formxddb w;
    for (const char *number : {"101", "102", "201"}) {
        w.Textxh->setText(number);
        w.Commandxdxs->click();
    }
    w.Command1->click();
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    const ChartData &d = w.MSChart1->data();
    // The chart data keeps the raw names, and the null name becomes an empty string.
    EXPECT_EQ(d.rowLabels, (QStringList{"甲", "甲", ""}));
    const auto axes = w.MSChart1->chart()->axes(Qt::Horizontal);
    ASSERT_EQ(axes.size(), 1);
    auto *axis = qobject_cast<QBarCategoryAxis *>(axes.first());
    ASSERT_NE(axis, nullptr);
    // Only the axis categories are made distinct: the second 甲 becomes 甲(2) and the empty name
    // becomes （无）, so no two bars share a category.
    EXPECT_EQ(axis->categories(), (QStringList{"甲", "甲(2)", "（无）"}));
    // There is one category per row, so each student keeps a bar of their own.
    EXPECT_EQ(axis->count(), d.rowCount());
}

TEST(StudentCompareWindow, LookupPanelPicksTheStudent)
{
    GradedYear y;
    y.analyse();
    ScriptedPrompter p;
    resetWindowFlow();
    Formxddb w;
    // The window is shown first, because a child's isVisible is true only while its ancestors are
    // visible.
    w.show();
    w.Commandsx->click();
    EXPECT_TRUE(w.Framesx->isVisible());
    EXPECT_EQ(w.Framesx->Combobjsx->currentText(), "1");
    const int three = w.Framesx->Combobjsx->findText("3");
    ASSERT_GE(three, 0);
    w.Framesx->Combobjsx->setCurrentIndex(three);
    // setCurrentIndex does not emit activated, so the signal is sent by hand to load class 3 into
    // the name list.
    Q_EMIT w.Framesx->Combobjsx->activated(three);
    const int entry = w.Framesx->Comboxmsx->findText("302  己");
    ASSERT_GE(entry, 0);
    w.Framesx->Comboxmsx->setCurrentIndex(entry);
    // Commandqdsx puts 302 in the number box and picks that student, with no box shown.
    w.Framesx->Commandqdsx->click();
    EXPECT_EQ(w.Textxh->text(), "302");
    EXPECT_EQ(column(w.TDBGrid1, "姓名"), QStringList{"己"});
    EXPECT_TRUE(p.boxes.isEmpty());

    // 关 闭 asks; No keeps the window.
    p.no().yes();
    // No keeps the window, and the Yes for the second click hides it; both questions carry the
    // same text.
    w.Commandcjfx->click();
    EXPECT_TRUE(w.isVisible());
    w.Commandcjfx->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(p.texts(), (QStringList{"您现在确实要关闭当前窗口吗？", "您现在确实要关闭当前窗口吗？"}));
}

TEST(StudentCompareWindow, HelpOpensItsPage)
{
    GradedYear y;
    y.analyse();
    ScriptedPrompter p;
    // Help pages are read from the help folder two levels above this source file.
    gs().ProgramFolder = QDir::cleanPath(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/../../help");
    Formxddb w;
    w.Commandhelp->click();
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    HelpWindow *h = HelpWindow::current();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->Browser->source().toLocalFile().endsWith("/readme/xdxscjdb.htm"));
    EXPECT_TRUE(h->Browser->toPlainText().contains("00123"));
    h->close();
}

TEST(StudentCompareWindow, OpenedBesideTheAnalysisWindowAndTheRankSegmentsInstead)
{
    GradedYear y;
    y.prepare();
    ScriptedPrompter p;
    resetWindowFlow();
    registerWindow(Win::StudentCompare, [] { return new Formxddb; });
    registerWindow(Win::RankSegments, [] { return new Formmcd; });
    Frmcjfx a;
    // Command1 must leave Commandxdxs and Commandmcd enabled before either is clicked.
    a.Command1->click();
    ASSERT_TRUE(a.Commandxdxs->isEnabled());
    ASSERT_TRUE(a.Commandmcd->isEnabled());
    a.show();
    // 学生成绩对比 leaves the analysis window open.
    a.Commandxdxs->click();
    auto *w = qobject_cast<Formxddb *>(openWindow(Win::StudentCompare));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(a.isVisible());
    // 名次段分布对比 closes it first.
    a.Commandmcd->click();
    EXPECT_FALSE(a.isVisible());
    auto *m = qobject_cast<Formmcd *>(openWindow(Win::RankSegments));
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->isVisible());
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    delete w;
    delete m;
    resetWindowFlow();
}

TEST(StudentCompareWindow, TheTableExportsAndPrintsAndTheChartCopiesAsAPicture)
{
    GradedYear y;
    y.analyse();
    ScriptedPrompter p;
    resetWindowFlow();
    // Previews captures every preview until the end of this test.
    Previews previews;
    const QVector<QStringList> &docs = previews.docs;
    Formxddb w;
    const QStringList columns{"学号", "姓名", "班级", "语文", "数学", "总分", "级名次"};

    // No student picked yet: the empty table goes out as its header alone.
    const QString empty = y.fx.file("empty.xlsx");
    // The queued text is the save path for this first export.
    p.text(empty);
    w.Commandexcel->click();
    ASSERT_EQ(p.kinds(), (QStringList{"save", "notice"})) << p.texts().join('|').toStdString();
    EXPECT_EQ(p.boxes[1].text, "选定学生成绩对比表，已经成功导出为一个EXCEL文件！它的路径是：" + empty);
    const Sheet none = SheetReader::read(empty);
    EXPECT_EQ(none.columns, columns);
    EXPECT_TRUE(none.rows.isEmpty());

    // 复制上图 before any chart is drawn: told, nothing copied.
    p.clear();
    // The clipboard is cleared first, so a null image afterwards shows that nothing was copied.
    QGuiApplication::clipboard()->clear();
    w.Cmdcopy->click();
    EXPECT_EQ(p.texts(), QStringList{"上面还没有对比图，请先点击“生成对比图”，再“复制上图”！"});
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());

    // Two students, 101 and 302, with 总分 and a drawn chart, set up the export, print and copy
    // steps.
    w.Textxh->setText("101");
    w.Commandxdxs->click();
    w.Textxh->setText("302");
    w.Commandxdxs->click();
    w.Check1->setChecked(true);
    w.Command1->click();
    p.clear();

    // 导出为EXCEL文件: tempcjdb as a sheet, in the order picked.
    const QString path = y.fx.file("xddb.xlsx");
    p.text(path);
    w.Commandexcel->click();
    ASSERT_EQ(p.boxes.size(), 2) << p.texts().join('|').toStdString();
    EXPECT_EQ(p.boxes[1].title, "导出成功");
    EXPECT_EQ(p.boxes[1].text, "选定学生成绩对比表，已经成功导出为一个EXCEL文件！它的路径是：" + path);
    const Sheet s = SheetReader::read(path);
    EXPECT_EQ(s.columns, columns);
    ASSERT_EQ(s.rows.size(), 2);
    EXPECT_EQ(s.rows[0][0].toString(), "101");
    EXPECT_EQ(s.rows[1][1].toString(), "己");
    // Column 5 is 总分, and 己's 220 matches the value the chart used.
    EXPECT_EQ(s.rows[1][5].toDouble(), 220);

    // 打印/预览 上表: the grid's rows in the preview, after the warning and the title question.
    p.clear();
    // The No answers the title question, the second box. The first box is the grid-print warning.
    p.no();
    w.Commandprintpreview->click();
    ASSERT_EQ(docs.size(), 1) << p.texts().join('|').toStdString();
    EXPECT_TRUE(docs[0].contains("甲"));
    EXPECT_TRUE(docs[0].contains("己"));
    EXPECT_TRUE(docs[0].contains("级名次"));
    ASSERT_EQ(p.kinds(), (QStringList{"warn", "ask"}));
    EXPECT_EQ(p.boxes[0].text, gridprint::warningW2());
    EXPECT_TRUE(p.boxes[1].text.startsWith("您即将打印的是一个选定学生成绩对比表。想要给打印的表添上一个标题吗？"))
        << p.boxes[1].text.toStdString();

    // 复制上图: the chart's picture on the clipboard, and the short confirmation.
    p.clear();
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(QGuiApplication::clipboard()->image().isNull());
    w.Cmdcopy->click();
    ASSERT_EQ(p.kinds(), QStringList{"info"}) << p.texts().join('|').toStdString();
    EXPECT_EQ(p.last().text, chartCopiedText());
    // The copied picture is compared with ChartPanel::defaultImageSize(); this window is never
    // shown in this test.
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), ChartPanel::defaultImageSize());

    // The table gone (a new analysis drops it): the export says so and writes nothing.
    y.db->exec("drop table tempcjdb");
    p.clear();
    const QString missing = y.fx.file("missing.xlsx");
    p.text(missing);
    // The save path is still asked for before the missing table is reported, so the kinds are save
    // then notice, and no file is written.
    w.Commandexcel->click();
    ASSERT_EQ(p.kinds(), (QStringList{"save", "notice"}));
    EXPECT_EQ(p.boxes[1].title, "操作提示");
    EXPECT_EQ(p.boxes[1].text, "选定学生的成绩对比表不存在，请先点击上边的“选定学生”，确认无误后再“生成对比图”！");
    EXPECT_FALSE(QFileInfo::exists(missing));
}
