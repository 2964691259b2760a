/*
 * Keeps two registries keyed by window kind: the factories the programs register, and the last
 * window each kind made. showWindow makes and tracks a window, and showBeside reuses the tracked
 * one. The tracked pointers are QPointers, so they empty themselves when a window is deleted.
 */
#include "state/window_flow.h"

#include <QHash>

namespace qv {

namespace {
QHash<int, WindowFactory> &factories()
{
    static QHash<int, WindowFactory> f;
    return f;
}
QHash<int, QPointer<QWidget>> &windows()
{
    static QHash<int, QPointer<QWidget>> w;
    return w;
}
}  // namespace

void registerWindow(Win id, WindowFactory factory) { factories()[int(id)] = std::move(factory); }

bool isRegistered(Win id) { return factories().contains(int(id)); }

QWidget *showWindow(Win id)
{
    auto it = factories().find(int(id));
    if (it == factories().end() || !*it)
        return nullptr;
    QWidget *w = (*it)();
    if (!w)
        return nullptr;
    // Closing deletes the window, which clears its QPointer, so openWindow then gives nullptr.
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    windows()[int(id)] = w;
    w->show();
    return w;
}

QWidget *showBeside(Win id)
{
    if (QWidget *w = openWindow(id)) {
        w->raise();
        w->activateWindow();
        return w;
    }
    return showWindow(id);
}

QWidget *openWindow(Win id)
{
    auto it = windows().find(int(id));
    return it == windows().end() ? nullptr : it->data();
}

void closeCompanionWindows()
{
    for (Win id : {Win::ClassChart, Win::Trend, Win::RankSegments, Win::StudentCompare, Win::Find, Win::Teacher,
                   Win::PositionSettings, Win::SingleSubject}) {
        if (QWidget *w = openWindow(id))
            w->close();
    }
}

void resetWindowFlow()
{
    // Open windows are only forgotten, not closed.
    factories().clear();
    windows().clear();
}

}  // namespace qv
