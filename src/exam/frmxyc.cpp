/*
 * This window prepares the next exam. Its seating order, room size and prefix settings become
 * exam::Options and go to exam::generate, which rebuilds 考场考号信息 and 登分册. The view buttons put one
 * of those tables into the grid through showView, and view_ remembers the table and query on view.
 * Export, print/preview, and recovery after a refused generation all work from view_. The
 * automatic prints read their rows through the exam readers, lay them out in a RecordingPageWriter
 * under the busy banner, and then open a preview. Every database access goes through database(),
 * and db_ is dropped before generation and when leaving.
 */
#include "exam/frmxyc.h"

#include "exam/exam_documents.h"
#include "output/page_writer.h"
#include "state/all_choice.h"
#include "ui/page_writer_qt.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/schema.h"
#include "ui/data_grid.h"
#include "ui/export.h"
#include "ui/grid_print.h"
#include "ui/prompter.h"
#include "ui/widgets.h"
#include "ui/window_behaviours.h"
#include "ui/window_flow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace qv {

namespace {

const QString Tip = QStringLiteral("操作提示");
const QString RoomCaption = QStringLiteral("为下次考试准备的“考场考号信息”一览表");
const QString SheetCaption = QStringLiteral("为下次考试准备的“登分册”一览表");

// The tooltip is set only when one is given.
QCheckBox *checkBox(QWidget *parent, const char *name, const QString &text, const QString &tip = {})
{
    auto *c = named(new QCheckBox(text, parent), QLatin1String(name));
    if (!tip.isEmpty())
        c->setToolTip(tip);
    return c;
}

QRadioButton *option(QWidget *parent, const char *name, const QString &text)
{
    return named(new QRadioButton(text, parent), QLatin1String(name));
}

// The wrapping caption of a check box: a click on it ticks or unticks the box
// as a click on the box does.
class CheckCaption : public QLabel {
public:
    // The tooltip is copied from the box at construction, so the box's tooltip must be set before
    // the caption is made. buildUi does that for Checkkhqz.
    CheckCaption(const QString &text, QCheckBox *box, QWidget *parent) : QLabel(text, parent), box_(box)
    {
        setWordWrap(true);
        setBuddy(box);
        setToolTip(box->toolTip());
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLabel::mouseReleaseEvent(event);
        // Only a left-button release inside the label ticks the box, so dragging out cancels the
        // click. A disabled box is left alone.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && box_->isEnabled())
            box_->click();
    }

private:
    QCheckBox *box_;
};

QLineEdit *textBox(QWidget *parent, const char *name, const QString &text, const QString &tip = {})
{
    auto *t = named(new QLineEdit(text, parent), QLatin1String(name));
    if (!tip.isEmpty())
        t->setToolTip(tip);
    return t;
}

}  // namespace

// load runs after connectCommands, so its setChecked calls go through the handlers. For example,
// ticking Option1 disables Text1, and ticking Checkcj unticks the other orders.
Frmxyc::Frmxyc(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Frmxyc"));
    setWindowTitle(QStringLiteral("准备下一次考试"));
    buildUi();
    connectCommands();
    load();
    fitToScreen(this, sizeHint().expandedTo(QSize(1024, 700)));
}

Frmxyc::~Frmxyc() = default;

void Frmxyc::buildUi()
{
    // 考场考号设置
    Frame3 = named(new QGroupBox(QStringLiteral("考场考号设置"), this), QStringLiteral("Frame3"));
    Checkcj = checkBox(Frame3, "Checkcj", QStringLiteral("按成绩序分布考场"),
                       QStringLiteral("按成绩的好坏来编排考场，也就是将成绩好的学生与差的所在考场分开。"));
    Checkxh = checkBox(Frame3, "Checkxh", QStringLiteral("按学号序分布考场"), QStringLiteral("按学号的顺序来分考场。"));
    Checksj = checkBox(Frame3, "Checksj", QStringLiteral("随机分布考场"),
                       QStringLiteral("采用了真正的全随机方式编排考场，如果一旦确定了，就不要再按“生成考场考号、登分册”按钮，"
                                      "因为每次随机都不一样的。"));
    Option1 = option(Frame3, "Option1", QStringLiteral("默认为每考场30人"));
    Option2 = option(Frame3, "Option2", QStringLiteral("自定义每考场的人数"));
    // The custom size starts at 48, while Option1 stands for 30. options() reads Text1 only when
    // Option2 is chosen.
    Text1 = textBox(Frame3, "Text1", QStringLiteral("48"), QStringLiteral("在此填数字。最后一个考场的人数可能不足。"));
    const QString prefixCaption =
        QStringLiteral("给考号加前缀(要数字的，不能以0开头，可以是1至5位数，它是统考时用于区分地区、学校、年级的。"
                       "如果只是校内考试可不加。)");
    // The long caption wraps in a label beside the box; a click on it ticks the box.
    Checkkhqz = checkBox(Frame3, "Checkkhqz", {},
                         QStringLiteral("给考号加前缀。如，加的前缀是2019，则第1考场的第1名学生的考号是“20190001”。"));
    Checkkhqz->setAccessibleName(prefixCaption);
    Textkhqz = textBox(Frame3, "Textkhqz", QStringLiteral("2019"), QStringLiteral("请在此填入1个至5个数字作为考号的前缀。"));
    Commandkcjd = makeButton(Frame3, QStringLiteral("Commandkcjd"), QStringLiteral("生成考场考号、登分册"),
                             QStringLiteral("就是生成与设置对应的考场、考号和登分册。"));
    Commandjsq = makeButton(Frame3, QStringLiteral("Commandjsq"), QStringLiteral("计算器"));
    {
        auto *prefixLabel = named(new CheckCaption(prefixCaption, Checkkhqz, Frame3), QStringLiteral("Checkkhqz.caption"));
        auto *g = new QGridLayout(Frame3);
        g->addWidget(Checkcj, 0, 0, 1, 2);
        g->addWidget(Checkxh, 1, 0, 1, 2);
        g->addWidget(Checksj, 2, 0, 1, 2);
        g->addWidget(Option1, 3, 0, 1, 2);
        g->addWidget(Option2, 4, 0);
        g->addWidget(Text1, 4, 1);
        g->addWidget(Checkkhqz, 5, 0, Qt::AlignTop);
        g->addWidget(prefixLabel, 5, 1);
        g->addWidget(Textkhqz, 6, 1);
        g->addWidget(Commandkcjd, 7, 0, 1, 2);
        g->addWidget(Commandjsq, 8, 0, 1, 2);
        g->setColumnStretch(1, 1);
    }

    // 查看详细选项
    Frame1 = named(new QGroupBox(QStringLiteral("查看详细选项"), this), QStringLiteral("Frame1"));
    Label1 = named(new QLabel(QStringLiteral("班级："), Frame1), QStringLiteral("Label1"));
    Combobj = named(new QComboBox(Frame1), QStringLiteral("Combobj"));
    Checkdk = checkBox(Frame1, "Checkdk", QStringLiteral("使用单科登分册"));
    Combokc = named(new QComboBox(Frame1), QStringLiteral("Combokc"));
    Combokc->setEditable(true);
    Command7 = makeButton(Frame1, QStringLiteral("Command7"), QStringLiteral("查看考场考号"));
    Command6 = makeButton(Frame1, QStringLiteral("Command6"), QStringLiteral("查看登分册"),
                          QStringLiteral("就是用于填写成绩的登分册。"));
    Commandfind = makeButton(Frame1, QStringLiteral("Commandfind"), QStringLiteral("查找学生"));
    Commandhelp = makeButton(Frame1, QStringLiteral("Commandhelp"), QStringLiteral("帮助"));
    {
        auto *g = new QGridLayout(Frame1);
        g->addWidget(Label1, 0, 0);
        g->addWidget(Combobj, 0, 1);
        g->addWidget(Checkdk, 1, 0, 1, 2);
        g->addWidget(Combokc, 2, 0, 1, 2);
        g->addWidget(Command7, 3, 0, 1, 2);
        g->addWidget(Command6, 4, 0, 1, 2);
        g->addWidget(Commandfind, 5, 0, 1, 2);
        g->addWidget(Commandhelp, 6, 0, 1, 2);
        g->setRowStretch(7, 1);
    }

    // 查找内容
    Framefind = named(new QGroupBox(QStringLiteral("查找内容"), this), QStringLiteral("Framefind"));
    Optionxh = option(Framefind, "Optionxh", QStringLiteral("按学号查"));
    Optionxm = option(Framefind, "Optionxm", QStringLiteral("按姓名查"));
    Textxh = textBox(Framefind, "Textxh", {}, QStringLiteral("在此填入学号"));
    Textxm = textBox(Framefind, "Textxm", {}, QStringLiteral("在此填入姓名"));
    Commandcha = makeButton(Framefind, QStringLiteral("Commandcha"), QStringLiteral("确定"));
    Commandgb = makeButton(Framefind, QStringLiteral("Commandgb"), QStringLiteral("关闭"));
    {
        auto *g = new QGridLayout(Framefind);
        g->addWidget(Optionxh, 0, 0);
        g->addWidget(Textxh, 0, 1);
        g->addWidget(Optionxm, 1, 0);
        g->addWidget(Textxm, 1, 1);
        g->addWidget(Commandcha, 2, 0);
        g->addWidget(Commandgb, 2, 1);
        g->setRowStretch(3, 1);
    }
    Optionxh->setChecked(true);
    Textxm->setEnabled(false);
    // The find frame keeps its place while hidden.
    QSizePolicy keep = Framefind->sizePolicy();
    // Because the find frame keeps its size while hidden, showing or hiding it leaves the other
    // frames where they are.
    keep.setRetainSizeWhenHidden(true);
    Framefind->setSizePolicy(keep);

    // 自动打印
    Frame2 = named(new QGroupBox(QStringLiteral("自动打印"), this), QStringLiteral("Frame2"));
    Command2 = makeButton(Frame2, QStringLiteral("Command2"), QStringLiteral("打印考场号"),
                          QStringLiteral("打印的是用于贴在考场门上的考场名称号(如：第8考场)。"));
    Command9 = makeButton(Frame2, QStringLiteral("Command9"), QStringLiteral("打印考号单"),
                          QStringLiteral("打印的是用于贴在考场座位上的考号单。"));
    Command8 = makeButton(Frame2, QStringLiteral("Command8"), QStringLiteral("打印考场信息"),
                          QStringLiteral("打印的是用于通知各班学生自己所在考场和考号的信息。"));
    Commandprintdfc = makeButton(Frame2, QStringLiteral("Commandprintdfc"), QStringLiteral("打印各科登分册"),
                                 QStringLiteral("打印的是用于试卷改完后，登记每门课分数的表。挺费纸的，不太建议用。"));
    Label2 = named(new QLabel(QStringLiteral("注：以上前三项是一个正式考试所必需的打印内容。当然你也可选择下面的功能"
                                             "(“导出为EXCEL文件”或“打印/预览”)去手动打印左表中你看见的内容。"),
                              Frame2),
                   QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    {
        auto *v = new QVBoxLayout(Frame2);
        for (QWidget *w : {static_cast<QWidget *>(Command2), static_cast<QWidget *>(Command9),
                           static_cast<QWidget *>(Command8), static_cast<QWidget *>(Commandprintdfc),
                           static_cast<QWidget *>(Label2)})
            v->addWidget(w);
    }

    Frame4 = named(new QGroupBox(this), QStringLiteral("Frame4"));
    Commandexcel = makeButton(Frame4, QStringLiteral("Commandexcel"), QStringLiteral("导出为EXCEL文件"));
    Commandprintpreview = makeButton(Frame4, QStringLiteral("Commandprintpreview"), QStringLiteral("打印/预览"));
    Command4 = makeButton(Frame4, QStringLiteral("Command4"), QStringLiteral("新建下次的数据库"),
                          QStringLiteral("为下次考试新建一个用于录入和处理成绩的数据库。"));
    Command11 = makeButton(Frame4, QStringLiteral("Command11"), QStringLiteral("回到 录入页"));
    Command12 = makeButton(Frame4, QStringLiteral("Command12"), QStringLiteral("回到 开始页"));
    Command13 = makeButton(Frame4, QStringLiteral("Command13"), QStringLiteral("退   出"));
    Command13->setStyleSheet(QStringLiteral("QPushButton { background-color: rgb(255,192,203); }"));
    {
        auto *v = new QVBoxLayout(Frame4);
        for (QPushButton *b : {Commandexcel, Commandprintpreview, Command4})
            v->addWidget(b);
        v->addSpacing(12);
        for (QPushButton *b : {Command11, Command12, Command13})
            v->addWidget(b);
    }
    // Labels in the two right-hand frames are kept narrower than the fixed 2100-twip column, less
    // 16 pixels for the frame.
    for (QGroupBox *f : {Frame2, Frame4})
        for (QLabel *l : f->findChildren<QLabel *>())
            l->setMaximumWidth(twips(2100) - 16);

    TDBGrid1 = named(new DataGrid(this), QStringLiteral("TDBGrid1"));
    Checkps = makeStripingBox(this, {TDBGrid1});
    Framezt = new BusyBanner(this);

    // The settings and the views above the grid; the command frames on the
    // right keep their left edge 2100 twips from the window's right edge,
    // the grid 2300 twips short of the window's width.
    auto *top = new QHBoxLayout;
    top->addWidget(Frame3, 3);
    top->addWidget(Frame1, 2);
    top->addWidget(Framefind, 2);
    auto *left = new QVBoxLayout;
    left->addLayout(top);
    left->addWidget(TDBGrid1, 1);
    left->addWidget(Checkps);
    auto *right = new QWidget(this);
    right->setFixedWidth(twips(2100));
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->addWidget(Frame2);
    rightColumn->addWidget(Frame4);
    rightColumn->addStretch(1);
    auto *all = new QHBoxLayout(this);
    all->setContentsMargins(0, 4, 0, 4);
    all->setSpacing(twips(2300) - twips(2100));
    all->addLayout(left, 1);
    all->addWidget(right);
}

void Frmxyc::connectCommands()
{
    // orderTicked keeps at most one order ticked. Unticking the ticked box leaves none, which
    // generate reports as NoOrder.
    for (QCheckBox *c : {Checkcj, Checkxh, Checksj})
        connect(c, &QCheckBox::toggled, this, [this, c](bool on) { orderTicked(c, on); });
    // Text1 can be edited only while Option2 is chosen.
    connect(Option1, &QRadioButton::toggled, this, [this](bool on) { Text1->setEnabled(!on); });
    connect(Option2, &QRadioButton::toggled, this, [this](bool on) { Text1->setEnabled(on); });
    connect(Checkkhqz, &QCheckBox::toggled, Textkhqz, &QWidget::setEnabled);
    connect(Commandkcjd, &QPushButton::clicked, this, &Frmxyc::generate);
    connect(Commandjsq, &QPushButton::clicked, this, [] { startCalculator(); });

    connect(Command7, &QPushButton::clicked, this, &Frmxyc::showRooms);
    connect(Command6, &QPushButton::clicked, this, &Frmxyc::showMarkSheet);
    // Switching single-course mode redraws the mark sheet at once, with or without the course
    // column.
    connect(Checkdk, &QCheckBox::toggled, this, [this](bool on) {
        Combokc->setEnabled(on);
        showMarkSheet();
    });
    connect(Commandfind, &QPushButton::clicked, Framefind, &QWidget::show);
    connect(Commandgb, &QPushButton::clicked, Framefind, &QWidget::hide);
    // Only the option being turned on reacts, so one switch runs findByChosen once rather than
    // twice.
    for (QRadioButton *o : {Optionxh, Optionxm})
        connect(o, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                findByChosen();
        });
    connect(Commandcha, &QPushButton::clicked, this, &Frmxyc::find);
    connect(Textxh, &QLineEdit::returnPressed, this, &Frmxyc::find);
    connect(Textxm, &QLineEdit::returnPressed, this, &Frmxyc::find);
    connect(Commandhelp, &QPushButton::clicked, this, [] { openHelp(QStringLiteral("xyc.htm")); });

    connect(Command2, &QPushButton::clicked, this, &Frmxyc::printDoorSigns);
    connect(Command9, &QPushButton::clicked, this, &Frmxyc::printSeatCards);
    connect(Command8, &QPushButton::clicked, this, &Frmxyc::printRoomList);
    connect(Commandprintdfc, &QPushButton::clicked, this, &Frmxyc::printMarkSheets);
    connect(Commandexcel, &QPushButton::clicked, this, &Frmxyc::exportView);
    connect(Commandprintpreview, &QPushButton::clicked, this, &Frmxyc::printView);
    connect(Command4, &QPushButton::clicked, this, &Frmxyc::newDatabase);
    connect(Command11, &QPushButton::clicked, this, [this] { handOverTo(Win::Main); });
    connect(Command12, &QPushButton::clicked, this, [this] { handOverTo(Win::Start); });
    // Exit confirmation is switched on before close, so closeEvent asks about leaving the program.
    connect(Command13, &QPushButton::clicked, this, [this] {
        setConfirmExit(this, true);
        close();
    });
}

void Frmxyc::load()
{
    const auto &g = gs();
    Combobj->addItem(AllChoice);
    for (int i = 1; i <= MaxClasses; ++i)
        Combobj->addItem(QString::number(i));
    Combobj->setCurrentIndex(0);
    try {
        // If the database cannot be opened, db_ stays empty. The warning is posted to the event
        // loop so that it appears after the window has been built.
        db_ = openCurrent();
        loadCourses(*db_);
    } catch (const DbError &e) {
        db_.reset();
        QTimer::singleShot(0, this, [text = e.text()] { prompter().warn(Tip, text); });
    }
    // The course list comes from the global state and is filled even when the database failed to
    // open.
    Combokc->addItems(g.courseList());
    Combokc->setCurrentIndex(0);
    Combokc->setEnabled(false);
    TDBGrid1->setDatabase(g.DatabasePath, g.DatabasePassword);

    Text1->setEnabled(false);
    Textkhqz->setEnabled(false);
    // The view-dependent commands stay off until a view has been shown successfully.
    enableViewCommands(false);
    Commandkcjd->setEnabled(true);
    Option1->setChecked(true);
    Checkcj->setChecked(true);
    Checkxh->setChecked(false);
    Checksj->setChecked(false);
    Checkkhqz->setChecked(false);
    view_ = ViewState();
    Framefind->hide();
    Framezt->hide();
    setConfirmExit(this, true);
}

void Frmxyc::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The grid shows the rooms once the window is on the screen, so that a
    // message about them comes over the window.
    if (!firstShown_) {
        firstShown_ = true;
        QTimer::singleShot(0, this, &Frmxyc::firstView);
    }
}

void Frmxyc::firstView()
{
    // A database that could not be opened has been told about already.
    if (!db_)
        return;
    // Without a room table, the grid keeps its caption and the teacher is told to generate first.
    if (!tableExists(exam::RoomTable)) {
        TDBGrid1->setCaption(RoomCaption);
        prompter().notice(Tip, exam::noRoomTableMessage());
        return;
    }
    showRooms();
}

// generate resets db_ and then calls this to get the fresh connection it runs on.
Database *Frmxyc::database() { return windowConnection(db_); }

// A missing connection and a database error both count as no table.
bool Frmxyc::tableExists(const QString &table)
{
    Database *db = database();
    if (!db)
        return false;
    try {
        return db->tableExists(table);
    } catch (const DbError &) {
        return false;
    }
}

void Frmxyc::enableViewCommands(bool on)
{
    for (QPushButton *b : {Command8, Command9, Commandexcel, Command2, Command4, Commandprintdfc})
        b->setEnabled(on);
}

// view_ changes only after a successful refresh. After a failure, export, print and generate's
// recovery still use the previous view.
bool Frmxyc::showView(const QString &table, const TableQuery &view, const QString &caption)
{
    TDBGrid1->setCaption(caption);
    TDBGrid1->setTable(view);
    if (!TDBGrid1->refresh()) {
        // The warning is built from the grid model's last error number and text.
        prompter().warn(Tip, DbError(TDBGrid1->model()->lastErrorNumber(), TDBGrid1->model()->lastErrorText()).text());
        return false;
    }
    view_ = {table, view};
    return true;
}

// The teacher is told when the choice names no class; callers stop on -1.
int Frmxyc::chosenClass()
{
    const int c = exam::documentClass(Combobj->currentText());
    if (c < 0)
        prompter().notice(Tip, QStringLiteral("请选定正确的班级。"));
    return c;
}

// ------------------------------------------------------------------ settings

void Frmxyc::orderTicked(QCheckBox *box, bool on)
{
    // Unticking does nothing, so the teacher can leave no order ticked.
    if (!on)
        return;
    for (QCheckBox *other : {Checkcj, Checkxh, Checksj})
        if (other != box) {
            // Signals are blocked so that unticking the others does not call back into this
            // handler.
            const QSignalBlocker quiet(other);
            other->setChecked(false);
        }
}

exam::Options Frmxyc::options() const
{
    exam::Options o;
    o.order = Checkcj->isChecked()   ? exam::Order::Total
              : Checkxh->isChecked() ? exam::Order::Number
              : Checksj->isChecked() ? exam::Order::Random
                                     : exam::Order::None;
    // Option1 always sends "30"; Option2 sends whatever was typed, and parseRoomSize judges it.
    o.roomSize = Option1->isChecked() ? QStringLiteral("30") : Text1->text();
    o.usePrefix = Checkkhqz->isChecked();
    o.prefix = o.usePrefix ? Textkhqz->text() : QString();
    // A fixed seed_ makes the random seating repeatable. Otherwise the current time in
    // milliseconds is used.
    o.seed = seed_ ? *seed_ : quint64(QDateTime::currentMSecsSinceEpoch());
    return o;
}

void Frmxyc::generate()
{
    // A random seating is replaced only when the teacher says so; settings
    // that will be refused are told first, without the question.
    {
        const exam::Options o = options();
        // These are the same checks generate makes first. Invalid settings therefore get their own
        // message from generate, and the random-seating question is never asked for them.
        const bool valid = o.order != exam::Order::None && exam::parseRoomSize(o.roomSize) > 0 &&
                           (!o.usePrefix || exam::parsePrefix(o.prefix) > 0);
        Database *db = database();
        bool random = false;
        try {
            // If the check fails with a database error, random stays false, and generation goes
            // ahead without the question.
            random = valid && db && exam::seatingLooksRandom(*db);
        } catch (const DbError &) {
        }
        if (random && !prompter().ask(QStringLiteral("操作询问"), exam::replaceRandomSeatingQuestion()))
            return;
    }
    // No grid holds a table about to be replaced; the generation runs on a
    // fresh connection.
    TDBGrid1->setTable(TableQuery(tbl::xscj));
    TDBGrid1->refresh();
    TDBGrid1->release();
    db_.reset();
    Database *db = database();
    if (!db)
        return;
    const exam::Options o = options();
    exam::GenerateResult r;
    {
        BusyScope busy(Framezt);
        r = exam::generate(*db, o);
    }
    if (!r.ok()) {
        if (r.problem == exam::Problem::Database)
            prompter().warn(r.title(o.order), r.message(o.order));
        else
            prompter().notice(r.title(o.order), r.message(o.order));
        // Re-ticking Checkcj gives the next attempt an order.
        if (r.problem == exam::Problem::NoOrder)
            Checkcj->setChecked(true);
        // Back to what was on view: the previous tables are still there.
        // With nothing on view before, the grid is emptied rather than left
        // on the student grade table.
        if (!view_.table.isEmpty()) {
            showView(view_.table, view_.view, view_.table == exam::RoomTable ? RoomCaption : SheetCaption);
        } else {
            TDBGrid1->setTable(TableQuery());
            TDBGrid1->refresh();
        }
        return;
    }
    // After a successful run the whole room table is shown, and the view commands are switched on
    // only if that succeeds.
    if (showView(exam::RoomTable, exam::roomView(0), RoomCaption))
        enableViewCommands(true);
    prompter().info(r.title(o.order), r.message(o.order));
}

// ------------------------------------------------------------------ views

void Frmxyc::showRooms()
{
    TDBGrid1->setCaption(RoomCaption);
    if (!tableExists(exam::RoomTable)) {
        prompter().notice(Tip, exam::noRoomTableMessage());
        return;
    }
    const int c = chosenClass();
    if (c < 0)
        return;
    if (showView(exam::RoomTable, exam::roomView(c), RoomCaption))
        enableViewCommands(true);
}

void Frmxyc::showMarkSheet()
{
    TDBGrid1->setCaption(SheetCaption);
    if (!tableExists(exam::MarkSheet)) {
        prompter().notice(Tip, exam::noMarkSheetMessage());
        return;
    }
    const int c = chosenClass();
    Database *db = database();
    if (c < 0 || !db)
        return;
    // The course is read only in single-course mode; an empty result means the whole sheet.
    const QString course = Checkdk->isChecked() ? Combokc->currentText().trimmed() : QString();
    TableQuery v;
    try {
        // Only a course column of 登分册 can be shown alone.
        if (!Checkdk->isChecked() || !course.isEmpty())
            v = exam::markSheetView(*db, c, course);
    } catch (const DbError &e) {
        prompter().warn(Tip, e.text());
        return;
    }
    if (v.empty()) {
        prompter().notice(Tip, exam::badCourseMessage(course));
        // The table on view stays, under its own caption.
        if (view_.table == exam::RoomTable)
            TDBGrid1->setCaption(RoomCaption);
        return;
    }
    if (showView(exam::MarkSheet, v, SheetCaption))
        enableViewCommands(true);
}

void Frmxyc::findByChosen()
{
    const bool byNumber = Optionxh->isChecked();
    // Only the box for the chosen key can be edited, and both boxes are cleared, so the text of
    // one mode never carries over into the other.
    Textxh->setEnabled(byNumber);
    Textxm->setEnabled(!byNumber);
    Textxh->clear();
    Textxm->clear();
}

void Frmxyc::find()
{
    if (!tableExists(exam::RoomTable)) {
        prompter().notice(Tip, exam::noRoomTableMessage());
        return;
    }
    Database *db = database();
    if (!db)
        return;
    const exam::FindBy by = Optionxh->isChecked() ? exam::FindBy::Number : exam::FindBy::Name;
    // The whole table first; the student's rows when he is found.
    if (!showView(exam::RoomTable, exam::roomView(0), RoomCaption))
        return;
    TableQuery v;
    try {
        v = exam::findStudent(*db, by, by == exam::FindBy::Number ? Textxh->text() : Textxm->text());
    } catch (const DbError &e) {
        prompter().warn(Tip, e.text());
        return;
    }
    if (v.empty()) {
        prompter().warn(Tip, exam::notFoundMessage(by));
        return;
    }
    showView(exam::RoomTable, v, RoomCaption);
}

// ------------------------------------------------------------------ export and prints

void Frmxyc::exportView()
{
    // Export follows view_, not the grid's contents, so nothing can be exported until a view has
    // succeeded.
    if (view_.table.isEmpty()) {
        prompter().notice(Tip, QStringLiteral("请先按“查看考场考号”或“查看登分册”，选好要导出的表！"));
        return;
    }
    const bool rooms = view_.table == exam::RoomTable;
    ExportTexts texts;
    texts.success = (rooms ? QStringLiteral("考场考号信息表") : QStringLiteral("登分册")) +
                    QStringLiteral("，已经成功导出为一个EXCEL文件！它的路径是：");
    texts.missingTitle = Tip;
    texts.missingText = rooms ? exam::noRoomTableMessage() : exam::noMarkSheetMessage();
    // The query on view is exported, including any class, course or find filter.
    exportToExcel(database(), ExportSource::table(view_.view), texts, QStringLiteral("sheet1"),
                  Framezt);
}

void Frmxyc::printView()
{
    // Nothing on view: there is no table to print.
    if (view_.table.isEmpty()) {
        // Without a room table, the teacher is told to generate; otherwise, to choose a view
        // first.
        prompter().notice(Tip, tableExists(exam::RoomTable)
                                   ? QStringLiteral("请先按“查看考场考号”或“查看登分册”，选好要打印的表！")
                                   : exam::noRoomTableMessage());
        return;
    }
    const QString word = view_.table == exam::MarkSheet ? QStringLiteral("登分册") : QStringLiteral("考场考号信息表");
    printGrid(TDBGrid1,
              gridprint::table(gridprint::warningW3(), word, QStringLiteral("打印") + word + QStringLiteral("的标题")));
}

Frmxyc::TitleNames Frmxyc::titleNames()
{
    TitleNames n{gs().SchoolName, gs().GradeName};
    // The school record is read only when both names are empty in the global state. Read errors
    // keep the empty names.
    if (n.school.isEmpty() && n.grade.isEmpty()) {
        if (Database *db = database()) {
            try {
                if (const auto r = readSchoolRecord(*db))
                    n = {r->school, r->grade};
            } catch (const DbError &) {
            }
        }
    }
    return n;
}

namespace {

// Reads what a print needs; false (told) when it cannot be read.
template <typename Read>
bool readForPrint(Read read, const QString &missing)
{
    try {
        read();
        return true;
    } catch (const DbError &e) {
        // A missing table gets the caller's own notice; any other database error gets its text as
        // a warning.
        if (e.number() == dberr::TableMissing)
            prompter().notice(Tip, missing);
        else
            prompter().warn(Tip, e.text());
        return false;
    }
}

}  // namespace

void Frmxyc::showDocument(const QString &caption, const std::function<void(PageWriter &)> &write)
{
    // A long document (the mark sheets of a year-group run to thousands of
    // pages) is laid out under the busy banner; the preview, named after
    // the document, opens on its first page after it.
    RecordingPageWriter doc;
    {
        BusyScope busy(Framezt);
        // The busy scope ends before the preview opens, so the banner covers only the layout.
        write(doc);
    }
    showPreview(doc, caption);
}

bool Frmxyc::readRooms(int classNumber, QVector<exam::RoomRow> &rows)
{
    Database *db = database();
    if (!db)
        return false;
    // The rows are returned to the caller through rows. On each false return the teacher has
    // already been told why.
    if (!readForPrint([&] { rows = exam::readRoomRows(*db, classNumber); }, exam::noRoomTableMessage()))
        return false;
    if (rows.isEmpty()) {
        prompter().notice(Tip, exam::noRoomRowsMessage(classNumber));
        return false;
    }
    return true;
}

void Frmxyc::printDoorSigns()
{
    QVector<exam::RoomRow> rows;
    if (!readRooms(0, rows))
        return;
    // The school and grade over the room, when they are known.
    const TitleNames n = titleNames();
    // School and grade are joined with nothing between them. With both unknown the heading is
    // empty and no heading is printed.
    showDocument(QStringLiteral("考场号"), [&](PageWriter &w) { exam::printDoorSigns(w, rows, n.school + n.grade); });
}

void Frmxyc::printSeatCards()
{
    QVector<exam::RoomRow> rows;
    if (!readRooms(0, rows))
        return;
    const TitleNames n = titleNames();
    const exam::Names names{n.school, n.grade};
    QString title;
    // Answering no prints without a title.
    if (prompter().ask(QStringLiteral("打印询问"), exam::seatCardQuestion(names))) {
        // 取消 stops the print; an empty 确定 prints without a title.
        const std::optional<QString> typed = prompter().input(
            QStringLiteral("打印表的标题"), QStringLiteral("请输入你需要打印的标题："), exam::seatCardDefaultTitle(names));
        if (!typed)
            return;
        title = typed->trimmed();
    }
    showDocument(QStringLiteral("考场座位表"), [&](PageWriter &w) { exam::printSeatCards(w, rows, title); });
}

void Frmxyc::printRoomList()
{
    const int c = chosenClass();
    QVector<exam::RoomRow> rows;
    if (c < 0 || !readRooms(c, rows))
        return;
    const TitleNames n = titleNames();
    // The preview is named after the class chosen, or after the whole year-group for class 0.
    showDocument(c > 0 ? QStringLiteral("%1 班考场信息").arg(c) : QStringLiteral("全年级考场信息"),
                 [&](PageWriter &w) { exam::printRoomList(w, rows, c, true, {n.school, n.grade}); });
}

void Frmxyc::printMarkSheets()
{
    Database *db = database();
    if (!db)
        return;
    QVector<exam::SheetRow> rows;
    QStringList courses;
    // The rows and the course names are read in one try, so a missing table from either read gets
    // the mark-sheet notice.
    if (!readForPrint(
            [&] {
                rows = exam::readSheetRows(*db);
                courses = readCourseNames(*db);
            },
            exam::noMarkSheetMessage()))
        return;
    // No courses is reported before no students.
    if (courses.isEmpty() || rows.isEmpty()) {
        prompter().notice(Tip, courses.isEmpty() ? exam::noCoursesMessage() : exam::noSheetRowsMessage());
        return;
    }
    const TitleNames n = titleNames();
    showDocument(QStringLiteral("各科登分册"),
                 [&](PageWriter &w) { exam::printMarkSheets(w, rows, courses, true, {n.school, n.grade}); });
}

// ------------------------------------------------------------------ next database

void Frmxyc::newDatabase()
{
    const auto path = prompter().saveFile(QStringLiteral("新建一个成绩单数据库，请为它命个名吧。"),
                                          QStringLiteral("所有文件(all files)|*.*|成绩单文件(*.mdb)|*.mdb"), 2,
                                          QStringLiteral(".mdb"));
    // A cancelled dialog, or a blank name, creates nothing.
    if (!path || path->trimmed().isEmpty())
        return;
    Database *db = database();
    if (!db)
        return;
    exam::NextResult r;
    {
        BusyScope busy(Framezt);
        r = exam::createNextDatabase(*db, *path);
    }
    // The message shows the absolute path with the platform's separators.
    const QString text = r.message(QDir::toNativeSeparators(QFileInfo(*path).absoluteFilePath()));
    if (r.ok())
        prompter().info(r.title(), text);
    else
        prompter().warn(r.title(), text);
}

// ------------------------------------------------------------------ leaving

void Frmxyc::handOverTo(Win next)
{
    // The grid is released when the window hands over to the next window.
    handOverHoldingDatabase(this, next, db_, [this] { TDBGrid1->release(); });
}

void Frmxyc::closeEvent(QCloseEvent *event)
{
    // If the exit is not confirmed, the window stays open with its grid and connection.
    if (!closeAsksExit(this, event, ExitQuestion::Program))
        return;
    // The grid lets go of the database before db_ is dropped.
    TDBGrid1->release();
    db_.reset();
}

}  // namespace qv
