// Window layouts on a 1280×720 screen: opening the band settings, the find
// frame, the course list of 课程降序 or the 学号查询 panel neither grows the
// window nor moves the panels beside them, and no two panels cover each other;
// captions show whole and a chart under a table keeps room for its values.
#include "analysis/analysis_engine.h"
#include "analysis/frmcjfx.h"
#include "comparison/formmcd.h"
#include "comparison/formxddb.h"
#include "comparison/frmdbtj.h"
#include "entry/frmmain.h"
#include "notices/frmcjd.h"
#include "positions/formwzf.h"
#include "settings/frmteacher.h"
#include "settings/frmwzf.h"
#include "start/frmlogin.h"
#include "state/global_state.h"
#include "ui/chart_panel.h"
#include "ui/data_grid.h"
#include "ui/student_lookup.h"
#include "ui/window_flow.h"
#include "support/fixtures.h"
#include "support/scripted_prompter.h"

#include <QApplication>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Room for a window on a 1280×720 screen, less its title bar and frame.
const QSize Room(1264, 680);

// Pairs of visible children of `parent` that cover each other.
QStringList overlaps(QWidget *parent)
{
    // Only direct children are gathered, so widgets inside a frame are checked by calling this
    // again on that frame. Hidden, top-level and zero-sized widgets are left out because they
    // cover nothing inside the parent.
    QList<QWidget *> kids;
    for (QObject *o : parent->children())
        if (auto *w = qobject_cast<QWidget *>(o); w && w->isVisible() && !w->isWindow() && !w->size().isEmpty())
            kids << w;
    QStringList out;
    // Each pair is tested once because j starts past i. Three children give the pairs 0/1, 0/2 and
    // 1/2. Sibling geometries share the parent's coordinates, so they can be compared directly.
    for (int i = 0; i < kids.size(); ++i)
        for (int j = i + 1; j < kids.size(); ++j)
            if (kids[i]->geometry().intersects(kids[j]->geometry()))
                out << kids[i]->objectName() + QStringLiteral(" / ") + kids[j]->objectName();
    // An empty list means no pair touches, which lets the tests compare the result with
    // QStringList() and print the offending names when they fail.
    return out;
}

// The visible children of `parent` that stick out of it.
QStringList outside(QWidget *parent)
{
    QStringList out;
    // A child's geometry is in its parent's coordinates, so parent->rect(), which starts at 0,0,
    // is the box it must lie within. A child exactly the parent's size still counts as inside.
    for (QObject *o : parent->children())
        if (auto *w = qobject_cast<QWidget *>(o); w && w->isVisible() && !w->isWindow() &&
                                                   !parent->rect().contains(w->geometry()))
            out << w->objectName();
    return out;
}

// A window as opened is no larger than the screen the test runs on (less
// its title bar and frame), unless its own minimum asks for more.
void expectOpensWithinTheScreen(QWidget *w)
{
    // availableGeometry leaves out task bars, so the bound follows the screen the test actually
    // runs on rather than Room.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // For an available area of 1280×720 this gives 1264×680, the same as Room. expandedTo keeps
    // the larger of each side, so a window whose minimumSizeHint is 1300 wide passes at 1300.
    const QSize room = QSize(area.width() - 16, area.height() - 40).expandedTo(w->minimumSizeHint());
    EXPECT_LE(w->width(), room.width()) << w->objectName().toStdString();
    EXPECT_LE(w->height(), room.height()) << w->objectName().toStdString();
}

// The check boxes and option buttons of `w` too narrow for their caption.
QStringList clippedCaptions(QWidget *w)
{
    QStringList out;
    // Unlike overlaps and outside, findChildren searches every level below w. Push buttons are
    // skipped: only check boxes and option buttons are measured against the width their sizeHint
    // asks for.
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
        if ((qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b)) && b->isVisible() &&
            b->width() < b->sizeHint().width())
            out << b->objectName();
    // Hidden buttons never appear here, so a caller must first check that the box it cares about
    // is visible.
    return out;
}

// A word-wrapped label tall enough for all its lines.
bool wrappedTextFits(QLabel *l) { return l->wordWrap() && l->height() >= l->heightForWidth(l->width()); }

// Three rounds of processEvents also handle events posted while an earlier round ran, before any
// geometry is read.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Each test gets a fresh grade database with 语文 and 数学 plus a small class. resetWindowFlow runs
// both before and after the test, so window-flow state does not carry over from one test to the
// next.
struct Layouts : ::testing::Test {
    test::Fixture fx;
    test::ScriptedPrompter p;
    std::unique_ptr<Database> db;
    void SetUp() override
    {
        resetWindowFlow();
        db = fx.gradeDb("g.mdb", {{"语文"}, {"数学"}});
        test::Fixture::addSmallClass(*db, 3);
    }
    void TearDown() override { resetWindowFlow(); }
};

TEST_F(Layouts, AnalysisWindowKeepsItsSizeAndPanelsWithBandsAndFindOpen)
{
    const PrepareResult prepared = prepareAnalysis(*db);
    ASSERT_TRUE(prepared.ok);
    // The prepared classPresent goes into the global state before Frmcjfx is built, in this test
    // and the next.
    gs().ClassPresent = prepared.classPresent;
    Frmcjfx w;
    w.resize(Room);
    w.show();
    settle();
    // ASSERT rather than EXPECT: every later size check compares against Room, so a window that
    // could not take Room stops the test here.
    ASSERT_EQ(w.size(), Room);
    EXPECT_EQ(overlaps(&w), QStringList());

    w.openBandFrame();
    settle();
    EXPECT_TRUE(w.Framefsdfb->isVisible());
    EXPECT_EQ(w.size(), Room);
    EXPECT_EQ(overlaps(&w), QStringList());
    // The band frame is checked both against its siblings in the window and for overlaps among its
    // own children.
    EXPECT_EQ(overlaps(w.Framefsdfb), QStringList());
    EXPECT_EQ(outside(&w), QStringList());
    EXPECT_EQ(outside(w.Framefsdfb), QStringList());
    // The 突出显示 / 给表配色 / 查找 row and the row counter stay under the frame.
    for (QWidget *below : {static_cast<QWidget *>(w.Checktcxs), static_cast<QWidget *>(w.Checkps),
                           static_cast<QWidget *>(w.Commandfind), static_cast<QWidget *>(w.Frame4)})
        EXPECT_GE(below->y(), w.Framefsdfb->geometry().bottom()) << below->objectName().toStdString();

    // The find frame opens in its own place: the panels beside it stay put.
    const QRect frame1 = w.Frame1->geometry(), frame2 = w.Frame2->geometry(), frame3 = w.Frame3->geometry();
    // The three frame geometries are taken just before the click, so any shift the find frame
    // causes shows up as a changed rectangle.
    w.Commandfind->click();
    settle();
    EXPECT_TRUE(w.Framefind->isVisible());
    EXPECT_EQ(w.Frame1->geometry(), frame1);
    EXPECT_EQ(w.Frame2->geometry(), frame2);
    EXPECT_EQ(w.Frame3->geometry(), frame3);
    EXPECT_EQ(w.size(), Room);
    EXPECT_EQ(overlaps(&w), QStringList());

    // Closing the band frame must leave the size and panel spacing as sound as they were before it
    // opened.
    w.closeBandFrame();
    settle();
    EXPECT_EQ(w.size(), Room);
    EXPECT_EQ(overlaps(&w), QStringList());
    // This is the last step of each Frmcjfx, Frmmain, Formwzf and Frmcjd test, taken while the
    // window still exists.
    setConfirmExit(&w, false);
}

// On a 1280×720 screen the statistics grid shows seven of the ten rows of the default
// analysis (four statistics and six bands), not three, and the student grid
// keeps room for several students above it.
TEST_F(Layouts, AnalysisWindowSharesItsHeightBetweenTheGrids)
{
    const PrepareResult prepared = prepareAnalysis(*db);
    ASSERT_TRUE(prepared.ok);
    gs().ClassPresent = prepared.classPresent;
    Frmcjfx w;
    w.resize(Room);
    w.show();
    // The tables are generated before settle, so the grids hold their rows when their heights are
    // measured.
    w.generateTables();
    settle();
    ASSERT_EQ(w.size(), Room);
    QTableView *stats = w.TDBGrid3->view();
    const int statRows = stats->model()->rowCount();
    // The seven-of-ten bound below assumes ten rows, so any other count stops the test here.
    ASSERT_EQ(statRows, 10);
    // rowHeight(0) stands for every row. With rows 30 pixels high, the viewport must be at least
    // 210 pixels tall.
    EXPECT_GE(stats->viewport()->height(), 7 * stats->rowHeight(0))
        << stats->viewport()->height() << " for " << statRows << " rows of " << stats->rowHeight(0);
    QTableView *students = w.TDBGrid1->view();
    EXPECT_GE(students->viewport()->height(), 5 * students->rowHeight(0)) << students->viewport()->height();
    EXPECT_EQ(overlaps(&w), QStringList());
    setConfirmExit(&w, false);
}

TEST_F(Layouts, MainWindowKeepsItsColumnWhenTheCourseListShows)
{
    Frmmain w;
    // Only the height is Room's; 1200 is the width this window is checked at.
    w.resize(QSize(1200, Room.height()));
    w.show();
    settle();
    const QSize size = w.size();
    ASSERT_EQ(size.height(), Room.height());
    // Both lists are built from the same four boxes in the same order, so comparing the lists
    // compares each box with its own earlier place.
    QList<QRect> column;
    for (QGroupBox *g : {w.Frame1, w.Frame3, w.Frame4, w.Frame5})
        column << g->geometry();
    EXPECT_FALSE(w.Combokc->isVisible());

    // Checking this option is what shows the course list, Combokc, which was hidden just above.
    w.Optionkcjx->setChecked(true);
    settle();
    EXPECT_TRUE(w.Combokc->isVisible());
    EXPECT_EQ(w.size(), size);
    QList<QRect> after;
    for (QGroupBox *g : {w.Frame1, w.Frame3, w.Frame4, w.Frame5})
        after << g->geometry();
    EXPECT_EQ(after, column);
    // The main window's panels are children of its central widget, so that widget is the parent
    // the checks use.
    EXPECT_EQ(overlaps(w.centralWidget()), QStringList());
    EXPECT_EQ(overlaps(w.Frame1), QStringList());
    EXPECT_EQ(outside(w.centralWidget()), QStringList());
    setConfirmExit(&w, false);
}

TEST_F(Layouts, PasswordWindowIsWideEnoughForItsPathAndTip)
{
    // A long, nested path gives the window a long text to fit, both beside the wrapped labels and
    // within the width floor below.
    gs().PasswordTarget = fx.file(QStringLiteral("一个放成绩的文件夹/另一个文件夹/二〇二六年秋季期中考试成绩单.mdb"));
    // The window is built once with and once without a password, since oldpassword shows only in
    // the second case.
    for (bool has : {false, true}) {
        gs().HasPassword = has;
        // It is made with new and not deleted here, because closing it deletes it.
        auto *w = new FrmLogin;
        w->show();
        settle();
        EXPECT_GE(w->width(), 420) << has;
        expectOpensWithinTheScreen(w);
        EXPECT_EQ(w->oldpassword->isVisible(), has);
        EXPECT_EQ(overlaps(w), QStringList()) << has;
        EXPECT_EQ(outside(w), QStringList()) << has;
        EXPECT_TRUE(wrappedTextFits(w->Label3)) << has;
        EXPECT_TRUE(wrappedTextFits(w->Label1)) << has;
        w->close();  // deletes itself
        settle();
    }
}

TEST_F(Layouts, SettingsWindowsFitAndKeepTheirPanelsApart)
{
    Frmteacher t;
    t.show();
    settle();
    expectOpensWithinTheScreen(&t);
    // Text1[1] must be visible, or the overlap checks would pass with it left out.
    EXPECT_TRUE(t.Text1[1]->isVisible());
    EXPECT_EQ(overlaps(&t), QStringList());
    EXPECT_EQ(overlaps(t.Frame2), QStringList());
    EXPECT_EQ(outside(&t), QStringList());
    t.close();

    Frmwzf w;
    w.show();
    settle();
    expectOpensWithinTheScreen(&w);
    // The buttons under the method's frame stay put when the method changes.
    const QRect add = w.Cmdlr->geometry();
    // Option2 is chosen first, then Option1, so the method really changes at least once while
    // Cmdlr is watched.
    for (QRadioButton *method : {w.Option2, w.Option1}) {
        method->setChecked(true);
        settle();
        // Exactly one of the two method frames shows after each choice.
        EXPECT_NE(w.Framedb->isVisible(), w.Framedf->isVisible());
        EXPECT_EQ(w.Cmdlr->geometry(), add) << method->objectName().toStdString();
        EXPECT_EQ(overlaps(&w), QStringList()) << method->objectName().toStdString();
        EXPECT_EQ(overlaps(w.Frame1), QStringList());
        EXPECT_EQ(overlaps(w.Framedb->isVisible() ? w.Framedb : w.Framedf), QStringList());
        EXPECT_EQ(outside(&w), QStringList());
    }
    w.close();
}

TEST_F(Layouts, PositionWindowFitsAndItsOrdersStayPutWhenTheCourseListShows)
{
    Formwzf w;
    w.show();
    settle();
    // The window is checked at its opened size before it is resized to Room for the rest of the
    // test.
    expectOpensWithinTheScreen(&w);
    w.resize(Room);
    settle();
    ASSERT_EQ(w.size(), Room);
    EXPECT_FALSE(w.Combokc->isVisible());
    QList<QRect> orders;
    for (QRadioButton *o : {w.Optionxh, w.Optionjx, w.Optionsx, w.Optionzfjx, w.Optionzfsx})
        orders << o->geometry();

    w.Optionkcjx->setChecked(true);
    // click(), unlike setChecked, also emits clicked, so whatever the window does on a click runs
    // here. Each box in Check1 has its state flipped.
    for (QCheckBox *c : w.Check1)
        c->click();
    settle();
    EXPECT_TRUE(w.Combokc->isVisible());
    EXPECT_TRUE(w.Text1[2]->isVisible());
    QList<QRect> after;
    for (QRadioButton *o : {w.Optionxh, w.Optionjx, w.Optionsx, w.Optionzfjx, w.Optionzfsx})
        after << o->geometry();
    // The five order buttons must keep their places even though the course list and Text1[2] now
    // show.
    EXPECT_EQ(after, orders);
    EXPECT_EQ(w.size(), Room);
    for (QWidget *panel : {static_cast<QWidget *>(&w), static_cast<QWidget *>(w.Frame1),
                           static_cast<QWidget *>(w.Frame2), static_cast<QWidget *>(w.Frame3),
                           static_cast<QWidget *>(w.Frame4)}) {
        EXPECT_EQ(overlaps(panel), QStringList()) << panel->objectName().toStdString();
        EXPECT_EQ(outside(panel), QStringList()) << panel->objectName().toStdString();
    }
    setConfirmExit(&w, false);
}

TEST_F(Layouts, NoticeWindowFitsAndKeepsItsPanelsWhenTheLookupOpens)
{
    Frmcjd w;
    w.show();
    settle();
    expectOpensWithinTheScreen(&w);
    const QSize size = w.size();
    // Geometries are taken before the lookup opens, so the comparisons after the click catch any
    // panel it pushes aside.
    const QRect frame1 = w.Frame1->geometry(), frame2 = w.Frame2->geometry();
    for (QLabel *l : {w.Label1, w.Label2, w.Label5})
        EXPECT_TRUE(wrappedTextFits(l)) << l->objectName().toStdString();

    w.Commandsx->click();
    settle();
    EXPECT_TRUE(w.Framesx->isVisible());
    EXPECT_EQ(w.size(), size);
    EXPECT_EQ(w.Frame1->geometry(), frame1);
    EXPECT_EQ(w.Frame2->geometry(), frame2);
    for (QWidget *panel : {static_cast<QWidget *>(&w), static_cast<QWidget *>(w.Frame1),
                           static_cast<QWidget *>(w.Frame2), static_cast<QWidget *>(w.Framesx)}) {
        EXPECT_EQ(overlaps(panel), QStringList()) << panel->objectName().toStdString();
        EXPECT_EQ(outside(panel), QStringList()) << panel->objectName().toStdString();
    }
    setConfirmExit(&w, false);
}

TEST_F(Layouts, ComparisonWindowsShowWholeCaptionsAndAReadableChartUnderTheTable)
{
    Frmdbtj t;
    t.show();
    settle();
    // clippedCaptions ignores hidden buttons, so Checkjs must be visible for its caption to be
    // measured at all.
    EXPECT_TRUE(t.Checkjs->isVisible());
    EXPECT_EQ(clippedCaptions(&t), QStringList());
    EXPECT_EQ(overlaps(&t), QStringList());
    // hide rather than close, as with Formmcd and Formxddb below.
    t.hide();

    Formmcd w;
    w.resize(Room);
    w.show();
    settle();
    ASSERT_EQ(w.size(), Room);
    // Check1[4] is checked for visibility for the same reason as Checkjs above.
    EXPECT_TRUE(w.Check1[4]->isVisible());
    EXPECT_EQ(clippedCaptions(&w), QStringList());
    // Twelve classes and ten columns under the table: the plot keeps at
    // least half of the chart's height for its values.
    ChartData data;
    data.title = QStringLiteral("各科年级前100名的各班人数分布对比图");
    for (int c = 1; c <= 12; ++c)
        data.rowLabels << QStringLiteral("%1班").arg(c);
    for (int k = 1; k <= 10; ++k)
        data.columnLabels << QStringLiteral("课程%1").arg(k);
    // Twelve rows of ten values, each 5.0, matching the twelve row labels and ten column labels.
    data.values.fill(QVector<double>(10, 5.0), 12);
    w.MSChart1->setData(data);
    settle();
    // Doubling the plot height avoids a division: with a chart 400 pixels tall, the plot must be
    // at least 200.
    EXPECT_GE(w.MSChart1->chart()->plotArea().height() * 2, w.MSChart1->height());
    EXPECT_EQ(overlaps(&w), QStringList());
    EXPECT_EQ(outside(&w), QStringList());
    w.hide();
}

TEST_F(Layouts, StudentCompareWindowKeepsItsTableAndChartWhenTheLookupOpens)
{
    Formxddb w;
    w.resize(Room);
    w.show();
    settle();
    ASSERT_EQ(w.size(), Room);
    // The grid and picture rectangles are taken before the lookup opens, so any move it causes
    // shows up below.
    const QRect grid = w.TDBGrid1->geometry(), picture = w.Picture1->geometry();

    w.Commandsx->click();
    settle();
    EXPECT_TRUE(w.Framesx->isVisible());
    EXPECT_EQ(w.size(), Room);
    EXPECT_EQ(w.TDBGrid1->geometry(), grid);
    EXPECT_EQ(w.Picture1->geometry(), picture);
    // The lookup frame must be at least as wide as its own minimumSizeHint, so its contents are
    // not squeezed.
    EXPECT_GE(w.Framesx->width(), w.Framesx->minimumSizeHint().width());
    for (QWidget *panel : {static_cast<QWidget *>(&w), static_cast<QWidget *>(w.Framesx)}) {
        EXPECT_EQ(overlaps(panel), QStringList()) << panel->objectName().toStdString();
        EXPECT_EQ(outside(panel), QStringList()) << panel->objectName().toStdString();
    }
    w.hide();
}

}  // namespace
