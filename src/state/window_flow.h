// Hand-overs between windows. A window that hands over shows the next one
// through this registry and closes itself; the programs register how each
// window is made, so a window never needs to know another window's class.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

namespace qv {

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
};

using WindowFactory = std::function<QWidget *()>;

void registerWindow(Win id, WindowFactory factory);
bool isRegistered(Win id);
// Makes the window, shows it and returns it (nullptr when not registered).
QWidget *showWindow(Win id);
// A window opened beside another: brought forward when it is open already,
// otherwise made and shown. One of each kind.
QWidget *showBeside(Win id);
// The open window of that kind, if any.
QWidget *openWindow(Win id);
// Closes the windows opened beside the start or main window (the companions
// closed when the program ends).
void closeCompanionWindows();
// Forgets every factory and window (tests).
void resetWindowFlow();

}  // namespace qv
