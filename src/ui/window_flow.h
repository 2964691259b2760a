// The window registry: how windows hand over to each other, open companion
// windows beside themselves, ask the exit question, and reach the main
// window's grid. The programs register how each window is made, so a window
// never needs to know another window's class.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QCloseEvent;

namespace qv {

class Database;

enum class Win {
    Start,           // Frmks
    CourseSettings,  // Frmcjkc
    Main,            // Frmmain
    Analysis,        // Frmcjfx
    ExamPrep,        // Frmxyc
    Notices,         // grade notice window
    Password,        // password window
    // Windows opened beside another one:
    Find,
    SingleSubject,
    Teacher,
    PositionSettings,
    ClassChart,
    Trend,
    RankSegments,
    StudentCompare,
    ClassCompare,
    Positions,
    Progress,    // 进退步
    Borderline,  // 临界生
    LevelScores,    // 等级赋分
    LevelSettings,  // 等级赋分设置
};

using WindowFactory = std::function<QWidget *()>;

void registerWindow(Win id, WindowFactory factory);
bool isRegistered(Win id);
// Makes the window, shows it and returns it (nullptr when not registered).
QWidget *showWindow(Win id);
// A window opened beside another: brought forward when it is open already,
// otherwise made and shown. One of each kind.
QWidget *showBeside(Win id);
// Raises and activates the open window of that kind, if any.
void bringForward(Win id);
// The open window of that kind, if any.
QWidget *openWindow(Win id);
// Closes the windows opened beside the start or main window (the companions
// closed when the program ends).
void closeCompanionWindows();
// Forgets every factory and window (tests).
void resetWindowFlow();

// ---------------------------------------------------------------- hand-over

// Hands over from one window to the next. Nothing happens unless `next` is
// registered. Then `letGo` runs (the leaving window closes its grids and
// connection), the window's exit question is switched off, the next window
// is shown and `from` closes. When the next window cannot be made, `from`
// stays with its exit question as it was and `stay` runs to take up again
// what `letGo` let go. True when the next window is shown.
bool handOver(QWidget *from, Win next, const std::function<void()> &letGo = {},
              const std::function<void()> &stay = {});

// The hand-over of a window that holds the current grade database open:
// `releaseGrids` lets its grids go and `db` is closed; when the window stays,
// `db` is opened again (left closed if that fails: the window's commands then
// say so).
bool handOverHoldingDatabase(QWidget *from, Win next, std::unique_ptr<Database> &db,
                             const std::function<void()> &releaseGrids);

// ---------------------------------------------------------------- exit question

// The exit flag of a window (its ConfirmExit): while it is on, closing the
// window asks whether the program should end. Windows switch it on when
// they load and before their 退出 command closes them; a hand-over switches
// it off. Off for a window that never set it.
void setConfirmExit(QWidget *window, bool on);
bool confirmExit(const QWidget *window);

enum class ExitQuestion {
    Start,    // the start window: "您现在确实要退出“Qorvane”程序吗？"
    Program,  // the other windows: "您现在确实要完全退出“Qorvane”程序吗？" with the hint on switching pages
};
// The text a window asks with.
QString exitQuestionText(ExitQuestion question);

// What a window with an exit question does in its close event. With its exit
// flag off the window just closes (a hand-over) and false is returned.
// Otherwise the question is asked (title "操作提示"): No keeps the window
// open (the event is ignored, false); Yes closes the companion windows,
// accepts the event and returns true, after which the window lets go of
// what it holds.
bool closeAsksExit(QWidget *window, QCloseEvent *event, ExitQuestion question);

// What a window beside another does in its close event: the close box and
// its own close command (`byCommand`) ask "您现在确实要关闭当前窗口吗？"
// (title "操作提示"); a close made by the program (a hand-over, the program
// ending) does not. No keeps the window open: the event is ignored and false
// returned. Otherwise the event is accepted and true returned.
bool closeAsksToClose(QCloseEvent *event, bool byCommand);

// Closes the open window of that kind without its exit question.
void closeWithoutQuestion(Win id);

// ---------------------------------------------------------------- the main window's grid

// What the windows beside the main window ask of it. The main window
// connects to these signals while it is open; without a main window the
// requests go nowhere.
class MainWindowRequests : public QObject {
    Q_OBJECT
Q_SIGNALS:
    // Point the grid at a whole table, in table order, and show it.
    void showTableRequested(const QString &table);
    // Fill the entry fields from the xscj row with this rowid.
    void showRowRequested(qint64 rowid);
    // Read the grid's rows again.
    void refreshRequested();
};
MainWindowRequests &mainWindowRequests();

void showTableInMainGrid(const QString &table);
void showRowInMainWindow(qint64 rowid);
void refreshMainGrid();

}  // namespace qv
