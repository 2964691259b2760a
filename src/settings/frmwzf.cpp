/*
 * Provides the window where the user sets, per course, the rules that turn scores into position
 * scores or grades, either by share of students (percentage) or by score range. The constructor
 * builds the widgets and layout, connects each button to a handler, then calls load, which opens
 * the database, fills the course list and binds the grid to the wzfinfo table. Each edit handler
 * reads the boxes, passes the work to the position_rules functions, shows any refusal or DbError,
 * and refreshes the grid and the record count. The Database in db_ is shared by all handlers; it
 * stays null if opening fails, every handler then returns without acting, and closeEvent releases
 * it.
 */
#include "settings/frmwzf.h"

#include "settings/position_rules.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/numbers.h"
#include "ui/data_grid.h"
#include "ui/export.h"
#include "ui/grid_print.h"
#include "ui/prompter.h"
#include "ui/widgets.h"
#include "ui/window_behaviours.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace qv {

namespace {
// Title of warnings and notices; AskTitle below titles the yes/no confirmations.
const QString Title = QStringLiteral("操作提示");
const QString AskTitle = QStringLiteral("操作询问");

}  // namespace

Frmwzf::Frmwzf(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Frmwzf"));
    setWindowTitle(QStringLiteral("位置分或等次   换算设置"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    Frame1 = named(new QGroupBox(QStringLiteral("位置分设置与修改"), this), "Frame1");
    Option1 = named(new QRadioButton(QStringLiteral("按成绩分布百分比换算位置分"), Frame1), "Option1");
    Option2 = named(new QRadioButton(QStringLiteral("用指定分数换算位置分"), Frame1), "Option2");
    Label1[3] = makeLabel(Frame1, "Label1(3)", QStringLiteral("请选定课程"));
    Combokc = named(new QComboBox(Frame1), "Combokc");
    Combokc->setEditable(true);
    Label7 = makeLabel(Frame1, "Label7", QStringLiteral("提示"));
    Label7->setWordWrap(true);
    Cmddelall = makeButton(Frame1, "Cmddelall", QStringLiteral("整表删除"),
                           QStringLiteral("删除整个位置分设置表。注意：只有删除整表后，才能换用另一种位置分的换算方式。"));
    Cmdcopy = makeButton(Frame1, "Cmdcopy", QStringLiteral("复制到其他课程"),
                         QStringLiteral("把选定课程的全部位置分设置照样复制给其他每一门课程，其他课程原有的位置分设置将被替换。"));

    Framedb = named(new QGroupBox(QStringLiteral("以成绩分布百分比换算"), this), "Framedb");
    // Textb and Textwzfb belong to the percentage method, while Textd, Textg and Textwzf belong to
    // the score-range method; only the boxes of the checked method supply the value and are
    // checked.
    Textb = named(new QLineEdit(QStringLiteral("10"), Framedb), "Textb");
    Textb->setToolTip(QStringLiteral("填入一个百分比数值，不要加“%”号。同一门课程所有的百分比加起来必须等于100。"));
    Textwzfb = named(new QLineEdit(QStringLiteral("10"), Framedb), "Textwzfb");
    Textwzfb->setToolTip(QStringLiteral("位置分值可以是数字，也可以是等次字母，如A、B、C……，请按由高到低的顺序设定。"));
    Framedf = named(new QGroupBox(QStringLiteral("按指定分数换算"), this), "Framedf");
    Textd = named(new QLineEdit(QStringLiteral("90"), Framedf), "Textd");
    Textd->setToolTip(QStringLiteral("较低的分数，成绩大于或等于它就在这个范围内。"));
    Textg = named(new QLineEdit(QStringLiteral("100"), Framedf), "Textg");
    Textg->setToolTip(QStringLiteral("较高的分数，成绩小于它才在这个范围内。"));
    Textwzf = named(new QLineEdit(QStringLiteral("10"), Framedf), "Textwzf");
    Textwzf->setToolTip(Textwzfb->toolTip());

    auto *db = new QGridLayout(Framedb);
    db->addWidget(makeLabel(Framedb, "Label4", QStringLiteral("从所剩学生中挑出：占所有学生总人数的前")), 0, 0, 1, 4);
    db->addWidget(makeLabel(Framedb, "Label5", QStringLiteral("百分比")), 1, 0);
    db->addWidget(Textb, 1, 1);
    db->addWidget(makeLabel(Framedb, "Label6", QStringLiteral("% 的人,相当于")), 1, 2);
    db->addWidget(makeLabel(Framedb, "Label8", QStringLiteral("位置分值")), 2, 0);
    db->addWidget(Textwzfb, 2, 1);
    auto *df = new QGridLayout(Framedf);
    df->addWidget(makeLabel(Framedf, "Label9", QStringLiteral("从")), 0, 0);
    df->addWidget(makeLabel(Framedf, "Label10", QStringLiteral("取值范围1")), 0, 1);
    df->addWidget(Textd, 0, 2);
    df->addWidget(makeLabel(Framedf, "Label11", QStringLiteral("分  至")), 0, 3);
    df->addWidget(makeLabel(Framedf, "Label12", QStringLiteral("取值范围2")), 1, 1);
    df->addWidget(Textg, 1, 2);
    df->addWidget(makeLabel(Framedf, "Label13", QStringLiteral("分 ，相当于")), 1, 3);
    df->addWidget(makeLabel(Framedf, "Label14", QStringLiteral("位置分值")), 2, 1);
    df->addWidget(Textwzf, 2, 2);

    Cmdlr = makeButton(this, "Cmdlr", QStringLiteral("添加"));
    Cmdedit = makeButton(this, "Cmdedit", QStringLiteral("修改"));
    Cmddel = makeButton(this, "Cmddel", QStringLiteral("删除"));
    Commandjsq = makeButton(this, "Commandjsq", QStringLiteral("计算器"));
    TDBGrid1 = named(new DataGrid(this), "TDBGrid1");
    Labjl = makeLabel(this, "Labjl", QString());
    Labelsm = makeLabel(this, "Labelsm", QString());
    Labelsm->setWordWrap(true);
    Checkps = makeStripingBox(this, {TDBGrid1});
    Cmdhelp = makeButton(this, "Cmdhelp", QStringLiteral("帮助"));
    Commandexcel = makeButton(this, "Commandexcel", QStringLiteral("导出为EXCEL文件"),
                              QStringLiteral("将右边你看见的表导出为EXCEL文件，方便你的习惯，并可完成更复杂的数据处理和打印能力。"));
    Commandprintpreview =
        makeButton(this, "Commandprintpreview", QStringLiteral("打印 / 预览"),
                   QStringLiteral("打印右边你看见的表。提供基本的打印功能，默认为A4纸张，也可用“导出为EXCEL文件”的功能，用EXCEL编辑后再打印。"));
    Cmdclose = makeButton(this, "Cmdclose", QStringLiteral("关闭"));

    auto *f1 = new QGridLayout(Frame1);
    f1->addWidget(Option1, 0, 0, 1, 2);
    f1->addWidget(Option2, 1, 0, 1, 2);
    f1->addWidget(Label1[3], 2, 0);
    f1->addWidget(Combokc, 2, 1);
    f1->addWidget(Label7, 3, 0, 1, 2);
    f1->addWidget(Cmdcopy, 4, 0);
    f1->addWidget(Cmddelall, 4, 1);
    // Either method's frame takes the same room: 添加 and the buttons under it
    // stay put when the method changes.
    const int methodHeight = std::max(Framedb->sizeHint().height(), Framedf->sizeHint().height());
    Framedb->setMinimumHeight(methodHeight);
    Framedf->setMinimumHeight(methodHeight);
    auto *edit = new QHBoxLayout;
    for (QPushButton *b : {Cmdlr, Cmdedit, Cmddel, Commandjsq})
        edit->addWidget(b);
    auto *left = new QVBoxLayout;
    left->addWidget(Frame1);
    left->addWidget(Framedb);
    left->addWidget(Framedf);
    left->addLayout(edit);
    left->addWidget(Labelsm);
    left->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Labjl);
    bottom->addStretch();
    for (QWidget *w : {static_cast<QWidget *>(Checkps), static_cast<QWidget *>(Cmdhelp),
                       static_cast<QWidget *>(Commandexcel), static_cast<QWidget *>(Commandprintpreview),
                       static_cast<QWidget *>(Cmdclose)})
        bottom->addWidget(w);
    auto *right = new QVBoxLayout;
    right->addWidget(TDBGrid1, 1);
    right->addLayout(bottom);
    auto *top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addLayout(right, 1);

    // Only Option1 is watched. Both radio buttons share Frame1 and are therefore exclusive, so
    // picking Option2 unchecks Option1, which fires this with false and shows the score-range
    // frame.
    connect(Option1, &QRadioButton::toggled, this, [this](bool on) {
        Framedb->setVisible(on);
        Framedf->setVisible(!on);
    });
    connect(Cmdlr, &QPushButton::clicked, this, &Frmwzf::addRule);
    connect(Cmdedit, &QPushButton::clicked, this, &Frmwzf::modifyRule);
    connect(Cmddel, &QPushButton::clicked, this, &Frmwzf::deleteRule);
    connect(Cmddelall, &QPushButton::clicked, this, &Frmwzf::deleteAll);
    connect(Cmdcopy, &QPushButton::clicked, this, &Frmwzf::copyToOthers);
    connect(Cmdclose, &QPushButton::clicked, this, &Frmwzf::closeChecked);
    connect(Commandjsq, &QPushButton::clicked, this, [] { startCalculator(); });
    connect(Cmdhelp, &QPushButton::clicked, this, [] { openHelp(QStringLiteral("wzf.htm#settings")); });
    // The export reads the whole wzfinfo table through db_ rather than the grid's rows; db_.get()
    // is null when load could not open the database.
    connect(Commandexcel, &QPushButton::clicked, this,
            [this] { exportToExcel(db_.get(), ExportSource::table(tbl::wzfinfo), exporttexts::positionSettings()); });
    connect(Commandprintpreview, &QPushButton::clicked, this,
            [this] { printGrid(TDBGrid1, gridprint::positionSettings()); });
    // GridClicked gates rowChanged: a change of current row fills the boxes only after a real
    // click on the grid. Handlers clear the flag before refreshing, so a rowChanged raised by the
    // refresh does not overwrite what the user is typing.
    connect(TDBGrid1, &DataGrid::clicked, this, [this] { GridClicked = true; });
    connect(TDBGrid1, &DataGrid::rowChanged, this, [this](int row) {
        if (GridClicked)
            loadGridRow(row);
    });
    // A click on the row already current loads it too.
    connect(TDBGrid1->view(), &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            loadGridRow(index.row());
    });

    // load runs only after all widgets and connections exist, because it sets Option1 through
    // selectMethod and may fill the boxes from the grid's first row.
    load();
    // The size is fixed first, so that rect() already has the final size when the window is
    // centred on the primary screen's available area.
    fitToScreen(this, QSize(1000, 600));
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

Frmwzf::~Frmwzf() = default;

void Frmwzf::load()
{
    Labelsm->setText(QStringLiteral(
        "说明：位置分是一种新的评价学生学业成绩的方式，它的理念是让学生的每一门课都均衡发展， 单科的高分是没有意义的。"
        "现在一般有两种方法来换算位置分：1、分数分布的百分比，2、指定分数段。 请选定一种符合你的换算方式，"
        "在“范围1”中填入低的值，在“范围2”中填入高的值，在“位置分”中填入左边百分比(分)值对应的位置分数。"
        "设定时由位置分从高到低的顺序来进行。每设完一个位置分后，按一下“添加”。"
        "如果要修改或删除某项，就先从右边的表中按鼠标左键选定它，再行“修改”或“删除”。"));
    // The percentage method is the default view; loading row 0 below switches to the stored method
    // when the table already has rows.
    selectMethod(true);
    GridClicked = false;
    const auto &g = gs();
    QStringList courses;
    bool created = false;
    // Any DbError is shown and the window stays open. If openCurrent throws, db_ stays null and
    // the course list stays empty, so every handler does nothing; if a later step throws, db_ is
    // kept.
    try {
        db_ = openCurrent();
        courses = loadCourses(*db_);
        // created records that the table was missing before preparePositionRules makes it, so the
        // user is told once and row 0 is not read from a table that has just been created empty.
        created = !db_->tableExists(tbl::wzfinfo);
        if (created)
            prompter().warn(Title, QStringLiteral("您的数据库中并不存在“位置分设置表”。现在就创建一张空表，然后你再一一录入吧！"));
        preparePositionRules(*db_);
    } catch (const DbError &e) {
        prompter().warn(Title, e.text());
    }
    Combokc->addItems(courses);
    // Index -1 leaves the combo with no course chosen when the list is empty.
    Combokc->setCurrentIndex(courses.isEmpty() ? -1 : 0);
    // The grid is given the database path and password from the global state rather than db_.
    TDBGrid1->setDatabase(g.DatabasePath, g.DatabasePassword);
    TDBGrid1->setTable(tbl::wzfinfo);
    TDBGrid1->refresh();
    if (!created && TDBGrid1->model()->rowCount() > 0)
        loadGridRow(0);
    // QStringList::value returns an empty string past the end, so with one course such as 语文 the
    // text reads 您共设置了语文、等1门课程。 and with none both names are blank.
    Label7->setText(QStringLiteral("您共设置了") + courses.value(0) + QStringLiteral("、") + courses.value(1) +
                    QStringLiteral("等") + QString::number(courses.size()) + QStringLiteral("门课程。"));
    updateCount();
}

// Sets the radio button and the frame visibility directly, so the frames are right even when the
// option was already checked and toggled does not fire.
void Frmwzf::selectMethod(bool percentage)
{
    (percentage ? Option1 : Option2)->setChecked(true);
    Framedb->setVisible(percentage);
    Framedf->setVisible(!percentage);
}

// Sets the table again before refreshing; used after a modify or a single delete, while add and
// delete-all only refresh.
void Frmwzf::rebind()
{
    TDBGrid1->setTable(tbl::wzfinfo);
    TDBGrid1->refresh();
}

void Frmwzf::updateCount()
{
    // A null db_ or a missing table gives 0; if the count query throws, the grid's own row total
    // is shown instead.
    qint64 rows = 0;
    try {
        if (db_ && db_->tableExists(tbl::wzfinfo))
            rows = db_->rowCount(tbl::wzfinfo);
    } catch (const DbError &) {
        rows = TDBGrid1->totalRows();
    }
    Labjl->setText(QStringLiteral("本表中共有") + QString::number(rows) + QStringLiteral("个位置分记录。"));
}

void Frmwzf::loadGridRow(int row)
{
    // Ignores indexes outside the current model, such as a negative one, so a stale signal cannot
    // read a row that is gone.
    if (row < 0 || row >= TDBGrid1->model()->rowCount())
        return;
    auto *m = TDBGrid1->model();
    // Values are read by column name, so the grid's column order does not matter.
    const auto text = [&](const char *column) { return m->rawValue(row, QString::fromUtf8(column)).toString(); };
    Combokc->setEditText(text("课程"));
    // The stored 方式 decides the frame: a percentage row keeps its share in 范围2 and leaves 范围1
    // unused, while a score-range row keeps its lower bound in 范围1 and its upper bound in 范围2.
    if (sameMethod(text("方式"), wzfmethod::Percentage)) {
        selectMethod(true);
        Textb->setText(text("范围2"));
        Textwzfb->setText(text("位置分"));
    } else {
        selectMethod(false);
        Textd->setText(text("范围1"));
        Textg->setText(text("范围2"));
        Textwzf->setText(text("位置分"));
    }
}

RuleInput Frmwzf::typed() const
{
    RuleInput in;
    // All three number boxes are copied whatever the method; the position_rules functions read
    // only those that in.percentage selects, while value is taken from the checked method's box.
    in.percentage = Option1->isChecked();
    in.course = Combokc->currentText();
    in.share = Textb->text();
    in.lower = Textd->text();
    in.upper = Textg->text();
    in.value = in.percentage ? Textwzfb->text() : Textwzf->text();
    return in;
}

QWidget *Frmwzf::field(RuleRefusal::Box box) const
{
    // Maps the box named in a refusal to its widget so addRule can focus it. Value depends on the
    // method shown, and Course, like any box not listed, falls back to the course combo.
    switch (box) {
    case RuleRefusal::Share:
        return Textb;
    case RuleRefusal::Lower:
        return Textd;
    case RuleRefusal::Upper:
        return Textg;
    case RuleRefusal::Value:
        return Option1->isChecked() ? Textwzfb : Textwzf;
    case RuleRefusal::Course:
        break;
    }
    return Combokc;
}

void Frmwzf::addRule()
{
    if (!db_)
        return;
    const RuleInput in = typed();
    RuleRefusal r;
    try {
        r = addPositionRule(*db_, in);
    } catch (const DbError &e) {
        prompter().warn(Title, e.text());
        return;
    }
    // A refusal is an ordinary result, not an exception: its title and text are shown and focus
    // goes to the box at fault so the user can correct it.
    if (r.refused) {
        prompter().warn(r.title, r.text);
        field(r.field)->setFocus();
        return;
    }
    // The next, lower level follows: one less, and a range starts where this one ended.
    const QString next = numberText(val(in.value.trimmed()) - 1);
    if (in.percentage) {
        // After adding value 10 for a share, the value box shows 9 and the share box is emptied
        // for the next share.
        Textwzfb->setText(next);
        Textb->clear();
        Textb->setFocus();
    } else {
        Textwzf->setText(next);
        // After a range of 90 to 100, the next range gets upper bound 90 and an empty lower bound.
        Textg->setText(Textd->text());
        Textd->clear();
        Textd->setFocus();
    }
    // Cleared before the refresh so a rowChanged raised by it does not load a grid row over the
    // values just prepared.
    GridClicked = false;
    TDBGrid1->refresh();
    updateCount();
    prompter().beep();
}

void Frmwzf::modifyRule()
{
    if (!db_)
        return;
    const RuleInput in = typed();
    // Course and value identify the record: modifyPositionRule finds it by exactly these two and
    // writes them back unchanged, so only its range boxes really change.
    const QString course = in.course.trimmed();
    const QString value = in.value.trimmed();
    // An empty value does nothing, without any prompt.
    if (value.isEmpty())
        return;
    if (!prompter().ask(AskTitle, QStringLiteral("您即将要修改的是：") + course + QStringLiteral("位置分为") + value +
                                      QStringLiteral(" 的记录！")))
        return;
    RuleRefusal r;
    try {
        r = modifyPositionRule(*db_, in);
    } catch (const DbError &e) {
        prompter().warn(Title, e.text());
        return;
    }
    if (r.refused) {
        // plain marks the not-found case, which is shown as a notice rather than a warning.
        if (r.plain)
            prompter().notice(r.title, r.text);
        else
            prompter().warn(r.title, r.text);
        return;
    }
    prompter().notice(Title, course + QStringLiteral("位置分为") + value + QStringLiteral(" 的记录已成功修改！"));
    // The count is not refreshed, since an update neither adds nor removes rows.
    rebind();
}

void Frmwzf::deleteRule()
{
    if (!db_)
        return;
    const QString course = Combokc->currentText().trimmed();
    // Reads the boxes directly rather than through typed; the record key is the course plus the
    // value box of the method shown.
    const QString value = (Option1->isChecked() ? Textwzfb : Textwzf)->text().trimmed();
    if (value.isEmpty())
        return;
    if (prompter().ask(AskTitle, QStringLiteral("您即将要删除的是：") + course + QStringLiteral("位置分为") + value +
                                     QStringLiteral("的记录！"))) {
        try {
            // Removes every row with this course and value, not just one.
            deletePositionRule(*db_, course, value);
        } catch (const DbError &e) {
            prompter().warn(Title, e.text());
            return;
        }
        prompter().notice(Title, course + QStringLiteral("位置分为：") + value + QStringLiteral("的所有记录已成功删除！"));
        GridClicked = false;
        rebind();
        for (QLineEdit *t : {Textb, Textwzfb, Textd, Textg, Textwzf})
            t->clear();
    }
    // Runs whether or not the user confirmed, so the count is refreshed even after a declined
    // delete.
    updateCount();
}

void Frmwzf::deleteAll()
{
    if (!db_)
        return;
    // Only after the table is emptied does addPositionRule accept the other method, since it
    // compares the typed method with that of the last stored row.
    if (!prompter().ask(AskTitle, QStringLiteral("您确实要删除整个位置分表吗？删除后就能换一种位置分的计算方式了。"
                                                 "可一旦删除原表，就不能再恢复了。")))
        return;
    try {
        deleteAllPositionRules(*db_);
    } catch (const DbError &e) {
        prompter().warn(Title, e.text());
        return;
    }
    GridClicked = false;
    TDBGrid1->refresh();
    updateCount();
}

void Frmwzf::copyToOthers()
{
    if (!db_)
        return;
    const QString course = Combokc->currentText().trimmed();
    if (course.isEmpty()) {
        prompter().warn(Title, QStringLiteral("你还没有选定课程呢！（如：语文）"));
        Combokc->setFocus();
        return;
    }
    QStringList others;
    // Targets come from the global course list, trimmed, without blanks, repeats or the source
    // course, so the prompt names each target once.
    for (const QString &c : gs().courseList())
        if (c.trimmed() != course && !c.trimmed().isEmpty() && !others.contains(c.trimmed()))
            others << c.trimmed();
    int levels = 0;
    try {
        // levels is the number of rules the source course has, and is shown in the confirmation
        // prompt.
        for (const PositionRule &r : readPositionRules(*db_))
            levels += r.course.trimmed() == course;
    } catch (const DbError &e) {
        prompter().warn(Title, e.text());
        return;
    }
    // Both checks come before the confirmation, so the user is never asked about a copy that has
    // nothing to copy or nowhere to go.
    if (levels == 0) {
        prompter().warn(Title, QStringLiteral("“") + course +
                                   QStringLiteral("”还没有位置分设置，没有可以复制的内容。请先为它添加各个位置分吧！"));
        return;
    }
    if (others.isEmpty()) {
        prompter().warn(Title, QStringLiteral("除了“") + course + QStringLiteral("”，没有别的课程可以复制给它了。"));
        return;
    }
    if (!prompter().ask(AskTitle, QStringLiteral("您即将要把“") + course + QStringLiteral("”的") + QString::number(levels) +
                                      QStringLiteral("个位置分设置复制给") + others.join(QStringLiteral("、")) +
                                      QStringLiteral("。这些课程原有的位置分设置将被替换，确定吗？")))
        return;
    CopiedRules copied;
    try {
        copied = copyPositionRules(*db_, course, others);
    } catch (const DbError &e) {
        prompter().warn(Title, e.text());
        return;
    }
    GridClicked = false;
    TDBGrid1->refresh();
    updateCount();
    prompter().notice(Title, QStringLiteral("“") + course + QStringLiteral("”的位置分设置已经复制给") +
                                 copied.courses.join(QStringLiteral("、")) + QStringLiteral("。"));
}

void Frmwzf::closeChecked()
{
    // Without a database there is nothing to check and the window closes at once.
    if (db_) {
        RulesCheck check;
        try {
            check = checkPositionRules(*db_, gs().courseList());
        } catch (const DbError &e) {
            prompter().warn(Title, e.text());
            return;
        }
        // Any problem found is reported, but only Order and Sum keep the window open; Empty is
        // shown and the window still closes, while a DbError above keeps it open.
        if (check.kind != RulesCheck::Ok)
            prompter().notice(Title, check.message());
        if (check.kind == RulesCheck::Order || check.kind == RulesCheck::Sum)
            return;
    }
    close();
}

// A close from the title bar reaches here without the checks in closeChecked; the grid is released
// and db_ dropped before the event is accepted.
void Frmwzf::closeEvent(QCloseEvent *event)
{
    TDBGrid1->release();
    db_.reset();
    event->accept();
}

}  // namespace qv
