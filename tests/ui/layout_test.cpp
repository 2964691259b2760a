// Window layouts on a 1280×720 screen: opening the band settings, the find
// frame or the course list of 课程降序 neither grows the window nor moves
// the panels beside them, and no two panels cover each other.
#include "analysis/analysis_engine.h"
#include "analysis/frmcjfx.h"
#include "entry/frmmain.h"
#include "state/global_state.h"
#include "ui/data_grid.h"
#include "ui/window_flow.h"
#include "support/fixtures.h"
#include "support/scripted_prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Room for a window on a 1280×720 screen, less its title bar and frame.
const QSize Room(1264, 680);

// Pairs of visible children of `parent` that cover each other.
QStringList overlaps(QWidget *parent)
{
    QList<QWidget *> kids;
    for (QObject *o : parent->children())
        if (auto *w = qobject_cast<QWidget *>(o); w && w->isVisible() && !w->isWindow() && !w->size().isEmpty())
            kids << w;
    QStringList out;
    for (int i = 0; i < kids.size(); ++i)
        for (int j = i + 1; j < kids.size(); ++j)
            if (kids[i]->geometry().intersects(kids[j]->geometry()))
                out << kids[i]->objectName() + QStringLiteral(" / ") + kids[j]->objectName();
    return out;
}

// The visible children of `parent` that stick out of it.
QStringList outside(QWidget *parent)
{
    QStringList out;
    for (QObject *o : parent->children())
        if (auto *w = qobject_cast<QWidget *>(o); w && w->isVisible() && !w->isWindow() &&
                                                   !parent->rect().contains(w->geometry()))
            out << w->objectName();
    return out;
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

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
    gs().ClassPresent = prepared.classPresent;
    Frmcjfx w;
    w.resize(Room);
    w.show();
    settle();
    ASSERT_EQ(w.size(), Room);
    EXPECT_EQ(overlaps(&w), QStringList());

    w.openBandFrame();
    settle();
    EXPECT_TRUE(w.Framefsdfb->isVisible());
    EXPECT_EQ(w.size(), Room);
    EXPECT_EQ(overlaps(&w), QStringList());
    EXPECT_EQ(overlaps(w.Framefsdfb), QStringList());
    EXPECT_EQ(outside(&w), QStringList());
    EXPECT_EQ(outside(w.Framefsdfb), QStringList());
    // The 突出显示 / 给表配色 / 查找 row and the row counter stay under the frame.
    for (QWidget *below : {static_cast<QWidget *>(w.Checktcxs), static_cast<QWidget *>(w.Checkps),
                           static_cast<QWidget *>(w.Commandfind), static_cast<QWidget *>(w.Frame4)})
        EXPECT_GE(below->y(), w.Framefsdfb->geometry().bottom()) << below->objectName().toStdString();

    // The find frame opens in its own place: the panels beside it stay put.
    const QRect frame1 = w.Frame1->geometry(), frame2 = w.Frame2->geometry(), frame3 = w.Frame3->geometry();
    w.Commandfind->click();
    settle();
    EXPECT_TRUE(w.Framefind->isVisible());
    EXPECT_EQ(w.Frame1->geometry(), frame1);
    EXPECT_EQ(w.Frame2->geometry(), frame2);
    EXPECT_EQ(w.Frame3->geometry(), frame3);
    EXPECT_EQ(w.size(), Room);
    EXPECT_EQ(overlaps(&w), QStringList());

    w.closeBandFrame();
    settle();
    EXPECT_EQ(w.size(), Room);
    EXPECT_EQ(overlaps(&w), QStringList());
    setConfirmExit(&w, false);
}

TEST_F(Layouts, MainWindowKeepsItsColumnWhenTheCourseListShows)
{
    Frmmain w;
    w.resize(QSize(1200, Room.height()));
    w.show();
    settle();
    const QSize size = w.size();
    ASSERT_EQ(size.height(), Room.height());
    QList<QRect> column;
    for (QGroupBox *g : {w.Frame1, w.Frame3, w.Frame4, w.Frame5})
        column << g->geometry();
    EXPECT_FALSE(w.Combokc->isVisible());

    w.Optionkcjx->setChecked(true);
    settle();
    EXPECT_TRUE(w.Combokc->isVisible());
    EXPECT_EQ(w.size(), size);
    QList<QRect> after;
    for (QGroupBox *g : {w.Frame1, w.Frame3, w.Frame4, w.Frame5})
        after << g->geometry();
    EXPECT_EQ(after, column);
    EXPECT_EQ(overlaps(w.centralWidget()), QStringList());
    EXPECT_EQ(overlaps(w.Frame1), QStringList());
    EXPECT_EQ(outside(w.centralWidget()), QStringList());
    setConfirmExit(&w, false);
}

}  // namespace
