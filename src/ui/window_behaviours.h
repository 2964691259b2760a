// Small behaviours that recur in the windows: the busy banner, row striping,
// the calculator button, help pages and the exit question.
#pragma once

#include <QFrame>
#include <QString>

#include <memory>

class QLabel;
class QCheckBox;

namespace qv {

class ChartPanel;
class Database;

class DataGrid;

// The borderless banner "数据处理中，请稍后......" shown during long work.
class BusyBanner : public QFrame {
    Q_OBJECT
public:
    explicit BusyBanner(QWidget *parent);
    QLabel *Labelzt;
    // Centres the banner over its parent.
    void place();
};

// Shows the banner and the hourglass pointer and lets the screen repaint
// once; the destructor restores the pointer and hides the banner.
class BusyScope {
public:
    explicit BusyScope(BusyBanner *banner);
    ~BusyScope();
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    BusyBanner *banner_;
};

// Row striping of a grid ("给表配色").
void applyStriping(DataGrid *grid, bool on);
// Makes the check box "给表配色" (ticked) and ties it to the grids.
QCheckBox *makeStripingBox(QWidget *parent, const QList<DataGrid *> &grids, const QString &tooltip = {});

// 复制 of a chart: its picture to the clipboard, then chartCopiedText() as
// a notice. With nothing drawn yet, `nothingDrawn` is told instead; a
// clipboard that cannot take the picture is told.
void copyChartToClipboard(ChartPanel *chart, const QString &nothingDrawn);
QString chartCopiedText();

// Starts the desktop calculator; tells the user when none can be started.
void startCalculator();
// Opens a help page of the readme folder next to the program ("index.htm") in
// the program's own help window. A missing page opens nothing and is told in a
// warning. A page may name a part of itself ("wzf.htm#settings"): the help
// window opens there. Returns true when a page was opened.
bool openHelp(const QString &page);
// The full path of a help page.
QString helpPagePath(const QString &page);

// The green commands of the start window: green, red under the pointer
// (`pointerOver`). A disabled command keeps dark text on a pale green and
// does not turn red.
QString greenCommandStyle(bool pointerOver);

// Enables or disables a command. A disabled one tells in its tooltip what
// makes it available (`need`, e.g. 请先按“生成统计表”); enabled, it shows its
// own tooltip again.
void enableCommand(QWidget *command, bool on, const QString &need);

// Gives a window the size it asks for, made smaller where the screen is
// smaller (room left for the title bar and frame), and keeps it on the
// screen.
void fitToScreen(QWidget *window, QSize wanted);

// A window's own connection to the current grade database, opened on first
// use (and again after the window let it go); nullptr when it cannot be
// opened, which has then been told in a 操作提示 box.
Database *windowConnection(std::unique_ptr<Database> &db);

// Converts the old screen measure (twips) to pixels at 96 dpi.
constexpr int twips(int t) { return t / 15; }

}  // namespace qv
