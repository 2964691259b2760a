/*
 * Builds the window comparing how each class's students fall into ranges of the grade rank in each
 * course. 选定 (choose) gathers the top-N box and five from-to ranges into a SegmentChoice,
 * buildSegments writes segments::Table for the grid to show, and the labels of its blocks fill
 * Combo1. 生成对比图 (drawChart) reads the block picked in Combo1 back from the database and draws it
 * in MSChart1 as bars or lines, and MSChart1's value text is mirrored in Labelz. The course list
 * is read from the connection db_ on every call, and asking_ marks the close started by 关 闭.
 */
#include "comparison/formmcd.h"

#include "comparison/rank_segments.h"
#include "state/database.h"
#include "state/global_state.h"
#include "ui/chart_panel.h"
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
#include <QFrame>
#include <QGridLayout>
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

const QString Tip = QStringLiteral("操作提示");
const QString GridCaption = QStringLiteral("各科年级名次的各班人数分布对比表");
const QString CopyTip = QStringLiteral("复制上面的图表到剪贴板，然后可粘贴于WORD、PHOTOSHOP等软件中，再行处理。");

// A narrow line edit for a place number, named so it can be found by that name.
QLineEdit *box(QWidget *parent, const QString &name, const QString &text)
{
    auto *t = named(new QLineEdit(text, parent), name);
    t->setMaximumWidth(48);
    return t;
}

QLabel *label(QWidget *parent, const QString &text) { return new QLabel(text, parent); }

}  // namespace

Formmcd::Formmcd(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Formmcd"));
    setWindowTitle(QStringLiteral("各班名次段分布对比"));
    buildUi();
    load();
    // As wide as the screen allows: thirty classes side by side want room
    // for their bars (the chart scrolls sideways when even that is too narrow).
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // For example, on a screen 1920 wide the window asks for 1920 by 760, and on one 1024 wide it
    // asks for 1100 by 760, before fitToScreen adjusts it. With no screen at all, the width is
    // 1100.
    fitToScreen(this, QSize(std::max(1100, screen ? screen->availableGeometry().width() : 0), 760));
}

Formmcd::~Formmcd() = default;

void Formmcd::buildUi()
{
    // The ranges, one line each.
    auto *ranges = new QGridLayout;
    Check2 = named(new QCheckBox(QStringLiteral("年级前"), this), QStringLiteral("Check2"));
    Check2->setChecked(true);
    Textxh = box(this, QStringLiteral("Textxh"), QStringLiteral("100"));
    ranges->addWidget(Check2, 0, 0);
    ranges->addWidget(Textxh, 0, 1);
    ranges->addWidget(label(this, QStringLiteral("名")), 0, 2);
    // Default ranges: places 1–50, 51–100, 101–200 and 201–300, and for the fifth row, labelled
    // 年级倒数第, the last 1–100. Each row's widgets are named with its index, for example Text1(2).
    const char *from[5] = {"1", "51", "101", "201", "1"};
    const char *to[5] = {"50", "100", "200", "300", "100"};
    for (int k = 0; k < 5; ++k) {
        Check1[k] = named(new QCheckBox(k < 4 ? QStringLiteral("年级第") : QStringLiteral("年级倒数第"), this),
                          QStringLiteral("Check1(%1)").arg(k));
        Text1[k] = box(this, QStringLiteral("Text1(%1)").arg(k), QString::fromLatin1(from[k]));
        Text2[k] = box(this, QStringLiteral("Text2(%1)").arg(k), QString::fromLatin1(to[k]));
        ranges->addWidget(Check1[k], k + 1, 0);
        ranges->addWidget(Text1[k], k + 1, 1);
        ranges->addWidget(label(this, QStringLiteral("名至")), k + 1, 2);
        ranges->addWidget(Text2[k], k + 1, 3);
        ranges->addWidget(label(this, QStringLiteral("名")), k + 1, 4);
    }
    Commandxdxs = makeButton(this, QStringLiteral("Commandxdxs"), QStringLiteral("选定"),
                             QStringLiteral("这是第1步。先选定要分析的名次范围，生成一个统计表"));
    Label2 = named(new QLabel(QStringLiteral("提示：由于存在名次相等的问题，所以实际统计的名次可能大于你的设定值。如，你要分析前100名，"
                                             "而“总分”有2个学生并列100名，那么程序会自动统计101人。"),
                              this),
                   QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Combo1 = named(new QComboBox(this), QStringLiteral("Combo1"));
    Option1 = named(new QRadioButton(QStringLiteral("条状图"), this), QStringLiteral("Option1"));
    Option2 = named(new QRadioButton(QStringLiteral("折线图"), this), QStringLiteral("Option2"));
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
    Labelz = named(new QLabel(QStringLiteral("数值："), this), QStringLiteral("Labelz"));
    Framezt = new BusyBanner(this);
    Framezt->hide();

    // Left: the ranges and the commands, 3500 twips wide; right: the grid.
    auto *side = new QVBoxLayout;
    side->addLayout(ranges);
    side->addWidget(Commandxdxs);
    side->addWidget(Label2);
    side->addWidget(Combo1);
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
    top->addWidget(sideBox);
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
    // The 200-twip side margin is split in two, and the right side takes any odd pixel left by the
    // integer halving. For example, if twips(200) were 13, the margins would be 6 on the left and
    // 7 on the right.
    all->setContentsMargins(twips(200) / 2, 4, twips(200) - twips(200) / 2, 4);
    all->addLayout(top, 1);
    all->addWidget(Picture1, 1);
    all->addLayout(commands);

    connect(Commandxdxs, &QPushButton::clicked, this, &Formmcd::choose);
    connect(Textxh, &QLineEdit::returnPressed, this, &Formmcd::choose);
    connect(Command1, &QPushButton::clicked, this, &Formmcd::drawChart);
    connect(MSChart1, &ChartPanel::valueTextChanged, Labelz, &QLabel::setText);
    connect(Commandexcel, &QPushButton::clicked, this, &Formmcd::exportTable);
    connect(Commandprintpreview, &QPushButton::clicked, this, &Formmcd::printTable);
    connect(Cmdcopy, &QPushButton::clicked, this, &Formmcd::copyChart);
    connect(Commandhelp, &QPushButton::clicked, this, [] { openHelp(QStringLiteral("mcd.htm")); });
    // asking_ is set only for this close(), so closeEvent asks first and leads back; it is reset
    // at once so that later closes by the program are not asked about.
    connect(Commandcjfx, &QPushButton::clicked, this, [this] {
        asking_ = true;
        close();
        asking_ = false;
    });
}

void Formmcd::load()
{
    const GlobalState &g = gs();
    TDBGrid1->setDatabase(g.DatabasePath, g.DatabasePassword);
    Database *db = database();
    // With no connection, the list stays empty and the grid is not pointed at the table.
    if (!db)
        return;
    try {
        // ensureSegmentTable is called before the labels are read, so the list offers what an
        // earlier 选定 stored. A database error is told, and the grid is still set to the table.
        ensureSegmentTable(*db, courses());
        Combo1->addItems(storedSegmentLabels(*db));
    } catch (const DbError &e) {
        prompter().warn(Tip, e.text());
    }
    Combo1->setCurrentIndex(Combo1->count() > 0 ? 0 : -1);
    showTable();
}

Database *Formmcd::database() { return windowConnection(db_); }

// The course list is read afresh on each call instead of being kept.
QStringList Formmcd::courses() { return currentCourses(db_.get()); }

void Formmcd::showTable()
{
    // The whole table is shown; the caption is set only by a successful 选定.
    TDBGrid1->setTable(TableQuery(segments::Table));
    TDBGrid1->refresh();
}

void Formmcd::choose()
{
    SegmentChoice c;
    c.top = Check2->isChecked();
    c.topText = Textxh->text();
    for (int k = 0; k < 5; ++k) {
        c.segment[size_t(k)] = Check1[k]->isChecked();
        c.from[size_t(k)] = Text1[k]->text();
        c.to[size_t(k)] = Text2[k]->text();
    }
    // A non-negative k from reversedSegment names the row to correct. Its message is shown, focus
    // goes to that row's start box, and nothing is built.
    if (const int k = reversedSegment(c); k >= 0) {
        prompter().warn(Tip, reversedRangeText(c, k));
        Text1[k]->setFocus();
        return;
    }
    Database *db = database();
    if (!db)
        return;
    // The chart of the ranges chosen before goes, whatever this 选定 finds.
    MSChart1->setData({});
    Labelz->setText(QStringLiteral("数值："));
    SegmentResult r;
    {
        BusyScope busy(Framezt);
        // The grid lets go of tempmcddb, which is made again.
        TDBGrid1->release();
        r = buildSegments(*db, courses(), c);
    }
    // NoRankTable, NoCourseTable and Database stop here, which keeps the former labels in Combo1.
    // None and NoRange go on, so the blocks that were written are still reported.
    switch (r.problem) {
    case SegmentProblem::NoRankTable:
        prompter().warn(Tip, noRankTableText());
        return;
    case SegmentProblem::NoCourseTable:
        prompter().notice(Tip, noCourseTableText(r.course));
        return;
    case SegmentProblem::Database:
        prompter().warn(Tip, r.error);
        return;
    case SegmentProblem::None:
    case SegmentProblem::NoRange:
        break;
    }
    Combo1->clear();
    // One warning for each block flagged overreach, giving its overreachRank.
    for (const SegmentBlock &b : r.blocks)
        if (b.overreach)
            prompter().warn(Tip, overreachText(b.overreachRank));
    if (r.problem == SegmentProblem::NoRange) {
        prompter().warn(Tip, noRangeText());
        // The blocks written before the empty range are shown; the list stays empty.
        showTable();
        return;
    }
    Combo1->addItems(r.labels());
    Combo1->setCurrentIndex(Combo1->count() > 0 ? 0 : -1);
    // The caption is set only when every range was built.
    TDBGrid1->setCaption(GridCaption);
    showTable();
}

void Formmcd::drawChart()
{
    // 选定 stopped at an empty range: no range is offered to draw.
    if (Combo1->currentText().trimmed().isEmpty()) {
        // Notices, not warnings, are used for the missing list and for a stale or empty block.
        prompter().notice(Tip, noSegmentsText());
        return;
    }
    Database *db = database();
    if (!db)
        return;
    try {
        SegmentChartProblem p = SegmentChartProblem::None;
        // segmentChart reports an empty or stale block through p. Either case gives a notice and
        // leaves the chart as it was; otherwise the radios choose bars or lines.
        ChartData d = segmentChart(*db, courses(), Combo1->currentText(), &p);
        if (p == SegmentChartProblem::Empty) {
            prompter().notice(Tip, noSegmentsText());
            return;
        }
        if (p == SegmentChartProblem::Stale) {
            prompter().notice(Tip, staleSegmentsText());
            return;
        }
        d.kind = Option2->isChecked() ? ChartData::Line : ChartData::Bar;
        MSChart1->setData(d);
        Labelz->setText(QStringLiteral("数值："));
    } catch (const DbError &e) {
        prompter().warn(Tip, e.text());
    }
}

void Formmcd::exportTable()
{
    ExportTexts texts;
    texts.success = QStringLiteral("各班名次段分布对比表，已经成功导出为一个EXCEL文件！它的路径是：");
    texts.missingTitle = Tip;
    texts.missingText = noSegmentsText();
    // Exports the whole segments::Table, every block, whatever Combo1 shows.
    TableQuery q;
    q.table = segments::Table;
    exportToExcel(database(), ExportSource::table(q), texts, QStringLiteral("sheet1"), Framezt);
}

void Formmcd::printTable()
{
    const QString word = QStringLiteral("各班名次段分布对比表");
    // The title is fixed, because the grid's caption may not be set when no 选定 has succeeded yet.
    printGrid(TDBGrid1, gridprint::table(gridprint::warningW2(), word, QStringLiteral("打印各班名次段分布对比表的标题")));
}

void Formmcd::copyChart()
{
    // The text is the message shown when no chart has been drawn yet.
    copyChartToClipboard(MSChart1, QStringLiteral("上面还没有对比图，请先点击“生成对比图”，再“复制上图”！"));
}

void Formmcd::closeEvent(QCloseEvent *event)
{
    // 关 闭 and the close box ask first and lead back; a close made by the
    // program (the program ending) does neither.
    const bool back = asking_ || event->spontaneous();
    // If the close is declined, nothing is released. Otherwise the grid and the connection are let
    // go, and back shows the class-compare window when it is registered, or the analysis window
    // when it is not.
    if (!closeAsksToClose(event, asking_))
        return;
    TDBGrid1->release();
    db_.reset();
    if (back)
        showBeside(isRegistered(Win::ClassCompare) ? Win::ClassCompare : Win::Analysis);
}

}  // namespace qv
