// Commands that are off until something has been done: legible on the green
// start buttons, no reaction to the pointer, and a tooltip that says what to
// do first, their own tooltip again once they are on.
#include "analysis/analysis_engine.h"
#include "analysis/frmcjfx.h"
#include "entry/frmmain.h"
#include "start/frmks.h"
#include "state/global_state.h"
#include "ui/window_behaviours.h"
#include "ui/window_flow.h"
#include "support/fixtures.h"
#include "support/scripted_prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// The colour inside the button's frame, half way down its left side.
QColor face(QPushButton *b)
{
    // grab paints the button offscreen. x=4 lies just inside the frame and height/2 picks the
    // middle row.
    const QImage img = b->grab().toImage();
    return img.pixelColor(4, img.height() / 2);
}

TEST(CommandState, DisabledStartCommandStaysLegibleAndIgnoresThePointer)
{
    test::ScriptedPrompter p;
    Frmks w;
    w.show();
    QPushButton *b = w.Command1;
    // Loose colour bands instead of exact values, so the checks hold across styles and
    // antialiasing: red means a red channel above 200 with both others under 160.
    auto red = [](const QColor &c) { return c.red() > 200 && c.green() < 160 && c.blue() < 160; };
    auto green = [](const QColor &c) { return c.green() > 200 && c.red() < 160 && c.blue() < 160; };
    QEvent enter(QEvent::Enter);
    // Enter and Leave are sent straight to the button because the offscreen platform has no real
    // pointer to hover with.
    QApplication::sendEvent(b, &enter);
    EXPECT_TRUE(red(face(b))) << face(b).name().toStdString();  // red under the pointer
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    EXPECT_TRUE(green(face(b))) << face(b).name().toStdString();

    b->setEnabled(false);
    QApplication::sendEvent(b, &enter);
    const QColor off = face(b);
    EXPECT_FALSE(red(off)) << off.name().toStdString();
    // Even with the pointer on it, the disabled button must not turn red. Its face stays pale
    // green, with red above 150 and green higher still.
    EXPECT_TRUE(off.red() > 150 && off.green() > off.red()) << off.name().toStdString();  // pale green
    // Dark text on the pale face: the disabled text colour is far from it.
    const QColor text = b->palette().color(QPalette::Disabled, QPalette::ButtonText);
    const QImage img = b->grab().toImage();
    int darkPixels = 0;
    // Counts every pixel of the grab with a gray level under 110. More than 20 means dark text is
    // drawn on the pale face. The disabled text colour is printed only to help when the check
    // fails.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 110)
                ++darkPixels;
    EXPECT_GT(darkPixels, 20) << text.name().toStdString();
    // Turning the exit question off lets the window be destroyed at the end of the scope without a
    // box.
    setConfirmExit(&w, false);
}

TEST(CommandState, AnalysisCommandsSayToGenerateTheTablesFirst)
{
    test::Fixture fx;
    auto db = fx.gradeDb("g.mdb", {{"语文"}});
    test::Fixture::addStudent(*db, "1", "甲", "1", {80});
    const PrepareResult prepared = prepareAnalysis(*db);
    ASSERT_TRUE(prepared.ok);
    // The analysis window reads which classes are present from the global state, so that state is
    // filled from prepareAnalysis before the window is built.
    gs().ClassPresent = prepared.classPresent;
    test::ScriptedPrompter p;
    Frmcjfx w;
    const QString need = QStringLiteral("请先按“生成统计表”");
    for (QWidget *c : {static_cast<QWidget *>(w.Commandexcel), static_cast<QWidget *>(w.Commandprintpreview),
                       static_cast<QWidget *>(w.Commandyjdc), static_cast<QWidget *>(w.Checktcxs)}) {
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
        EXPECT_EQ(c->toolTip(), need) << c->objectName().toStdString();
    }
    // Command1 generates the tables. After it, the commands are on and carry their own tooltips
    // again.
    w.Command1->click();
    EXPECT_TRUE(w.Commandexcel->isEnabled());
    EXPECT_EQ(w.Commandexcel->toolTip(),
              QStringLiteral("将上边你看见的表导出为EXCEL文件，方便你的习惯，并可完成更复杂的数据处理和打印能力。"));
    EXPECT_TRUE(w.Commandprintpreview->toolTip().startsWith(QStringLiteral("打印或预览上边你看见的表。")));
    setConfirmExit(&w, false);
}

TEST(CommandState, PreviousAndNextSayWhatBringsThemBack)
{
    // Window-flow registrations are global, so resetting them before and after keeps other tests'
    // windows out of this one.
    resetWindowFlow();
    test::Fixture fx;
    auto db = fx.gradeDb("g.mdb", {{"语文"}, {"数学"}});
    test::Fixture::addSmallClass(*db, 2);
    test::ScriptedPrompter p;
    Frmmain w;
    w.moveFirst();
    EXPECT_FALSE(w.Cmdsyt->isEnabled());
    EXPECT_EQ(w.Cmdsyt->toolTip(), QStringLiteral("已经是第一条记录。请先按“下一条”或“最后一条”"));
    w.moveNext();
    EXPECT_TRUE(w.Cmdsyt->isEnabled());
    EXPECT_EQ(w.Cmdsyt->toolTip(), QStringLiteral("上一条"));
    w.moveNext();
    w.moveNext();  // past the end
    // The extra moveNext past the last record must leave 下一条 off, with the tooltip saying which
    // command turns it on again.
    EXPECT_FALSE(w.Cmdxyt->isEnabled());
    EXPECT_EQ(w.Cmdxyt->toolTip(), QStringLiteral("已经是最后一条记录。请先按“上一条”或“第一条”"));
    w.movePrevious();
    EXPECT_TRUE(w.Cmdxyt->isEnabled());
    EXPECT_EQ(w.Cmdxyt->toolTip(), QStringLiteral("下一条"));
    setConfirmExit(&w, false);
    resetWindowFlow();
}

}  // namespace
