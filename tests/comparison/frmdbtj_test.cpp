// The class comparison window and its chart window as a teacher drives
// them: building the tables, 查看表, the messages, the exports, the chart
// and the hand-overs.
#include "analysis/window_fixture.h"
#include "comparison/class_compare.h"
#include "comparison/formchart.h"
#include "comparison/frmdbtj.h"
#include "output/page_writer.h"
#include "ui/page_writer_qt.h"
#include "output/sheet_reader.h"
#include "ui/chart_panel.h"
#include "ui/help_window.h"
#include "ui/window_behaviours.h"
#include "ui/window_flow.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QComboBox>
#include <QDir>
#include <QTextBrowser>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

using namespace qv;
using namespace qv::test;

namespace {

const QString NoTable = QStringLiteral("各班情况对比一览表不存在，请先点击左边的“生成各班对比表”，然后再查看！");

// Keeps the documents the print preview is shown.
struct Previews {
    QVector<RecordingPageWriter> docs;
    Previews()
    {
        setPreviewHook([this](const RecordingPageWriter &doc, const QString &) {
            docs << doc;
            return PreviewOutcome::Closed;
        });
    }
    ~Previews() { setPreviewHook({}); }
};

}  // namespace

TEST(ClassCompareWindow, ControlsAndOpeningWithoutTheTable)
{
    GradedYear y;
    y.prepare();
    ScriptedPrompter p;
    resetWindowFlow();
    Frmdbtj w;
    EXPECT_EQ(w.windowTitle(), "各班各科成绩对比表");
    const QList<std::pair<QString, QString>> captions{
        {"Checkjs", "在对比表后加上任课教师姓名"}, {"Cmdteacher", "任课教师设置"}, {"Command1", "生成各班对比表"},
        {"Commandhelp", "帮助"}, {"Optionbj", "按班级"}, {"Optionxm", "按项目"}, {"Command2", "查看表"},
        {"Commandtjt", "查看对比图"}, {"Commandmcd", "名次段分布对比"}, {"Commandexcel", "导出为EXCEL文件"},
        {"Commandprintpreview", "打印 / 预览"}, {"Commandhbdc", "合并导出对比表"}, {"Command5", "回 成绩分析页"},
        {"Command6", "退   出"}, {"Checkps", "给表配色"}};
    for (const auto &[name, text] : captions) {
        auto *b = w.findChild<QAbstractButton *>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        EXPECT_EQ(b->text(), text);
    }
    EXPECT_EQ(w.Command1->toolTip(), "生成各班对比表。不必每次都按“我”，除非成绩与设置项有变动。");
    EXPECT_EQ(w.Commandhbdc->toolTip(), "将各班成绩对比表和名次段分布对比表合并一起导出");
    EXPECT_FALSE(w.Checkjs->isChecked());
    EXPECT_TRUE(w.Checkps->isChecked());
    EXPECT_TRUE(w.Optionbj->isChecked());

    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].title, "操作提示");
    EXPECT_EQ(p.boxes[0].text, NoTable);
    EXPECT_FALSE(w.Commandtjt->isEnabled());
    EXPECT_FALSE(w.Commandexcel->isEnabled());
    EXPECT_FALSE(w.Commandhbdc->isEnabled());
    // 打印 / 预览 with nothing shown: told, nothing printed.
    p.clear();
    w.Commandprintpreview->click();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].text, NoTable);

    // Without an analysis: the message, and no table made.
    p.clear();
    w.Command1->click();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].title, "操作提示:对比分析失败");
    EXPECT_EQ(p.boxes[0].text,
              "数据库中没有“全年级的成绩分析表”，\n你是不是从没在“成绩分析”页面进行过有效的分析呀？！");
    EXPECT_FALSE(y.db->tableExists(compare::ByClass));
    EXPECT_FALSE(w.Commandtjt->isEnabled());

    // 帮助 opens the page of this window, dbtj.htm.
    p.clear();
    gs().ProgramFolder = QDir::cleanPath(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/../../help");
    w.Commandhelp->click();
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    HelpWindow *h = HelpWindow::current();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->Browser->source().toLocalFile().endsWith("/readme/dbtj.htm"));
    h->close();
}

TEST(ClassCompareWindow, BuildShowExportAndChart)
{
    GradedYear y;
    y.analyse();
    ScriptedPrompter p;
    resetWindowFlow();
    registerWindow(Win::ClassChart, [] { return new Formchart; });
    Frmdbtj w;
    p.clear();

    // Teacher rows asked for without a teacher table: one message.
    w.Checkjs->setChecked(true);
    w.Command1->click();
    ASSERT_EQ(p.boxes.size(), 1) << p.texts().join('|').toStdString();
    EXPECT_EQ(p.boxes[0].title, "操作提示");
    EXPECT_TRUE(p.boxes[0].text.startsWith("任课教师情况表不存在"));
    EXPECT_EQ(w.TDBGrid1->caption(), "各班情况对比一览表");
    const QStringList classes = column(w.TDBGrid1, "班级");
    ASSERT_FALSE(classes.isEmpty());
    EXPECT_EQ(classes.first(), "全年级");
    EXPECT_TRUE(classes.contains("3"));
    EXPECT_TRUE(w.Commandtjt->isEnabled());
    EXPECT_TRUE(w.Commandexcel->isEnabled());

    // A teacher table without class 1: one message names class 1.
    y.db->exec("create table teacher(班级 text(12), 语文 text(8), 数学 text(8))");
    y.db->exec("insert into teacher values('2', '王', '李'), ('3', '赵', '钱')");
    p.clear();
    w.Command1->click();
    ASSERT_EQ(p.boxes.size(), 1) << p.texts().join('|').toStdString();
    EXPECT_EQ(p.boxes[0].text,
              "1班任课教师情况表不存在，请先点击左边的“任课教师设置”查看后，再录入正确的任课教师信息！");
    EXPECT_TRUE(column(w.TDBGrid1, "项目").contains("任课教师"));

    // 按项目: the by-item table.
    w.Optionxm->setChecked(true);
    w.Command2->click();
    const QStringList items = column(w.TDBGrid1, "项目");
    ASSERT_GE(items.size(), 4);
    EXPECT_EQ(items.mid(0, 4), (QStringList{"科人平分", "科人平分", "科人平分", "科人平分"}));

    // 导出为EXCEL文件: the table shown, as a sheet.
    p.clear();
    const QString file = y.fx.file("dbtj.xlsx");
    p.text(file);
    w.Commandexcel->click();
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(p.last().title, "导出成功");
    EXPECT_EQ(SheetReader::read(file).rows.size(), y.db->rowCount(compare::ByItem));
    // The table keeps its values as text; the workbook has numeric cells,
    // and only words stay text.
    auto numbersAreNumbers = [](const Sheet &sheet) {
        const QRegularExpression plain(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
        int numbers = 0;
        for (const auto &row : sheet.rows)
            for (const QVariant &v : row) {
                if (v.typeId() == QMetaType::Double)
                    ++numbers;
                else
                    EXPECT_FALSE(plain.match(v.toString()).hasMatch()) << v.toString().toStdString();
            }
        EXPECT_GT(numbers, 0);
    };
    numbersAreNumbers(SheetReader::read(file));

    // 合并导出对比表: refused without the rank-segment table or with it still
    // empty (the rank-segment window opened, 选定 never pressed), then three sheets.
    for (const bool made : {false, true}) {
        if (made)
            y.db->exec("create table tempmcddb(说明 text(30), 班级 text(12), 总分 single)");
        p.clear();
        w.Commandhbdc->click();
        ASSERT_EQ(p.boxes.size(), 1) << made;
        EXPECT_TRUE(p.boxes[0].text.startsWith("名次段分布对比表不存在")) << made;
    }
    y.db->exec("insert into tempmcddb values('前3名', '1', 2)");
    const QString merged = y.fx.file("merged.xlsx");
    p.clear();
    p.text(merged);
    w.Commandhbdc->click();
    ASSERT_TRUE(QFileInfo::exists(merged)) << p.texts().join('|').toStdString();
    EXPECT_EQ(SheetReader::sheetNames(merged), (QStringList{"各班情况对比", "各班情况对比2", "名次段分布对比"}));
    numbersAreNumbers(SheetReader::read(merged, 0));
    numbersAreNumbers(SheetReader::read(merged, 1));

    // 打印 / 预览: the grid print of the table shown, in the preview.
    Previews previews;
    p.clear();
    p.no();
    w.Commandprintpreview->click();
    ASSERT_EQ(previews.docs.size(), 1) << p.texts().join('|').toStdString();
    EXPECT_TRUE(previews.docs[0].texts().join('|').contains("科人平分"));
    EXPECT_EQ(p.kinds().last(), "ask");

    // 生成各班对比表 with 按项目 still chosen: the grid shows the by-class
    // table, and that is the table exported.
    ASSERT_NE(y.db->rowCount(compare::ByClass), y.db->rowCount(compare::ByItem));
    p.clear();
    w.Command1->click();
    ASSERT_TRUE(w.Optionxm->isChecked());
    EXPECT_EQ(column(w.TDBGrid1, "项目").first(), "科人平分");
    EXPECT_EQ(column(w.TDBGrid1, "班级").mid(0, 2), (QStringList{"全年级", "全年级"}));
    p.clear();
    const QString shown = y.fx.file("shown.xlsx");
    p.text(shown);
    w.Commandexcel->click();
    ASSERT_TRUE(QFileInfo::exists(shown)) << p.texts().join('|').toStdString();
    EXPECT_EQ(SheetReader::read(shown).rows.size(), y.db->rowCount(compare::ByClass));

    // 查看对比图 opens the chart window.
    w.Commandtjt->click();
    auto *chart = qobject_cast<Formchart *>(openWindow(Win::ClassChart));
    ASSERT_NE(chart, nullptr);
    delete chart;
    resetWindowFlow();
}

TEST(ClassChartWindow, DrawsTheChosenItemAndCourse)
{
    GradedYear y;
    y.analyse();
    gs().SchoolName = "一中";
    gs().GradeName = "初三";
    compare::buildClassComparison(*y.db, {});
    ScriptedPrompter p;
    Previews previews;
    Formchart w;
    EXPECT_EQ(w.windowTitle(), "各班成绩分析对比图");
    EXPECT_EQ(w.Comboxm->itemText(0), "科人平分");
    EXPECT_EQ(w.Combokc->count(), 3);
    EXPECT_EQ(w.Combokc->itemText(2), "总分");
    EXPECT_EQ(w.Labelz->text(), "分值：");
    EXPECT_EQ(w.Cmdcopy->text(), "复  制");
    EXPECT_EQ(w.Commandprint->text(), "打  印");

    // 复  制 before a chart is drawn: refused, nothing copied.
    QGuiApplication::clipboard()->clear();
    w.Cmdcopy->click();
    EXPECT_EQ(p.texts(), QStringList{"上面还没有对比图，请先点击“查看对比图”，再“复制”！"});
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
    p.clear();

    w.Combokc->setCurrentIndex(1);  // 数学
    w.Command1->click();
    EXPECT_EQ(w.MSChart1->chart()->title(), "一中初三各班成绩对比图  数学 科人平分");
    auto *bars = qobject_cast<QBarSeries *>(w.MSChart1->chart()->series().value(0));
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->count(), 1);
    // 全年级 and classes 1 to 3: 数学 averages 70, 80, 65, 64.5.
    ASSERT_EQ(bars->barSets()[0]->count(), 4);
    EXPECT_EQ(bars->barSets()[0]->at(1), 70);
    EXPECT_EQ(bars->barSets()[0]->at(3), 64.5);
    Q_EMIT bars->barSets()[0]->clicked(3);
    EXPECT_EQ(w.Labelz->text(), "数值：64.5");

    // 复  制: the chart's picture on the clipboard, and a short confirmation.
    QGuiApplication::clipboard()->clear();
    w.Cmdcopy->click();
    EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
    ASSERT_EQ(p.kinds(), QStringList{"info"});
    EXPECT_EQ(p.last().text, chartCopiedText());
    p.clear();

    // 打  印: the chart as a picture in the preview.
    w.Commandprint->click();
    ASSERT_EQ(previews.docs.size(), 1);
    ASSERT_FALSE(previews.docs[0].ops.isEmpty());
    EXPECT_EQ(previews.docs[0].ops[0].kind, PageOp::Image);
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
}

TEST(ClassCompareWindow, BackToTheAnalysisWindowWithoutAQuestionAndExitWithIt)
{
    GradedYear y;
    y.analyse();
    ScriptedPrompter p;
    resetWindowFlow();
    registerWindow(Win::ClassCompare, [] { return new Frmdbtj; });
    auto *w = qobject_cast<Frmdbtj *>(showWindow(Win::ClassCompare));
    ASSERT_NE(w, nullptr);
    p.clear();
    QWidget *analysis = nullptr;
    registerWindow(Win::Analysis, [&analysis] { return analysis = new QWidget; });
    w->Command5->click();
    EXPECT_TRUE(p.boxes.isEmpty());
    ASSERT_NE(analysis, nullptr);
    EXPECT_EQ(openWindow(Win::Analysis), analysis);
    delete analysis;

    // 退   出 asks the program's exit question; No keeps the window.
    auto *again = qobject_cast<Frmdbtj *>(showWindow(Win::ClassCompare));
    ASSERT_NE(again, nullptr);
    p.clear();
    p.no();
    again->Command6->click();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].kind, "ask");
    EXPECT_EQ(p.boxes[0].text, exitQuestionText(ExitQuestion::Program));
    EXPECT_TRUE(again->isVisible());
    delete again;
    resetWindowFlow();
}

TEST(ClassCompareWindow, TeacherSettingsOpenBesideItAndItStaysOpen)
{
    GradedYear y;
    y.analyse();
    ScriptedPrompter p;
    resetWindowFlow();
    // Without a teacher window the button cannot be pressed.
    {
        Frmdbtj without;
        EXPECT_FALSE(without.Cmdteacher->isEnabled());
    }
    int made = 0;
    registerWindow(Win::Teacher, [&made] {
        ++made;
        return new QWidget;
    });
    Frmdbtj w;
    ASSERT_TRUE(w.Cmdteacher->isEnabled());
    w.show();
    p.clear();
    w.Cmdteacher->click();
    QWidget *teacher = openWindow(Win::Teacher);
    ASSERT_NE(teacher, nullptr);
    EXPECT_TRUE(teacher->isVisible());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(confirmExit(&w));
    // Pressed again: the open one comes forward, no second one is made.
    w.Cmdteacher->click();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(openWindow(Win::Teacher), teacher);
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    delete teacher;
    setConfirmExit(&w, false);
    resetWindowFlow();
}
