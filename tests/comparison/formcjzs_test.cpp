// The grade trend window as a teacher drives it: 选定, the earlier exams with
// their own passwords, 生成走势图表 for the student confirmed, the chart of
// one item, the lookup panel and the close question.
#include "analysis/frmcjfx.h"
#include "analysis/window_fixture.h"
#include "comparison/formcjzs.h"
#include "comparison/trend.h"
#include "output/page_writer.h"
#include "ui/page_writer_qt.h"
#include "output/sheet_reader.h"
#include "trend_support.h"

#include "state/global_state.h"
#include "support/scripted_prompter.h"
#include "ui/chart_panel.h"
#include "ui/data_grid.h"
#include "ui/help_window.h"
#include "ui/student_lookup.h"
#include "ui/window_behaviours.h"
#include "ui/window_flow.h"

#include <QChart>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QComboBox>
#include <QCoreApplication>
#include <QPointer>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QValueAxis>

using namespace qv;
using namespace qv::test;

namespace {

// The exams, the current one with the password "cur" as the global state says.
struct TrendYear {
    // The fixture owns the exam files made by makeTrendExams, and they live as long as the
    // TrendYear does.
    Fixture fx;
    TrendExams e = makeTrendExams(fx);
    TrendYear()
    {
        // The current exam's file goes from having no password to "cur", and the global state is
        // given the same value so the window opens the file with it.
        setDatabasePassword(e.now, QString(), QStringLiteral("cur"));
        gs().DatabasePassword = QStringLiteral("cur");
    }
    QStringList labels()
    {
        // Opens a fresh connection, so the labels show what the window has written to the file.
        auto db = Database::open(e.now, QStringLiteral("cur"));
        QStringList out;
        for (const auto &r : db->query(QStringLiteral("select 学号, 姓名 from tempcjzs order by rowid")).rows)
            out << r[0].toString() + r[1].toString();
        return out;
    }
};

void useExam(Formcjzs &w, int i, const QString &path)
{
    w.Check1[i]->setChecked(true);
    // The path is written with native separators, as a user or the path dialog would leave it.
    w.Textpath[i]->setText(QDir::toNativeSeparators(path));
}

}  // namespace

TEST(TrendWindow, OpensWithEveryControlAndItsDefaults)
{
    TrendYear y;
    {
        auto db = Database::open(y.e.now, QStringLiteral("cur"));
        // tempcjzs is created before the window opens so that the last check can show the window
        // drops it.
        db->exec(QStringLiteral("create table tempcjzs(学号 text)"));
    }
    ScriptedPrompter p;
    Formcjzs w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("学生成绩发展走势"));
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    // Indexed controls are found by object names such as "Check1(0)" and "Check1(4)", the first
    // and last of the Exams rows.
    for (const char *name :
         {"Labelxh", "Textxh", "Commandxdxs", "Labelxsxx", "Commandsx", "Framesx", "Check1(0)", "Check1(4)",
          "Commandpath(0)", "Commandpath(4)", "Textpath(0)", "Textpath(4)", "Checkbc", "Labelbc", "Command1", "Labelxm",
          "Comboxm", "Commandckt", "MSChart1", "TDBGrid1", "Commandexcel", "Commandprintpreview", "Cmdcopy",
          "Commandprint", "Commandhelp", "Commandcjfx", "Commandexit", "Checkps"})
        EXPECT_NE(w.findChild<QWidget *>(QString::fromLatin1(name)), nullptr) << name;
    const struct {
        QWidget *control;
        QString text, tip;
    } captions[] = {
        {w.Commandxdxs, "选定", "这是第1步。先选定学号，确定该生的基本信息"},
        {w.Command1, "生成走势图表", "这是第2步，用于关联各次成绩，生成走势图表。"},
        {w.Commandckt, "查看图", "用于查看选定项目的走势图。"},
        {w.Commandpath[2], "文件路径", "指定成绩单文件路径"},
        {w.Commandexit, "关  闭", {}},
        {w.Commandcjfx, "回 成绩分析页", {}},
        {w.Cmdcopy, "复制左图", {}},
        {w.Commandprint, "打印左图", {}},
    };
    // An entry with an empty tip checks only the caption.
    for (const auto &c : captions) {
        EXPECT_EQ(static_cast<QPushButton *>(c.control)->text(), c.text);
        if (!c.tip.isEmpty()) {
            EXPECT_EQ(c.control->toolTip(), c.tip) << c.text.toStdString();
        }
    }
    EXPECT_EQ(w.Textxh->toolTip(), QStringLiteral("在此填入学生的学号，用于识别学生。"));
    EXPECT_EQ(w.MSChart1->toolTip(), QStringLiteral("学生成绩发展走势图"));
    EXPECT_EQ(w.Check1[1]->text(), QStringLiteral("第二次成绩"));
    for (int i = 0; i < Formcjzs::Exams; ++i) {
        EXPECT_FALSE(w.Check1[i]->isChecked());
        EXPECT_FALSE(w.Commandpath[i]->isEnabled());
        EXPECT_TRUE(w.Textpath[i]->text().isEmpty());
    }
    // Ticking an exam enables its path button and its path text.
    w.Check1[3]->setChecked(true);
    EXPECT_TRUE(w.Commandpath[3]->isEnabled());
    EXPECT_TRUE(w.Textpath[3]->isEnabled());
    EXPECT_TRUE(w.Checkbc->isChecked());
    EXPECT_TRUE(w.Checkps->isChecked());
    EXPECT_EQ(w.Labelbc->text(), QStringLiteral("文件路径：") + QDir::toNativeSeparators(y.e.now));
    QStringList items;
    for (int i = 0; i < w.Comboxm->count(); ++i)
        items << w.Comboxm->itemText(i);
    // The item list holds the courses, then 总分 and 级名次.
    EXPECT_EQ(items, (QStringList{"语文", "数学", "物理", "总分", "级名次"}));
    EXPECT_EQ(w.Comboxm->currentIndex(), 0);
    EXPECT_TRUE(w.Framesx->isHidden());
    // tempcjzs is dropped when the window opens.
    EXPECT_FALSE(Database::open(y.e.now, QStringLiteral("cur"))->tableExists(QStringLiteral("tempcjzs")));
}

TEST(TrendWindow, EarlierPasswordsNeverReplaceTheCurrentOne)
{
    TrendYear y;
    const QString text = makeTextFile(y.fx, QStringLiteral("notes.txt"));
    ScriptedPrompter p;
    Formcjzs w;
    // Leading zeros are dropped: "00123" selects student 123, as the label "123张三" shows.
    w.Textxh->setText(QStringLiteral("00123"));
    w.Commandxdxs->click();
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    EXPECT_EQ(w.Labelxsxx->text(), QStringLiteral("你要研究的学生是：张三 ,属于 2 班。"));
    EXPECT_EQ(w.TDBGrid1->caption(), QStringLiteral("张三的成绩走势表"));
    EXPECT_EQ(y.labels(), QStringList{QStringLiteral("123张三")});

    // Another number typed but not confirmed: the trend stays 张三's.
    w.Textxh->setText(QStringLiteral("124"));
    useExam(w, 0, y.e.e3);    // password pw3: a wrong one, then none
    useExam(w, 1, y.e.e1);
    useExam(w, 2, text);    // no database
    useExam(w, 3, y.e.old);   // the older program's Access file
    w.Check1[4]->setChecked(true);  // ticked without a file: left out
    // Answers for the two password boxes in turn: a wrong one first, then an empty one that leaves
    // that exam out.
    p.text(QStringLiteral("nope")).text(QString());
    w.Command1->click();

    const QString e3 = QDir::toNativeSeparators(y.e.e3);
    ASSERT_EQ(p.boxes.size(), 5) << p.texts().join('|').toStdString();
    // In order: the notice that e3 has a password, the wrong answer, "密码错误！", the empty answer (no
    // further box for e3), and the notice for the text file. The unticked-path exam and the older
    // file add no boxes.
    EXPECT_EQ(p.kinds(), (QStringList{"warn", "password", "warn", "password", "warn"}));
    EXPECT_EQ(p.boxes[0].title, QStringLiteral("操作提示：数据文件有密码"));
    EXPECT_EQ(p.boxes[0].text, QStringLiteral("请输入数据库(") + e3 + QStringLiteral(")的密码。"));
    // The password box itself names the earlier exam's file, each time it asks.
    EXPECT_EQ(p.boxes[1].text, e3);
    EXPECT_EQ(p.boxes[3].text, e3);
    EXPECT_EQ(p.boxes[2].title, QStringLiteral("操作提示"));
    EXPECT_EQ(p.boxes[2].text, QStringLiteral("密码错误！"));
    // The text file sits at index 2, so it is named 第3次.
    EXPECT_EQ(p.boxes[4].text, trend::otherFileText(QStringLiteral("第3次"), text));
    // Exam labels follow the row index plus one: e1 is 第2次 and the older file is 第4次. 第1次 is
    // missing because no right password was given, and the current exam comes last as 本次.
    EXPECT_EQ(y.labels(), (QStringList{"第2次张三", "第4次张三", "本次张三"}));
    EXPECT_EQ(w.TDBGrid1->totalRows(), 3);

    // The current database is still the one the program works on.
    EXPECT_EQ(gs().DatabasePassword, QStringLiteral("cur"));
    EXPECT_EQ(gs().DatabasePath, y.e.now);
    // Opening the earlier, password-protected exams did not change which database is current or
    // its password.
    EXPECT_NO_THROW(openCurrent());

    // 查看图: the grade rank of each exam linked, as a line.
    p.clear();
    w.Comboxm->setCurrentIndex(w.Comboxm->findText(QStringLiteral("级名次")));
    w.Commandckt->click();
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    const ChartData &c = w.MSChart1->data();
    EXPECT_EQ(c.title, QStringLiteral("张三的级名次成绩发展走势图  "));
    EXPECT_EQ(c.kind, ChartData::Line);
    EXPECT_EQ(c.rowLabels, (QStringList{"第2次", "第4次", "本次"}));
    ASSERT_EQ(c.columnCount(), 1);
    // Grade ranks 1, 5 and 2 for 第2次, 第4次 and 本次.
    EXPECT_EQ(c.value(0, 0), 1);
    EXPECT_EQ(c.value(1, 0), 5);
    EXPECT_EQ(c.value(2, 0), 2);
    // A rank is drawn with rank 1 at the top: the axis runs down from 1.
    auto *axis = qobject_cast<QValueAxis *>(w.MSChart1->chart()->axes(Qt::Vertical).value(0));
    ASSERT_NE(axis, nullptr);
    EXPECT_TRUE(axis->isReverse());
    EXPECT_EQ(axis->min(), 1);
    // The axis is reversed with its minimum at 1, so rank 1 is drawn at the top and the largest
    // rank, 5, still fits.
    EXPECT_GE(axis->max(), 5);

    // The right password: that exam is linked too.
    p.clear();
    p.text(QStringLiteral("pw3"));
    w.Command1->click();
    // Only one password box this time, because pw3 is accepted. The text file's warning still
    // comes after it.
    EXPECT_EQ(p.kinds(), (QStringList{"warn", "password", "warn"}));
    EXPECT_EQ(y.labels(), (QStringList{"第1次张三", "第2次张三", "第4次张三", "本次张三"}));
    EXPECT_EQ(gs().DatabasePassword, QStringLiteral("cur"));
}

TEST(TrendWindow, StepsOutOfOrderAreToldAndTheCloseQuestionAsked)
{
    TrendYear y;
    ScriptedPrompter p;
    Formcjzs w;
    w.Commandxdxs->click();
    w.Command1->click();
    w.Commandckt->click();
    w.Cmdcopy->click();
    w.Textxh->setText(QStringLiteral("999"));
    // Each step is tried out of order, and each one should give its own warning, in the order
    // listed below.
    w.Commandxdxs->click();
    EXPECT_EQ(p.texts(),
              (QStringList{"学号都没有，怎么查？！",
                           "还没有选定要研究的学生。请先在“被研究学生学号”中填入学号，再点击“选定”（第1步），然后再“生成走势图表”。",
                           "成绩走势表不存在，请先点击上边的“生成成绩走势表”，确认无误后再“查看”！",
                           "左边还没有走势图。请先“生成走势图表”，再点击“查看图”。",
                           "本次成绩中没有找到学号为 999 的学生！请确定学号是否正确。"}));
    // A failed 选定 leaves only the label's fixed opening text.
    EXPECT_EQ(w.Labelxsxx->text(), QStringLiteral("你要研究的学生是："));

    // A student chosen, then 选定 fails for want of 级名次: he is no longer named.
    w.Textxh->setText(QStringLiteral("123"));
    w.Commandxdxs->click();
    EXPECT_TRUE(w.Labelxsxx->text().contains(QStringLiteral("张三"))) << w.Labelxsxx->text().toStdString();
    // Renaming 级名次 away makes the next 选定 fail, although the same student was found a moment
    // before.
    Database::open(y.e.now, QStringLiteral("cur"))->exec(QStringLiteral("alter table 级名次 rename to 级名次_old"));
    p.clear();
    w.Commandxdxs->click();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_TRUE(p.boxes[0].text.contains(QStringLiteral("级名次"))) << p.boxes[0].text.toStdString();
    EXPECT_EQ(w.Labelxsxx->text(), QStringLiteral("你要研究的学生是："));

    p.clear();
    w.show();
    // The first close question is answered No, so the window must stay shown. The second is
    // answered Yes.
    p.no();
    w.Commandexit->click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(p.texts(), QStringList{"您现在确实要关闭当前窗口吗？"});
    p.yes();
    w.Commandexit->click();
    EXPECT_FALSE(w.isVisible());
}

TEST(TrendWindow, TheLookupChoosesTheStudent)
{
    TrendYear y;
    ScriptedPrompter p;
    Formcjzs w;
    w.Commandsx->click();
    EXPECT_FALSE(w.Framesx->isHidden());
    // The class list of the lookup panel has 30 entries.
    EXPECT_EQ(w.Framesx->Combobjsx->count(), 30);
    const int two = w.Framesx->Combobjsx->findText(QStringLiteral("2"));
    w.Framesx->Combobjsx->setCurrentIndex(two);
    // setCurrentIndex does not emit activated, which in Qt comes only from the user, so it is
    // emitted by hand to fill the student list.
    Q_EMIT w.Framesx->Combobjsx->activated(two);
    ASSERT_GE(w.Framesx->Comboxmsx->count(), 2);
    // Student entries read "学号", two spaces, then the name.
    EXPECT_EQ(w.Framesx->Comboxmsx->itemText(0), QStringLiteral("123  张三"));
    w.Framesx->Comboxmsx->setCurrentIndex(0);
    w.Framesx->Commandqdsx->click();
    EXPECT_EQ(w.Textxh->text(), QStringLiteral("123"));
    EXPECT_EQ(w.chosenName(), QStringLiteral("张三"));
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();

    // A 学号 that is no number stays as it is (not "0").
    Q_EMIT w.Framesx->chosen(QStringLiteral("某"), QStringLiteral(" A12 "));
    EXPECT_EQ(w.Textxh->text(), QStringLiteral("A12"));
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].text, QStringLiteral("本次成绩中没有找到学号为 A12 的学生！请确定学号是否正确。"));
}

TEST(TrendWindow, HelpAndTheWayBackToTheAnalysis)
{
    TrendYear y;
    ScriptedPrompter p;
    // Help pages are looked up under the program folder, set here to the help folder two levels
    // above this source file.
    gs().ProgramFolder = QDir::cleanPath(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/../../help");
    resetWindowFlow();
    registerWindow(Win::Trend, [] { return new Formcjzs; });
    // showBeside builds the window through the factory registered above.
    auto *w = static_cast<Formcjzs *>(showBeside(Win::Trend));
    ASSERT_NE(w, nullptr);
    w->Commandhelp->click();
    HelpWindow *h = HelpWindow::current();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->Browser->source().toLocalFile().endsWith("/readme/cjzs.htm"));
    EXPECT_TRUE(h->Browser->toPlainText().contains(QStringLiteral("生成走势图表")));
    h->close();
    // 回 成绩分析页 closes without the question.
    QPointer<Formcjzs> gone = w;
    w->Commandcjfx->click();
    // 回 成绩分析页 only hides the window at first. It is deleted once the deferred deletes run, and
    // then the window flow reports no open trend window.
    ASSERT_FALSE(gone.isNull());
    EXPECT_FALSE(gone->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(openWindow(Win::Trend), nullptr);
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    resetWindowFlow();
}

TEST(TrendWindow, FitsA1280x720ScreenAndKeepsItsSizeWhenTheLookupOpens)
{
    TrendYear y;
    ScriptedPrompter p;
    Formcjzs w;
    // 1264 × 680 leaves room for a window frame on a 1280 × 720 screen.
    const QSize room(1264, 680);
    w.resize(room);
    w.show();
    // A few event passes let the layout settle before sizes are read.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(w.size(), room);
    const int chartHeight = w.MSChart1->height();
    const QRect grid = w.TDBGrid1->geometry();
    w.Commandsx->click();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(w.Framesx->isVisible());
    EXPECT_EQ(w.size(), room);
    // The chart and the table keep their places; the panel opens above the table.
    EXPECT_EQ(w.MSChart1->height(), chartHeight);
    EXPECT_EQ(w.TDBGrid1->geometry(), grid);
    // The panel takes room above the table, so the table's top edge is at or below the panel's
    // bottom edge.
    EXPECT_GE(w.TDBGrid1->y(), w.Framesx->geometry().bottom());
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    w.hide();
}

TEST(TrendWindow, FilePathTakesAnExistingFileOnly)
{
    TrendYear y;
    ScriptedPrompter p;
    Formcjzs w;
    w.Check1[1]->setChecked(true);
    p.text(QString());                                   // cancelled
    p.text(y.fx.file(QStringLiteral("gone.mdb")));       // no such file
    // Three answers for the three clicks: cancelled, a file that does not exist, then e1.
    p.text(y.e.e1);
    for (int i = 0; i < 3; ++i)
        w.Commandpath[1]->click();
    // A cancelled dialog gives no further box. A missing file gets the warning, and only the last
    // answer is kept in the path text.
    EXPECT_EQ(p.kinds(), (QStringList{"open", "open", "warn", "open"}));
    EXPECT_EQ(p.boxes[2].text, QStringLiteral("这是一个不存在的文件，请选一个已存在的！"));
    EXPECT_EQ(p.lastFilter, QStringLiteral("所有文件(all files)|*.*|成绩单文件(*.mdb)|*.mdb"));
    // Filter index 2 is the second filter pair, the .mdb one, and .mdb is the default extension.
    EXPECT_EQ(p.lastIndex, 2);
    EXPECT_EQ(p.lastExt, QStringLiteral(".mdb"));
    EXPECT_EQ(w.Textpath[1]->text(), QDir::toNativeSeparators(y.e.e1));
}

TEST(TrendWindow, TheTableExportsAndTheChartCopiesAndPrintsAsAPicture)
{
    TrendYear y;
    ScriptedPrompter p;
    QVector<RecordingPageWriter> shown;
    // Preview documents are recorded instead of shown, and the preview reports itself closed.
    setPreviewHook([&](const RecordingPageWriter &doc, const QString &) {
        shown << doc;
        return PreviewOutcome::Closed;
    });
    Formcjzs w;
    w.Textxh->setText(QStringLiteral("123"));
    w.Commandxdxs->click();
    useExam(w, 0, y.e.e1);
    // Only e1 is linked, so the trend has two rows: 第1次 and 本次.
    w.Command1->click();
    w.Comboxm->setCurrentIndex(w.Comboxm->findText(QStringLiteral("总分")));
    w.Commandckt->click();
    ASSERT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();

    // 导出为EXCEL文件: the two rows of tempcjzs.
    const QString xls = y.fx.file(QStringLiteral("走势.xls"));
    p.text(xls);
    w.Commandexcel->click();
    const Sheet sheet = SheetReader::read(xls);
    ASSERT_EQ(sheet.rows.size(), 2);
    EXPECT_EQ(sheet.columns.first(), QStringLiteral("学号"));
    EXPECT_EQ(sheet.rows[0][0].toString(), QStringLiteral("第1次"));
    EXPECT_EQ(sheet.rows[1][0].toString(), QStringLiteral("本次"));

    // 复制左图 and 打印左图: the chart as a picture.
    p.clear();
    // The clipboard is cleared first, so an image found afterwards can only come from 复制左图.
    QGuiApplication::clipboard()->clear();
    w.Cmdcopy->click();
    EXPECT_EQ(p.kinds(), QStringList{"info"});
    EXPECT_EQ(p.last().text, chartCopiedText());
    EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());
    w.Commandprint->click();
    setPreviewHook({});
    ASSERT_EQ(shown.size(), 1);
    int images = 0;
    for (const PageOp &o : shown.first().ops)
        images += o.kind == PageOp::Image && !QImage::fromData(o.image, "PNG").isNull() ? 1 : 0;
    EXPECT_EQ(images, 1);

    // A new 选定, here of nobody, takes the chart and its title away.
    p.clear();
    w.Textxh->setText(QStringLiteral("999"));
    // A failed 选定 clears the chart and its title, not only the student label.
    w.Commandxdxs->click();
    EXPECT_EQ(p.kinds(), QStringList{"warn"});
    EXPECT_TRUE(w.MSChart1->data().isEmpty());
    EXPECT_TRUE(w.MSChart1->chart()->title().isEmpty());
}

TEST(TrendWindow, OpensBesideTheAnalysisWindowWhichStaysOpen)
{
    GradedYear y;
    y.prepare();
    ScriptedPrompter p;
    resetWindowFlow();
    registerWindow(Win::Trend, [] { return new Formcjzs; });
    {
        Frmcjfx a;
        // The trend button stays disabled until the analysis window's Command1 has run.
        EXPECT_FALSE(a.Commandcjzs->isEnabled());
        a.Command1->click();
        EXPECT_TRUE(a.Commandcjzs->isEnabled());
        EXPECT_EQ(a.Commandcjzs->toolTip(),
                  QStringLiteral("自动关联多次考试成绩，生成成绩走势图，极方便评价学生学业发展状况。"));
        a.show();
        a.Commandcjzs->click();
        // Opening the trend window leaves the analysis window shown beside it.
        EXPECT_TRUE(a.isVisible());
        auto *w = qobject_cast<Formcjzs *>(openWindow(Win::Trend));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        w->close();
        // The analysis window is closed at the end of this scope without its close question, which
        // the empty box list below bears out.
        setConfirmExit(&a, false);
    }
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    // Runs the deferred deletes of the closed windows before the window flow is reset.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    resetWindowFlow();
}
