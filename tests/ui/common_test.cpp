/*
 * Tests shared UI pieces: the password dialog, help pages and the help window, the class and
 * course limits in the global state, the data grid's paging, striping and locking, the window-flow
 * hand-over and exit question, and the Qt input, file and list dialogs. Tests with the scripted
 * prompter read the recorded boxes back to check titles and texts. Tests with the real QtPrompter
 * answer each modal box from a zero-delay timer, which fires inside the box's own event loop.
 * Several tests change global state (gs(), the registered windows, the installed prompter) and
 * reset it with gs().reset(), resetWindowFlow or setPrompter(nullptr).
 */
#include "ui/data_grid.h"
#include "ui/help_window.h"
#include "ui/window_behaviours.h"
#include "start/frmks.h"
#include "settings/frmcjkc.h"
#include "state/global_state.h"
#include "ui/password_dialog.h"
#include "ui/prompter.h"
#include "ui/window_flow.h"
#include "support/fixtures.h"
#include "support/scripted_prompter.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QComboBox>
#include <QInputDialog>
#include <QRegularExpression>
#include <QSet>
#include <QTextBrowser>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qv;

TEST(PasswordPrompt, EmptyPasswordIsRefusedAndTheTextIsTrimmed)
{
    test::ScriptedPrompter p;
    PwdDialog d;
    EXPECT_EQ(d.windowTitle(), "请输入密码");
    EXPECT_EQ(d.Textpwd->echoMode(), QLineEdit::Password);
    d.Textpwd->setText("   ");
    // Three spaces trim to empty, so OK must show exactly one warning box and leave the dialog's
    // result at 0, not accepted.
    QTest::mouseClick(d.OKButton, Qt::LeftButton);
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].title, "密码输入错误");
    EXPECT_EQ(p.boxes[0].text, "密码输入为空！");
    EXPECT_EQ(d.result(), 0);
    d.Textpwd->setText("  abc ");
    // Return in the line edit acts as OK, and the password comes back trimmed.
    QTest::keyClick(d.Textpwd, Qt::Key_Return);
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(d.password(), "abc");
    // Cancel clears the password, so a cancelled dialog reads as an empty string.
    QTest::mouseClick(d.CancelButton, Qt::LeftButton);
    EXPECT_EQ(d.password(), "");
}

namespace {
// The source tree, found from this file: help pages and sources are read from it.
QString sourceRoot() { return QDir::cleanPath(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/../.."); }
}  // namespace

TEST(CommonBehaviours, MissingHelpPageIsToldAndOpensNothing)
{
    test::ScriptedPrompter p;
    test::Fixture fx;
    // Help pages are looked for under ProgramFolder/readme, so pointing it at the fixture
    // directory makes every page missing.
    gs().ProgramFolder = fx.dir();
    EXPECT_EQ(helpPagePath("index.htm"), fx.dir() + "/readme/index.htm");
    EXPECT_FALSE(openHelp("nothere.htm"));
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].kind, "warn");
    EXPECT_EQ(p.boxes[0].title, "警告");
    EXPECT_TRUE(p.boxes[0].text.startsWith("找不到帮助文件“")) << p.boxes[0].text.toStdString();
    EXPECT_TRUE(p.boxes[0].text.contains("nothere.htm"));
    // The start window's 帮助 with no help folder: the same warning, no help window.
    p.clear();
    Frmks w;
    // Assigned again after the window is built, so that the click below uses the fixture folder.
    gs().ProgramFolder = fx.dir();
    QTest::mouseClick(w.Command4, Qt::LeftButton);
    ASSERT_EQ(p.boxes.size(), 1) << p.texts().join(" / ").toStdString();
    EXPECT_TRUE(p.boxes[0].text.contains("index.htm"));
    // current() is null when no help window was ever made; either way, no help window may be
    // visible.
    EXPECT_TRUE(HelpWindow::current() == nullptr || !HelpWindow::current()->isVisible());
}

TEST(CommonBehaviours, HelpOpensInTheProgramsOwnWindow)
{
    test::ScriptedPrompter p;
    gs().ProgramFolder = sourceRoot() + "/help";
    Frmks w;
    // Assigned again after construction so the help button looks in the help folder of the source
    // tree.
    gs().ProgramFolder = sourceRoot() + "/help";
    QTest::mouseClick(w.Command4, Qt::LeftButton);
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join(" / ").toStdString();
    HelpWindow *h = HelpWindow::current();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->isVisible());
    EXPECT_TRUE(h->windowTitle().startsWith("帮助")) << h->windowTitle().toStdString();
    // The browser's source URL shows which page was loaded, and the text check shows that its
    // contents were read.
    EXPECT_TRUE(h->Browser->source().toLocalFile().endsWith("/readme/index.htm"));
    EXPECT_TRUE(h->Browser->toPlainText().contains("Qorvane 使用教程"));
    // A freshly opened page has no history, so back stays off until a second page is opened.
    EXPECT_FALSE(h->BackButton->isEnabled());
    // A second page uses the same window; 后退 goes back to the first.
    EXPECT_TRUE(openHelp("xjexcel.htm"));
    // openHelp reuses the one help window instead of making another, so its history builds up
    // across pages.
    EXPECT_EQ(HelpWindow::current(), h);
    EXPECT_TRUE(h->Browser->toPlainText().contains("sheet1"));
    ASSERT_TRUE(h->BackButton->isEnabled());
    QTest::mouseClick(h->BackButton, Qt::LeftButton);
    EXPECT_TRUE(h->Browser->source().toLocalFile().endsWith("/readme/index.htm"));
    EXPECT_TRUE(h->ForwardButton->isEnabled());
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join(" / ").toStdString();
    h->close();
}

TEST(CommonBehaviours, EveryHelpPageNamedInTheProgramExistsAndEveryPageIsOpened)
{
    // A page, or a part of one ("wzf.htm#settings").
    const QRegularExpression re(QStringLiteral("\"([A-Za-z0-9_]+\\.htm)(?:#([A-Za-z0-9_]+))?\""));
    // The pattern matches a quoted .htm name, with an optional #anchor. "wzf.htm#settings" adds
    // the page wzf.htm and the pair (wzf.htm, settings); a bare "index.htm" adds only the page.
    QSet<QString> pages;
    QSet<QPair<QString, QString>> parts;
    // Every .cpp and .h under src is scanned recursively, so a help page named in a string
    // anywhere in the sources is collected.
    QDirIterator it(sourceRoot() + "/src", {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = re.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch hit = m.next();
            pages.insert(hit.captured(1));
            if (!hit.captured(2).isEmpty())
                parts.insert({hit.captured(1), hit.captured(2)});
        }
    }
    // The start window's 帮助 and the four hint pictures at least.
    for (const char *known : {"index.htm", "open.htm", "xjexcel.htm", "xjaccess.htm", "cjlr.htm", "cjfx.htm"})
        EXPECT_TRUE(pages.contains(known)) << known;
    // Each page named in the sources must exist under help/readme in the source tree.
    for (const QString &page : pages)
        EXPECT_TRUE(QFileInfo::exists(sourceRoot() + "/help/readme/" + page)) << page.toStdString();
    ASSERT_FALSE(parts.isEmpty());
    // Each anchor must appear in its page as the exact text <a name="anchor">.
    for (const auto &[page, part] : parts) {
        QFile f(sourceRoot() + "/help/readme/" + page);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << page.toStdString();
        EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains("<a name=\"" + part + "\">"))
            << (page + '#' + part).toStdString();
    }
    // Each page written for a window is opened by that window: none lies unused.
    const QStringList written = QDir(sourceRoot() + "/help/readme").entryList({"*.htm"}, QDir::Files);
    ASSERT_FALSE(written.isEmpty());
    // The reverse check: every .htm file in help/readme must be named somewhere in the sources.
    for (const QString &page : written)
        EXPECT_TRUE(pages.contains(page)) << page.toStdString();
}

TEST(CommonBehaviours, CourseSettingsExportAndPrintCarryTheSharedTooltips)
{
    test::ScriptedPrompter p;
    gs().reset();
    Frmcjkc w;
    EXPECT_EQ(w.Commandexcel->toolTip(), "将右边你看见的表导出为EXCEL文件，方便你的习惯，并可完成更复杂的数据处理和打印能力。");
    EXPECT_EQ(w.Commandprintpreview->toolTip(),
              "打印右边你看见的表。提供基本的打印功能，默认为A4纸张，也可用“导出为EXCEL文件”的功能，用EXCEL编辑后再打印。");
}

TEST(CommonBehaviours, ClassFlagsOnlyForClassesOneToThirty)
{
    GlobalState g;
    // 0, 31 and -1 lie outside 1 to 30. 0.4 rounds to 0, which is outside too. 30.5 rounds to 30.
    // So class 30 is the only one marked.
    for (double v : {0.0, 31.0, -1.0, 0.4, 30.5})
        g.markClass(v);
    for (int i = 1; i <= MaxClasses; ++i)
        EXPECT_EQ(g.ClassPresent[i], i == 30) << i;  // 30.5 goes to the even 30
    // 2.5 rounds half to even, which marks class 2.
    g.markClass(2.5);
    EXPECT_TRUE(g.ClassPresent[2]);
    // Twenty-five course names are more than the limit, so the count stops at MaxCourses.
    g.setCourses(QStringList(25, "课"));
    EXPECT_EQ(g.CourseCount, MaxCourses);
}

TEST(CommonBehaviours, GridReadsLazilyAndStripesOnRequest)
{
    test::Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文"}});
    {
        // The 1300 inserts run in one transaction, committed before the grid opens the file.
        Database::Transaction t(*db);
        for (int i = 1; i <= 1300; ++i)
            test::Fixture::addStudent(*db, QString::number(i), "生", "1", {i % 100});
        t.commit();
    }
    QWidget host;
    DataGrid grid(&host);
    auto *box = makeStripingBox(&host, {&grid});
    grid.setDatabase(fx.file("a.mdb"), {});
    grid.setTable(QStringLiteral("xscj"));
    ASSERT_TRUE(grid.refresh());
    EXPECT_EQ(grid.totalRows(), 1300);
    // Only the first page is fetched at first: the model holds PageSize rows, while totalRows
    // still reports all 1300.
    EXPECT_EQ(grid.model()->rowCount(), SqlTableModel::PageSize);
    // Moving to the last row makes the model fetch the rows up to it, so row 1299 (student 1300)
    // can be read.
    grid.moveLast();
    EXPECT_EQ(grid.currentRow(), 1299);
    EXPECT_EQ(grid.model()->rawValue(1299, "学号").toString(), "1300");
    EXPECT_TRUE(grid.striped());
    // Unchecking the box made by makeStripingBox turns striping off on the grids it was given.
    box->setChecked(false);
    EXPECT_FALSE(grid.striped());
    // The grid holds no statement: the table can be dropped meanwhile.
    EXPECT_NO_THROW(db->dropTable("xscj"));
    // With the table gone, refresh returns false and the model's last error number is
    // TableMissing.
    EXPECT_FALSE(grid.refresh());
    EXPECT_EQ(grid.model()->lastErrorNumber(), dberr::TableMissing);
}

TEST(CommonBehaviours, UnlockedGridStoresEditsAndDeletesRows)
{
    test::Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文"}});
    test::Fixture::addStudent(*db, "1", "甲", "1", {80});
    test::Fixture::addStudent(*db, "2", "乙", "1", {70});
    DataGrid grid;
    grid.setDatabase(fx.file("a.mdb"), {});
    grid.setTable(QStringLiteral("xscj"));
    grid.refresh();
    auto *m = grid.model();
    const QModelIndex score = m->index(0, m->columnIndex("语文"));
    // A new grid is locked: no cell is editable until setLocked(false).
    EXPECT_FALSE(m->flags(score) & Qt::ItemIsEditable);
    grid.setLocked(false);
    EXPECT_TRUE(m->setData(score, "95.5"));
    // The rejected text leaves the stored 95.5 as it was, as the query below confirms.
    EXPECT_FALSE(m->setData(score, "abc"));  // a score must be a number
    EXPECT_EQ(db->scalar("select `语文` from xscj where `学号`='1'")->toDouble(), 95.5);
    EXPECT_TRUE(m->removeRows(1, 1));
    EXPECT_EQ(db->rowCount("xscj"), 1);
    grid.setLocked(true);
    // Once locked again, the grid refuses deletions, so the table still has one row.
    EXPECT_FALSE(m->removeRows(0, 1));
    EXPECT_EQ(db->rowCount("xscj"), 1);
}

// A hand-over only leaves when the next window is there; the window that
// could not leave takes up again what it let go and keeps its exit question.
TEST(WindowFlow, HandOverLeavesOnlyWhenTheNextWindowShows)
{
    // Starts from an empty registry, so Win::Trend is not registered at the first call.
    resetWindowFlow();
    QWidget from;
    from.show();
    setConfirmExit(&from, true);
    QStringList steps;
    auto letGo = [&] { steps << "let go"; };
    auto stay = [&] { steps << "stay"; };

    // Three cases in turn. Unregistered: false, and neither callback runs. A factory that returns
    // nullptr: letGo then stay, and from stays visible with its exit flag. A real window: only
    // letGo runs, and from is hidden with its exit flag cleared.
    EXPECT_FALSE(handOver(&from, Win::Trend, letGo, stay));  // not registered: nothing happens
    EXPECT_TRUE(steps.isEmpty());

    registerWindow(Win::Trend, [] { return nullptr; });  // registered, but cannot be made
    EXPECT_FALSE(handOver(&from, Win::Trend, letGo, stay));
    EXPECT_EQ(steps, (QStringList{"let go", "stay"}));
    EXPECT_TRUE(from.isVisible());
    EXPECT_TRUE(confirmExit(&from));

    steps.clear();
    registerWindow(Win::Trend, [] { return new QWidget; });
    EXPECT_TRUE(handOver(&from, Win::Trend, letGo, stay));
    EXPECT_EQ(steps, QStringList{"let go"});
    EXPECT_FALSE(from.isVisible());
    EXPECT_FALSE(confirmExit(&from));
    ASSERT_NE(openWindow(Win::Trend), nullptr);
    // The test deletes the window the hand-over made before the registry is reset.
    delete openWindow(Win::Trend);
    resetWindowFlow();
}

// The exit question: only with the exit flag on, No keeps the window, Yes
// closes the companion windows; closeWithoutQuestion never asks.
TEST(WindowFlow, ExitQuestionAndQuietClose)
{
    test::ScriptedPrompter p;
    resetWindowFlow();
    registerWindow(Win::Find, [] { return new QWidget; });
    // A QPointer, so the later checks can tell whether the Find window still exists.
    QPointer<QWidget> find = showWindow(Win::Find);
    ASSERT_TRUE(find);
    QWidget w;

    QCloseEvent quiet;
    // Without the exit flag, a close counts as a hand-over: the event is accepted, no box is
    // shown, and closeAsksExit returns false.
    EXPECT_FALSE(closeAsksExit(&w, &quiet, ExitQuestion::Program));  // flag off: a hand-over
    EXPECT_TRUE(quiet.isAccepted());
    EXPECT_TRUE(p.boxes.isEmpty());

    setConfirmExit(&w, true);
    p.no();
    QCloseEvent kept;
    // Answering No ignores the close event, and the companion Find window stays visible.
    EXPECT_FALSE(closeAsksExit(&w, &kept, ExitQuestion::Program));
    EXPECT_FALSE(kept.isAccepted());
    EXPECT_TRUE(find->isVisible());
    // The help window and any other window go with 是 too, without asking.
    HelpWindow::instance()->show();
    ASSERT_TRUE(HelpWindow::current()->isVisible());
    QWidget other;
    setConfirmExit(&other, true);
    other.show();
    p.yes();
    QCloseEvent ends;
    // Answering Yes ends the program: the event is accepted, and Find, the help window and the
    // other flagged window are all hidden. The two recorded boxes are the Program question
    // answered No and the Start question answered Yes.
    EXPECT_TRUE(closeAsksExit(&w, &ends, ExitQuestion::Start));
    EXPECT_TRUE(ends.isAccepted());
    EXPECT_FALSE(find->isVisible());
    EXPECT_FALSE(HelpWindow::current() && HelpWindow::current()->isVisible());
    EXPECT_FALSE(other.isVisible());
    ASSERT_EQ(p.boxes.size(), 2);
    EXPECT_EQ(p.boxes[0].title, "操作提示");
    EXPECT_EQ(p.boxes[0].text, exitQuestionText(ExitQuestion::Program));
    EXPECT_EQ(p.boxes[1].text, "您现在确实要退出“Qorvane”程序吗？");

    // The start window closed by the main window: no question.
    p.clear();
    registerWindow(Win::Start, [] { return new Frmks; });
    QPointer<QWidget> start = showWindow(Win::Start);
    ASSERT_TRUE(start && confirmExit(start));
    closeWithoutQuestion(Win::Start);
    EXPECT_FALSE(start && start->isVisible());
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join(" / ").toStdString();
    // Posted DeferredDelete events are delivered so that any window scheduled for deletion is gone
    // before the registry is reset.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    resetWindowFlow();
}

TEST(QtDialogs, TheInputBoxIsWideEnoughForAPrintTitle)
{
    const QString title = "某某市第一中学2026届高三年级第一学期期中考试成绩分析对比表";
    auto d = makeInputDialog(nullptr, "打印标题", "请输入打印的标题：", title);
    d->show();
    // processEvents lets the layout run, so the widths checked below are the laid-out ones.
    QCoreApplication::processEvents();
    const auto edits = d->findChildren<QLineEdit *>();
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits[0]->text(), title);
    // At least 480 pixels so that a long print title like this one shows in the edit.
    EXPECT_GE(edits[0]->width(), 480);
    EXPECT_GE(d->width(), InputBoxWidth);
    EXPECT_EQ(d->windowTitle(), "打印标题");
    EXPECT_EQ(d->labelText(), "请输入打印的标题：");
    EXPECT_EQ(d->okButtonText(), "确定");
    EXPECT_EQ(d->cancelButtonText(), "取消");
}

TEST(QtDialogs, FileDialogsAreQtsOwnInChineseWithTheFiltersAsWritten)
{
    struct Case {
        bool save;
        QString filter;
        int index;
        QStringList shown;
    };
    // Filters are written as label|pattern pairs and only the labels appear in the list. index
    // counts from 1: index 2 selects the second label, which is combo index 1.
    const QList<Case> cases = {
        {false, "所有文件(all files)|*.*|成绩单文件(*.mdb)|*.mdb", 2, {"所有文件(all files)", "成绩单文件(*.mdb)"}},
        {true, "所有文件(all files)|*.*|EXCEL文件(*.xls)|*.xls|EXCEL 2007及以上文件(*.xlsx)|*.xlsx", 2,
         {"所有文件(all files)", "EXCEL文件(*.xls)", "EXCEL 2007及以上文件(*.xlsx)"}},
    };
    for (const Case &c : cases) {
        auto d = makeFileDialog(nullptr, c.save, "标题", c.filter, c.index, ".x");
        EXPECT_TRUE(d->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_TRUE(d->testOption(QFileDialog::HideNameFilterDetails));
        EXPECT_TRUE(d->testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_EQ(d->locale(), QLocale(QLocale::Chinese, QLocale::China));
        EXPECT_EQ(d->acceptMode(), c.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        EXPECT_EQ(d->windowTitle(), "标题");
        // The suffix is passed with a leading dot and stored without it.
        EXPECT_EQ(d->defaultSuffix(), "x");
        // What the teacher reads in the file-type list.
        auto *types = d->findChild<QComboBox *>("fileTypeCombo");
        ASSERT_NE(types, nullptr);
        QStringList shown;
        for (int i = 0; i < types->count(); ++i)
            shown << types->itemText(i);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(types->currentIndex(), c.index - 1);
        EXPECT_EQ(d->selectedNameFilter(), c.shown.at(c.index - 1));
    }
}

TEST(QtDialogs, ABoxAskedWhileBusyHasTheNormalPointerAndTheHourglassComesBack)
{
    QtPrompter real;
    // The wait cursor stands for a busy program while the boxes are asked.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QList<Qt::CursorShape> seen;
    // Each box runs its own modal loop, so the zero-delay timer fires inside it. It records the
    // override cursor in force and then closes the box.
    const auto answerNextBox = [&seen] {
        QTimer::singleShot(0, [&seen] {
            QWidget *box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            seen << QApplication::overrideCursor()->shape();
            box->close();
        });
    };
    answerNextBox();
    real.warn("操作提示", "密码错误！");
    answerNextBox();
    // Closing the question without picking an answer gives No, so ask returns false.
    EXPECT_FALSE(real.ask("操作提示", "继续吗？"));
    // Both boxes showed the arrow, and the wait cursor is back afterwards. The single
    // restoreOverrideCursor then empties the cursor stack, which shows the prompter left no extra
    // entry on it.
    EXPECT_EQ(seen, (QList<Qt::CursorShape>{Qt::ArrowCursor, Qt::ArrowCursor}));
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The list box offers exactly the items given, cannot be typed into, and
// answers the item picked; cancelling answers nothing.
TEST(QtDialogs, ChooseOffersTheItemsOnly)
{
    QtPrompter real;
    QStringList offered;
    bool editable = true;
    const auto answerNextBox = [&](bool accept) {
        QTimer::singleShot(0, [&, accept] {
            auto *box = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            offered = box->comboBoxItems();
            editable = box->isComboBoxEditable();
            auto *combo = box->findChild<QComboBox *>();
            ASSERT_NE(combo, nullptr);
            // Index 1 is picked so that the answer differs from the first item, which is the one
            // shown first.
            combo->setCurrentIndex(1);
            // Accepting returns the picked text; rejecting makes choose return nullopt.
            accept ? box->accept() : box->reject();
        });
    };
    answerNextBox(true);
    EXPECT_EQ(real.choose("指定工作表", "请指定：", {"Sheet1", "成绩"}), std::optional<QString>("成绩"));
    EXPECT_EQ(offered, (QStringList{"Sheet1", "成绩"}));
    EXPECT_FALSE(editable);
    answerNextBox(false);
    EXPECT_EQ(real.choose("指定工作表", "请指定：", {"Sheet1", "成绩"}), std::nullopt);
}

// A window that shows a box as soon as it is on screen, the way the exam
// preparation window warns about a missing room table.
class BoxAtOnce : public QWidget {
public:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        // The warning waits for the next turn of the event loop, so it comes just after the window
        // is shown.
        QTimer::singleShot(0, this, [] { prompter().warn("操作提示", "考场考号信息不存在"); });
    }
};

TEST(QtDialogs, ABoxShownRightAfterAHandOverNeverBelongsToTheWindowBeingClosed)
{
    QtPrompter real;
    // The real prompter is installed globally here and removed at the end, so later tests do not
    // get it.
    setPrompter(&real);
    registerWindow(Win::Main, [] { return new QWidget; });
    registerWindow(Win::ExamPrep, [] { return new BoxAtOnce; });
    QPointer<QWidget> from = showWindow(Win::Main);
    ASSERT_TRUE(from);
    from->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(from));

    // Closes the box once it is up, noting the window it belongs to.
    bool boxShown = false;
    QWidget *boxParent = nullptr;
    QTimer closer;
    // Polls every 5 ms for a modal box, since the box comes up at some unknown moment during the
    // hand-over.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            boxShown = true;
            boxParent = box->parentWidget();
            box->close();
        }
    });
    closer.start(5);
    ASSERT_TRUE(handOver(from, Win::ExamPrep));
    // On a desktop the window system's activation of the old window may still
    // arrive after it was hidden: it is the active window once more.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(from);
    QT_WARNING_POP
    ASSERT_EQ(QApplication::activeWindow(), from.data());
    // Waits up to five seconds until the box has been seen and closed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxShown && !QApplication::activeModalWidget(); }, 5000));
    closer.stop();
    EXPECT_TRUE(boxShown);
    // The box must have no parent or belong to the new window, and never to from, which is being
    // closed.
    EXPECT_TRUE(boxParent == nullptr || boxParent == openWindow(Win::ExamPrep));
    // The QPointer turns null once from has been deleted.
    EXPECT_TRUE(QTest::qWaitFor([&] { return from.isNull(); }, 5000));  // deleted as it closed

    delete openWindow(Win::ExamPrep);
    resetWindowFlow();
    setPrompter(nullptr);
}
