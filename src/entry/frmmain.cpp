/*
 * Main grade entry window: a grid over xscj, entry fields for one student under it, and command
 * groups beside it. Students are reached two ways: a user click on the grid (GridClicked) loads
 * that row into the fields, while the grade cursor, cursorRows of xscj rowids with cursorPos an
 * index into it, is moved by the navigation commands, 添加, 修改 and 删除. Data work uses db_, this
 * window's own connection, and maintenance runs inside runDataWork, which shows the busy banner
 * and reports any DbError. Other windows reach the grid and fields through MainWindowRequests
 * signals, and eventFilter shows a ◆ beside the command under the pointer.
 */
#include "entry/frmmain.h"

#include "analysis/analysis_engine.h"

#include "entry/maintenance.h"
#include "entry/students.h"
#include "settings/school_dialogue.h"
#include "ui/data_grid.h"
#include "ui/prompter.h"
#include "ui/window_behaviours.h"
#include "ui/widgets.h"
#include "state/all_choice.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/numbers.h"
#include "state/schema.h"
#include "ui/window_flow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include <optional>

namespace qv {

// buildMenus mirrors buttons that buildUi creates, and load fills widgets both made, so the three
// run in this order.
Frmmain::Frmmain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Frmmain"));
    setWindowTitle(QStringLiteral("Qorvane V4.11"));
    buildUi();
    buildMenus();
    load();
    fitToScreen(this, QSize(1200, 760));
}

Frmmain::~Frmmain() = default;

void Frmmain::buildUi()
{
    auto *central = new QWidget(this);
    setCentralWidget(central);

    TDBGrid1 = named(new DataGrid(central), QStringLiteral("TDBGrid1"));
    Labelxxnj = named(new QLabel(QStringLiteral("Qorvane"), central), QStringLiteral("Labelxxnj"));
    // The header label is four points larger than the default font, and bold.
    QFont big = Labelxxnj->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    Labelxxnj->setFont(big);

    // 分类查看
    Frame1 = named(new QGroupBox(QStringLiteral("分类查看"), central), QStringLiteral("Frame1"));
    Optionsx = named(new QRadioButton(QStringLiteral("以记录序"), Frame1), QStringLiteral("Optionsx"));
    Optionxh = named(new QRadioButton(QStringLiteral("以学号序"), Frame1), QStringLiteral("Optionxh"));
    Optionjx = named(new QRadioButton(QStringLiteral("总分降序"), Frame1), QStringLiteral("Optionjx"));
    Optionkcjx = named(new QRadioButton(QStringLiteral("课程降序"), Frame1), QStringLiteral("Optionkcjx"));
    Optionsx->setChecked(true);
    Combokc = named(new QComboBox(Frame1), QStringLiteral("Combokc"));
    Label3 = named(new QLabel(QStringLiteral("班级"), Frame1), QStringLiteral("Label3"));
    Combobj = named(new QComboBox(Frame1), QStringLiteral("Combobj"));
    // Editable: a class can be typed as well as picked, and browse reads it through classOf.
    Combobj->setEditable(true);
    Cmdbrowse = makeButton(Frame1, "Cmdbrowse", QStringLiteral("查 看"), QStringLiteral("依据选项浏览。"));
    auto *f1 = new QGridLayout(Frame1);
    f1->addWidget(Optionsx, 0, 0);
    f1->addWidget(Optionxh, 0, 1);
    f1->addWidget(Optionjx, 1, 0);
    f1->addWidget(Optionkcjx, 1, 1);
    f1->addWidget(Combokc, 2, 0, 1, 2);
    // The course list keeps its place while hidden: choosing 课程降序 moves
    // nothing in the column.
    QSizePolicy kcPolicy = Combokc->sizePolicy();
    kcPolicy.setRetainSizeWhenHidden(true);
    Combokc->setSizePolicy(kcPolicy);
    f1->addWidget(Label3, 3, 0);
    f1->addWidget(Combobj, 3, 1);
    f1->addWidget(Cmdbrowse, 4, 0, 1, 2);

    // 成绩信息录入与修改
    Frame2 = named(new QGroupBox(QStringLiteral("成绩信息录入与修改"), central), QStringLiteral("Frame2"));
    // Label1[3] "班" follows the class box as its suffix.
    const QStringList caps = {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("班级"),
                              QStringLiteral("班")};
    for (int i = 0; i < 4; ++i)
        Label1[i] = named(new QLabel(caps[i], Frame2), QStringLiteral("Label1(%1)").arg(i));
    Textxh = named(new QLineEdit(Frame2), QStringLiteral("Textxh"));
    Textxm = named(new QLineEdit(Frame2), QStringLiteral("Textxm"));
    Combo1 = named(new QComboBox(Frame2), QStringLiteral("Combo1"));
    // Editable so showRow and gridRowChanged can show a stored 班级 as text; typedStudent reads the
    // class back from currentText.
    Combo1->setEditable(true);
    // Boxes as wide as what they hold: a student number of 12 digits, a name
    // of 6 characters, a class of two digits (or "12班").
    auto fitText = [](QLineEdit *e, const QString &sample) {
        const QMargins m = e->textMargins();
        const int frame = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e);
        // Width = advance of the sample + left and right text margins + the frame width on both
        // sides + 12 pixels of room; the box is fixed at that width.
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(sample) + m.left() + m.right() + 2 * frame + 12);
    };
    fitText(Textxh, QString(12, u'0'));
    fitText(Textxm, QString(6, QChar(0x6C49)));
    // The class box is fixed at about four characters wide.
    Combo1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Combo1->setMinimumContentsLength(4);
    Combo1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *f2 = new QGridLayout(Frame2);
    auto *idRow = new QHBoxLayout;
    idRow->addWidget(Label1[0]);
    idRow->addWidget(Textxh);
    idRow->addWidget(Label1[1]);
    idRow->addWidget(Textxm);
    idRow->addWidget(Label1[2]);
    idRow->addWidget(Combo1);
    idRow->addWidget(Label1[3]);
    idRow->addStretch();
    f2->addLayout(idRow, 0, 0, 1, 10);
    // Twenty course boxes in four grid rows of five label/box pairs: box i sits in grid row 1 + (i
    // / 5) * 2, its label at column (i % 5) * 2 and the box one to the right; e.g. i = 7 goes to
    // row 3, columns 4 and 5. load hides them all and shows one per course.
    for (int i = 0; i < 20; ++i) {
        Label2[i] = named(new QLabel(QStringLiteral("课程"), Frame2), QStringLiteral("Label2(%1)").arg(i));
        Text1[i] = named(new QLineEdit(Frame2), QStringLiteral("Text1(%1)").arg(i));
        Text1[i]->setMaximumWidth(70);
        f2->addWidget(Label2[i], 1 + (i / 5) * 2, i % 5 * 2);
        f2->addWidget(Text1[i], 1 + (i / 5) * 2, i % 5 * 2 + 1);
    }
    Label7 = named(new QLabel(QStringLiteral("提示"), Frame2), QStringLiteral("Label7"));
    Labjldq = named(new QLabel(Frame2), QStringLiteral("Labjldq"));
    Cmddyt = makeButton(Frame2, "Cmddyt", QStringLiteral("第一条"), QStringLiteral("移至第1条记录"));
    Cmdsyt = makeButton(Frame2, "Cmdsyt", QStringLiteral("上一条"), QStringLiteral("上一条"));
    Cmdxyt = makeButton(Frame2, "Cmdxyt", QStringLiteral("下一条"), QStringLiteral("下一条"));
    Cmdzhyt = makeButton(Frame2, "Cmdzhyt", QStringLiteral("最后一条"), QStringLiteral("移至最后1条记录"));
    Cmdlr = makeButton(Frame2, "Cmdlr", QStringLiteral("添加"), QStringLiteral("向成绩表中加一个学生成绩信息。"));
    Cmdedit = makeButton(Frame2, "Cmdedit", QStringLiteral("修改"), QStringLiteral("在成绩表中修改选定的一个学生成绩信息。"));
    Cmddel = makeButton(Frame2, "Cmddel", QStringLiteral("删除"), QStringLiteral("在成绩表中删除选定的一个学生成绩信息。"));
    Cmdfind = makeButton(Frame2, "Cmdfind", QStringLiteral("查找"));
    Command2 = makeButton(Frame2, "Command2", QStringLiteral("单科成绩录入"),
                      QStringLiteral("单科成绩录入，用于快速录入，试一下就知道了。"));
    Commandhebin = makeButton(Frame2, "Commandhebin", QStringLiteral("成绩合并"),
                          QStringLiteral("成绩合并。当多人分工录入成绩后，用于将所有成绩数据合并到一起。"));
    // Imagexj and Imagexj2 take turns: eventFilter swaps in the help icon Imagexj2 when the
    // pointer enters Imagexj, opens the help page on a press on it, and swaps back when the
    // pointer moves over Frame2.
    Imagexj = named(new QLabel(Frame2), QStringLiteral("Imagexj"));
    Imagexj->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(24, 24));
    Imagexj2 = named(new QLabel(Frame2), QStringLiteral("Imagexj2"));
    Imagexj2->setPixmap(style()->standardIcon(QStyle::SP_DialogHelpButton).pixmap(24, 24));
    Imagexj2->setToolTip(QStringLiteral("点击我，学习如何使用这个功能吧！"));
    Imagexj2->hide();
    auto *nav = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(Imagexj), static_cast<QWidget *>(Imagexj2),
                       static_cast<QWidget *>(Cmddyt), static_cast<QWidget *>(Cmdsyt), static_cast<QWidget *>(Cmdxyt),
                       static_cast<QWidget *>(Cmdzhyt), static_cast<QWidget *>(Cmdlr), static_cast<QWidget *>(Cmdedit),
                       static_cast<QWidget *>(Cmddel), static_cast<QWidget *>(Cmdfind),
                       static_cast<QWidget *>(Command2), static_cast<QWidget *>(Commandhebin)})
        nav->addWidget(w);
    // Label7 sums up the courses and Labjldq says which record the cursor shows; both span all ten
    // columns.
    f2->addWidget(Label7, 9, 0, 1, 10);
    f2->addWidget(Labjldq, 10, 0, 1, 10);
    f2->addLayout(nav, 11, 0, 1, 10);

    // 刷新修改
    Frame4 = named(new QGroupBox(QStringLiteral("刷新修改"), central), QStringLiteral("Frame4"));
    Command10 = makeButton(Frame4, "Command10", QStringLiteral("刷新总分"),
                       QStringLiteral("当总分不全或部分学科成绩有变动后，使用此功能来刷新总分。"));
    Command12 = makeButton(Frame4, "Command12", QStringLiteral("刷新班级"),
                       QStringLiteral("用我可将“学号”中包含的班级信息提取出来，正确填入“班级”栏。"));
    Commanddelall = makeButton(Frame4, "Commanddelall", QStringLiteral("清空成绩"),
                           QStringLiteral("将原始数据表中的成绩分数全部清空，并删除所有派生的分析表，只留下学号、姓名、班级和已有的设置表。"));
    // Two commands a row: the command column fits a 720-line screen.
    auto *f4 = new QGridLayout(Frame4);
    f4->addWidget(Command10, 0, 0);
    f4->addWidget(Command12, 0, 1);
    f4->addWidget(Commanddelall, 1, 0);

    // 设置选项
    Frame3 = named(new QGroupBox(QStringLiteral("设置选项"), central), QStringLiteral("Frame3"));
    Command13 = makeButton(Frame3, "Command13", QStringLiteral("课程设置"),
                       QStringLiteral("课程信息这是必须要设置的。并且所有项都要正确，否则程序将不能正常运行。"));
    Cmdteacher = makeButton(Frame3, "Cmdteacher", QStringLiteral("任课教师设置"),
                        QStringLiteral("用于设定本年级所有班级的任课教师信息。如果没有设置并不会影响程序的运行，只是“各班成绩对比”中加入任课教师信息功能不能应用。"));
    Cmdwzf = makeButton(Frame3, "Cmdwzf", QStringLiteral("位置分设置"),
                    QStringLiteral("用于设定位置分或等次的换算信息。如果没有设置并不会影响程序的运行，只是有些关于位置分的功能不能应用。"));
    Commandxxnj = makeButton(Frame3, "Commandxxnj", QStringLiteral("学校年级设置"),
                         QStringLiteral("用于设定所属学校和年级的信息。如果没有设置并不会影响程序的运行，只是有些功能不能应用。"));
    auto *f3 = new QGridLayout(Frame3);
    // Two settings commands per row: command i goes to row i / 2, column i % 2.
    const QList<QPushButton *> settings = {Command13, Cmdteacher, Cmdwzf, Commandxxnj};
    for (int i = 0; i < settings.size(); ++i)
        f3->addWidget(settings[i], i / 2, i % 2);

    // Main commands.
    Frame5 = named(new QGroupBox(central), QStringLiteral("Frame5"));
    Commandcjfx = makeButton(Frame5, "Commandcjfx", QStringLiteral("成绩分析"), QStringLiteral("对成绩表中的成绩进行详细的分析。"));
    Command5 = makeButton(Frame5, "Command5", QStringLiteral("准备下次考试"),
                      QStringLiteral("准备下一次考试将用到的考场、考号信息等一切用于大、中型考试的必备的内容。"));
    Commandexcel = makeButton(Frame5, "Commandexcel", QStringLiteral("导出为EXCEL文件"),
                          QStringLiteral("将左边你看见的表导出为EXCEL文件，方便你的习惯，并可完成更复杂的数据处理和打印能力。"));
    Commandprintpreview = makeButton(Frame5, "Commandprintpreview", QStringLiteral("打印 / 预览"),
                                 QStringLiteral("打印左边你看见的表。提供基本的打印功能，默认为A4纸张，也可用“导出为EXCEL文件”的功能，用EXCEL编辑后再打印。"));
    Command4 = makeButton(Frame5, "Command4", QStringLiteral("回 开始页"), QStringLiteral("回开始页"));
    Command9 = makeButton(Frame5, "Command9", QStringLiteral("退   出"), QStringLiteral("退出程序"));
    auto *f5 = new QVBoxLayout(Frame5);
    for (QPushButton *b : {Commandcjfx, Command5, Commandexcel, Commandprintpreview, Command4, Command9})
        f5->addWidget(b);

    Checkps = makeStripingBox(central, {TDBGrid1}, QStringLiteral("让表中的不同行呈现不同背景色"));
    Checkjs = named(new QCheckBox(QStringLiteral("锁定上表"), central), QStringLiteral("Checkjs"));
    Checkjs->setToolTip(QStringLiteral("锁定上表，避免无意间改动数据。"));
    Checkjs->setChecked(true);
    Labeljl = named(new QLabel(QStringLiteral("共 行"), central), QStringLiteral("Labeljl"));

    // One ◆ label per command in connectEntry's order; they are children of the central widget, so
    // showHighlight can place them beside a button in any group, and all start hidden.
    for (int i = 0; i < 24; ++i) {
        Labelcmdbj[i] = named(new QLabel(QStringLiteral("◆"), central), QStringLiteral("Labelcmdbj(%1)").arg(i));
        Labelcmdbj[i]->setStyleSheet(QStringLiteral("color: rgb(255,0,0);"));
        Labelcmdbj[i]->hide();
    }

    // BusyScope shows this banner while runDataWork and analyse do their work.
    Framezt = new BusyBanner(central);

    auto *under = new QHBoxLayout;
    under->addWidget(Checkps);
    under->addWidget(Checkjs);
    under->addStretch();
    under->addWidget(Labeljl);
    auto *left = new QVBoxLayout;
    left->addWidget(Labelxxnj);
    left->addWidget(TDBGrid1, 1);
    left->addLayout(under);
    left->addWidget(Frame2);
    // The command column is packed tightly enough to fit a 720-line screen.
    for (QGroupBox *g : {Frame1, Frame3, Frame4, Frame5}) {
        g->layout()->setSpacing(3);
        g->layout()->setContentsMargins(8, 4, 8, 6);
    }
    // Between two commands of a row there is room for the ◆ that marks the
    // command under the pointer.
    for (QGridLayout *g : {f3, f4})
        g->setHorizontalSpacing(Labelcmdbj[0]->sizeHint().width() + 4);
    auto *right = new QVBoxLayout;
    right->setSpacing(4);
    right->addWidget(Frame1);
    right->addWidget(Frame3);
    right->addWidget(Frame4);
    right->addWidget(Frame5);
    right->addStretch();
    auto *top = new QHBoxLayout(central);
    top->addLayout(left, 1);
    top->addLayout(right);

    connect(Checkjs, &QCheckBox::toggled, TDBGrid1, &DataGrid::setLocked);
    connect(Command4, &QPushButton::clicked, this, &Frmmain::backToStart);
    connect(Command13, &QPushButton::clicked, this, &Frmmain::openCourseSettings);
    connect(Commandexcel, &QPushButton::clicked, this, &Frmmain::exportToExcel);
    connect(Commandprintpreview, &QPushButton::clicked, this, &Frmmain::printPreview);
    // 退 出 turns the exit question on before closing, so closeEvent asks it.
    connect(Command9, &QPushButton::clicked, this, [this] {
        setConfirmExit(this, true);
        close();
    });
    // Windows opened beside this one: one of each kind, brought forward when open.
    connect(Command2, &QPushButton::clicked, this, [] { showBeside(Win::SingleSubject); });
    connect(Cmdfind, &QPushButton::clicked, this, [] { showBeside(Win::Find); });
    connect(Commandhebin, &QPushButton::clicked, this, &Frmmain::mergeGrades);
    // What the windows beside this one ask of its grid and entry fields.
    MainWindowRequests &requests = mainWindowRequests();
    // The grid switches to the requested table, e.g. tempfind after a search in the find window,
    // and rereads it.
    connect(&requests, &MainWindowRequests::showTableRequested, this, [this](const QString &table) {
        TDBGrid1->setTable(table);
        TDBGrid1->refresh();
    });
    // showRow fills the entry fields from a rowid without moving the grade cursor.
    connect(&requests, &MainWindowRequests::showRowRequested, this, &Frmmain::showRow);
    connect(&requests, &MainWindowRequests::refreshRequested, TDBGrid1, &DataGrid::refresh);

    // connectEntry needs every button, frame and the grid, so it runs last.
    connectEntry();
}

void Frmmain::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    connect(file->addAction(QStringLiteral("返回开始页")), &QAction::triggered, this, &Frmmain::backToStart);
    QAction *exportAnalysis = file->addAction(QStringLiteral("一键导出各班成绩分析"));
    exportAnalysis->setObjectName(QStringLiteral("mnuyjdccj"));
    connect(exportAnalysis, &QAction::triggered, this, &Frmmain::exportAllAnalysis);
    QAction *exportCompare = file->addAction(QStringLiteral("一键导出各班分析对比"));
    exportCompare->setObjectName(QStringLiteral("mnuyjdcdb"));
    connect(exportCompare, &QAction::triggered, this, &Frmmain::exportAllComparison);
    QAction *clearTables = file->addAction(QStringLiteral("清除所有分析对比表"));
    clearTables->setObjectName(QStringLiteral("mnuqcsy"));
    connect(clearTables, &QAction::triggered, this, &Frmmain::clearAnalysisTablesCommand);
    // 退出 clicks Command9, so the menu item and the button share the exit question.
    connect(file->addAction(QStringLiteral("退出")), &QAction::triggered, Command9, &QPushButton::click);

    // A menu item that performs a button is usable exactly when its button is.
    auto mirror = [this](QMenu *menu, const QString &text, QPushButton *b) {
        QAction *a = menu->addAction(text);
        a->setEnabled(b->isEnabled());
        connect(a, &QAction::triggered, b, &QPushButton::click);
        // The state is read again each time the menu opens, since buttons are enabled and disabled
        // after the menus are built.
        connect(menu, &QMenu::aboutToShow, a, [a, b] { a->setEnabled(b->isEnabled()); });
        return a;
    };
    QMenu *settings = menuBar()->addMenu(QStringLiteral("设置(&I)"));
    for (QPushButton *b : {Command13, Cmdteacher, Cmdwzf, Commandxxnj})
        mirror(settings, b->text(), b);
    QMenu *tools = menuBar()->addMenu(QStringLiteral("工具(&T)"));
    const QList<QPair<QString, QPushButton *>> items = {
        {QStringLiteral("成绩合并"), Commandhebin},      {QStringLiteral("单科成绩录入"), Command2},
        {QStringLiteral("成绩分析"), Commandcjfx},       {QStringLiteral("准备下一次考试"), Command5},
        {QStringLiteral("刷新总分"), Command10},         {QStringLiteral("刷新班级"), Command12},
        {QStringLiteral("清空成绩"), Commanddelall},     {QStringLiteral("导出为Excel文件"), Commandexcel},
        {QStringLiteral("打印"), Commandprintpreview}};
    for (const auto &[text, b] : items) {
        QAction *a = mirror(tools, text, b);
        // Only the print item gets an object name.
        if (b == Commandprintpreview)
            a->setObjectName(QStringLiteral("mnuprint"));
    }
    QMenu *help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    connect(help->addAction(QStringLiteral("软件使用教程")), &QAction::triggered, this,
            [] { openHelp(QStringLiteral("index.htm")); });
}

// Fills the class lists, opens this window's connection and reads the courses, lays out one entry
// box per course, builds the grade cursor and points the grid at xscj; an existing database then
// shows its first student and its school.
void Frmmain::load()
{
    auto &g = gs();
    // The class lists, and no course box or highlight label yet.
    Combobj->addItem(AllChoice);
    for (int i = 1; i <= MaxClasses; ++i) {
        Combobj->addItem(QString::number(i));
        Combo1->addItem(QString::number(i));
    }
    Combobj->setCurrentIndex(0);
    // Combo1 is the entry's class: numbers only and empty at start, so a new student's class has
    // to be picked or typed.
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(QString());
    // The sort course list stays hidden until 课程降序 is chosen.
    Combokc->hide();
    for (QLabel *l : Labelcmdbj)
        l->hide();
    // The caption says where the grade database is and whether it is new.
    TDBGrid1->setCaption(QStringLiteral("当前成绩单的位置在：") + g.DatabasePath +
                         (g.OpenMode == openmode::New ? QStringLiteral(",它是一个新建的成绩单数据库。")
                                                      : QStringLiteral(",它是一个已存在的成绩单数据库。")));
    // This window's connection and the course list.
    try {
        db_ = openCurrent();
        loadCourses(*db_);
    } catch (const DbError &e) {
        prompter().warn(QStringLiteral("操作提示"), e.text());
        // With the courses unread, CourseCount 0 leaves every course box hidden and every course
        // loop in this window empty.
        g.CourseCount = 0;
    }
    // One label and entry box per course; the others stay hidden.
    for (int i = 0; i < 20; ++i) {
        Label2[i]->hide();
        Text1[i]->hide();
    }
    // Courses is counted from 1: course i uses Label2[i - 1] and Text1[i - 1].
    for (int i = 1; i <= g.CourseCount; ++i) {
        Label2[i - 1]->setText(g.Courses[i]);
        Label2[i - 1]->show();
        Text1[i - 1]->show();
    }
    // Entries above CourseCount belong to an earlier database.
    Label7->setText(QStringLiteral("您共设置了") + (g.CourseCount >= 1 ? g.Courses[1] : QString()) + QStringLiteral("、") +
                    (g.CourseCount >= 2 ? g.Courses[2] : QString()) + QStringLiteral("等") +
                    QString::number(g.CourseCount) + QStringLiteral("门课程。"));
    // The grade cursor and the grid over xscj in table order.
    reopenCursor();
    // The grid gets the path and password of its own, not db_.
    TDBGrid1->setDatabase(g.DatabasePath, g.DatabasePassword);
    TDBGrid1->setTable(tbl::xscj);
    // An existing database shows its first student and its school; a new one is existing from now on.
    if (g.OpenMode == openmode::Existing) {
        // The cursor starts on the first student when there is one; Labjldq and RecordNumber say
        // record 1 either way.
        if (!cursorRows.isEmpty()) {
            cursorPos = 0;
            showRow(cursorRows.first());
        }
        Labjldq->setText(QStringLiteral("这是第1个学生的成绩记录。"));
        RecordNumber = 1;
        try {
            // An empty record names no school: the names of an earlier
            // database are not shown as this one's.
            const std::optional<SchoolRecord> record = db_ ? readSchoolRecord(*db_) : std::nullopt;
            if (record) {
                g.SchoolName = record->school;
                g.GradeName = record->grade;
                Labelxxnj->setText(g.SchoolName + QStringLiteral("  ") + g.GradeName + QStringLiteral("  Qorvane"));
            } else {
                Labelxxnj->setText(QStringLiteral("Qorvane"));
            }
        } catch (const DbError &) {
            Labelxxnj->setText(QStringLiteral("Qorvane"));
        }
    } else {
        // A new database shows no student; it is marked existing so later loads treat it as one.
        g.OpenMode = openmode::Existing;
    }
    // Ready: the grid shows all of xscj and closing asks the exit question.
    GridClicked = false;
    Framezt->hide();
    // The remembered view goes back to all of xscj.
    ViewQuery = TableQuery(tbl::xscj);
    // From here on closing the window asks the exit question.
    setConfirmExit(this, true);
    TDBGrid1->refresh();
}

// Rereads the rowids of xscj into the cursor and resets the position to -1; without a connection,
// or on a DbError, the cursor stays empty.
void Frmmain::reopenCursor()
{
    cursorRows.clear();
    cursorPos = -1;
    if (!db_)
        return;
    try {
        cursorRows = studentRowids(*db_);
    } catch (const DbError &) {
    }
}

// Fills class, number, name and the used course boxes from one row; a row that no longer exists,
// or a DbError, leaves the fields as they were.
void Frmmain::showRow(qint64 rowid)
{
    if (!db_)
        return;
    try {
        const QHash<QString, QVariant> row = readStudentRow(*db_, rowid);
        if (row.isEmpty())
            return;
        Combo1->setEditText(shownText(row.value(QStringLiteral("班级"))));
        Textxh->setText(shownText(row.value(QStringLiteral("学号"))));
        Textxm->setText(shownText(row.value(QStringLiteral("姓名"))));
        for (int i = 1; i <= gs().CourseCount; ++i)
            Text1[i - 1]->setText(shownText(row.value(gs().Courses[i])));
    } catch (const DbError &) {
    }
}

// Hands db_ over to the next window through handOverHoldingDatabase, with a callback that releases
// the grid; a false result means the window wasn't shown, and this one stays open with a warning.
bool Frmmain::handOver(Win next)
{
    const bool shown = handOverHoldingDatabase(this, next, db_, [this] { TDBGrid1->release(); });
    if (!shown)
        prompter().warn(QStringLiteral("操作提示"),
                        QStringLiteral("这一功能的窗口在本版本中还不能打开，请继续在本窗口中工作。"));
    return shown;
}

void Frmmain::backToStart() { handOver(Win::Start); }

// tempxscj is dropped before the course settings open; a failure to drop it is ignored.
void Frmmain::openCourseSettings()
{
    if (db_) {
        try {
            db_->dropTableIfExists(tbl::tempxscj);
        } catch (const DbError &) {
        }
    }
    handOver(Win::CourseSettings);
}

// When closeAsksExit refuses, nothing else happens; otherwise the start window is closed without
// its own question, and the grid and the connection are let go.
void Frmmain::closeEvent(QCloseEvent *event)
{
    if (!closeAsksExit(this, event, ExitQuestion::Program))
        return;
    closeWithoutQuestion(Win::Start);
    TDBGrid1->release();
    db_.reset();
}


// ------------------------------------------------------------------ entry and views

namespace {
const QString NoTable = QStringLiteral("原始成绩表不存在，请先录入成绩！");

// One report path for every DbError of this window: a missing table gets the hint to enter grades
// first as a notice, number 0 shows only its description, and any other error its full text.
void reportDbError(const DbError &e)
{
    if (e.number() == dberr::TableMissing)
        prompter().notice(QStringLiteral("操作提示"), NoTable);
    else if (e.number() == 0)  // a refusal of the program's own, told as it is
        prompter().warn(QStringLiteral("操作提示"), e.description());
    else
        prompter().warn(QStringLiteral("操作提示"), e.text());
}

// The error raised when db_ is empty, so a missing connection is reported like any other database
// failure.
DbError noDatabase()
{
    return DbError(dberr::FileNotFound, QStringLiteral("成绩单数据库没有打开。"));
}
}  // namespace

// Runs work on this window's connection with the busy banner up. The error is caught and kept
// until the BusyScope block ends, so the banner is gone before the message appears; returns true
// only when the work ended without a DbError.
bool Frmmain::runDataWork(const std::function<void(Database &)> &work)
{
    std::optional<DbError> failed;
    {
        BusyScope busy(Framezt);
        try {
            if (!db_)
                throw noDatabase();
            work(*db_);
        } catch (const DbError &e) {
            failed = e;
        }
    }
    if (failed) {
        reportDbError(*failed);
        return false;
    }
    return true;
}

void Frmmain::connectEntry()
{
    // The highlight label of each button.
    QPushButton *const order[24] = {Command9,  Command4,   Commandprintpreview, Commandexcel, Command5,
                                    Commandcjfx, Cmdbrowse, Commanddelall,       Command12,    Command10,
                                    Commandxxnj, Cmdwzf,    Cmdteacher,          Command13,    Cmddyt,
                                    Cmdsyt,     Cmdxyt,     Cmdzhyt,             Commandhebin, Command2,
                                    Cmdlr,      Cmdedit,    Cmddel,              Cmdfind};
    // order[i] is paired with Labelcmdbj[i] through highlightButtons_, and each button's Enter
    // event reaches eventFilter.
    for (int i = 0; i < 24; ++i) {
        highlightButtons_[i] = order[i];
        order[i]->installEventFilter(this);
    }
    for (QWidget *w : {centralWidget(), static_cast<QWidget *>(Frame1), static_cast<QWidget *>(Frame2),
                       static_cast<QWidget *>(Frame3), static_cast<QWidget *>(Frame4)}) {
        // Mouse tracking lets these containers receive MouseMove without a pressed button, so
        // moving off a button over empty space hides its ◆.
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    Imagexj->installEventFilter(this);
    Imagexj2->installEventFilter(this);

    // Views.
    connect(Cmdbrowse, &QPushButton::clicked, this, &Frmmain::browse);
    // Fires on both check and uncheck, so the course list shows only while 课程降序 is chosen.
    connect(Optionkcjx, &QRadioButton::toggled, this, &Frmmain::updateCourseBox);
    connect(TDBGrid1, &DataGrid::clicked, this, [this] { GridClicked = true; });
    // gridRowChanged and showRowCount both hang on rowChanged; the model signals below cover
    // changes that move no row.
    connect(TDBGrid1, &DataGrid::rowChanged, this, &Frmmain::gridRowChanged);
    // The row counter follows every change of the grid: a new view, an added
    // or deleted row, a move of the user or of the program.
    connect(TDBGrid1, &DataGrid::rowChanged, this, &Frmmain::showRowCount);
    connect(TDBGrid1->model(), &QAbstractItemModel::modelReset, this, &Frmmain::showRowCount);
    connect(TDBGrid1->model(), &QAbstractItemModel::layoutChanged, this, &Frmmain::showRowCount);
    connect(TDBGrid1->model(), &QAbstractItemModel::rowsInserted, this, &Frmmain::showRowCount);
    connect(TDBGrid1->model(), &QAbstractItemModel::rowsRemoved, this, &Frmmain::showRowCount);
    // A click on the row already current loads it too.
    connect(TDBGrid1->view(), &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        // A click on the row already current emits no rowChanged, so this handler calls
        // gridRowChanged itself, which still loads only while GridClicked is set.
        if (index.isValid())
            gridRowChanged(index.row());
    });
    // A score typed into the unlocked grid is checked as 添加 checks it.
    TDBGrid1->model()->setEditCheck([this](const QString &column, const QString &text) {
        // Columns that are not courses, and any edit without a connection, pass unchecked; a score
        // refused by scoreProblem, or a DbError while checking, refuses the edit after a message.
        if (!db_ || !gs().courseList().contains(column))
            return true;
        try {
            if (const auto problem = scoreProblem(*db_, column, text)) {
                prompter().warn(QStringLiteral("警告"), *problem);
                return false;
            }
        } catch (const DbError &e) {
            reportDbError(e);
            return false;
        }
        return true;
    });
    // Rows deleted in the unlocked grid leave the grade cursor.
    connect(TDBGrid1->model(), &QAbstractItemModel::rowsRemoved, this, [this] {
        // The cursor keeps the rowid it stood on if that row survived; otherwise it keeps its old
        // index, capped at the new row count. E.g. at index 5 of 10 when that row is deleted: the
        // reread cursor has 9 rows, the rowid is gone, and cursorPos stays 5, the row that
        // followed. After deleting the last row the index can equal the count, one past the end,
        // which movePrevious and moveNext both handle.
        const qint64 current = cursorPos >= 0 && cursorPos < cursorRows.size() ? cursorRows[cursorPos] : 0;
        const int oldPos = cursorPos;
        reopenCursor();
        const int at = current ? cursorIndexOf(current) : -1;
        cursorPos = at >= 0 ? at : qMin(oldPos, int(cursorRows.size()));
    });

    // Navigation and editing.
    connect(Cmddyt, &QPushButton::clicked, this, &Frmmain::moveFirst);
    connect(Cmdsyt, &QPushButton::clicked, this, &Frmmain::movePrevious);
    connect(Cmdxyt, &QPushButton::clicked, this, &Frmmain::moveNext);
    connect(Cmdzhyt, &QPushButton::clicked, this, &Frmmain::moveLast);
    connect(Cmdlr, &QPushButton::clicked, this, &Frmmain::addStudent);
    connect(Cmdedit, &QPushButton::clicked, this, &Frmmain::modifyStudent);
    connect(Cmddel, &QPushButton::clicked, this, &Frmmain::deleteStudent);

    // Enter moves on: 学号 -> 姓名 -> the scores -> 添加, and Enter on a
    // focused command presses it. The move counts as a keyboard one, so the
    // command it lands on shows its focus mark.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(true);
    const auto moveTo = [this](QWidget *next) {
        setAttribute(Qt::WA_KeyboardFocusChange);
        next->setFocus(Qt::TabFocusReason);
    };
    connect(Textxh, &QLineEdit::returnPressed, this, [this, moveTo] { moveTo(Textxm); });
    connect(Textxm, &QLineEdit::returnPressed, this, [this, moveTo] {
        // With no course set, Enter in 姓名 goes straight to 添加.
        moveTo(gs().CourseCount > 0 ? static_cast<QWidget *>(Text1[0]) : Cmdlr);
    });
    for (int i = 0; i < 20; ++i) {
        connect(Text1[i], &QLineEdit::returnPressed, this, [this, i, moveTo] {
            // Enter in the last used course box goes to 添加; e.g. with 3 courses, Text1[0] →
            // Text1[1] → Text1[2] → 添加.
            moveTo(i + 1 < gs().CourseCount ? static_cast<QWidget *>(Text1[i + 1]) : Cmdlr);
        });
    }

    // Maintenance and hand-overs.
    connect(Command10, &QPushButton::clicked, this, &Frmmain::refreshTotalsCommand);
    connect(Command12, &QPushButton::clicked, this, &Frmmain::refreshClassesCommand);
    connect(Commanddelall, &QPushButton::clicked, this, &Frmmain::clearGradesCommand);
    connect(Commandcjfx, &QPushButton::clicked, this, &Frmmain::analyse);
    connect(Command5, &QPushButton::clicked, this, [this] { handOver(Win::ExamPrep); });
    connect(Cmdteacher, &QPushButton::clicked, this, [] { showBeside(Win::Teacher); });
    connect(Cmdwzf, &QPushButton::clicked, this, [] { showBeside(Win::PositionSettings); });
    // Commands whose windows are not part of this version yet stay disabled.
    Command5->setEnabled(isRegistered(Win::ExamPrep));
    Cmdteacher->setEnabled(isRegistered(Win::Teacher));
    Cmdwzf->setEnabled(isRegistered(Win::PositionSettings));
    // askSchoolAndGrade gets a null connection when none is open; only a true answer rewrites the
    // header label from the global school and grade names.
    connect(Commandxxnj, &QPushButton::clicked, this, [this] {
        if (askSchoolAndGrade(db_.get()))
            Labelxxnj->setText(gs().SchoolName + QStringLiteral("  ") + gs().GradeName + QStringLiteral("  Qorvane"));
    });
}

// Clears number, name and all twenty score boxes; the class box keeps its text.
void Frmmain::emptyEntry()
{
    Textxh->clear();
    Textxm->clear();
    for (QLineEdit *t : Text1)
        t->clear();
}

// Shows all of xscj at once and drops any pending switch that deleteStudent left for the next
// refresh.
void Frmmain::showAllRows()
{
    allRowsOnRefresh_ = false;
    TDBGrid1->setTable(tbl::xscj);
    TDBGrid1->refresh();
}

// Rereads the grid's current view, unless deleteStudent asked for all of xscj, which this refresh
// then applies once. Returns the grid's refresh result.
bool Frmmain::refreshGrid()
{
    if (allRowsOnRefresh_) {
        allRowsOnRefresh_ = false;
        TDBGrid1->setTable(tbl::xscj);
    }
    return TDBGrid1->refresh();
}

// The list is refilled from the course list each time 课程降序 is chosen, with its first course
// selected.
void Frmmain::updateCourseBox()
{
    if (!Optionkcjx->isChecked()) {
        Combokc->hide();
        return;
    }
    Combokc->clear();
    Combokc->addItems(gs().courseList());
    Combokc->setCurrentIndex(Combokc->count() ? 0 : -1);
    Combokc->show();
}

// Builds a view of xscj from 分类查看: a class filter unless all classes are chosen, and an order:
// 以记录序 adds none (table order), 以学号序 sorts by 学号, 总分降序 by 总分 descending, 课程降序 by the chosen course
// descending. The entry fields are emptied first.
void Frmmain::browse()
{
    emptyEntry();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString cls = Combobj->currentText().trimmed();
    TableQuery view(tbl::xscj);
    if (!isAllChoice(cls)) {
        // One class rule everywhere: "3", "03" and "3班" are class 3.
        view.where(QStringLiteral("班级"), TableQuery::Match::Class, classOf(cls));
    }
    QString course;
    if (Optionxh->isChecked()) {
        view.orderBy(QStringLiteral("学号"));
    } else if (Optionjx->isChecked()) {
        view.orderBy(QStringLiteral("总分"), true);
    } else if (Optionkcjx->isChecked()) {
        course = Combokc->currentText().trimmed();
        if (course.isEmpty()) {
            // The wait cursor is restored before the message, as on every other path out.
            QApplication::restoreOverrideCursor();
            prompter().warn(QStringLiteral("操作提示"), QStringLiteral("请先在“课程降序”下面选择一门课程！"));
            return;
        }
        view.orderBy(course, true);
    }
    // ViewQuery keeps this view; allRowsOnRefresh_ is cleared so the next refreshGrid keeps it
    // instead of going back to all rows.
    ViewQuery = view;
    allRowsOnRefresh_ = false;
    TDBGrid1->setTable(ViewQuery);
    const bool ok = TDBGrid1->refresh();
    QApplication::restoreOverrideCursor();
    GridClicked = false;
    if (ok)
        return;
    // The model keeps the engine's error number: a missing xscj, a sort course without a column,
    // or anything else, each gets its own message.
    const int err = TDBGrid1->model()->lastErrorNumber();
    if (err == dberr::TableMissing)
        prompter().notice(QStringLiteral("操作提示"), NoTable);
    else if (err == dberr::FieldMissing && !course.isEmpty())
        prompter().warn(QStringLiteral("操作提示"),
                        QStringLiteral("成绩表中没有“%1”这门课程的成绩栏，无法按它排序！").arg(course));
    else
        prompter().warn(QStringLiteral("操作提示"),
                        DbError(err, TDBGrid1->model()->lastErrorText()).text());
}

// Loads the clicked grid row into the entry fields, only after a user click. The grade cursor does
// not follow, so 上一条 and 下一条 still step from cursorPos.
void Frmmain::gridRowChanged(int row)
{
    if (!GridClicked || row < 0)
        return;
    GridClicked = false;
    SqlTableModel *m = TDBGrid1->model();
    emptyEntry();
    Combo1->setEditText(shownText(m->rawValue(row, QStringLiteral("班级"))));
    Textxh->setText(shownText(m->rawValue(row, QStringLiteral("学号"))));
    Textxm->setText(shownText(m->rawValue(row, QStringLiteral("姓名"))));
    for (int i = 1; i <= gs().CourseCount; ++i)
        Text1[i - 1]->setText(shownText(m->rawValue(row, gs().Courses[i])));
    showRowCount();
}

void Frmmain::showRowCount()
{
    Labeljl->setText(TDBGrid1->rowCountText());
}

// Index of the first grid row whose 学号 reads as number, fetching more rows while the loaded ones
// don't hold it: each round asks for at least twice the loaded count or PageSize more, e.g. 300
// loaded rows ask for max(600, 300 + PageSize). Without a match, or without a 学号 column, it gives
// totalRows() - 1, the last row.
int Frmmain::gridRowOfNumber(const QString &number)
{
    SqlTableModel *m = TDBGrid1->model();
    const int col = m->columnIndex(QStringLiteral("学号"));
    int r = 0;
    if (col >= 0) {
        for (;;) {
            for (; r < m->rowCount(); ++r)
                if (shownText(m->rawValue(r, col)) == number)
                    return r;
            if (!m->canFetchMore())
                break;
            m->ensureFetched(qMax(2 * m->rowCount(), m->rowCount() + SqlTableModel::PageSize));
        }
    }
    return m->totalRows() - 1;
}

// ------------------------------------------------------------------ the grade cursor

namespace {
// What makes 上一条 and 下一条 available again once the cursor stands at an end.
const QString PreviousNeeds = QStringLiteral("已经是第一条记录。请先按“下一条”或“最后一条”");
const QString NextNeeds = QStringLiteral("已经是最后一条记录。请先按“上一条”或“第一条”");
}  // namespace

// -1 when the rowid isn't in the cursor.
int Frmmain::cursorIndexOf(qint64 rowid) const { return int(cursorRows.indexOf(rowid)); }

// Readies the fields for a new student after the last one: the number nextStudentNumber proposes
// from the last cursor row's 学号 (from an empty text when there is none or reading fails), name and
// scores cleared, the class kept.
void Frmmain::prepareNewEntry()
{
    QString last;
    if (db_ && !cursorRows.isEmpty()) {
        try {
            last = shownText(readStudentRow(*db_, cursorRows.last()).value(QStringLiteral("学号")));
        } catch (const DbError &) {
        }
    }
    Textxh->setText(nextStudentNumber(last));
    Textxm->clear();
    for (int i = 0; i < gs().CourseCount; ++i)
        Text1[i]->clear();
    Labjldq->setText(QStringLiteral("这是将要添加的学生成绩记录。"));
    Textxm->setFocus();
}

void Frmmain::moveFirst()
{
    // At the first row 上一条 is disabled with PreviousNeeds and 下一条 enabled, even when the table
    // turns out to be empty.
    enableCommand(Cmdsyt, false, PreviousNeeds);
    enableCommand(Cmdxyt, true, NextNeeds);
    if (cursorRows.isEmpty()) {
        cursorPos = -1;
        prompter().warn(QStringLiteral("操作提示"), QStringLiteral("原始成绩表中还没有学生记录，请先录入成绩！"));
        return;
    }
    cursorPos = 0;
    showRow(cursorRows[0]);
    RecordNumber = 1;
    Labjldq->setText(QStringLiteral("这是第1个学生的成绩记录。"));
}

void Frmmain::movePrevious()
{
    // Stepping back from 0 gives -1, which stays -1 and disables 上一条; the cap at the last index
    // handles a position one past the end, left by 修改 on the last row or a deletion in the grid.
    // E.g. 5 rows and cursorPos 5: it becomes 4, the last row, record 5.
    --cursorPos;
    if (cursorPos < 0) {
        cursorPos = -1;
        prompter().warn(QStringLiteral("操作提示"), QStringLiteral("这已经是第一条记录了！"));
        enableCommand(Cmdsyt, false, PreviousNeeds);
        return;
    }
    cursorPos = qMin(cursorPos, int(cursorRows.size()) - 1);
    // The number follows the cursor, also after a step back past the first
    // row or a 修改 that moved on.
    RecordNumber = cursorPos + 1;
    Labjldq->setText(QStringLiteral("这是第%1个学生的成绩记录。").arg(RecordNumber));
    enableCommand(Cmdxyt, true, NextNeeds);
    showRow(cursorRows[cursorPos]);
}

void Frmmain::moveNext()
{
    ++cursorPos;
    enableCommand(Cmdsyt, true, PreviousNeeds);
    // Past the end: the position goes back to the last row, 下一条 is disabled and the fields are
    // readied for a new student, so 下一条 on the last row leads into 添加.
    if (cursorPos >= cursorRows.size()) {
        prompter().warn(QStringLiteral("操作提示"),
                        QStringLiteral("这已经是最后一条记录了！如果你要在后面继续添加记录，就请在填完姓名和分数后，按一下“添加”吧。"));
        enableCommand(Cmdxyt, false, NextNeeds);
        cursorPos = int(cursorRows.size()) - 1;
        prepareNewEntry();
        return;
    }
    showRow(cursorRows[cursorPos]);
    RecordNumber = cursorPos + 1;
    Labjldq->setText(QStringLiteral("这是第%1个学生的成绩记录。").arg(RecordNumber));
}

// Enables 上一条; 下一条 keeps whatever state it had.
void Frmmain::moveLast()
{
    if (cursorRows.isEmpty()) {
        cursorPos = -1;
        prompter().warn(QStringLiteral("操作提示"), QStringLiteral("原始成绩表中还没有学生记录，请先录入成绩！"));
        return;
    }
    cursorPos = int(cursorRows.size()) - 1;
    RecordNumber = int(cursorRows.size());
    Labjldq->setText(QStringLiteral("这是第%1个学生的成绩记录。").arg(RecordNumber));
    enableCommand(Cmdsyt, true, PreviousNeeds);
    showRow(cursorRows[cursorPos]);
}

StudentEntry Frmmain::typedStudent() const
{
    // The class comes from Combo1's text, and only the first CourseCount score boxes are read, in
    // course order, to match the course list passed along with them.
    StudentEntry e{Textxh->text(), Textxm->text(), Combo1->currentText(), {}};
    for (int i = 1; i <= gs().CourseCount; ++i)
        e.scores << Text1[i - 1]->text();
    return e;
}

void Frmmain::addStudent()
{
    auto &p = prompter();
    const StudentEntry entry = typedStudent();
    // The checks come in checkNewStudent's order; the first that fails is reported and nothing is
    // written.
    switch (checkNewStudent(entry)) {
    case NewStudentCheck::NoClass:
        p.warn(QStringLiteral("操作提示"), QStringLiteral("你还没有输入班级呢！（如：6班）"));
        return;
    case NewStudentCheck::NoNumber:
        p.warn(QStringLiteral("操作提示"), QStringLiteral("你还没有输入新的学号呢！"));
        return;
    case NewStudentCheck::NumberNotNumeric:
        p.warn(QStringLiteral("警告"), QStringLiteral("请在学号栏中输入数字！"));
        return;
    case NewStudentCheck::NoName:
        p.warn(QStringLiteral("操作提示"), QStringLiteral("学生姓名总不能没有吧！"));
        return;
    case NewStudentCheck::Ok:
        break;
    }
    AddedStudent added;
    try {
        // typedScoresRefused throws when there is no connection, so the call below always has one.
        if (typedScoresRefused(entry))
            return;
        // Qualified to reach the free function, not this member of the same name.
        added = qv::addStudent(*db_, entry, gs().courseList());
    } catch (const DbError &e) {
        reportDbError(e);
        return;
    }
    // The number is taken: the fields jump to the existing row, and the cursor is reread first
    // when it doesn't know that rowid.
    if (added.kind == AddedStudent::NumberExists) {
        p.warn(QStringLiteral("操作提示"), QStringLiteral("此学号已经存在啦！如果是想修改它，请按“修改”吧。"));
        if (cursorIndexOf(added.rowid) < 0)
            reopenCursor();
        cursorPos = cursorIndexOf(added.rowid);
        showRow(added.rowid);
        return;
    }
    // The new rowid is appended to the cursor without rereading it; the grid goes to its last row
    // and the next number is proposed from the one just stored.
    cursorRows << added.rowid;
    const QString number = added.number;
    GridClicked = false;
    refreshGrid();
    TDBGrid1->moveLast();
    Textxh->setText(nextStudentNumber(number));
    Textxm->clear();
    for (int i = 0; i < gs().CourseCount; ++i)
        Text1[i]->clear();
    Textxm->setFocus();
    GridClicked = false;
    p.beep();
}

// Checks the typed scores against the courses' full marks before 添加 or
// 修改; true when one was refused (the warning is shown). Throws DbError.
bool Frmmain::typedScoresRefused(const StudentEntry &entry)
{
    if (!db_)
        throw noDatabase();
    // The course table is read at each check, and the scores are measured against it in
    // course-list order.
    const auto problem = scoresProblem(entry.scores, gs().courseList(), readCourseTable(*db_));
    if (problem)
        prompter().warn(QStringLiteral("警告"), *problem);
    return problem.has_value();
}

void Frmmain::modifyStudent()
{
    auto &p = prompter();
    // Only the number is required here; name, class and scores are written as typed.
    const QString typed = Textxh->text().trimmed();
    if (typed.isEmpty()) {
        p.warn(QStringLiteral("警告"),
               QStringLiteral("学号为空，如何修改！？当然，确实想要修改这个学生的成绩，就请把表下面的“锁定上表”的勾去掉，然后直接在表中修改。或为它编个没有重复的学号，再行修改。"));
        return;
    }
    const StudentEntry entry = typedStudent();
    const QString name = entry.name.trimmed();
    const QString cls = entry.klass.trimmed();
    // The row is the one with the number as shown, else the first with its
    // numeric form; its number is written back as it was found.
    StudentMatch match;
    try {
        if (typedScoresRefused(entry))
            return;
        match = findStudentByNumber(*db_, typed);
    } catch (const DbError &e) {
        reportDbError(e);
        return;
    }
    const QString &number = match.number;
    const qint64 found = match.rowid;
    // The question names the number as found in xscj, which can differ from the typed one when
    // only its numeric form matched.
    if (!p.ask(QStringLiteral("操作询问"), QStringLiteral("您即将要修改的是：原始成绩表中，学号为") + number +
                                               QStringLiteral("，姓名为") + name + QStringLiteral("，的") + cls +
                                               QStringLiteral("班学生记录！")))
        return;
    try {
        if (!db_)
            throw noDatabase();
        // The row is checked only after the question, so a number that matches nothing is still
        // asked about first.
        if (!found) {
            p.warn(QStringLiteral("警告"),
                   QStringLiteral("根本就没这个学号对应的人，如何修改！？当然，确实想要录入这个学生的成绩，就请你按“录入”键吧。 或者把表下面的“锁定上表”的勾去掉，然后直接在表中改。"));
            return;
        }
        updateStudent(*db_, found, number, entry, gs().courseList());
    } catch (const DbError &e) {
        reportDbError(e);
        return;
    }
    // On to the row after the modified one.
    if (cursorIndexOf(found) < 0)
        reopenCursor();
    // The cursor moves one past the modified row; e.g. modifying index 2 of 5 rows gives 3,
    // modifying the last (index 4) gives 5, one past the end, where the fields are cleared and the
    // grid goes to its last row.
    cursorPos = qMin(cursorIndexOf(found) + 1, int(cursorRows.size()));
    GridClicked = false;
    if (cursorPos >= cursorRows.size()) {
        Textxh->clear();
        Textxm->clear();
        refreshGrid();
        Textxm->setFocus();
        TDBGrid1->moveLast();
    } else {
        refreshGrid();
        Textxh->clear();
        Textxm->clear();
        try {
            const QHash<QString, QVariant> row = readStudentRow(*db_, cursorRows[cursorPos]);
            const QString next = shownText(row.value(QStringLiteral("学号")));
            if (!next.isEmpty()) {
                Textxh->setText(next);
                Textxm->setText(shownText(row.value(QStringLiteral("姓名"))));
                Combo1->setEditText(shownText(row.value(QStringLiteral("班级"))));
                for (int i = 1; i <= gs().CourseCount; ++i) {
                    const QVariant v = row.value(gs().Courses[i]);
                    // A stored 0 shows as an empty box, like a missing score.
                    Text1[i - 1]->setText(v.isNull() || valueOf(v) == 0 ? QString() : shownText(v));
                }
                // The grid goes to that very row by its place in the view
                // (rowids only are read); by its number when the view does
                // not hold it.
                const int at = TDBGrid1->model()->rowOfRowid(cursorRows[cursorPos]);
                TDBGrid1->setCurrentRow(at >= 0 ? at : gridRowOfNumber(next));
            }
        } catch (const DbError &) {
        }
        Textxm->setFocus();
    }
    GridClicked = false;
}

void Frmmain::deleteStudent()
{
    auto &p = prompter();
    // The row is picked by number and name together; an empty trimmed number stops here.
    const QString number = Textxh->text().trimmed();
    if (number.isEmpty()) {
        p.warn(QStringLiteral("警告"),
               QStringLiteral("根本就没这个学号对应的人，如何删除！？当然，确实想要删除这个学生的成绩，就请把表下面的“锁定上表”的勾去掉，然后直接在表中删(先按行最左边的小方块，选中整行，再按键盘上的Delete键)。"));
        return;
    }
    const QString name = Textxm->text().trimmed();
    const QString cls = Combo1->currentText().trimmed();
    const QString who = QStringLiteral("学号为") + number + QStringLiteral("，姓名为") + name + QStringLiteral("，的") + cls;
    if (!p.ask(QStringLiteral("操作询问"), QStringLiteral("您即将要删除的是：原始成绩表中，") + who + QStringLiteral("班学生记录！")))
        return;
    int deleted = 0;
    try {
        if (!db_)
            throw noDatabase();
        deleted = qv::deleteStudent(*db_, number, name);
    } catch (const DbError &e) {
        reportDbError(e);
        return;
    }
    // Nothing matched both number and name, so no row was removed.
    if (deleted == 0) {
        p.warn(QStringLiteral("操作提示"), QStringLiteral("成绩表中没有学号为%1，姓名为%2的学生，没有删除任何记录。").arg(number, name));
        return;
    }
    p.warn(QStringLiteral("操作提示"), who + QStringLiteral("班学生已成功删除其记录！"));
    GridClicked = false;
    refreshGrid();
    allRowsOnRefresh_ = true;  // the grid shows all of xscj from its next refresh on
    reopenCursor();
    // RecordNumber and the cursor step back one so that moveNext shows the row that took the
    // deleted one's place, e.g. after deleting record 4 it becomes 3, cursorPos 2, and moveNext
    // shows the new fourth row. qBound keeps the position at -1 when the table is now empty, so
    // moveNext readies a new entry.
    RecordNumber = qMax(0, RecordNumber - 1);
    cursorPos = qBound(-1, RecordNumber - 1, int(cursorRows.size()) - 1);
    moveNext();
    Textxm->setFocus();
    GridClicked = false;
}

// ------------------------------------------------------------------ analysis and maintenance

void Frmmain::analyse()
{
    // Asks first, then shows all rows, clears the earlier class presence, prepares the analysis
    // under the busy banner and, on success, stores which classes are present before handing over
    // to the analysis window.
    if (!prompter().ask(QStringLiteral("操作询问，后续的功能需要正确的“学号”与“班级”!"),
                        QStringLiteral("请你确定一下“学号”与“班级”都是正确的吗？如果不能，就按“否”，返回再查看或修改，如果“学号”中包含班级信息可使用“刷新班级”功能来修改，真的很爽！")))
        return;
    gs().clearClassPresent();
    showAllRows();
    if (!db_) {
        reportDbError(noDatabase());
        return;
    }
    PrepareResult prepared;
    {
        BusyScope busy(Framezt);
        prepared = prepareAnalysis(*db_);
    }
    if (!prepared.ok) {
        prompter().warn(QStringLiteral("操作提示"), prepared.error);
        return;
    }
    gs().ClassPresent = prepared.classPresent;
    // When the analysis window can't be opened this window stays, and its grid is reread.
    if (!handOver(Win::Analysis))
        refreshGrid();
}

void Frmmain::refreshTotalsCommand()
{
    // The grid is switched to all of xscj before the work and again after it, so it shows the
    // refreshed 总分 for every row.
    showAllRows();
    if (runDataWork([](Database &db) { refreshTotals(db, gs().courseList()); }))
        prompter().warn(QStringLiteral("操作提示"), QStringLiteral("学生成绩表的“总分”项已成功刷新！"));
    showAllRows();
}

void Frmmain::refreshClassesCommand()
{
    auto &p = prompter();
    // 是 means the class takes two digits of the student number, 否 one digit.
    const int width = p.ask(QStringLiteral("操作询问"),
                            QStringLiteral("学号中的班级特征是两位数字吗？也就是说，是不是有10个以上的班级。如果是，就按“是”，要是只有1-9个班，就按“否”吧！"))
                          ? 2
                          : 1;
    const auto answer = p.input(QStringLiteral("从学号来刷新班级"),
                                QStringLiteral("请输入你需要从学号的左起第几位数开始为班级特征："), QStringLiteral("2"));
    // A cancelled input counts as 0 and is refused below.
    const qint64 start = answer ? roundHalfEven(val(answer->trimmed())) : 0;
    // A position before the first character would give every student class 0.
    if (start < 1) {
        p.notice(QStringLiteral("操作提示"), QStringLiteral("无效的输入，请填入数字后按确定！"));
        return;
    }
    ClassRefresh result;
    // The start is capped at 1 << 20 before it is narrowed to int, so a huge typed position can't
    // overflow.
    const bool done =
        runDataWork([&](Database &db) { result = refreshClasses(db, width, int(qMin<qint64>(start, 1 << 20))); });
    // Told only when the work succeeded; the grid is reread in any case.
    if (done && result.stoppedAtNullNumber)
        p.notice(QStringLiteral("操作提示"), QStringLiteral("表中有的“学号”可能为空，无法确定班级！"));
    refreshGrid();
}

void Frmmain::clearGradesCommand()
{
    const QString question = QStringList{QStringLiteral("你确实要将原始数据表中的成绩分数全部清空吗？"),
                                         QStringLiteral("如果是，就按“是”，这时成绩分数全部清空，并删除所有派生的分析表，只留下学号、姓名、班级和已有的设置表。"),
                                         QStringLiteral("一般常用于重新录入所有成绩，数据一旦清除，便不能恢复，请谨慎使用或提前做好备份或使用自动备份来复原。"),
                                         QStringLiteral("如果想再考虑一下，就按“否”吧！")}
                                 .join(u'\n');
    if (!prompter().ask(QStringLiteral("操作询问"), question))
        return;
    reopenCursor();
    // The cursor is reread and the grid lets go of its table before the clearing, which drops the
    // derived tables.
    TDBGrid1->release();
    if (runDataWork([](Database &db) { clearGrades(db, gs().courseList()); }))
        prompter().warn(QStringLiteral("操作提示：清空工作完成!"),
                        QStringLiteral("清空工作完成!只留下了原始表中的学号、姓名、班级和已有的设置表。"));
    showAllRows();
}

void Frmmain::clearAnalysisTablesCommand()
{
    const QString question = QStringList{QStringLiteral("你确实要将所有生成的分析表删除，只保留原始成绩表和设置表吗？"),
                                         QStringLiteral("如果按“是”，这时会删除所有派生的分析表和考场分布表，只留下原始成绩和已有的设置表。"),
                                         QStringLiteral("一般常用于重新分析成绩，数据一旦清除，便要在功能页中重新生成，请谨慎使用。"),
                                         QStringLiteral("如果想再考虑一下，就按“否”吧！")}
                                 .join(u'\n');
    if (!prompter().ask(QStringLiteral("操作询问"), question))
        return;
    // The grid lets go of its table first, so the table it shows isn't held in use.
    TDBGrid1->release();
    QStringList left;
    if (!runDataWork([&left](Database &db) { dropDerivedTables(db, gs().courseList(), &left); }))
        return;
    // Tables in use are left standing and named; e.g. two left tables a and b show as 表“a”、“b”.
    if (!left.isEmpty()) {
        prompter().warn(QStringLiteral("操作提示"),
                        QStringLiteral("清除工作没有全部完成：表“%1”正在使用，没有删除。请关闭正在使用它的窗口或程序后，再清除一次。")
                            .arg(left.join(QStringLiteral("”、“"))));
        return;
    }
    prompter().warn(QStringLiteral("操作提示：清除工作完成!"), QStringLiteral("清除工作完成!只留下了原始成绩表和已有的设置表。"));
}

// ------------------------------------------------------------------ highlight labels

void Frmmain::showHighlight(int index)
{
    // Hides every ◆ but the chosen one; -1 hides them all.
    for (int i = 0; i < 24; ++i)
        if (i != index)
            Labelcmdbj[i]->hide();
    if (index < 0)
        return;
    QLabel *label = Labelcmdbj[index];
    QPushButton *b = highlightButtons_[index];
    label->adjustSize();
    const QPoint at = b->mapTo(centralWidget(), QPoint(0, 0));
    // The ◆ sits 2 pixels left of the button, vertically centred on it, in central-widget
    // coordinates and never left of x 0; e.g. a button at x 100 with a 12-pixel label puts it at x
    // 86.
    label->move(qMax(0, at.x() - label->width() - 2), at.y() + (b->height() - label->height()) / 2);
    label->raise();
    label->show();
}

bool Frmmain::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Enter on a command shows its ◆ and returns false so the button still gets the event; Enter
    // on Imagexj swaps in the help icon.
    if (type == QEvent::Enter) {
        for (int i = 0; i < 24; ++i) {
            if (watched == highlightButtons_[i]) {
                showHighlight(i);
                return false;
            }
        }
        if (watched == Imagexj) {
            Imagexj->hide();
            Imagexj2->show();
            return false;
        }
    }
    // A press on the help icon opens the help page and is consumed.
    if (type == QEvent::MouseButtonPress && watched == Imagexj2) {
        openHelp(QStringLiteral("cjlr.htm"));
        return true;
    }
    // Moving or entering over the central widget or a group's empty space hides every ◆; over
    // Frame2 it also swaps the help icon back.
    if ((type == QEvent::MouseMove || type == QEvent::Enter) &&
        (watched == centralWidget() || watched == Frame1 || watched == Frame2 || watched == Frame3 ||
         watched == Frame4)) {
        showHighlight(-1);
        if (watched == Frame2 && !Imagexj2->isHidden()) {
            Imagexj2->hide();
            Imagexj->show();
        }
    }
    // Every other event goes on to the base class.
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace qv

