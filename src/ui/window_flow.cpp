/*
 * Keeps two process-wide maps keyed by window kind: one holds how each kind is made, the other the
 * last window shown of each kind. showWindow fills the second, and every lookup, raise and close
 * goes through it. Hand-over switches off the leaving window's exit flag before the next window is
 * shown, and the close-event helpers read that flag to decide whether to ask before closing. A
 * single long-lived request object relays the other windows' requests to whichever main window is
 * connected to it.
 */
#include "ui/window_flow.h"

#include "ui/prompter.h"
#include "state/database.h"
#include "state/global_state.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHash>

namespace qv {

namespace {
QHash<int, WindowFactory> &factories()
{
    static QHash<int, WindowFactory> f;
    return f;
}
// QPointer entries turn null once their window is deleted, so a closed window reads as not open
// without its entry being erased.
QHash<int, QPointer<QWidget>> &windows()
{
    static QHash<int, QPointer<QWidget>> w;
    return w;
}

// The exit flag travels with its window, so a window made later at the same
// address never finds an old one.
const char *const ConfirmExitProperty = "qvConfirmExit";
}  // namespace

// Registering a kind again replaces its earlier factory.
void registerWindow(Win id, WindowFactory factory) { factories()[int(id)] = std::move(factory); }

bool isRegistered(Win id) { return factories().contains(int(id)); }

QWidget *showWindow(Win id)
{
    auto it = factories().find(int(id));
    // An empty factory counts for isRegistered but still yields nullptr here, so handOver then
    // runs letGo and afterwards stay.
    if (it == factories().end() || !*it)
        return nullptr;
    QWidget *w = (*it)();
    if (!w)
        return nullptr;
    // With delete-on-close, the stored QPointer goes null when the window closes, which is how
    // openWindow sees it gone.
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    // Replaces any earlier entry, so an older window of this kind still open is no longer tracked.
    windows()[int(id)] = w;
    w->show();
    return w;
}

QWidget *showBeside(Win id)
{
    if (QWidget *w = openWindow(id)) {
        bringForward(id);
        return w;
    }
    return showWindow(id);
}

void bringForward(Win id)
{
    if (QWidget *w = openWindow(id)) {
        w->raise();
        w->activateWindow();
    }
}

QWidget *openWindow(Win id)
{
    auto it = windows().find(int(id));
    return it == windows().end() ? nullptr : it->data();
}

void closeCompanionWindows()
{
    for (Win id : {Win::ClassChart, Win::Trend, Win::RankSegments, Win::StudentCompare, Win::Find, Win::Teacher,
                   Win::PositionSettings, Win::SingleSubject, Win::Progress, Win::Borderline}) {
        if (QWidget *w = openWindow(id))
            w->close();
    }
}

void resetWindowFlow()
{
    // Only forgets: windows already open stay open.
    factories().clear();
    windows().clear();
}

bool handOver(QWidget *from, Win next, const std::function<void()> &letGo, const std::function<void()> &stay)
{
    if (!isRegistered(next))
        return false;
    // Kept so a failed show can put the flag back.
    const bool asked = confirmExit(from);
    // Runs before the next window is made, so its factory never meets what letGo releases still
    // held.
    if (letGo)
        letGo();
    // With the flag off, closeAsksExit accepts from's close at the end without a question.
    setConfirmExit(from, false);
    if (!showWindow(next)) {
        setConfirmExit(from, asked);
        if (stay)
            stay();
        return false;
    }
    // The leaving window closes only after the next one is shown.
    from->close();
    return true;
}

bool handOverHoldingDatabase(QWidget *from, Win next, std::unique_ptr<Database> &db,
                             const std::function<void()> &releaseGrids)
{
    // Capturing db and releaseGrids by reference holds because handOver calls both lambdas before
    // it returns.
    return handOver(
        from, next,
        [&] {
            releaseGrids();
            db.reset();
        },
        [&] {
            // On DbError db stays null, since letGo already reset it.
            try {
                db = openCurrent();
            } catch (const DbError &) {
            }
        });
}

void setConfirmExit(QWidget *window, bool on)
{
    if (window)
        window->setProperty(ConfirmExitProperty, on);
}

// A property never set gives an invalid QVariant, whose toBool is false.
bool confirmExit(const QWidget *window) { return window && window->property(ConfirmExitProperty).toBool(); }

QString exitQuestionText(ExitQuestion question)
{
    if (question == ExitQuestion::Start)
        return QStringLiteral("您现在确实要退出“Qorvane”程序吗？");
    return QStringLiteral(
        "您现在确实要完全退出“Qorvane”程序吗？\n如果不是，就按“否”。如果是要切换页面，就选择“回到 X X 页面”功能。");
}

bool closeAsksExit(QWidget *window, QCloseEvent *event, ExitQuestion question)
{
    if (!confirmExit(window)) {
        event->accept();
        return false;
    }
    if (!prompter().ask(QStringLiteral("操作提示"), exitQuestionText(question))) {
        event->ignore();
        return false;
    }
    closeCompanionWindows();
    // Every other window goes too (the help window above all, which would
    // keep the program running), without a question of its own.
    QList<QPointer<QWidget>> others;
    // Gathered as QPointers before any close, because closing one window can delete another; the
    // null check below skips those.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != window && w->isVisible())
            others << w;
    for (const QPointer<QWidget> &w : others) {
        if (!w)
            continue;
        setConfirmExit(w, false);
        w->close();
    }
    event->accept();
    return true;
}

bool closeAsksToClose(QCloseEvent *event, bool byCommand)
{
    // A close() made by the program is not spontaneous, so only the close box or byCommand asks.
    if ((byCommand || event->spontaneous()) &&
        !prompter().ask(QStringLiteral("操作提示"), QStringLiteral("您现在确实要关闭当前窗口吗？"))) {
        event->ignore();
        return false;
    }
    event->accept();
    return true;
}

void closeWithoutQuestion(Win id)
{
    if (QWidget *w = openWindow(id)) {
        setConfirmExit(w, false);
        w->close();
    }
}

MainWindowRequests &mainWindowRequests()
{
    // Made once and kept for the life of the program: windows connect to it
    // and go, it stays.
    static auto *requests = new MainWindowRequests;
    return *requests;
}

// With no main window connected the emit reaches no one.
void showTableInMainGrid(const QString &table) { Q_EMIT mainWindowRequests().showTableRequested(table); }

void showRowInMainWindow(qint64 rowid) { Q_EMIT mainWindowRequests().showRowRequested(rowid); }

void refreshMainGrid() { Q_EMIT mainWindowRequests().refreshRequested(); }

}  // namespace qv
