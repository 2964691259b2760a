/*
 * Window that runs the position-value analysis in steps: build the conversion tables, compute the
 * statistics, then build the class comparison. It also views, exports and prints the resulting
 * tables, and opens the settings and teacher windows beside it. Each building command reopens the
 * database through renewConnection under a BusyScope, calls a function from positions, and passes
 * a failed result to tellProblem. On success it shows the new table and enables the next step.
 * Current holds the last view the grid refreshed successfully, and exporting uses it. db_ is
 * shared by all commands and is let go, together with the grid, when the window hands over to the
 * analysis page or closes.
 */
#include "positions/formwzf.h"

#include "analysis/grades_changed.h"
#include "positions/positions.h"
#include "state/all_choice.h"
#include "state/database.h"
#include "state/global_state.h"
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
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

using namespace positions;

namespace {

const QString Tip = QStringLiteral("操作提示");
const QString Order = QStringLiteral("注意生成的次序是：先“生成换算表”，后“生成统计”，最后才“生成对比统计”。");
const QString NoPositionTable = QStringLiteral("位置分的成绩表不存在，请先点击左边的“生成”！") + Order;
const QString NoComparison = QStringLiteral("位置分的统计对比表不存在，请先点击左边的“生成对比统计”！") + Order;
const QString ComparisonCaption = QStringLiteral("各班位置分统计对比一览表");

// Creates a named check box with its starting state; the tooltip is set only when one is given.
QCheckBox *check(QWidget *parent, const char *name, const QString &text, bool on, const QString &tip = {})
{
    auto *c = named(new QCheckBox(text, parent), QLatin1String(name));
    c->setChecked(on);
    if (!tip.isEmpty())
        c->setToolTip(tip);
    return c;
}

QRadioButton *option(QWidget *parent, const char *name, const QString &text)
{
    return named(new QRadioButton(text, parent), QLatin1String(name));
}

// Tells the outcome of a command that did not go through.
void tellProblem(const PositionResult &r)
{
    switch (r.problem) {
    case PositionProblem::Analysis:
        prompter().notice(Tip, r.error + QStringLiteral("请先点击“回成绩分析页”，在“成绩分析”页中点击“生成统计表”，再来“生成换算表”！"));
        break;
    case PositionProblem::Rules:
    case PositionProblem::Conversion:
        prompter().notice(Tip, r.error);
        break;
    case PositionProblem::Courses:
    case PositionProblem::Database:
    case PositionProblem::None:
        prompter().warn(Tip, r.error.isEmpty() ? QStringLiteral("操作没有成功。") : r.error);
        break;
    }
}

}  // namespace

// buildUi must run before connectCommands and load, which use its widgets. fitToScreen is given
// 1200×780 once the contents exist.
Formwzf::Formwzf(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Formwzf"));
    setWindowTitle(QStringLiteral("位置分或等次的统计分析"));
    buildUi();
    connectCommands();
    load();
    fitToScreen(this, QSize(1200, 780));
}

Formwzf::~Formwzf() = default;

void Formwzf::buildUi()
{
    TDBGrid1 = named(new DataGrid(this), QStringLiteral("TDBGrid1"));

    // 位置分(等次)统计
    Frame1 = named(new QGroupBox(QStringLiteral("位置分(等次)统计"), this), QStringLiteral("Frame1"));
    Cmdwzfsz = makeButton(Frame1, "Cmdwzfsz", QStringLiteral("设置"), QStringLiteral("这是第1步要做的，查看或更改位置分的设置"));
    Cmdscwzf = makeButton(Frame1, "Cmdscwzf", QStringLiteral("生成换算表"),
                          QStringLiteral("这是第2步要做的，生成位置分的初始表。这是必须要做的，生成之后可用右边的查看功能来分类查看。"
                                         "也可选择下面的统计项目，按“统计”。"));
    Checkzf = check(Frame1, "Checkzf", QStringLiteral("计算位置分的总分"), true);
    Checkmc = check(Frame1, "Checkmc", QStringLiteral("统计年级位置分名次"), true);
    Checkbj = check(Frame1, "Checkbj", QStringLiteral("统计分班情况"), true);
    const QString valueTip = QStringLiteral("请在此处填入一个你想统计的位置分或等次(如：10、9、8或A、B、C等)。");
    // Starting values for the three count boxes. load hides the boxes, and countBoxesClicked shows
    // each one only while its check box is ticked.
    const char *defaults[3] = {"10", "9", "1"};
    for (int i = 0; i < 3; ++i) {
        Check1[i] = check(Frame1, QStringLiteral("Check1(%1)").arg(i).toLatin1().constData(),
                          QStringLiteral("位置分(或等次)分布人数(%1)，统计等于").arg(i + 1), false);
        Text1[i] = named(new QLineEdit(QString::fromLatin1(defaults[i]), Frame1), QStringLiteral("Text1(%1)").arg(i));
        Text1[i]->setToolTip(valueTip);
        Text1[i]->setMaximumWidth(50);
    }
    Commandtj = makeButton(Frame1, "Commandtj", QStringLiteral("生成统计"),
                           QStringLiteral("这是第3步可以选做的，生成对应统计项目的统计表。"));
    Commandhelp = makeButton(Frame1, "Commandhelp", QStringLiteral("帮助"));
    {
        // Two columns: the two step buttons on row 0, the three options across rows 1–3, the count
        // boxes with their values on rows 4–6, and statistics and help on row 7.
        auto *g = new QGridLayout(Frame1);
        g->addWidget(Cmdwzfsz, 0, 0);
        g->addWidget(Cmdscwzf, 0, 1);
        g->addWidget(Checkzf, 1, 0, 1, 2);
        g->addWidget(Checkmc, 2, 0, 1, 2);
        g->addWidget(Checkbj, 3, 0, 1, 2);
        for (int i = 0; i < 3; ++i) {
            g->addWidget(Check1[i], 4 + i, 0);
            g->addWidget(Text1[i], 4 + i, 1);
        }
        g->addWidget(Commandtj, 7, 0);
        g->addWidget(Commandhelp, 7, 1);
    }

    // 请选择要查看的项目
    Frame2 = named(new QGroupBox(QStringLiteral("请选择要查看的项目"), this), QStringLiteral("Frame2"));
    Combobj = named(new QComboBox(Frame2), QStringLiteral("Combobj"));
    Optionxh = option(Frame2, "Optionxh", QStringLiteral("以学号序"));
    Optionjx = option(Frame2, "Optionjx", QStringLiteral("位置总分降序"));
    Optionsx = option(Frame2, "Optionsx", QStringLiteral("位置总分升序"));
    Optionkcjx = option(Frame2, "Optionkcjx", QStringLiteral("课程降序(位置分)"));
    Combokc = named(new QComboBox(Frame2), QStringLiteral("Combokc"));
    // The course list keeps its row while hidden: the orders below it stay put when it shows.
    QSizePolicy keep = Combokc->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    Combokc->setSizePolicy(keep);
    Optionzfjx = option(Frame2, "Optionzfjx", QStringLiteral("总分降序"));
    Optionzfsx = option(Frame2, "Optionzfsx", QStringLiteral("总分升序"));
    // The total-descending order is checked at start, matching the order chosenView falls back to.
    Optionjx->setChecked(true);
    Checkwzf = check(Frame2, "Checkwzf", QStringLiteral("只显示位置分"), false);
    Checkwzfbj = check(Frame2, "Checkwzfbj", QStringLiteral("使用统计后的分班表"), false);
    Cmdwzfck = makeButton(Frame2, "Cmdwzfck", QStringLiteral("查看"));
    {
        auto *g = new QGridLayout(Frame2);
        g->addWidget(Combobj, 0, 0);
        g->addWidget(Cmdwzfck, 0, 1);
        g->addWidget(Optionxh, 1, 0);
        g->addWidget(Optionjx, 1, 1);
        g->addWidget(Optionsx, 2, 0);
        g->addWidget(Optionkcjx, 2, 1);
        g->addWidget(Combokc, 3, 1);
        g->addWidget(Optionzfjx, 4, 0);
        g->addWidget(Optionzfsx, 4, 1);
        g->addWidget(Checkwzf, 5, 0);
        g->addWidget(Checkwzfbj, 5, 1);
    }

    // 各班位置分分布对比统计查看
    Frame3 = named(new QGroupBox(QStringLiteral("各班位置分分布对比统计查看"), this), QStringLiteral("Frame3"));
    Checkjs = check(Frame3, "Checkjs", QStringLiteral("在对比表后加上任课教师姓名"), false,
                    QStringLiteral("生成的对比表后有任课教师姓名"));
    Cmdteacher = makeButton(Frame3, "Cmdteacher", QStringLiteral("任课教师设置"), QStringLiteral("查看或设定各班的任课教师"));
    Commanddb = makeButton(Frame3, "Commanddb", QStringLiteral("生成对比统计"), QStringLiteral("生成位置分的对比统计表。"));
    Commandckdb = makeButton(Frame3, "Commandckdb", QStringLiteral("查看对比统计"));
    {
        auto *g = new QVBoxLayout(Frame3);
        g->addWidget(Checkjs);
        g->addWidget(Cmdteacher);
        g->addWidget(Commanddb);
        g->addWidget(Commandckdb);
    }

    // 选择操作
    Frame4 = named(new QGroupBox(QStringLiteral("选择操作"), this), QStringLiteral("Frame4"));
    Commandexcel = makeButton(Frame4, "Commandexcel", QStringLiteral("导出为EXCEL文件"),
                              QStringLiteral("将上边你看见的表导出为EXCEL文件，方便你的习惯，并可完成更复杂的数据处理和打印能力。"));
    Commandprintpreview = makeButton(Frame4, "Commandprintpreview", QStringLiteral("打印/预览"),
                                     QStringLiteral("打印或预览上边你看见的表。提供眼见即所得的打印功能，默认为A4纸张，"
                                                    "也可用“导出为EXCEL文件”的功能，用EXCEL编辑后再打印。"));
    Commandcjfx = makeButton(Frame4, "Commandcjfx", QStringLiteral("回成绩分析页"), QStringLiteral("返回到“成绩分析”页面。"));
    Commandexit = makeButton(Frame4, "Commandexit", QStringLiteral("退出"), QStringLiteral("退出程序"));
    // The striping box acts on the grid only.
    Checkps = makeStripingBox(Frame4, {TDBGrid1});
    {
        auto *g = new QGridLayout(Frame4);
        g->addWidget(Commandexcel, 0, 0);
        g->addWidget(Commandprintpreview, 0, 1);
        g->addWidget(Commandcjfx, 1, 0);
        g->addWidget(Commandexit, 1, 1);
        g->addWidget(Checkps, 2, 0, 1, 2);
    }

    // Shown by BusyScope while a command runs; load hides it at start.
    Framezt = new BusyBanner(this);

    // The stretch factors 3:3:2:2 share the bottom row's width between the four groups.
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Frame1, 3);
    bottom->addWidget(Frame2, 3);
    bottom->addWidget(Frame3, 2);
    bottom->addWidget(Frame4, 2);
    // The grid takes the window's width less 200 twips.
    auto *all = new QVBoxLayout(this);
    // twips(200) is split between the left and right margins, with any odd unit on the right, so
    // the two always add up to twips(200). For example, 13 gives 6 on the left and 7 on the right.
    all->setContentsMargins(twips(200) / 2, 4, twips(200) - twips(200) / 2, 4);
    all->addWidget(TDBGrid1, 1);
    all->addLayout(bottom);
}

void Formwzf::connectCommands()
{
    connect(Cmdwzfsz, &QPushButton::clicked, this, [] { showBeside(Win::PositionSettings); });
    connect(Cmdscwzf, &QPushButton::clicked, this, &Formwzf::convert);
    connect(Commandtj, &QPushButton::clicked, this, &Formwzf::statistics);
    connect(Commandhelp, &QPushButton::clicked, this, [] { openHelp(QStringLiteral("wzf.htm#analysis")); });
    for (QCheckBox *c : Check1)
        connect(c, &QCheckBox::clicked, this, &Formwzf::countBoxesClicked);
    connect(Checkwzf, &QCheckBox::clicked, this, &Formwzf::positionBoxesClicked);
    connect(Checkwzfbj, &QCheckBox::clicked, this, &Formwzf::positionBoxesClicked);
    // Only the option being turned on reacts. The one being turned off also emits toggled(false),
    // which is ignored.
    for (QRadioButton *o : {Optionxh, Optionjx, Optionsx, Optionkcjx, Optionzfjx, Optionzfsx})
        connect(o, &QRadioButton::toggled, this, [this, o](bool on) {
            if (on)
                orderChosen(o);
        });
    connect(Cmdwzfck, &QPushButton::clicked, this, &Formwzf::showView);
    connect(Cmdteacher, &QPushButton::clicked, this, [] { showBeside(Win::Teacher); });
    connect(Commanddb, &QPushButton::clicked, this, &Formwzf::compare);
    connect(Commandckdb, &QPushButton::clicked, this, &Formwzf::showCompare);
    connect(Commandexcel, &QPushButton::clicked, this, &Formwzf::exportView);
    connect(Commandprintpreview, &QPushButton::clicked, this, &Formwzf::printView);
    connect(Commandcjfx, &QPushButton::clicked, this, &Formwzf::backToAnalysis);
    // Sets the confirm-exit flag again before close(), as load does, then leaves the asking to
    // closeEvent.
    connect(Commandexit, &QPushButton::clicked, this, [this] {
        setConfirmExit(this, true);
        close();
    });
}

// The class list starts with AllChoice, followed by the numbers 1 to MaxClasses. A DbError while
// opening only warns. If openCurrent itself fails, db_ stays empty, and every later command
// reopens through renewConnection anyway.
void Formwzf::load()
{
    auto &g = gs();
    Combobj->addItem(AllChoice);
    for (int i = 1; i <= MaxClasses; ++i)
        Combobj->addItem(QString::number(i));
    Combobj->setCurrentIndex(0);
    for (QLineEdit *t : Text1)
        t->hide();
    Framezt->hide();
    try {
        db_ = openCurrent();
        loadCourses(*db_);
        fillCourses();
    } catch (const DbError &e) {
        prompter().warn(Tip, e.text());
    }
    // Tables built before the students changed are not what they seem.
    if (db_ && gradesChangedSinceAnalysis(*db_))
        prompter().warn(Tip, gradesChangedText());
    Combokc->hide();
    // The grid opens the database itself from the path and password in the global state.
    TDBGrid1->setDatabase(g.DatabasePath, g.DatabasePassword);
    // Later steps wait for the earlier ones of this opening.
    Commandtj->setEnabled(false);
    Commanddb->setEnabled(false);
    // The settings and teacher buttons work only when their windows are registered.
    Cmdwzfsz->setEnabled(isRegistered(Win::PositionSettings));
    Cmdteacher->setEnabled(isRegistered(Win::Teacher));
    setConfirmExit(this, true);
}

void Formwzf::countBoxesClicked()
{
    for (int i = 0; i < 3; ++i)
        Text1[i]->setVisible(Check1[i]->isChecked());
}

void Formwzf::positionBoxesClicked()
{
    // The position-only tables have no 总分: its orders wait until both boxes are unticked.
    const bool positionsOnly = Checkwzf->isChecked() || Checkwzfbj->isChecked();
    // Moves off a 总分 order before disabling both buttons, so no disabled button stays checked.
    if (positionsOnly && (Optionzfjx->isChecked() || Optionzfsx->isChecked()))
        Optionjx->setChecked(true);
    Optionzfjx->setEnabled(!positionsOnly);
    Optionzfsx->setEnabled(!positionsOnly);
}

void Formwzf::orderChosen(QRadioButton *option)
{
    // The course order starts on the first course each time it is chosen;
    // the two 总分 orders leave the course box as it is.
    if (option == Optionkcjx) {
        fillCourses();
        Combokc->setCurrentIndex(Combokc->count() > 0 ? 0 : -1);
        Combokc->show();
    } else if (option == Optionxh || option == Optionjx || option == Optionsx) {
        Combokc->hide();
    }
}

// Keeps the course that was shown if it is still in the course list; otherwise it picks the first
// course, or none (−1) when the list is empty.
void Formwzf::fillCourses()
{
    const QString shown = Combokc->currentText();
    Combokc->clear();
    Combokc->addItems(gs().courseList());
    const int keep = Combokc->findText(shown);
    Combokc->setCurrentIndex(keep >= 0 ? keep : (Combokc->count() > 0 ? 0 : -1));
}

// Lets the grid release its hold and drops db_ before reopening, so each command works on a fresh
// connection with courses loaded again. On failure db_ stays empty and the caller returns at once.
bool Formwzf::renewConnection()
{
    TDBGrid1->release();
    db_.reset();
    try {
        db_ = openCurrent();
        loadCourses(*db_);
        fillCourses();
        return true;
    } catch (const DbError &e) {
        prompter().warn(Tip, e.text());
        return false;
    }
}

// When db_ is open, showingClassRank may rewrite the view; if that throws, the view is shown as
// given. Current is cleared when the grid cannot refresh, so exportView refuses to export a table
// that failed to show.
bool Formwzf::display(const PositionView &view)
{
    PositionView shown = view;
    try {
        if (db_)
            shown = showingClassRank(*db_, view);
    } catch (const DbError &) {
    }
    TDBGrid1->setTable(shown.query);
    TDBGrid1->setCaption(shown.caption);
    const bool ok = TDBGrid1->refresh();
    Current = ok ? shown : PositionView();
    return ok;
}

bool Formwzf::displayTable(const QString &table, const QString &caption)
{
    return display({TableQuery(table), caption});
}

// The BusyScope ends with the inner block, so the banner is gone before any message or table
// appears.
void Formwzf::convert()
{
    ConversionResult r;
    {
        BusyScope busy(Framezt);
        if (!renewConnection())
            return;
        r = convertPositions(*db_);
    }
    if (!r.ok) {
        tellProblem(r);
        return;
    }
    displayTable(ConversionTable, QStringLiteral("全年级位置分换算表"));
    Commandtj->setEnabled(true);
    // 生成换算表 dropped the comparison and the tables it is built from.
    Commanddb->setEnabled(false);
}

void Formwzf::statistics()
{
    PositionStatOptions o;
    o.totals = Checkzf->isChecked();
    o.ranks = Checkmc->isChecked();
    o.classes = Checkbj->isChecked();
    for (int i = 0; i < 3; ++i)
        if (Check1[i]->isChecked())
            o.counts << Text1[i]->text().trimmed();
    PositionStatsResult r;
    {
        BusyScope busy(Framezt);
        if (!renewConnection())
            return;
        r = positionStatistics(*db_, o);
    }
    if (!r.ok) {
        tellProblem(r);
        return;
    }
    // Remembered from the statistics run for later use by the window.
    ClassPresent = r.classPresent;
    // The grade's position table in the order chosen in the window (the
    // total orders are of scores, which that table has not: its position
    // total then).
    PositionViewChoice c = chosenView();
    // Whatever class or boxes are chosen, the statistics always show the whole grade's position
    // table.
    c.klass = QStringLiteral("all");
    c.positionsOnly = true;
    c.classTable = false;
    bool courseShown = false;
    try {
        // A DbError here counts as the course missing, which makes the order fall back below.
        courseShown = db_->hasColumn(PositionTable, c.course);
    } catch (const DbError &) {
    }
    if (c.order == PositionViewChoice::ScoreDesc || c.order == PositionViewChoice::ScoreAsc ||
        (c.order == PositionViewChoice::CourseDesc && !courseShown))
        c.order = PositionViewChoice::TotalDesc;
    display(positionView(c));
    // The comparison can be built only after statistics have succeeded in this opening of the
    // window.
    Commanddb->setEnabled(true);
}

void Formwzf::compare()
{
    PositionCompareResult r;
    {
        BusyScope busy(Framezt);
        if (!renewConnection())
            return;
        r = positionComparison(*db_, Checkjs->isChecked());
    }
    // The comparison's messages are shown even when it fails, before the problem itself.
    for (const QString &m : r.messages)
        prompter().notice(Tip, m);
    if (!r.ok) {
        tellProblem(r);
        return;
    }
    displayTable(ComparisonTable, ComparisonCaption);
}

// Shows the comparison table if it already exists, even when the comparison has not been built in
// this opening of the window.
void Formwzf::showCompare()
{
    bool exists = false;
    try {
        exists = db_ && db_->tableExists(ComparisonTable);
    } catch (const DbError &) {
    }
    if (!exists) {
        prompter().notice(Tip, NoComparison);
        return;
    }
    displayTable(ComparisonTable, ComparisonCaption);
}

// Reads the window's choices. With no order button checked, it falls back to total descending.
PositionViewChoice Formwzf::chosenView() const
{
    PositionViewChoice c;
    c.klass = Combobj->currentText();
    c.positionsOnly = Checkwzf->isChecked();
    c.classTable = Checkwzfbj->isChecked();
    c.course = Combokc->currentText();
    if (Optionxh->isChecked())
        c.order = PositionViewChoice::Number;
    else if (Optionsx->isChecked())
        c.order = PositionViewChoice::TotalAsc;
    else if (Optionkcjx->isChecked())
        c.order = PositionViewChoice::CourseDesc;
    else if (Optionzfjx->isChecked())
        c.order = PositionViewChoice::ScoreDesc;
    else if (Optionzfsx->isChecked())
        c.order = PositionViewChoice::ScoreAsc;
    else
        c.order = PositionViewChoice::TotalDesc;
    return c;
}

// The course order also needs the chosen course as a column of the table. A DbError while checking
// counts as missing. A missing table and a failed refresh both give the same NoPositionTable
// notice.
void Formwzf::showView()
{
    const PositionViewChoice c = chosenView();
    const PositionView v = positionView(c);
    bool exists = false;
    try {
        exists = db_ && db_->tableExists(v.query.table) &&
                 (c.order != PositionViewChoice::CourseDesc || db_->hasColumn(v.query.table, c.course));
    } catch (const DbError &) {
    }
    if (!exists || !display(v))
        prompter().notice(Tip, NoPositionTable);
}

void Formwzf::exportView()
{
    // Current.query is empty until a view refreshes, and again after a failed one.
    if (Current.query.empty()) {
        prompter().notice(Tip, QStringLiteral("请先生成或查看一个位置分的表，再导出！"));
        return;
    }
    ExportTexts texts;
    texts.success = QStringLiteral("位置分统计表，已经成功导出为一个EXCEL文件！它的路径是：");
    texts.missingTitle = Tip;
    texts.missingText = NoPositionTable;
    // The current view's query is exported as one sheet named sheet1, with the banner shown while
    // it runs.
    exportToExcel(db_.get(), ExportSource::table(Current.query), texts, QStringLiteral("sheet1"), Framezt);
}

void Formwzf::printView()
{
    // Uses the grid's caption as the print title word, or a general name when the caption is
    // empty.
    const QString word = TDBGrid1->caption().isEmpty() ? QStringLiteral("位置分统计表") : TDBGrid1->caption();
    printGrid(TDBGrid1, gridprint::table(gridprint::warningW2(), word, QStringLiteral("打印位置分统计表的标题")));
}

void Formwzf::backToAnalysis()
{
    // Passes db_ on to the analysis window; the callback lets the grid release its own hold.
    handOverHoldingDatabase(this, Win::Analysis, db_, [this] { TDBGrid1->release(); });
}

// If closeAsksExit says no, the grid and db_ are left as they are. Otherwise both let go of the
// database before the window goes.
void Formwzf::closeEvent(QCloseEvent *event)
{
    if (!closeAsksExit(this, event, ExitQuestion::Program))
        return;
    TDBGrid1->release();
    db_.reset();
}

}  // namespace qv
