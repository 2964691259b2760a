/*
 * Builds and runs the window that compares the scores of a few chosen students. The constructor
 * lays out the widgets and wires each button. Then load() binds the grid to the database and makes
 * sure the picked-students table exists for the current courses before showing it. Choosing,
 * removing and clearing all follow one order: the grid releases its table and the chart is emptied
 * before the database changes, then showTable() binds the grid again. drawChart() reads the picked
 * rows back as chart data. The close path releases the grid and drops the window's own connection
 * db_.
 */
#include "comparison/formxddb.h"

#include "comparison/selected_students.h"
#include "state/database.h"
#include "state/global_state.h"
#include "ui/chart_panel.h"
#include "ui/data_grid.h"
#include "ui/export.h"
#include "ui/grid_print.h"
#include "ui/prompter.h"
#include "ui/student_lookup.h"
#include "ui/widgets.h"
#include "ui/window_behaviours.h"
#include "ui/window_flow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv {

namespace {

const QString Tip = QStringLiteral("操作提示");
const QString CopyTip = QStringLiteral("复制上面的图表到剪贴板，然后可粘贴于WORD、PHOTOSHOP等软件中，再行处理。");

// Makes a named check box with a tooltip. The name is passed through QLatin1String, which is why
// it is taken as a plain char pointer.
QCheckBox *check(QWidget *parent, const char *name, const QString &text, const QString &tip)
{
    auto *c = named(new QCheckBox(text, parent), QLatin1String(name));
    c->setToolTip(tip);
    return c;
}

}  // namespace

// buildUi must run before load, because load hides Framesx and binds TDBGrid1, and both are made
// in buildUi.
Formxddb::Formxddb(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Formxddb"));
    setWindowTitle(QStringLiteral("特定几个学生成绩对比"));
    buildUi();
    load();
    fitToScreen(this, QSize(1100, 760));
}

Formxddb::~Formxddb() = default;

void Formxddb::buildUi()
{
    Label1 = named(new QLabel(QStringLiteral("被研究学生学号："), this), QStringLiteral("Label1"));
    Textxh = named(new QLineEdit(this), QStringLiteral("Textxh"));
    Textxh->setToolTip(QStringLiteral("在此填入学生的学号，用于识别学生。"));
    Commandxdxs = makeButton(this, QStringLiteral("Commandxdxs"), QStringLiteral("选定"),
                             QStringLiteral("这是第1步。先选定学号，确定该生的基本信息"));
    Commanddel = makeButton(this, QStringLiteral("Commanddel"), QStringLiteral("删除"),
                            QStringLiteral("删除所选学号的学生，不把他列入对比范围"));
    Commandqk = makeButton(this, QStringLiteral("Commandqk"), QStringLiteral("清空"),
                           QStringLiteral("清空右边表中的所有学生成绩，常用于重新选定学生"));
    Commandsx = makeButton(this, QStringLiteral("Commandsx"), QStringLiteral("学号查询"));
    // The lookup panel gets a callback rather than a connection, so each lookup uses whatever
    // database() returns at that moment.
    Framesx = new StudentLookup([this] { return database(); }, this);
    Label2 = named(new QLabel(QStringLiteral("提示：选定的对比的学生人数最好不要超过10人，不然做的图表会非常小不便于观察。"), this),
                   QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Check1 = check(this, "Check1", QStringLiteral("加上“总分”"), QStringLiteral("在对比项目里加上“总分”"));
    Check2 = check(this, "Check2", QStringLiteral("加上“年级名次”"), QStringLiteral("在对比项目里加上“年级名次”"));
    Option1 = named(new QRadioButton(QStringLiteral("条状图"), this), QStringLiteral("Option1"));
    Option2 = named(new QRadioButton(QStringLiteral("折线图"), this), QStringLiteral("Option2"));
    // With 条状图 checked from the start, drawChart draws bars unless 折线图 is picked.
    Option1->setChecked(true);
    Command1 = makeButton(this, QStringLiteral("Command1"), QStringLiteral("生成对比图"),
                          QStringLiteral("这是第2步，依据你所选生成条状图或折线图"));
    Commandexcel = makeButton(this, QStringLiteral("Commandexcel"), QStringLiteral("导出为EXCEL文件"));
    Commandprintpreview = makeButton(this, QStringLiteral("Commandprintpreview"), QStringLiteral("打印/预览 上表"));
    Cmdcopy = makeButton(this, QStringLiteral("Cmdcopy"), QStringLiteral("复制上图"), CopyTip);
    Commandhelp = makeButton(this, QStringLiteral("Commandhelp"), QStringLiteral("帮助"));
    Commandcjfx = makeButton(this, QStringLiteral("Commandcjfx"), QStringLiteral("关 闭"));
    TDBGrid1 = named(new DataGrid(this), QStringLiteral("TDBGrid1"));
    Checkps = makeStripingBox(this, {TDBGrid1});

    Picture1 = named(new QFrame(this), QStringLiteral("Picture1"));
    Picture1->setFrameShape(QFrame::StyledPanel);
    MSChart1 = named(new ChartPanel(Picture1), QStringLiteral("MSChart1"));
    MSChart1->setValuePrefix(QStringLiteral("分值："));
    auto *picture = new QVBoxLayout(Picture1);
    picture->setContentsMargins(2, 2, 2, 2);
    picture->addWidget(MSChart1);
    Labelz = named(new QLabel(QStringLiteral("分值："), this), QStringLiteral("Labelz"));

    // Left: the number and the commands, 3500 twips wide; beside them the
    // place of the lookup panel, kept while it is hidden so that opening it
    // moves neither the grid nor the chart; right: the grid.
    auto *side = new QVBoxLayout;
    side->addWidget(Label1);
    side->addWidget(Textxh);
    auto *picks = new QHBoxLayout;
    picks->addWidget(Commandxdxs);
    picks->addWidget(Commanddel);
    picks->addWidget(Commandqk);
    side->addLayout(picks);
    side->addWidget(Commandsx);
    side->addWidget(Label2);
    side->addWidget(Check1);
    side->addWidget(Check2);
    auto *kinds = new QHBoxLayout;
    kinds->addWidget(Option1);
    kinds->addWidget(Option2);
    side->addLayout(kinds);
    side->addWidget(Command1);
    side->addStretch(1);
    side->setContentsMargins(0, 0, 0, 0);
    auto *sideBox = new QWidget(this);
    sideBox->setLayout(side);
    sideBox->setFixedWidth(twips(3500));
    auto *top = new QHBoxLayout;
    QSizePolicy keep = Framesx->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    Framesx->setSizePolicy(keep);
    top->addWidget(sideBox);
    top->addWidget(Framesx, 0, Qt::AlignTop);
    top->addWidget(TDBGrid1, 1);

    auto *commands = new QHBoxLayout;
    commands->addWidget(Labelz, 1);
    commands->addWidget(Checkps);
    commands->addWidget(Commandexcel);
    commands->addWidget(Commandprintpreview);
    commands->addWidget(Cmdcopy);
    commands->addWidget(Commandhelp);
    commands->addWidget(Commandcjfx);

    auto *all = new QVBoxLayout(this);
    // The 200 twips are split so the left margin takes half rounded down and the right takes the
    // rest. The two always add up to exactly twips(200); for example, 13 px gives 6 left and 7
    // right.
    all->setContentsMargins(twips(200) / 2, 4, twips(200) - twips(200) / 2, 4);
    all->addLayout(top, 1);
    all->addWidget(Picture1, 1);
    all->addLayout(commands);

    connect(Commandxdxs, &QPushButton::clicked, this, &Formxddb::choose);
    // Enter in the number field does the same as 选定.
    connect(Textxh, &QLineEdit::returnPressed, this, &Formxddb::choose);
    connect(Commanddel, &QPushButton::clicked, this, &Formxddb::remove);
    connect(Commandqk, &QPushButton::clicked, this, &Formxddb::clearAll);
    connect(Commandsx, &QPushButton::clicked, this, &Formxddb::lookup);
    // Only the number from the lookup is used. It goes through pickedNumber, the same form that
    // remove() shows in its message, and then the pick runs as if 选定 were pressed.
    connect(Framesx, &StudentLookup::chosen, this, [this](const QString &, const QString &number) {
        Textxh->setText(pickedNumber(number));
        choose();
    });
    // Clicking a row copies its 学号 into Textxh, so 删除 can then act on that student.
    connect(TDBGrid1, &DataGrid::clicked, this, &Formxddb::rowClicked);
    connect(Command1, &QPushButton::clicked, this, &Formxddb::drawChart);
    connect(MSChart1, &ChartPanel::valueTextChanged, Labelz, &QLabel::setText);
    connect(Commandexcel, &QPushButton::clicked, this, &Formxddb::exportTable);
    connect(Commandprintpreview, &QPushButton::clicked, this, &Formxddb::printTable);
    connect(Cmdcopy, &QPushButton::clicked, this, &Formxddb::copyChart);
    connect(Commandhelp, &QPushButton::clicked, this, [] { openHelp(QStringLiteral("xdxscjdb.htm")); });
    // asking_ is true only while close() runs, so closeEvent can tell a 关 闭 press from other
    // closes. It is reset at once so that a later close does not ask.
    connect(Commandcjfx, &QPushButton::clicked, this, [this] {
        asking_ = true;
        close();
        asking_ = false;
    });
}

// The lookup panel starts hidden. It keeps its space through the retained size policy, so opening
// it moves nothing.
void Formxddb::load()
{
    Framesx->hide();
    const GlobalState &g = gs();
    TDBGrid1->setDatabase(g.DatabasePath, g.DatabasePassword);
    Database *db = database();
    // Without a connection the grid stays unbound and nothing is shown.
    if (!db)
        return;
    try {
        // A failure to prepare the table is only warned about. showTable still runs, so the grid
        // shows whatever table is there.
        ensurePickedTable(*db, courses());
    } catch (const DbError &e) {
        prompter().warn(Tip, e.text());
    }
    showTable();
}

// Every command checks this for null and does nothing further when there is no connection.
Database *Formxddb::database() { return windowConnection(db_); }

QStringList Formxddb::courses() { return currentCourses(db_.get()); }

// The grid is given its table again each time, not just refreshed, because the commands release it
// before changing the database.
void Formxddb::showTable()
{
    TDBGrid1->setTable(TableQuery(picked::Table));
    TDBGrid1->refresh();
}

void Formxddb::rowClicked(int row)
{
    // A negative row means the click hit no row, and it is ignored.
    if (row >= 0)
        Textxh->setText(TDBGrid1->model()->rawValue(row, QStringLiteral("学号")).toString());
}

void Formxddb::choose()
{
    // A number made only of spaces counts as empty.
    if (Textxh->text().trimmed().isEmpty()) {
        prompter().warn(Tip, pickProblemText({PickProblem::EmptyNumber, {}, {}}));
        return;
    }
    Database *db = database();
    if (!db)
        return;
    // The grid lets go of tempcjdb, which may be made again for the course
    // list; the chart of the students before goes, whoever is found now.
    TDBGrid1->release();
    clearChart();
    // On failure the warning comes first, but showTable is still needed in both branches because
    // the grid was released above.
    const PickResult r = pickStudent(*db, courses(), Textxh->text());
    if (!r.ok()) {
        prompter().warn(Tip, pickProblemText(r));
        showTable();
        return;
    }
    showTable();
}

void Formxddb::remove()
{
    // The trimmed number is what gets removed and reported in the messages.
    const QString typed = Textxh->text().trimmed();
    if (typed.isEmpty()) {
        prompter().warn(QStringLiteral("警告"), QStringLiteral("学号为空，如何删除！？"));
        return;
    }
    // Nothing is touched if the user declines.
    if (!prompter().ask(QStringLiteral("操作询问"),
                        QStringLiteral("您即将要删除的是：选定学生成绩对比表中，学号为") + typed + QStringLiteral("的数据记录！")))
        return;
    Database *db = database();
    if (!db)
        return;
    int removed = 0;
    try {
        TDBGrid1->release();
        clearChart();
        // removePicked returns how many rows went. Zero means no student had that number, which
        // gets its own notice rather than an error.
        removed = removePicked(*db, typed);
    } catch (const DbError &e) {
        prompter().warn(Tip, e.text());
        // The grid was already released, so it is bound again even after an error.
        showTable();
        return;
    }
    if (removed > 0)
        prompter().warn(QStringLiteral("提示"), QStringLiteral("学号为") + typed + QStringLiteral("的数据成功删除！"));
    else
        prompter().warn(Tip, QStringLiteral("选定学生成绩对比表中没有学号为") + pickedNumber(typed) +
                                 QStringLiteral("的学生，没有删除任何数据！"));
    showTable();
}

void Formxddb::clearAll()
{
    Database *db = database();
    if (!db)
        return;
    // No confirmation is asked. On a database error the warning is shown, and the table is still
    // rebound below.
    try {
        TDBGrid1->release();
        clearChart();
        clearPicked(*db);
    } catch (const DbError &e) {
        prompter().warn(Tip, e.text());
    }
    showTable();
}

void Formxddb::clearChart()
{
    MSChart1->setData({});
    Labelz->setText(QStringLiteral("分值："));
}

void Formxddb::drawChart()
{
    Database *db = database();
    if (!db)
        return;
    try {
        PickedChartProblem p = PickedChartProblem::None;
        // Check1 adds the total and Check2 adds the grade rank to the charted items. When p comes
        // back set, the chart is left as it was and only the notice is shown.
        ChartData d = pickedChart(*db, courses(), Check1->isChecked(), Check2->isChecked(), &p);
        if (p != PickedChartProblem::None) {
            prompter().notice(Tip, pickedChartProblemText(p));
            return;
        }
        // The kind comes from the radio buttons and replaces whatever pickedChart put into d.
        d.kind = Option2->isChecked() ? ChartData::Line : ChartData::Bar;
        MSChart1->setData(d);
        Labelz->setText(QStringLiteral("分值："));
    } catch (const DbError &e) {
        prompter().warn(Tip, e.text());
    }
}

void Formxddb::lookup() { Framesx->open(QStringLiteral("1")); }

void Formxddb::exportTable()
{
    ExportTexts texts;
    texts.success = QStringLiteral("选定学生成绩对比表，已经成功导出为一个EXCEL文件！它的路径是：");
    texts.missingTitle = Tip;
    // An export with no picked table shows the same text as a chart with nothing to draw.
    texts.missingText = pickedChartProblemText(PickedChartProblem::Missing);
    TableQuery q;
    q.table = picked::Table;
    exportToExcel(database(), ExportSource::table(q), texts);
}

void Formxddb::printTable()
{
    const QString word = QStringLiteral("选定学生成绩对比表");
    printGrid(TDBGrid1, gridprint::table(gridprint::warningW2(), word, QStringLiteral("打印选定学生成绩对比表的标题")));
}

void Formxddb::copyChart()
{
    copyChartToClipboard(MSChart1, QStringLiteral("上面还没有对比图，请先点击“生成对比图”，再“复制上图”！"));
}

// If the close is refused, the grid and connection are kept so that the window goes on working.
// Otherwise the grid lets go of its table before db_ is dropped.
void Formxddb::closeEvent(QCloseEvent *event)
{
    // 关 闭 and the close box ask first; a close made by the program (the
    // program ending) does not.
    if (!closeAsksToClose(event, asking_))
        return;
    TDBGrid1->release();
    db_.reset();
}

}  // namespace qv
