/*
 * Helpers shared by the windows. BusyBanner and BusyScope work as a pair: the scope sets the wait
 * pointer, centres and paints the banner and handles pending non-input events, and its destructor
 * hides the banner and restores the pointer, so a scope must live across the whole long task.
 * enableCommand keeps a command's own tooltip in a dynamic property while a reason stands in for
 * it. The chart, calculator, help and connection helpers tell the user of a failure through the
 * prompter.
 */
#include "ui/window_behaviours.h"

#include "ui/chart_panel.h"
#include "ui/data_grid.h"
#include "ui/help_window.h"
#include "ui/prompter.h"
#include "state/database.h"
#include "state/global_state.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>

namespace qv {

BusyBanner::BusyBanner(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Framezt"));
    setFrameShape(QFrame::NoFrame);
    // Without auto-fill the Window colour set in the palette below would not be painted behind the
    // label.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 192));
    setPalette(pal);
    Labelzt = new QLabel(QStringLiteral("数据处理中，请稍后......"), this);
    Labelzt->setObjectName(QStringLiteral("Labelzt"));
    QFont f = Labelzt->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    Labelzt->setFont(f);
    Labelzt->setStyleSheet(QStringLiteral("color: rgb(255,0,0)"));
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(24, 16, 24, 16);
    l->addWidget(Labelzt);
    // Hidden until a BusyScope shows it.
    hide();
}

void BusyBanner::place()
{
    // adjustSize first, so width() and height() are the current size. With a parent of 800×600 and
    // a banner of 300×80 the banner moves to (250, 260).
    adjustSize();
    if (QWidget *p = parentWidget())
        move((p->width() - width()) / 2, (p->height() - height()) / 2);
}

BusyScope::BusyScope(BusyBanner *banner) : banner_(banner)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (banner_) {
        banner_->place();
        banner_->raise();
        banner_->show();
        // Painted at once, because the event loop is not run while the long work goes on.
        banner_->repaint();
    }
    // Pending paint events are handled, but clicks and keys are left waiting, so the user cannot
    // start anything while busy.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

BusyScope::~BusyScope()
{
    if (banner_)
        banner_->hide();
    // Pops the one pointer the constructor pushed, so nested scopes unwind in order.
    QApplication::restoreOverrideCursor();
}

QString greenCommandStyle(bool pointerOver)
{
    // %1 becomes red when the pointer is over the command, green otherwise; the disabled rule has
    // no placeholder and so never turns red.
    return QStringLiteral("QPushButton:enabled { background-color: %1; }"
                          "QPushButton:disabled { background-color: rgb(204,238,204); color: rgb(64,64,64); }")
        .arg(pointerOver ? QStringLiteral("rgb(255,0,0)") : QStringLiteral("rgb(0,255,0)"));
}

void enableCommand(QWidget *command, bool on, const QString &need)
{
    if (!command)
        return;
    // The command's own tooltip is kept while the reason stands in for it.
    static const char *const OwnTip = "qv_ownToolTip";
    static const char *const NeedTip = "qv_needToolTip";
    // True when the current tooltip is a reason set here. Then the stored own tooltip must not be
    // overwritten by it. Example: own tip "A", disabled with "B", then disabled again with "C":
    // the own tip stays "A", and enabling shows "A".
    const bool showsNeed = command->property(NeedTip).isValid() && command->toolTip() == command->property(NeedTip).toString();
    if (!showsNeed)
        command->setProperty(OwnTip, command->toolTip());
    command->setEnabled(on);
    if (on) {
        command->setToolTip(command->property(OwnTip).toString());
        // The reason is forgotten, so a tooltip set later by other code counts as the command's
        // own at the next call.
        command->setProperty(NeedTip, QVariant());
    } else {
        command->setToolTip(need);
        command->setProperty(NeedTip, need);
    }
}

void fitToScreen(QWidget *window, QSize wanted)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window->resize(wanted);
        return;
    }
    // The title bar and the frame of a window, which its size leaves out.
    constexpr int Sides = 16, TitleAndBottom = 40;
    const QRect area = screen->availableGeometry();
    const QSize room(area.width() - Sides, area.height() - TitleAndBottom);
    // The wanted size is shrunk to the room, but not below the minimum size hint, itself capped by
    // the room. With an available area of 1366×728 the room is 1350×688, and a wanted 1400×800
    // becomes 1350×688.
    window->resize(wanted.boundedTo(room).expandedTo(window->minimumSizeHint().boundedTo(room)));
    QPoint at = window->pos();
    // x stays between the left edge and the last position at which the window and its frame fit.
    // qMax keeps that bound valid when the window is wider than the area. y follows the same rule.
    at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - window->width() - Sides)));
    at.setY(qBound(area.top(), at.y(), qMax(area.top(), area.bottom() - window->height() - TitleAndBottom)));
    window->move(at);
}

void applyStriping(DataGrid *grid, bool on)
{
    if (!grid)
        return;
    grid->setStriped(on);
    QPalette pal = grid->view()->palette();
    // Off, AlternateBase takes the Base colour, so alternate rows no longer stand out.
    pal.setColor(QPalette::AlternateBase, on ? QColor(230, 255, 210) : pal.color(QPalette::Base));
    grid->view()->setPalette(pal);
    // The header colour applies only while striped; an empty sheet removes it.
    grid->view()->setStyleSheet(on ? QStringLiteral("QHeaderView::section { background-color: rgb(128,255,0); }")
                                   : QString());
}

QCheckBox *makeStripingBox(QWidget *parent, const QList<DataGrid *> &grids, const QString &tooltip)
{
    auto *box = new QCheckBox(QStringLiteral("给表配色"), parent);
    box->setObjectName(QStringLiteral("Checkps"));
    box->setChecked(true);
    if (!tooltip.isEmpty())
        box->setToolTip(tooltip);
    // The grids are striped at once to match the ticked box.
    for (DataGrid *g : grids)
        applyStriping(g, true);
    // The box is the context object, so the connection ends when the box is destroyed.
    QObject::connect(box, &QCheckBox::toggled, box, [grids](bool on) {
        for (DataGrid *g : grids)
            applyStriping(g, on);
    });
    return box;
}

QString chartCopiedText() { return QStringLiteral("图表已经复制到剪贴板，可以粘贴到WORD、EXCEL等程序中。"); }

void copyChartToClipboard(ChartPanel *chart, const QString &nothingDrawn)
{
    const QString tip = QStringLiteral("操作提示");
    // With no chart data the clipboard is not tried; only the caller's notice is shown.
    if (chart->data().isEmpty()) {
        prompter().notice(tip, nothingDrawn);
        return;
    }
    if (!chart->copyToClipboard()) {
        prompter().warn(tip, QStringLiteral("图表没有能复制到剪贴板。"));
        return;
    }
    prompter().info(tip, chartCopiedText());
}

void startCalculator()
{
#ifdef Q_OS_WIN
    // On Windows, fixed paths on several drives are tried in order. Elsewhere, program names are
    // searched for on the executable path.
    const QStringList tries = {QStringLiteral("C:\\WINDOWS\\system32\\calc.exe"),
                               QStringLiteral("D:\\WINDOWS\\system32\\calc.exe"),
                               QStringLiteral("E:\\WINDOWS\\system32\\calc.exe"),
                               QStringLiteral("F:\\WINDOWS\\system32\\calc.exe")};
#else
    const QStringList tries = {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
                               QStringLiteral("galculator"), QStringLiteral("mate-calc"),
                               QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")};
#endif
    for (const QString &program : tries) {
        const QString found = QFileInfo(program).isAbsolute() ? program : QStandardPaths::findExecutable(program);
        // findExecutable gives empty text when it finds nothing; absolute paths are checked on
        // disk.
        if (found.isEmpty() || !QFileInfo::exists(found))
            continue;
        // The first program that starts ends the search; a failed start moves on to the next.
        if (QProcess::startDetached(found, {}))
            return;
    }
    // Reached only after every candidate failed.
    prompter().warn(QStringLiteral("操作提示"), QStringLiteral("53:找不到文件。本机上没有找到可以启动的计算器程序。"));
}

QString helpPagePath(const QString &page)
{
    // Help pages live in the readme folder under gs().ProgramFolder.
    return QDir(gs().ProgramFolder).filePath(QStringLiteral("readme/") + page);
}

bool openHelp(const QString &pageAndPart)
{
    // Split at the first '#': "wzf.htm#settings" gives page "wzf.htm" and part "settings"; without
    // '#' the part is empty.
    const qsizetype hash = pageAndPart.indexOf(QLatin1Char('#'));
    const QString page = hash < 0 ? pageAndPart : pageAndPart.left(hash);
    const QString part = hash < 0 ? QString() : pageAndPart.mid(hash + 1);
    const QString path = helpPagePath(page);
    // A missing file is told with native separators, and the help window is not touched.
    if (!QFileInfo::exists(path)) {
        prompter().warn(QStringLiteral("警告"),
                        QStringLiteral("找不到帮助文件“%1”。\n请检查程序目录下的 readme 文件夹是否完整，必要时重新安装本程序。")
                            .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    HelpWindow::instance()->showPage(path, part);
    return true;
}

Database *windowConnection(std::unique_ptr<Database> &db)
{
    // A connection is opened only when the pointer is empty, so an existing one is reused. After a
    // failure the pointer stays empty and the next call tries again.
    if (!db) {
        try {
            db = openCurrent();
        } catch (const DbError &e) {
            prompter().warn(QStringLiteral("操作提示"), e.text());
            return nullptr;
        }
    }
    return db.get();
}

}  // namespace qv
