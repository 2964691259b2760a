/*
 * Shows the start window: six command buttons, the first four each paired with a picture and a
 * hidden help-hint picture, and a greeting that a timer clears. Event filters give hover feedback.
 * Entering a button highlights it. Entering a picture swaps in its hint, and releasing the mouse
 * on a hint opens that hint's help page. allGreen resets everything whenever the window itself
 * gets a mouse move. Each command that succeeds hands control to the next window through handOver.
 */
#include "start/frmks.h"

#include "ui/prompter.h"
#include "ui/window_behaviours.h"
#include "state/global_state.h"
#include "start/import_commands.h"
#include "start/open_existing.h"
#include "start/password_target.h"
#include "ui/window_flow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace qv {

namespace {
const QString FileFilter = QStringLiteral("所有文件(all files)|*.*|成绩单文件(*.mdb)|*.mdb");
const QString HintTip = QStringLiteral("点击我，学习如何使用这个功能吧！");

// Mouse tracking lets move events reach the event filter without a pressed button.
QPushButton *button(QWidget *parent, const char *name, const QString &text, const QString &tip)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    b->setMinimumSize(200, 40);
    b->setMouseTracking(true);
    return b;
}

// Clickable pictures are the help hints; they start hidden and appear only when the pointer enters
// their partner.
QLabel *picture(QWidget *parent, const char *name, QStyle::StandardPixmap icon, bool clickable)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setPixmap(parent->style()->standardIcon(icon).pixmap(32, 32));
    l->setFixedSize(36, 36);
    l->setMouseTracking(true);
    if (clickable) {
        l->setToolTip(HintTip);
        l->setCursor(Qt::PointingHandCursor);
        l->hide();
    }
    return l;
}
}  // namespace

Frmks::Frmks(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Frmks"));
    setWindowTitle(QStringLiteral("QorvaneV4.11"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setMouseTracking(true);

    Command1 = button(this, "Command1", QStringLiteral("新建成绩单"), QStringLiteral("完全新建一个成绩数据库。"));
    Command2 = button(this, "Command2", QStringLiteral("打开原有数据"), QStringLiteral("打开由本程序创建的原有数据。"));
    Commanddr = button(this, "Commanddr", QStringLiteral("新建：从EXCEL文件导入"),
                       QStringLiteral("从一个包含学生姓名、学号和成绩的EXCEL文件导入数据。"));
    Commandcscdr = button(this, "Commandcscdr", QStringLiteral("新建：从ACCESS文件导入"),
                          QStringLiteral("从一个由别的程序生成的ACCESS数据文件中导入学生成绩数据。"));
    Commandpwd = button(this, "Commandpwd", QStringLiteral("加密/解密"),
                        QStringLiteral("给Access数据库(.mdb文件)加个密码或解除原有密码。"));
    Command4 = button(this, "Command4", QStringLiteral("帮助"), QString());
    // The first four entries line up with the four picture pairs in the grid loop, and eventFilter
    // uses this list to tell the command buttons apart.
    buttons_ = {Command1, Command2, Commanddr, Commandcscdr, Commandpwd, Command4};

    Imagexj = picture(this, "Imagexj", QStyle::SP_FileIcon, false);
    Imagedk = picture(this, "Imagedk", QStyle::SP_DirOpenIcon, false);
    Imageexcel = picture(this, "Imageexcel", QStyle::SP_FileDialogDetailedView, false);
    Imageaccess = picture(this, "Imageaccess", QStyle::SP_DriveHDIcon, false);
    Imagexj2 = picture(this, "Imagexj2", QStyle::SP_DialogHelpButton, true);
    Imagedk2 = picture(this, "Imagedk2", QStyle::SP_DialogHelpButton, true);
    Imageexcel2 = picture(this, "Imageexcel2", QStyle::SP_DialogHelpButton, true);
    Imageaccess2 = picture(this, "Imageaccess2", QStyle::SP_DialogHelpButton, true);

    Label6 = new QLabel(QStringLiteral("老师，您辛苦了!"), this);
    Label6->setObjectName(QStringLiteral("Label6"));
    QFont f = Label6->font();
    f.setPointSize(f.pointSize() + 8);
    f.setBold(true);
    Label6->setFont(f);
    Label6->setAlignment(Qt::AlignCenter);
    Label6->setMinimumHeight(48);

    auto *grid = new QGridLayout;
    const QList<QPair<QLabel *, QLabel *>> pics = {
        {Imagexj, Imagexj2}, {Imagedk, Imagedk2}, {Imageexcel, Imageexcel2}, {Imageaccess, Imageaccess2}};
    // A picture and its hint share one grid cell, so only the shown one of each pair is visible.
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(pics[i].first, i, 0);
        grid->addWidget(pics[i].second, i, 0);
        grid->addWidget(buttons_[i], i, 1);
    }
    grid->addWidget(Commandpwd, 4, 1);
    grid->addWidget(Command4, 5, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label6);
    layout->addLayout(grid);
    layout->setContentsMargins(40, 20, 40, 30);
    layout->setSpacing(12);

    // The banner is passed to the import and open helpers.
    Framezt = new BusyBanner(this);

    // Load, in order.
    Framezt->hide();
    setConfirmExit(this, true);
    // The program folder goes into global state and ImportPending starts false before any command
    // runs.
    gs().ProgramFolder = QCoreApplication::applicationDirPath();
    gs().ImportPending = false;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(230, 250, 230));
    setPalette(pal);
    setAutoFillBackground(true);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(2000);
    // The timer keeps firing every 2000 ms, but only its first tick changes the label.
    connect(Timer1, &QTimer::timeout, this, [this] { Label6->setText(QString()); });
    Timer1->start();

    // Filters on every button and all eight pictures route their hover and click events through
    // eventFilter.
    for (QPushButton *b : buttons_)
        b->installEventFilter(this);
    for (const auto &p : pics) {
        p.first->installEventFilter(this);
        p.second->installEventFilter(this);
    }
    // Starts in the base state: plain button style, plain pictures shown, hints hidden.
    allGreen();

    connect(Command1, &QPushButton::clicked, this, &Frmks::newDatabase);
    connect(Command2, &QPushButton::clicked, this, &Frmks::openDatabase);
    connect(Command4, &QPushButton::clicked, this, [] { openHelp(QStringLiteral("index.htm")); });
    connect(Commandpwd, &QPushButton::clicked, this, [this] {
        if (choosePasswordTarget())
            handOver(this, Win::Password);
    });
    connect(Commanddr, &QPushButton::clicked, this, [this] {
        if (importFromSheet(Framezt))
            handOver(this, Win::CourseSettings);
    });
    connect(Commandcscdr, &QPushButton::clicked, this, [this] {
        if (importFromDatabase(Framezt))
            handOver(this, Win::CourseSettings);
    });

    resize(sizeHint().expandedTo(QSize(420, 420)));
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void Frmks::newDatabase()
{
    auto path = prompter().saveFile(QStringLiteral("新建一个成绩单数据库，,请为它命个名吧。"), FileFilter, 2,
                                    QStringLiteral(".mdb"));
    // Cancelling or giving an empty name does nothing.
    if (!path || path->isEmpty())
        return;
    // An existing path is refused instead of being overwritten.
    if (QFileInfo::exists(*path)) {
        prompter().warn(QStringLiteral("操作提示"), QStringLiteral("你新建的文件已经存在，请更换一个新的！"));
        return;
    }
    // The new path becomes the current database before the course settings window takes over.
    gs().useDatabase(*path, openmode::New);
    handOver(this, Win::CourseSettings);
}

void Frmks::openDatabase()
{
    auto path = prompter().openFile(QString(), FileFilter, 2, QStringLiteral(".mdb"));
    if (!path || path->isEmpty())
        return;
    // Hands over to the main window only when the open helper returns true.
    if (openExistingGradeDatabase(*path, Framezt))
        handOver(this, Win::Main);
}

void Frmks::closeEvent(QCloseEvent *event) { closeAsksExit(this, event, ExitQuestion::Start); }

void Frmks::paintEvent(QPaintEvent *)
{
    // A gradient from white at the top to green at 5000 twips.
    QPainter p(this);
    // Draws 501 horizontal lines at twips(0), twips(10) and so on up to twips(5000). a = i / 3 in
    // integer division, so the colour steps once every three lines, from (255,255,255) at i=0 to
    // (89,255,89) at i=500.
    for (int i = 0; i <= 500; ++i) {
        const int a = i / 3;
        p.setPen(QColor(255 - a, 255, 255 - a));
        const int y = twips(10 * i);
        p.drawLine(0, y, width(), y);
    }
}

void Frmks::allGreen()
{
    for (QPushButton *b : buttons_)
        b->setStyleSheet(greenCommandStyle(false));
    Imagexj->show(), Imagexj2->hide();
    Imagedk->show(), Imagedk2->hide();
    Imageexcel->show(), Imageexcel2->hide();
    Imageaccess->show(), Imageaccess2->hide();
}

void Frmks::mouseMoveEvent(QMouseEvent *event)
{
    // Any mouse move the window itself receives resets all highlights and swapped pictures.
    allGreen();
    QWidget::mouseMoveEvent(event);
}

bool Frmks::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
        // Enter and MouseMove both highlight, so a button also lights up again after allGreen if
        // the pointer is still over it.
        if (auto *b = qobject_cast<QPushButton *>(watched); b && buttons_.contains(b)) {
            b->setStyleSheet(greenCommandStyle(true));
        } else {
            const QList<QPair<QLabel *, QLabel *>> pics = {
                {Imagexj, Imagexj2}, {Imagedk, Imagedk2}, {Imageexcel, Imageexcel2}, {Imageaccess, Imageaccess2}};
            for (const auto &p : pics) {
                // Only the plain picture of a pair starts the swap; once the hint shows, its own
                // events match no first entry, so it stays until allGreen.
                if (watched == p.first) {
                    p.first->hide();
                    p.second->show();
                }
            }
        }
    } else if (event->type() == QEvent::Leave) {
        if (auto *b = qobject_cast<QPushButton *>(watched); b && buttons_.contains(b))
            b->setStyleSheet(greenCommandStyle(false));
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // Only the four hint pictures have pages; a release on any other watched widget opens
        // nothing.
        static const QList<QPair<const char *, QString>> pages = {{"Imagexj2", QStringLiteral("index.htm")},
                                                                   {"Imagedk2", QStringLiteral("open.htm")},
                                                                   {"Imageexcel2", QStringLiteral("xjexcel.htm")},
                                                                   {"Imageaccess2", QStringLiteral("xjaccess.htm")}};
        for (const auto &[name, page] : pages)
            if (watched->objectName() == QLatin1String(name))
                openHelp(page);
    }
    // Events are still passed on, so the watched widgets handle them normally.
    return QWidget::eventFilter(watched, event);
}

}  // namespace qv
