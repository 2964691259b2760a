#include "entry/frmmain.h"

#include "output/data_grid.h"
#include "output/prompter.h"
#include "output/window_behaviours.h"
#include "state/database.h"
#include "state/frmks.h"
#include "state/global_state.h"
#include "state/numbers.h"
#include "state/schema.h"
#include "state/window_flow.h"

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

namespace qv {

namespace {
template <typename T>
T *named(T *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text, const QString &tip = {})
{
    auto *b = named(new QPushButton(text, parent), QLatin1String(name));
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}
}  // namespace

Frmmain::Frmmain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Frmmain"));
    setWindowTitle(QStringLiteral("Qorvane V4.11"));
    buildUi();
    buildMenus();
    load();
    resize(1200, 760);
}

Frmmain::~Frmmain() = default;

void Frmmain::buildUi()
{
    auto *central = new QWidget(this);
    setCentralWidget(central);

    TDBGrid1 = named(new DataGrid(central), QStringLiteral("TDBGrid1"));
    Labelxxnj = named(new QLabel(QStringLiteral("Qorvane"), central), QStringLiteral("Labelxxnj"));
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
    Combobj->setEditable(true);
    Cmdbrowse = button(Frame1, "Cmdbrowse", QStringLiteral("查 看"), QStringLiteral("依据选项浏览。"));
    auto *f1 = new QGridLayout(Frame1);
    f1->addWidget(Optionsx, 0, 0);
    f1->addWidget(Optionxh, 0, 1);
    f1->addWidget(Optionjx, 1, 0);
    f1->addWidget(Optionkcjx, 1, 1);
    f1->addWidget(Combokc, 2, 0, 1, 2);
    f1->addWidget(Label3, 3, 0);
    f1->addWidget(Combobj, 3, 1);
    f1->addWidget(Cmdbrowse, 4, 0, 1, 2);

    // 成绩信息录入与修改
    Frame2 = named(new QGroupBox(QStringLiteral("成绩信息录入与修改"), central), QStringLiteral("Frame2"));
    const QStringList caps = {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("班级"),
                              QStringLiteral("班")};
    for (int i = 0; i < 4; ++i)
        Label1[i] = named(new QLabel(caps[i], Frame2), QStringLiteral("Label1(%1)").arg(i));
    Textxh = named(new QLineEdit(Frame2), QStringLiteral("Textxh"));
    Textxm = named(new QLineEdit(Frame2), QStringLiteral("Textxm"));
    Combo1 = named(new QComboBox(Frame2), QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    auto *f2 = new QGridLayout(Frame2);
    auto *idRow = new QHBoxLayout;
    idRow->addWidget(Label1[0]);
    idRow->addWidget(Textxh);
    idRow->addWidget(Label1[1]);
    idRow->addWidget(Textxm);
    idRow->addWidget(Label1[2]);
    idRow->addWidget(Combo1);
    idRow->addWidget(Label1[3]);
    f2->addLayout(idRow, 0, 0, 1, 10);
    for (int i = 0; i < 20; ++i) {
        Label2[i] = named(new QLabel(QStringLiteral("课程"), Frame2), QStringLiteral("Label2(%1)").arg(i));
        Text1[i] = named(new QLineEdit(Frame2), QStringLiteral("Text1(%1)").arg(i));
        Text1[i]->setMaximumWidth(70);
        f2->addWidget(Label2[i], 1 + (i / 5) * 2, i % 5 * 2);
        f2->addWidget(Text1[i], 1 + (i / 5) * 2, i % 5 * 2 + 1);
    }
    Label7 = named(new QLabel(QStringLiteral("提示"), Frame2), QStringLiteral("Label7"));
    Labjldq = named(new QLabel(Frame2), QStringLiteral("Labjldq"));
    Cmddyt = button(Frame2, "Cmddyt", QStringLiteral("第一条"), QStringLiteral("移至第1条记录"));
    Cmdsyt = button(Frame2, "Cmdsyt", QStringLiteral("上一条"), QStringLiteral("上一条"));
    Cmdxyt = button(Frame2, "Cmdxyt", QStringLiteral("下一条"), QStringLiteral("下一条"));
    Cmdzhyt = button(Frame2, "Cmdzhyt", QStringLiteral("最后一条"), QStringLiteral("移至最后1条记录"));
    Cmdlr = button(Frame2, "Cmdlr", QStringLiteral("添加"), QStringLiteral("向成绩表中加一个学生成绩信息。"));
    Cmdedit = button(Frame2, "Cmdedit", QStringLiteral("修改"), QStringLiteral("在成绩表中修改选定的一个学生成绩信息。"));
    Cmddel = button(Frame2, "Cmddel", QStringLiteral("删除"), QStringLiteral("在成绩表中删除选定的一个学生成绩信息。"));
    Cmdfind = button(Frame2, "Cmdfind", QStringLiteral("查找"));
    Command2 = button(Frame2, "Command2", QStringLiteral("单科成绩录入"),
                      QStringLiteral("单科成绩录入，用于快速录入，试一下就知道了。"));
    Commandhebin = button(Frame2, "Commandhebin", QStringLiteral("成绩合并"),
                          QStringLiteral("成绩合并。当多人分工录入成绩后，用于将所有成绩数据合并到一起。"));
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
    f2->addWidget(Label7, 9, 0, 1, 10);
    f2->addWidget(Labjldq, 10, 0, 1, 10);
    f2->addLayout(nav, 11, 0, 1, 10);

    // 刷新修改
    Frame4 = named(new QGroupBox(QStringLiteral("刷新修改"), central), QStringLiteral("Frame4"));
    Command10 = button(Frame4, "Command10", QStringLiteral("刷新总分"),
                       QStringLiteral("当总分不全或部分学科成绩有变动后，使用此功能来刷新总分。"));
    Command12 = button(Frame4, "Command12", QStringLiteral("刷新班级"),
                       QStringLiteral("用我可将“学号”中包含的班级信息提取出来，正确填入“班级”栏。"));
    Commanddelall = button(Frame4, "Commanddelall", QStringLiteral("清空成绩"),
                           QStringLiteral("将原始数据表中的成绩分数全部清空，并删除所有派生的分析表，只留下学号、姓名、班级和已有的设置表。"));
    auto *f4 = new QVBoxLayout(Frame4);
    f4->addWidget(Command10);
    f4->addWidget(Command12);
    f4->addWidget(Commanddelall);

    // 设置选项
    Frame3 = named(new QGroupBox(QStringLiteral("设置选项"), central), QStringLiteral("Frame3"));
    Command13 = button(Frame3, "Command13", QStringLiteral("课程设置"),
                       QStringLiteral("课程信息这是必须要设置的。并且所有项都要正确，否则程序将不能正常运行。"));
    Cmdteacher = button(Frame3, "Cmdteacher", QStringLiteral("任课教师设置"),
                        QStringLiteral("用于设定本年级所有班级的任课教师信息。如果没有设置并不会影响程序的运行，只是“各班成绩对比”中加入任课教师信息功能不能应用。"));
    Cmdwzf = button(Frame3, "Cmdwzf", QStringLiteral("位置分设置"),
                    QStringLiteral("用于设定位置分或等次的换算信息。如果没有设置并不会影响程序的运行，只是有些关于位置分的功能不能应用。"));
    Commandxxnj = button(Frame3, "Commandxxnj", QStringLiteral("学校年级设置"),
                         QStringLiteral("用于设定所属学校和年级的信息。如果没有设置并不会影响程序的运行，只是有些功能不能应用。"));
    auto *f3 = new QVBoxLayout(Frame3);
    for (QPushButton *b : {Command13, Cmdteacher, Cmdwzf, Commandxxnj})
        f3->addWidget(b);

    // Main commands.
    Frame5 = named(new QGroupBox(central), QStringLiteral("Frame5"));
    Commandcjfx = button(Frame5, "Commandcjfx", QStringLiteral("成绩分析"), QStringLiteral("对成绩表中的成绩进行详细的分析。"));
    Command5 = button(Frame5, "Command5", QStringLiteral("准备下次考试"),
                      QStringLiteral("准备下一次考试将用到的考场、考号信息等一切用于大、中型考试的必备的内容。"));
    Commandexcel = button(Frame5, "Commandexcel", QStringLiteral("导出为EXCEL文件"),
                          QStringLiteral("将左边你看见的表导出为EXCEL文件，方便你的习惯，并可完成更复杂的数据处理和打印能力。"));
    Commandprintpreview = button(Frame5, "Commandprintpreview", QStringLiteral("打印 / 预览"),
                                 QStringLiteral("打印左边你看见的表。提供基本的打印功能，默认为A4纸张，也可用“导出为EXCEL文件”的功能，用EXCEL编辑后再打印。"));
    Command4 = button(Frame5, "Command4", QStringLiteral("回 开始页"), QStringLiteral("回开始页"));
    Command9 = button(Frame5, "Command9", QStringLiteral("退   出"), QStringLiteral("退出程序"));
    auto *f5 = new QVBoxLayout(Frame5);
    for (QPushButton *b : {Commandcjfx, Command5, Commandexcel, Commandprintpreview, Command4, Command9})
        f5->addWidget(b);

    Checkps = makeStripingBox(central, {TDBGrid1}, QStringLiteral("让表中的不同行呈现不同背景色"));
    Checkjs = named(new QCheckBox(QStringLiteral("锁定上表"), central), QStringLiteral("Checkjs"));
    Checkjs->setToolTip(QStringLiteral("锁定上表，避免无意间改动数据。"));
    Checkjs->setChecked(true);
    Labeljl = named(new QLabel(QStringLiteral("共 行"), central), QStringLiteral("Labeljl"));

    for (int i = 0; i < 24; ++i) {
        Labelcmdbj[i] = named(new QLabel(QStringLiteral("◆"), central), QStringLiteral("Labelcmdbj(%1)").arg(i));
        Labelcmdbj[i]->setStyleSheet(QStringLiteral("color: rgb(255,0,0);"));
        Labelcmdbj[i]->hide();
    }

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
    auto *right = new QVBoxLayout;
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
    connect(Command9, &QPushButton::clicked, this, [this] {
        ConfirmExit = true;
        close();
    });
    // Windows opened beside this one: one of each kind, brought forward when open.
    auto beside = [](Win id) {
        if (QWidget *w = openWindow(id)) {
            w->raise();
            w->activateWindow();
        } else {
            showWindow(id);
        }
    };
    connect(Command2, &QPushButton::clicked, this, [beside] { beside(Win::SingleSubject); });
    connect(Cmdfind, &QPushButton::clicked, this, [beside] { beside(Win::Find); });
    connect(Commandhebin, &QPushButton::clicked, this, &Frmmain::mergeGrades);

    // Commands whose windows are not part of this version yet.
    for (QPushButton *b : {Cmdteacher, Cmdwzf, Command5})
        b->setEnabled(false);
}

void Frmmain::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    connect(file->addAction(QStringLiteral("返回开始页")), &QAction::triggered, this, &Frmmain::backToStart);
    QAction *exportAnalysis = file->addAction(QStringLiteral("一键导出各班成绩分析"));
    exportAnalysis->setObjectName(QStringLiteral("menuExportAnalysis"));
    connect(exportAnalysis, &QAction::triggered, this, &Frmmain::exportAllAnalysis);
    QAction *exportCompare = file->addAction(QStringLiteral("一键导出各班分析对比"));
    exportCompare->setObjectName(QStringLiteral("menuExportCompare"));
    connect(exportCompare, &QAction::triggered, this, &Frmmain::exportAllComparison);
    file->addAction(QStringLiteral("清除所有分析对比表"))->setObjectName(QStringLiteral("menuClearTables"));
    connect(file->addAction(QStringLiteral("退出")), &QAction::triggered, Command9, &QPushButton::click);

    QMenu *settings = menuBar()->addMenu(QStringLiteral("设置(&I)"));
    for (QPushButton *b : {Command13, Cmdteacher, Cmdwzf, Commandxxnj}) {
        QAction *a = settings->addAction(b->text());
        a->setEnabled(b->isEnabled());
        connect(a, &QAction::triggered, b, &QPushButton::click);
    }
    QMenu *tools = menuBar()->addMenu(QStringLiteral("工具(&T)"));
    const QList<QPair<QString, QPushButton *>> items = {
        {QStringLiteral("成绩合并"), Commandhebin},      {QStringLiteral("单科成绩录入"), Command2},
        {QStringLiteral("成绩分析"), Commandcjfx},       {QStringLiteral("准备下一次考试"), Command5},
        {QStringLiteral("刷新总分"), Command10},         {QStringLiteral("刷新班级"), Command12},
        {QStringLiteral("清空成绩"), Commanddelall},     {QStringLiteral("导出为Excel文件"), Commandexcel},
        {QStringLiteral("打印"), Commandprintpreview}};
    for (const auto &[text, b] : items) {
        QAction *a = tools->addAction(text);
        a->setEnabled(b->isEnabled());
        connect(a, &QAction::triggered, b, &QPushButton::click);
    }
    QMenu *help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    connect(help->addAction(QStringLiteral("软件使用教程")), &QAction::triggered, this,
            [] { openHelp(QStringLiteral("index.htm")); });
}

void Frmmain::load()
{
    auto &g = gs();
    // 1.
    Combobj->addItem(QStringLiteral("all"));
    for (int i = 1; i <= MaxClasses; ++i) {
        Combobj->addItem(QString::number(i));
        Combo1->addItem(QString::number(i));
    }
    Combobj->setCurrentIndex(0);
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(QString());
    Combokc->hide();
    for (QLabel *l : Labelcmdbj)
        l->hide();
    // 2.
    TDBGrid1->setCaption(QStringLiteral("当前成绩单的位置在：") + g.DatabasePath +
                         (g.OpenMode == openmode::New ? QStringLiteral(",它是一个新建的成绩单数据库。")
                                                      : QStringLiteral(",它是一个已存在的成绩单数据库。")));
    // 3.-4.
    try {
        db_ = openCurrent();
        loadCourses(*db_);
    } catch (const DbError &e) {
        prompter().warn(QStringLiteral("操作提示"), e.text());
        g.CourseCount = 0;
    }
    // 5.-6.
    for (int i = 0; i < 20; ++i) {
        Label2[i]->hide();
        Text1[i]->hide();
    }
    for (int i = 1; i <= g.CourseCount; ++i) {
        Label2[i - 1]->setText(g.Courses[i]);
        Label2[i - 1]->show();
        Text1[i - 1]->show();
    }
    Label7->setText(QStringLiteral("您共设置了") + g.Courses[1] + QStringLiteral("、") +
                    (g.CourseCount >= 2 ? g.Courses[2] : QString()) + QStringLiteral("等") +
                    QString::number(g.CourseCount) + QStringLiteral("门课程。"));
    // 7.
    reopenCursor();
    TDBGrid1->setDatabase(g.DatabasePath, g.DatabasePassword);
    TDBGrid1->setTable(tbl::xscj, QStringLiteral("order by rowid"));
    // 8.-9.
    if (g.OpenMode == openmode::Existing) {
        if (!cursorRows.isEmpty()) {
            cursorPos = 0;
            showRow(cursorRows.first());
        }
        Labjldq->setText(QStringLiteral("这是第1个学生的成绩记录。"));
        RecordNumber = 1;
        try {
            if (db_ && db_->tableExists(tbl::xxnjinfo)) {
                QueryResult r = db_->query(QStringLiteral("select \"学校\", \"年级\" from xxnjinfo order by rowid limit 1"));
                if (!r.rows.isEmpty()) {
                    g.SchoolName = r.rows[0][0].toString();
                    g.GradeName = r.rows[0][1].toString();
                }
                Labelxxnj->setText(g.SchoolName + QStringLiteral("  ") + g.GradeName + QStringLiteral("  Qorvane"));
            } else {
                Labelxxnj->setText(QStringLiteral("Qorvane"));
            }
        } catch (const DbError &) {
            Labelxxnj->setText(QStringLiteral("Qorvane"));
        }
    } else {
        g.OpenMode = openmode::Existing;
    }
    // 10.
    GridClicked = false;
    Framezt->hide();
    ViewClause.clear();
    ConfirmExit = true;
    TDBGrid1->refresh();
}

void Frmmain::reopenCursor()
{
    cursorRows.clear();
    cursorPos = -1;
    if (!db_)
        return;
    try {
        Statement s = db_->prepare(QStringLiteral("select rowid from xscj order by rowid"));
        while (s.next())
            cursorRows << s.value(0).toLongLong();
    } catch (const DbError &) {
    }
}

void Frmmain::showRow(qint64 rowid)
{
    if (!db_)
        return;
    try {
        QueryResult r = db_->query(QStringLiteral("select * from xscj where rowid=?"), {rowid});
        if (r.rows.isEmpty())
            return;
        const auto &row = r.rows[0];
        auto text = [&](const QString &col) {
            const int i = r.columnIndex(col);
            if (i < 0 || row[i].isNull())
                return QString();
            const QVariant &v = row[i];
            return v.typeId() == QMetaType::Double ? numberText(v.toDouble()) : v.toString();
        };
        Combo1->setEditText(text(QStringLiteral("班级")));
        Textxh->setText(text(QStringLiteral("学号")));
        Textxm->setText(text(QStringLiteral("姓名")));
        for (int i = 1; i <= gs().CourseCount; ++i)
            Text1[i - 1]->setText(text(gs().Courses[i]));
    } catch (const DbError &) {
    }
}

void Frmmain::handOver(int next)
{
    ConfirmExit = false;
    TDBGrid1->release();
    db_.reset();
    showWindow(Win(next));
    close();
}

void Frmmain::backToStart() { handOver(int(Win::Start)); }

void Frmmain::openCourseSettings()
{
    if (db_) {
        try {
            db_->dropTableIfExists(tbl::tempxscj);
        } catch (const DbError &) {
        }
    }
    handOver(int(Win::CourseSettings));
}

void Frmmain::closeEvent(QCloseEvent *event)
{
    if (!ConfirmExit) {
        event->accept();
        return;
    }
    if (!prompter().ask(QStringLiteral("操作提示"),
                        QStringLiteral("您现在确实要完全退出“Qorvane”程序吗？\n如果不是，就按“否”。如果是要切换页面，就选择“回到 X X 页面”功能。"))) {
        event->ignore();
        return;
    }
    closeCompanionWindows();
    if (auto *start = qobject_cast<Frmks *>(openWindow(Win::Start))) {
        start->ConfirmExit = false;
        start->close();
    }
    TDBGrid1->release();
    db_.reset();
    event->accept();
}

}  // namespace qv
