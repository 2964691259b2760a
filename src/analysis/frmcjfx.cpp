/*
 * The 学生成绩分析 window builds its widgets and wiring and loads the class and course lists. When the
 * grade analysis table exists, it shows that table. 生成统计表 points the grids away from the analysis
 * tables and reopens the connection in db_. It then runs generateStatistics with the ticked
 * options. The view commands put students in TDBGrid1 and statistic rows in TDBGrid3, and they
 * record the view in ViewSource, which export reads later. GridClicked tells a user's row move
 * apart from one made by the program, and waitingMessages_ holds prompts until the window is on
 * screen. The remaining buttons either hand the connection over to another window or open one
 * beside this window.
 */
#include "analysis/frmcjfx.h"

#include "analysis/analysis_engine.h"
#include "analysis/grades_changed.h"
#include "ui/one_key_commands.h"
#include "ui/data_grid.h"
#include "ui/export.h"
#include "ui/grid_print.h"
#include "ui/prompter.h"
#include "ui/window_behaviours.h"
#include "ui/widgets.h"
#include "state/all_choice.h"
#include "state/database.h"
#include "state/decimal.h"
#include "state/global_state.h"
#include "state/numbers.h"
#include "state/schema.h"

#include <QBrush>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace qv {

namespace {
// Creates a named check box with its initial state; the tooltip is set only when one is given.
QCheckBox *check(QWidget *parent, const char *name, const QString &text, bool on, const QString &tip = {})
{
    auto *c = named(new QCheckBox(text, parent), QLatin1String(name));
    c->setChecked(on);
    if (!tip.isEmpty())
        c->setToolTip(tip);
    return c;
}

const QString Tip = QStringLiteral("操作提示");
const QString NoTables = QStringLiteral("分析表不存在，你可能还未进行过分析。请先点击界面左边的“生成统计表”！");
const QString NoClassTable = QStringLiteral(
    "分析表不存在或所选班级不存在。请确定：1、已经先点击过左边的“生成统计表”；2、是否录入错误，如果是，可使用主界面中的“刷新班级”功能自动纠正！");

const QString NumberColumn = QStringLiteral("学号");

// The students of a view: its rows without the statistic rows.
TableQuery studentsOnly(TableQuery q) { return q.where(NumberColumn, TableQuery::Match::NotEquals, StatMark); }
// The statistic rows of an analysis table.
TableQuery statisticsOnly(const QString &table)
{
    return TableQuery(table).where(NumberColumn, TableQuery::Match::Equals, StatMark);
}
// The top places of a view: grade rank at most the limit typed.
void limitToPlaces(TableQuery &q, const QString &limitText)
{
    // The typed text is trimmed and converted by val. With 100, every student whose grade rank is
    // at most 100 is kept, so students tied at rank 100 all stay.
    q.where(analysis::GradeRankColumn, TableQuery::Match::AtMost, val(limitText.trimmed()));
}
}  // namespace

// buildUi has to run before buildBandFrame, because buildBandFrame also lays out the whole window
// from the grids and frames made in buildUi; load needs the finished combos and grids.
Frmcjfx::Frmcjfx(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Frmcjfx"));
    setWindowTitle(QStringLiteral("学生成绩分析"));
    buildUi();
    buildBandFrame();
    connectCommands();
    load();
    fitToScreen(this, QSize(1280, 800));
}

Frmcjfx::~Frmcjfx() = default;

void Frmcjfx::buildUi()
{
    TDBGrid1 = named(new DataGrid(this), QStringLiteral("TDBGrid1"));
    TDBGrid3 = named(new DataGrid(this), QStringLiteral("TDBGrid3"));

    // 请选择要分析的项目
    Frame1 = named(new QGroupBox(QStringLiteral("请选择要分析的项目"), this), QStringLiteral("Frame1"));
    // The boxes ticked by default are 科人平分, 科最高分, 科及格率, 科优生率, 分数段分布 and both rank boxes.
    Check1 = check(Frame1, "Check1", QStringLiteral("科满分"), false, QStringLiteral("罗列出各科的满分分值。"));
    Check2 = check(Frame1, "Check2", QStringLiteral("科人平分"), true, QStringLiteral("计算各科的人平均分。"));
    Checkndz = check(Frame1, "Checkndz", QStringLiteral("难度值"), false,
                     QStringLiteral("依据学生实际成绩统计出各科的“难度值”，值越小说明试卷难度越大。"));
    Checkzgf = check(Frame1, "Checkzgf", QStringLiteral("科最高分"), true, QStringLiteral("各科中，学生取得的最高成绩。"));
    Checkzdf = check(Frame1, "Checkzdf", QStringLiteral("科最低分"), false, QStringLiteral("各科中，学生取得的最低成绩。"));
    Check7 = check(Frame1, "Check7", QStringLiteral("科及格人数"), false, QStringLiteral("各科的及格人数。"));
    Check8 = check(Frame1, "Check8", QStringLiteral("科及格率"), true, QStringLiteral("各科的及格率。"));
    Check5 = check(Frame1, "Check5", QStringLiteral("科优生人数"), false, QStringLiteral("各科的优生人数。"));
    Check6 = check(Frame1, "Check6", QStringLiteral("科优生率"), true, QStringLiteral("各科的优生率。"));
    Checkdfrs = check(Frame1, "Checkdfrs", QStringLiteral("科低分人数"), false, QStringLiteral("各科的低分人数。"));
    Checkdfl = check(Frame1, "Checkdfl", QStringLiteral("科低分率"), false, QStringLiteral("各科的低分率。"));
    Check9 = check(Frame1, "Check9", QStringLiteral("吻合率"), false,
                   QStringLiteral("采用全新的“双进线”方式统计，即：单科成绩和总分都要达到“有效分”，才被统计。"
                                  "勾选后，要设定本校升学人数（即“有效分”，在右边小方框内）。"));
    const QString effTip = QStringLiteral(
        "“有效分”是为统计“吻合率”准备的，要更改此项，须勾选“吻合率”。它的设定值是对本校升学人数的一个预测。");
    Label3 = named(new QLabel(QStringLiteral("取单科成绩的第"), Frame1), QStringLiteral("Label3"));
    Label3->setToolTip(effTip);
    // Text1 starts at 60 and is disabled by load; it is enabled only while 吻合率 is ticked.
    Text1 = named(new QLineEdit(QStringLiteral("60"), Frame1), QStringLiteral("Text1"));
    Text1->setToolTip(effTip);
    Text1->setMaximumWidth(50);
    Label2 = named(new QLabel(QStringLiteral("名为“有效分”，并自动生成单科成绩排名，您可以使用右边的“查看单科成绩排名”查看。"),
                              Frame1),
                   QStringLiteral("Label2"));
    Label2->setToolTip(effTip);
    Label2->setWordWrap(true);
    Checkfsdfb = check(Frame1, "Checkfsdfb", QStringLiteral("分数段分布"), true,
                       QStringLiteral("各科分数段的分布人数，可以在右边更改默认“设置”。"));
    Labelfsdsz = named(new QLabel(QStringLiteral("设置"), Frame1), QStringLiteral("Labelfsdsz"));
    Labelfsdsz->setCursor(Qt::PointingHandCursor);
    Check3 = check(Frame1, "Check3", QStringLiteral("年级名次"), true, QStringLiteral("学生成绩在全年级的名次。"));
    Check4 = check(Frame1, "Check4", QStringLiteral("班名次"), true, QStringLiteral("学生成绩在全班的名次。"));
    // The two rank boxes are ticked and disabled, so they cannot be turned off.
    Check3->setEnabled(false);
    Check4->setEnabled(false);
    Command1 = makeButton(Frame1, "Command1", QStringLiteral("生成统计表"),
                      QStringLiteral("选择完要分析的项目后，就可以按下我，便自动生成你需要的分析表。"));
    {
        // Four options to a row and the fixed ranks beside the bands: the
        // frame stays low, so the grids above keep the height of the window.
        auto *g = new QGridLayout(Frame1);
        // The twelve options are placed by index, at row i / 4 and column i % 4: 吻合率 at index 11
        // lands in row 2, column 3, and three rows are filled.
        const QList<QCheckBox *> opts = {Check1, Check2, Checkndz, Checkzgf, Checkzdf, Check7,
                                         Check8, Check5, Check6,   Checkdfrs, Checkdfl, Check9};
        for (int i = 0; i < opts.size(); ++i)
            g->addWidget(opts[i], i / 4, i % 4);
        auto *eff = new QHBoxLayout;
        eff->addWidget(Label3);
        eff->addWidget(Text1);
        eff->addWidget(Label2, 1);
        // The effective-score line sits on row 3 across all four columns, under the three rows of
        // options.
        g->addLayout(eff, 3, 0, 1, 4);
        auto *bands = new QHBoxLayout;
        bands->addWidget(Checkfsdfb);
        bands->addWidget(Labelfsdsz);
        bands->addStretch();
        g->addLayout(bands, 4, 0);
        g->addWidget(Check3, 4, 1);
        g->addWidget(Check4, 4, 2);
        g->addWidget(Command1, 4, 3);
    }
    // Both band links start in their quiet style: the check box in its normal style, and 设置 in
    // green and underlined.
    emphasiseBandLinks(false, false);

    // 请选择要查看的项目: the single-subject ranking
    Frame3 = named(new QGroupBox(QStringLiteral("请选择要查看的项目"), this), QStringLiteral("Frame3"));
    Label4[0] = named(new QLabel(QStringLiteral("班级"), Frame3), QStringLiteral("Label4(0)"));
    Combo1 = named(new QComboBox(Frame3), QStringLiteral("Combo1"));
    Label4[1] = named(new QLabel(QStringLiteral("课程"), Frame3), QStringLiteral("Label4(1)"));
    Combo2 = named(new QComboBox(Frame3), QStringLiteral("Combo2"));
    Checkdk = check(Frame3, "Checkdk", QStringLiteral("只显示选定班级的前"), false);
    Textdk = named(new QLineEdit(QStringLiteral("100"), Frame3), QStringLiteral("Textdk"));
    Textdk->setMaximumWidth(50);
    Label6[1] = named(new QLabel(QStringLiteral("名学生"), Frame3), QStringLiteral("Label6(1)"));
    Command7 = makeButton(Frame3, "Command7", QStringLiteral("查看单科成绩排名"));
    {
        auto *g = new QGridLayout(Frame3);
        g->addWidget(Label4[0], 0, 0);
        g->addWidget(Combo1, 0, 1, 1, 2);
        g->addWidget(Label4[1], 1, 0);
        g->addWidget(Combo2, 1, 1, 1, 2);
        g->addWidget(Checkdk, 2, 0, 1, 3);
        g->addWidget(Textdk, 3, 1);
        g->addWidget(Label6[1], 3, 2);
        g->addWidget(Command7, 4, 0, 1, 3);
    }

    // 请选择要查看的班级
    Frame2 = named(new QGroupBox(QStringLiteral("请选择要查看的班级"), this), QStringLiteral("Frame2"));
    Label1[2] = named(new QLabel(QStringLiteral("班级"), Frame2), QStringLiteral("Label1(2)"));
    cmbCombo1 = named(new QComboBox(Frame2), QStringLiteral("cmbCombo1"));
    Checkbj = check(Frame2, "Checkbj", QStringLiteral("只显示选定班级的前"), false);
    Textbj = named(new QLineEdit(QStringLiteral("100"), Frame2), QStringLiteral("Textbj"));
    Textbj->setMaximumWidth(50);
    Label6[0] = named(new QLabel(QStringLiteral("名学生"), Frame2), QStringLiteral("Label6(0)"));
    Command4 = makeButton(Frame2, "Command4", QStringLiteral("查看统计"), QStringLiteral("依据上面所选分类查看"));
    Commandyjdc = makeButton(Frame2, "Commandyjdc", QStringLiteral("一键导出"),
                         QStringLiteral("将分析统计的结果按班级一键自动导出到EXCEL文件中"));
    Check2bhy = check(Frame2, "Check2bhy", QStringLiteral("两表合一"), false);
    {
        auto *g = new QGridLayout(Frame2);
        g->addWidget(Label1[2], 0, 0);
        g->addWidget(cmbCombo1, 0, 1, 1, 2);
        g->addWidget(Checkbj, 1, 0, 1, 3);
        g->addWidget(Textbj, 2, 1);
        g->addWidget(Label6[0], 2, 2);
        g->addWidget(Command4, 3, 0, 1, 3);
        g->addWidget(Commandyjdc, 4, 0, 1, 2);
        g->addWidget(Check2bhy, 4, 2);
    }

    Checktcxs = check(this, "Checktcxs", QStringLiteral("突出显示"), false,
                      QStringLiteral("用颜色标记各科的分值，优秀是绿色，不及格是红色，极低分是蓝色。"
                                     "如果人数多或你计算机速度慢，此过程可能会要较长时间……"));
    // One striping box serves both result grids.
    Checkps = makeStripingBox(this, {TDBGrid1, TDBGrid3}, QStringLiteral("为上表配上背景色，方便查看"));
    // The row counter is a plain label, as in the main window: its holder
    // draws nothing of its own.
    Frame4 = named(new QWidget(this), QStringLiteral("Frame4"));
    Labeljl = named(new QLabel(QStringLiteral("共 行"), Frame4), QStringLiteral("Labeljl"));
    {
        auto *l = new QHBoxLayout(Frame4);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(Labeljl);
    }

    // Find
    Commandfind = makeButton(this, "Commandfind", QStringLiteral("查找"));
    Framefind = named(new QGroupBox(QStringLiteral("查找内容"), this), QStringLiteral("Framefind"));
    Optionxh = named(new QRadioButton(QStringLiteral("按学号查"), Framefind), QStringLiteral("Optionxh"));
    Optionxm = named(new QRadioButton(QStringLiteral("按姓名查"), Framefind), QStringLiteral("Optionxm"));
    Optionxh->setChecked(true);
    Textxh = named(new QLineEdit(Framefind), QStringLiteral("Textxh"));
    Textxh->setToolTip(QStringLiteral("在此填入学号"));
    Textxm = named(new QLineEdit(Framefind), QStringLiteral("Textxm"));
    Textxm->setToolTip(QStringLiteral("在此填入姓名"));
    Textxm->setEnabled(false);
    Commandcha = makeButton(Framefind, "Commandcha", QStringLiteral("确定"));
    Commandgb = makeButton(Framefind, "Commandgb", QStringLiteral("关闭"));
    {
        auto *g = new QGridLayout(Framefind);
        g->addWidget(Optionxh, 0, 0);
        g->addWidget(Textxh, 0, 1);
        g->addWidget(Optionxm, 1, 0);
        g->addWidget(Textxm, 1, 1);
        g->addWidget(Commandcha, 2, 0);
        g->addWidget(Commandgb, 2, 1);
    }

    // Other windows and the common commands.
    Command5 = makeButton(this, "Command5", QStringLiteral("各班情况对比"), QStringLiteral("自动生成各班情况对比表或图。"));
    Commandmcd = makeButton(this, "Commandmcd", QStringLiteral("名次段分布对比"),
                        QStringLiteral("对比各班每门课程或总分的名次段人数"));
    Commandxdxs = makeButton(this, "Commandxdxs", QStringLiteral("学生成绩对比"),
                         QStringLiteral("选定几个特定学生，进行成绩对比，图形化的"));
    Commandcjzs = makeButton(this, "Commandcjzs", QStringLiteral("历次成绩走势"),
                         QStringLiteral("自动关联多次考试成绩，生成成绩走势图，极方便评价学生学业发展状况。"));
    commandwzf = makeButton(this, "commandwzf", QStringLiteral("位置分分析"), QStringLiteral("位置分或位置等次的换算与分析"));
    Commandjtb = makeButton(this, "Commandjtb", QStringLiteral("进退步"),
                            QStringLiteral("与上一次考试比较，看每个学生的年级名次进步或退步了多少，以及各班的进退步人数。"));
    Commandljs = makeButton(this, "Commandljs", QStringLiteral("临界生"),
                            QStringLiteral("找出总分在分数线上下几名以内的学生，以及他们的薄弱学科。"));
    // Both buttons get bold text, and their text is green only while they are enabled.
    for (QPushButton *b : {Commandcjzs, commandwzf}) {
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        b->setStyleSheet(QStringLiteral("QPushButton:enabled { color: rgb(0,128,0); }"));
    }
    Commanddjfz = makeButton(this, "Commanddjfz", QStringLiteral("等级赋分"),
                             QStringLiteral("把化学、生物等选考课程的原始成绩按等级换算成赋分"));
    Command8 = makeButton(this, "Command8", QStringLiteral("生成成绩通知单"), QStringLiteral("自动或手动批量生成成绩通知单"));
    Command2 = makeButton(this, "Command2", QStringLiteral("准备下一次考试"),
                      QStringLiteral("自动为准备下一次考试生成各种表或数据。"));
    Command12 = makeButton(this, "Command12", QStringLiteral("返回前页"), QStringLiteral("回到录入页"));
    Command11 = makeButton(this, "Command11", QStringLiteral("退出"));
    Command11->setStyleSheet(QStringLiteral("QPushButton { background-color: rgb(255,192,203); }"));
    Commandexcel = makeButton(this, "Commandexcel", QStringLiteral("导出为EXCEL文件"),
                          QStringLiteral("将上边你看见的表导出为EXCEL文件，方便你的习惯，并可完成更复杂的数据处理和打印能力。"));
    Commandprintpreview = makeButton(
        this, "Commandprintpreview", QStringLiteral("打印/预览"),
        QStringLiteral("打印或预览上边你看见的表。提供眼见即所得的打印功能，默认为A4纸张，也可用“导出为EXCEL文件”的功能，用EXCEL编辑后再打印。"));
    Commandhelp = makeButton(this, "Commandhelp", QStringLiteral("帮助"));
    Commandjsq = makeButton(this, "Commandjsq", QStringLiteral("计算器"));

    Framezt = new BusyBanner(this);
}

void Frmcjfx::buildBandFrame()
{
    Framefsdfb = named(new QGroupBox(QStringLiteral("分数段分布设置"), this), QStringLiteral("Framefsdfb"));
    Label8 = named(new QLabel(QStringLiteral(
                                  "为了您的使用方便，我已经设置好几个要分析的常用分数段（下表），每个区间段为该课程满分值的10%为统计单位，"
                                  "依次递减，共有6个段,第1个区段是满分段。如果不满意，可以重新加入或修改。"),
                              Framefsdfb),
                   QStringLiteral("Label8"));
    Label8->setWordWrap(true);
    Label7[0] = named(new QLabel(QStringLiteral("课程"), Framefsdfb), QStringLiteral("Label7(0)"));
    Combo3 = named(new QComboBox(Framefsdfb), QStringLiteral("Combo3"));
    Combo3->setEditable(true);
    Combo3->setInsertPolicy(QComboBox::NoInsert);
    Label7[1] = named(new QLabel(QStringLiteral("分数段区间："), Framefsdfb), QStringLiteral("Label7(1)"));
    Textqj = named(new QLineEdit(Framefsdfb), QStringLiteral("Textqj"));
    Textqj->setToolTip(QStringLiteral("此值请不要大于30"));
    Textmin = named(new QLineEdit(Framefsdfb), QStringLiteral("Textmin"));
    // The label reads the band as including the lower limit and excluding the upper one, which
    // matches how Band in bands.h counts lo <= s < hi.
    Label9 = named(new QLabel(QStringLiteral("分 =< 设定分数 <"), Framefsdfb), QStringLiteral("Label9"));
    Textmax = named(new QLineEdit(Framefsdfb), QStringLiteral("Textmax"));
    Label7[5] = named(new QLabel(QStringLiteral("分"), Framefsdfb), QStringLiteral("Label7(5)"));
    for (QLineEdit *e : {Textmin, Textmax}) {
        e->setToolTip(QStringLiteral("分数段的最小值"));
        e->setMaximumWidth(60);
    }
    Textqj->setMaximumWidth(50);
    Label10 = named(new QLabel(QStringLiteral(
                                   "提示：在你“新加入”或“修改”时，请注意“课程”和“分数段区间”不要和表中已有的设置雷同，"
                                   "也不要设错“最小值”和“最大”，不然统计时可能会出错。如果不小心弄错，可用“复位自动设置”按钮还原。"),
                               Framefsdfb),
                    QStringLiteral("Label10"));
    Label10->setWordWrap(true);
    Command3 = makeButton(Framefsdfb, "Command3", QStringLiteral("新加入"), QStringLiteral("向右表中加入新的一条设置"));
    Command6 = makeButton(Framefsdfb, "Command6", QStringLiteral("修改"), QStringLiteral("修改所选的设置内容"));
    Command9 = makeButton(Framefsdfb, "Command9", QStringLiteral("删除"), QStringLiteral("删除所选的一条设置"));
    Commanddelall = makeButton(Framefsdfb, "Commanddelall", QStringLiteral("清空右表设置"),
                           QStringLiteral("将右表中所有设置全部清空，再自行添加自定义的设置项"));
    Commandreset = makeButton(Framefsdfb, "Commandreset", QStringLiteral("复位自动设置"),
                          QStringLiteral("当你发现设置有错或不知怎样设置，要还原我给你的设置，就按下我吧"));
    TDBGrid2 = named(new DataGrid(Framefsdfb), QStringLiteral("TDBGrid2"));
    Checkjs = check(Framefsdfb, "Checkjs", QStringLiteral("锁定上表"), true, QStringLiteral("锁定上表，避免无意间改动数据。"));
    Check10 = makeStripingBox(Framefsdfb, {TDBGrid2}, QStringLiteral("为上表配上背景色，方便查看"));
    Check10->setObjectName(QStringLiteral("Check10"));
    Command14 = makeButton(Framefsdfb, "Command14", QStringLiteral("导出为EXCEL文件"),
                       QStringLiteral("将右表所见到的内容导出成EXCEL文件"));
    Command13 = makeButton(Framefsdfb, "Command13", QStringLiteral("打印2/预览"),
                       QStringLiteral("打印右边你看见的表。提供基本的打印功能，默认为A4纸张，也可用“导出为EXCEL文件”的功能，用EXCEL编辑后再打印。"));
    Command15 = makeButton(Framefsdfb, "Command15", QStringLiteral("帮助"));
    Command10 = makeButton(Framefsdfb, "Command10", QStringLiteral("关 闭"), QStringLiteral("关闭这个窗口"));

    auto *inputs = new QGridLayout;
    inputs->addWidget(Label7[0], 0, 0);
    inputs->addWidget(Combo3, 0, 1, 1, 3);
    inputs->addWidget(Label7[1], 1, 0);
    inputs->addWidget(Textqj, 1, 1);
    auto *bounds = new QHBoxLayout;
    bounds->addWidget(Textmin);
    bounds->addWidget(Label9);
    bounds->addWidget(Textmax);
    bounds->addWidget(Label7[5]);
    inputs->addLayout(bounds, 2, 0, 1, 4);
    inputs->addWidget(Label10, 3, 0, 1, 4);
    auto *cmds = new QGridLayout;
    cmds->addWidget(Command3, 0, 0);
    cmds->addWidget(Command6, 0, 1);
    cmds->addWidget(Command9, 0, 2);
    cmds->addWidget(Commanddelall, 1, 0, 1, 2);
    cmds->addWidget(Commandreset, 1, 2);
    inputs->addLayout(cmds, 4, 0, 1, 4);
    // The texts and inputs scroll inside the frame when the window is short
    // (a 720-line screen), instead of pushing past the frame's edge.
    auto *inputsPage = new QWidget;
    inputsPage->setObjectName(QStringLiteral("bandInputs"));
    auto *leftColumn = new QVBoxLayout(inputsPage);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->addWidget(Label8);
    leftColumn->addLayout(inputs);
    leftColumn->addStretch();
    // The scroll area scrolls only vertically, and both the page and the viewport leave their
    // backgrounds unfilled, so the frame shows through.
    auto *leftScroll = new QScrollArea(Framefsdfb);
    leftScroll->setObjectName(QStringLiteral("bandInputsScroll"));
    leftScroll->setFrameShape(QFrame::NoFrame);
    leftScroll->setWidgetResizable(true);
    leftScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    leftScroll->setWidget(inputsPage);
    inputsPage->setAutoFillBackground(false);
    leftScroll->viewport()->setAutoFillBackground(false);
    auto *left = new QVBoxLayout;
    left->addWidget(leftScroll);
    auto *under = new QHBoxLayout;
    under->addWidget(Checkjs);
    under->addWidget(Check10);
    under->addStretch();
    for (QPushButton *b : {Command14, Command13, Command15, Command10})
        under->addWidget(b);
    auto *right = new QVBoxLayout;
    right->addWidget(TDBGrid2, 1);
    right->addLayout(under);
    auto *top = new QHBoxLayout(Framefsdfb);
    top->addLayout(left, 2);
    top->addLayout(right, 3);

    // The whole window: grids (with the band frame over the statistics) above,
    // the option frames and commands below.
    auto *grids = new QVBoxLayout;
    // The statistics grid takes the larger share up to what the statistic and
    // band rows of an analysis need (about a dozen rows); the students' grid
    // takes the rest, so a taller screen shows more students.
    grids->addWidget(TDBGrid1, 2);
    // The band frame is hidden by load; while it is open it takes the largest stretch share (4),
    // between the statistics and the student grid.
    grids->addWidget(Framefsdfb, 4);
    grids->addWidget(TDBGrid3, 3);
    // The cap is thirteen default row heights plus 80 pixels, so a 30-pixel row height gives 470
    // pixels at most.
    TDBGrid3->setMaximumHeight(TDBGrid3->view()->verticalHeader()->defaultSectionSize() * 13 + 80);
    auto *gridOpts = new QHBoxLayout;
    gridOpts->addWidget(Checktcxs);
    gridOpts->addWidget(Checkps);
    gridOpts->addWidget(Commandfind);
    gridOpts->addStretch();
    gridOpts->addWidget(Frame4);
    grids->addLayout(gridOpts);

    auto *nav = new QGridLayout;
    nav->setHorizontalSpacing(2);
    const QList<QPushButton *> navButtons = {Command5,   Commandmcd, Commandxdxs, Commandcjzs,         Commandjtb,
                                             Commandljs, commandwzf, Commanddjfz, Command8,            Command2,
                                             Commandexcel, Commandprintpreview, Commandhelp, Commandjsq, Command12,
                                             Command11};
    // Sixteen buttons at three per row fill six rows; index 15, 退出, is alone in the last row at
    // column 0.
    for (int i = 0; i < navButtons.size(); ++i)
        nav->addWidget(navButtons[i], i / 3, i % 3);
    // The find frame has its place kept while it is closed, so opening it
    // moves nothing.
    QSizePolicy findPolicy = Framefind->sizePolicy();
    findPolicy.setRetainSizeWhenHidden(true);
    Framefind->setSizePolicy(findPolicy);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Frame1, 3);
    bottom->addWidget(Frame3, 1);
    bottom->addWidget(Frame2, 1);
    bottom->addWidget(Framefind, 1);
    bottom->addLayout(nav, 2);
    // Both result grids take the window's width less 150 twips.
    auto *all = new QVBoxLayout(this);
    // The 150 twips are split into a left half and a right remainder, so an odd pixel count goes
    // to the right: 11 pixels would give 5 and 6.
    all->setContentsMargins(twips(150) / 2, 4, twips(150) - twips(150) / 2, 4);
    all->addLayout(grids, 1);
    all->addLayout(bottom);
}

void Frmcjfx::connectCommands()
{
    connect(Command1, &QPushButton::clicked, this, &Frmcjfx::generateTables);
    connect(Command4, &QPushButton::clicked, this, &Frmcjfx::showStats);
    connect(Command7, &QPushButton::clicked, this, &Frmcjfx::showSingleSubject);
    connect(Check9, &QCheckBox::toggled, Text1, &QLineEdit::setEnabled);
    connect(Checkbj, &QCheckBox::toggled, Textbj, &QLineEdit::setEnabled);
    connect(Checkdk, &QCheckBox::toggled, Textdk, &QLineEdit::setEnabled);
    connect(Check2bhy, &QCheckBox::toggled, this, &Frmcjfx::setCombined);
    connect(Checktcxs, &QCheckBox::toggled, this, &Frmcjfx::highlightToggled);

    // Only a click sets GridClicked; rowChanged uses it to tell a user's move from one made by the
    // program.
    connect(TDBGrid1, &DataGrid::clicked, this, [this] { GridClicked = true; });
    connect(TDBGrid1, &DataGrid::rowChanged, this, &Frmcjfx::rowChanged);
    // The row counter follows every change of the student grid: a new view,
    // a found student, a move of the user or of the program.
    connect(TDBGrid1, &DataGrid::rowChanged, this, &Frmcjfx::showRowCount);
    connect(TDBGrid1->model(), &QAbstractItemModel::modelReset, this, &Frmcjfx::showRowCount);
    connect(TDBGrid1->model(), &QAbstractItemModel::layoutChanged, this, &Frmcjfx::showRowCount);
    connect(TDBGrid1->model(), &QAbstractItemModel::rowsInserted, this, &Frmcjfx::showRowCount);
    connect(TDBGrid1->model(), &QAbstractItemModel::rowsRemoved, this, &Frmcjfx::showRowCount);

    connect(Commandfind, &QPushButton::clicked, Framefind, &QWidget::show);
    connect(Optionxh, &QRadioButton::toggled, this, &Frmcjfx::chooseFindKind);
    connect(Commandcha, &QPushButton::clicked, this, &Frmcjfx::findStudent);
    connect(Textxh, &QLineEdit::returnPressed, this, &Frmcjfx::findStudent);
    connect(Textxm, &QLineEdit::returnPressed, this, &Frmcjfx::findStudent);
    connect(Commandgb, &QPushButton::clicked, this, &Frmcjfx::closeFind);

    connect(Commandexcel, &QPushButton::clicked, this, &Frmcjfx::exportView);
    connect(Commandprintpreview, &QPushButton::clicked, this, &Frmcjfx::printView);
    connect(Commandyjdc, &QPushButton::clicked, this, &Frmcjfx::exportAll);
    connect(Command12, &QPushButton::clicked, this, &Frmcjfx::backToMain);
    // The exit question is switched back on before close, so closeEvent asks whether to leave the
    // program.
    connect(Command11, &QPushButton::clicked, this, [this] {
        setConfirmExit(this, true);
        close();
    });
    connect(Commandhelp, &QPushButton::clicked, this, [] { openHelp(QStringLiteral("cjfx.htm")); });
    connect(Commandjsq, &QPushButton::clicked, this, [] { startCalculator(); });

    // Windows of their own.
    connect(Command5, &QPushButton::clicked, this, [this] { handOver(Win::ClassCompare); });
    connect(Commandmcd, &QPushButton::clicked, this, [this] { handOver(Win::RankSegments); });
    connect(commandwzf, &QPushButton::clicked, this, [this] { handOver(Win::Positions); });
    connect(Command8, &QPushButton::clicked, this, [this] { handOver(Win::Notices); });
    connect(Command2, &QPushButton::clicked, this, [this] { handOver(Win::ExamPrep); });
    connect(Commandxdxs, &QPushButton::clicked, this, [] { showBeside(Win::StudentCompare); });
    connect(Commandcjzs, &QPushButton::clicked, this, [] { showBeside(Win::Trend); });
    connect(Commandjtb, &QPushButton::clicked, this, [] { showBeside(Win::Progress); });
    connect(Commandljs, &QPushButton::clicked, this, [] { showBeside(Win::Borderline); });

    // Band settings frame.
    Labelfsdsz->installEventFilter(this);
    Checkfsdfb->installEventFilter(this);
    connect(Combo3, &QComboBox::activated, this, &Frmcjfx::bandCourseChosen);
    connect(TDBGrid2, &DataGrid::clicked, this, [this] { BandGridClicked = true; });
    connect(TDBGrid2, &DataGrid::rowChanged, this, &Frmcjfx::bandRowChanged);
    // Checkjs starts ticked, and load locks TDBGrid2 to match.
    connect(Checkjs, &QCheckBox::toggled, TDBGrid2, &DataGrid::setLocked);
    connect(Command3, &QPushButton::clicked, this, &Frmcjfx::bandAdd);
    connect(Command6, &QPushButton::clicked, this, &Frmcjfx::bandModify);
    connect(Command9, &QPushButton::clicked, this, &Frmcjfx::bandDelete);
    connect(Commanddelall, &QPushButton::clicked, this, &Frmcjfx::bandClearAll);
    connect(Commandreset, &QPushButton::clicked, this, &Frmcjfx::bandReset);
    connect(Command14, &QPushButton::clicked, this, &Frmcjfx::bandExport);
    connect(Command13, &QPushButton::clicked, this, &Frmcjfx::bandPrint);
    connect(Command15, &QPushButton::clicked, this, [] { openHelp(QStringLiteral("fsdfb.htm")); });
    connect(Command10, &QPushButton::clicked, this, &Frmcjfx::closeBandFrame);
}

void Frmcjfx::load()
{
    auto &g = gs();
    // The class lists (the course lists follow once kcinfo has been read).
    for (QComboBox *c : {Combo1, cmbCombo1}) {
        // Both class combos offer AllChoice and then every class number from 1 to MaxClasses,
        // whether or not that class has students.
        c->addItem(AllChoice);
        for (int i = 1; i <= MaxClasses; ++i)
            c->addItem(QString::number(i));
    }
    // No busy banner; the effective-score box waits for 吻合率.
    Framezt->hide();
    Text1->setEnabled(false);
    // This window's connection and the course list.
    try {
        // A failed open leaves db_ empty and queues a warning; the course combos are then filled
        // from whatever course list the global state already holds.
        db_ = openCurrent();
        loadCourses(*db_);
    } catch (const DbError &e) {
        tellOnShow(true, e.text());
    }
    // Combo3 offers AllChoice, the courses and 总分, while Combo2 offers the courses only, because
    // single-subject tables exist per course.
    Combo3->addItem(AllChoice);
    for (const QString &c : g.courseList()) {
        Combo3->addItem(c);
        Combo2->addItem(c);
    }
    Combo3->addItem(QStringLiteral("总分"));
    for (QComboBox *c : {Combo1, cmbCombo1, Combo2, Combo3})
        c->setCurrentIndex(0);
    for (DataGrid *grid : {TDBGrid1, TDBGrid3, TDBGrid2})
        grid->setDatabase(g.DatabasePath, g.DatabasePassword);
    TDBGrid2->setLocked(true);
    Framefsdfb->hide();
    Framefind->hide();
    // No click pending, the exit question on, no view chosen yet.
    GridClicked = false;
    BandGridClicked = false;
    setConfirmExit(this, true);
    Command1->setEnabled(true);
    // An empty ViewSource makes exportView ask the user to choose a view first.
    ViewSource = View();
    // The grade's analysis when there is one, else the hint to build it first.
    bool exists = false;
    // A failed check counts as no table, so the window falls back to the hint below.
    try {
        exists = db_ && db_->tableExists(analysis::GradeRankTable);
    } catch (const DbError &) {
    }
    if (!exists) {
        TDBGrid1->setTable(analysis::GradeRankTable);
        TDBGrid1->refresh();
        tellOnShow(false, NoTables);
        enableAnalysisCommands(false);
        return;
    }
    enableAnalysisCommands(true);
    // Only when an analysis exists can it be out of date, so the grades-changed warning is queued
    // after the commands are enabled.
    if (db_ && gradesChangedSinceAnalysis(*db_))
        tellOnShow(true, gradesChangedTextHere());
    showStats();
}

void Frmcjfx::tellOnShow(bool warning, const QString &text)
{
    // Messages queue up until the window is visible; while it is hidden, showEvent schedules their
    // display instead of this call.
    waitingMessages_.append({warning, text});
    if (isVisible())
        QTimer::singleShot(0, this, &Frmcjfx::tellWaitingMessages);
}

void Frmcjfx::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The show event comes before the window is on the screen: the messages
    // wait for the next turn of the event loop, over the shown window.
    if (!waitingMessages_.isEmpty())
        QTimer::singleShot(0, this, &Frmcjfx::tellWaitingMessages);
}

void Frmcjfx::tellWaitingMessages()
{
    // The queue is emptied before any prompt opens, so when both tellOnShow and showEvent have
    // scheduled a run, the second run finds nothing and no message is shown twice.
    const QList<QPair<bool, QString>> messages = std::exchange(waitingMessages_, {});
    for (const auto &[warning, text] : messages) {
        if (warning)
            prompter().warn(Tip, text);
        else
            prompter().notice(Tip, text);
    }
}

void Frmcjfx::enableAnalysisCommands(bool on)
{
    // analysed_ records whether the commands that need the statistic tables are enabled.
    analysed_ = on;
    // A command whose window is not part of the program yet stays off.
    const QList<QPair<QPushButton *, Win>> windows = {
        {Commandcjzs, Win::Trend},    {commandwzf, Win::Positions},     {Commandxdxs, Win::StudentCompare},
        {Command8, Win::Notices},     {Command5, Win::ClassCompare},    {Commandmcd, Win::RankSegments},
        {Commandjtb, Win::Progress},  {Commandljs, Win::Borderline}};
    // Until the tables are made, a command's tooltip says so.
    const QString need = QStringLiteral("请先按“生成统计表”");
    // A registered window follows on; an unregistered one stays disabled whatever on is.
    for (const auto &[b, w] : windows) {
        if (isRegistered(w))
            enableCommand(b, on, need);
        else
            b->setEnabled(false);
    }
    // 准备下一次考试 depends only on its window being registered, not on the analysis.
    Command2->setEnabled(isRegistered(Win::ExamPrep));
    // 等级赋分 reads xscj itself: it needs no statistic tables.
    Commanddjfz->setEnabled(isRegistered(Win::LevelScores));
    for (QWidget *w : {static_cast<QWidget *>(Commandyjdc), static_cast<QWidget *>(Checktcxs),
                       static_cast<QWidget *>(Commandexcel), static_cast<QWidget *>(Commandprintpreview)})
        enableCommand(w, on, need);
}

// ------------------------------------------------------------------ 生成统计表

void Frmcjfx::releaseGrids()
{
    for (DataGrid *grid : {TDBGrid1, TDBGrid3, TDBGrid2})
        grid->release();
}

void Frmcjfx::generateTables()
{
    auto &g = gs();
    // No grid keeps an analysis table.
    untickHighlight(false);
    // Pointing both grids at xscj first means no grid holds an analysis table while
    // generateStatistics rebuilds those tables.
    for (DataGrid *grid : {TDBGrid1, TDBGrid3}) {
        grid->setTable(tbl::xscj);
        grid->refresh();
    }
    // The grids let go of the file; the analysis runs on a fresh connection.
    releaseGrids();
    AnalysisResult result;
    {
        // The banner covers the analysis and the first view; prompts come after the scope ends, so
        // they never appear under the banner.
        BusyScope busy(Framezt);
        try {
            // The old connection is dropped before the new one opens; when openCurrent throws, db_
            // stays empty and the analysis is skipped.
            db_.reset();
            db_ = openCurrent();
            g.setCourses(loadCourses(*db_));
        } catch (const DbError &e) {
            result.error = e.text();
        }
        if (db_) {
            AnalysisOptions options;
            options.rows.fullMarks = Check1->isChecked();
            options.rows.average = Check2->isChecked();
            options.rows.difficulty = Checkndz->isChecked();
            options.rows.maximum = Checkzgf->isChecked();
            options.rows.minimum = Checkzdf->isChecked();
            options.rows.passCount = Check7->isChecked();
            options.rows.passRate = Check8->isChecked();
            options.rows.excellentCount = Check5->isChecked();
            options.rows.excellentRate = Check6->isChecked();
            options.rows.lowCount = Checkdfrs->isChecked();
            options.rows.lowRate = Checkdfl->isChecked();
            options.rows.match = Check9->isChecked();
            options.effectiveText = Text1->text().trimmed();
            options.bands = Checkfsdfb->isChecked();
            // ClassPresent comes from the global state, not from a widget on this window.
            options.classPresent = g.ClassPresent;
            // The analysis tables, built in one transaction.
            result = generateStatistics(*db_, options);
        }
        // The grade table (or the combined view) is shown.
        if (result.ok) {
            if (Check2bhy->isChecked())
                showCombined();
            else
                showView({TableQuery(analysis::GradeRankTable), QStringLiteral("查看统计"), {},
                          QStringLiteral("全年级学生成绩分析表")},
                         true);
        }
    }
    // A failure is told, and the commands follow whether the tables exist.
    if (!result.ok) {
        // An empty error text falls back to the general failure message.
        prompter().warn(Tip, result.error.isEmpty() ? QStringLiteral("生成统计表没有成功。") : result.error);
        // After a failure, tables from an earlier analysis may still exist, so the commands follow
        // what the database holds.
        bool exists = false;
        try {
            exists = db_ && db_->tableExists(analysis::GradeRankTable);
        } catch (const DbError &) {
        }
        enableAnalysisCommands(exists);
        return;
    }
    enableAnalysisCommands(true);
    // Messages of a successful run are joined one per line into a single warning.
    if (!result.messages.isEmpty())
        prompter().warn(Tip, result.messages.join(QLatin1Char('\n')));
}

// ------------------------------------------------------------------ views

bool Frmcjfx::showView(const View &view, bool statistics)
{
    // A missing table, or a failed check, returns false and leaves both grids and ViewSource as
    // they were.
    bool exists = false;
    try {
        exists = db_ && db_->tableExists(view.query.table);
    } catch (const DbError &) {
    }
    if (!exists)
        return false;
    // With statistics, students go to TDBGrid1 and the statistic rows go to TDBGrid3; without it,
    // TDBGrid1 shows the whole query, and TDBGrid3 keeps its table and is only refreshed.
    if (statistics) {
        TDBGrid1->setTable(studentsOnly(view.query));
        TDBGrid3->setTable(statisticsOnly(view.query.table));
    } else {
        TDBGrid1->setTable(view.query);
    }
    TDBGrid1->setCaption(view.caption);
    TDBGrid1->refresh();
    TDBGrid3->refresh();
    // Moving to row 0 is done by the program, so GridClicked is cleared to keep it from counting
    // as a click.
    TDBGrid1->setCurrentRow(0);
    GridClicked = false;
    ViewSource = view;
    return true;
}

namespace {
// The view of 查看统计 for a class (or 全部) with an optional top-places limit.
Frmcjfx::View statsView(const QString &klass, bool limited, const QString &limitText)
{
    // The class text chooses the table: AllChoice uses the grade table, and any other text goes
    // through classOf to its class table, so 3 gives the caption 3班学生成绩分析表.
    Frmcjfx::View v;
    const bool all = isAllChoice(klass);
    v.query = TableQuery(all ? analysis::GradeRankTable : classTableName(classOf(klass)));
    if (limited)
        limitToPlaces(v.query, limitText);
    v.kind = QStringLiteral("查看统计");
    v.caption = all ? QStringLiteral("全年级学生成绩分析表") : klass + QStringLiteral("班学生成绩分析表");
    return v;
}
}  // namespace

void Frmcjfx::showStats()
{
    // 两表合一 shows the combined view instead.
    if (Check2bhy->isChecked()) {
        showCombined();
        return;
    }
    // The view of the class chosen, with its statistic rows below.
    untickHighlight(false);
    // The class text is trimmed, but the limit text is passed as typed; limitToPlaces trims it.
    const View v = statsView(cmbCombo1->currentText().trimmed(), Checkbj->isChecked(), Textbj->text());
    if (!showView(v, true))
        prompter().notice(Tip, NoClassTable);  // the class has no table
}

void Frmcjfx::showCombined()
{
    untickHighlight(false);
    const View v = statsView(cmbCombo1->currentText().trimmed(), Checkbj->isChecked(), Textbj->text());
    if (!showView(v, false))
        prompter().notice(Tip, NoClassTable);
}

// The statistics grid is shown only when the combined view is off and the band frame is closed,
// because the band frame shares its place.
void Frmcjfx::setCombined(bool on)
{
    // The statistics grid gives its room to the student grid.
    TDBGrid3->setVisible(!on && Framefsdfb->isHidden());
    showStats();
}

void Frmcjfx::showSingleSubject()
{
    // Colours go before the view changes.
    untickHighlight(false);
    // The ranking table of the course must exist.
    const QString course = Combo2->currentText().trimmed();
    const QString table = singleSubjectTableName(Combo2->currentText());
    bool exists = false;
    try {
        // An empty course choice counts as a missing table, without asking the database.
        exists = db_ && !Combo2->currentText().isEmpty() && db_->tableExists(table);
    } catch (const DbError &) {
    }
    if (!exists) {
        prompter().notice(Tip, QStringLiteral("单科成绩排名表不存在，请先点击左边的“生成统计表”，然后再查看！"));
        return;
    }
    // The class and the top places chosen.
    View v;
    v.query = TableQuery(table);
    v.kind = QStringLiteral("单科成绩排名");
    v.course = course;
    const QString klass = Combo1->currentText().trimmed();
    if (!isAllChoice(klass)) {
        // One class rule everywhere: "3班" and "03" are class 3 too.
        v.query.where(QStringLiteral("班级"), TableQuery::Match::Class, classOf(klass));
        // The caption joins the class, 班 and the ranking table's name, for example 3班 followed by
        // the table name.
        v.caption = klass + QStringLiteral("班 ") + table;
    } else {
        v.caption = QStringLiteral("全年级 ") + table;
    }
    if (Checkdk->isChecked())
        limitToPlaces(v.query, Textdk->text());
    TDBGrid1->setTable(v.query);
    TDBGrid1->setCaption(v.caption);
    TDBGrid1->refresh();
    TDBGrid1->setCurrentRow(0);
    GridClicked = false;
    // The grade's statistic rows stay below.
    TDBGrid3->setTable(analysis::GradeRankTable);
    TDBGrid3->refresh();
    // The view is what 导出为EXCEL文件 writes.
    ViewSource = v;
}

// ------------------------------------------------------------------ find

void Frmcjfx::chooseFindKind()
{
    // Only the input of the chosen kind can be typed in, and both are cleared, so an old entry is
    // not used under the other kind.
    const bool byNumber = Optionxh->isChecked();
    Textxh->setEnabled(byNumber);
    Textxm->setEnabled(!byNumber);
    Textxh->clear();
    Textxm->clear();
}

void Frmcjfx::findStudent()
{
    untickHighlight(false);
    const bool byNumber = Optionxh->isChecked();
    const QString column = byNumber ? QStringLiteral("学号") : QStringLiteral("姓名");
    QString wanted = (byNumber ? Textxh : Textxm)->text().trimmed();
    bool exists = false;
    try {
        exists = db_ && db_->tableExists(analysis::GradeRankTable);
    } catch (const DbError &) {
    }
    if (!exists) {
        prompter().notice(Tip, QStringLiteral("分析表不存在。请确定：已经先点击过左边的“生成统计表”！"));
        return;
    }
    // A number is found as shown first, then by its numeric form ("0012" -> "12").
    QStringList keys{wanted};
    // The numeric form is tried second, and only when it differs from the text as typed, so no key
    // is probed twice.
    if (byNumber && studentNumberText(wanted) != wanted)
        keys << studentNumberText(wanted);
    bool found = false;
    try {
        for (const QString &key : keys) {
            TableQuery probe(analysis::GradeRankTable);
            probe.where(column, TableQuery::Match::Equals, key).limitTo(1);
            // The probe fetches at most one rowid; any result means the key matches a row of the
            // grade table.
            found = db_->scalar(probe.rowidSql(), probe.params()).has_value();
            if (found) {
                // The key that matched becomes the filter, so 0012 can show the row stored as 12.
                wanted = key;
                break;
            }
        }
    } catch (const DbError &) {
        // A database error leaves the grid and ViewSource unchanged and shows nothing.
        return;
    }
    // What the grid shows now is the view that 导出为EXCEL文件 writes.
    View v;
    v.query = TableQuery(analysis::GradeRankTable);
    v.kind = QStringLiteral("查看统计");
    // The caption stays as the grid had it, while the query switches to the grade table.
    v.caption = TDBGrid1->caption();
    // When no key matched, the unfiltered grade table is shown together with the warning.
    if (found)
        v.query.where(column, TableQuery::Match::Equals, wanted);
    TDBGrid1->setTable(v.query);
    TDBGrid1->refresh();
    TDBGrid1->setCurrentRow(0);
    GridClicked = false;
    ViewSource = v;
    if (!found)
        prompter().warn(Tip, byNumber ? QStringLiteral("查无此人，请更换一个学号！") : QStringLiteral("查无此人，请更换一个姓名！"));
}

void Frmcjfx::closeFind()
{
    Framefind->hide();
    // Closing the find frame refreshes the grid if highlighting was on, so the colours disappear.
    untickHighlight(true);
}

// ------------------------------------------------------------------ row counter

void Frmcjfx::rowChanged(int row)
{
    // Row moves made by the program are ignored here; a user click updates the counter once and
    // then clears the flag.
    if (!GridClicked)
        return;
    Q_UNUSED(row);
    showRowCount();
    GridClicked = false;
}

void Frmcjfx::showRowCount()
{
    Labeljl->setText(TDBGrid1->rowCountText());
}

// ------------------------------------------------------------------ highlight

void Frmcjfx::untickHighlight(bool refresh)
{
    // Nothing happens when highlighting is already off. The signal is blocked, so highlightToggled
    // does not refresh as well; a refresh is done only when the caller asks for one.
    if (!Checktcxs->isChecked())
        return;
    {
        QSignalBlocker block(Checktcxs);
        Checktcxs->setChecked(false);
    }
    TDBGrid1->model()->setCellStyle({});
    if (refresh)
        TDBGrid1->refresh();
}

void Frmcjfx::highlightToggled(bool on)
{
    if (on) {
        applyHighlight();
        return;
    }
    TDBGrid1->model()->setCellStyle({});
    TDBGrid1->refresh();
}

void Frmcjfx::applyHighlight()
{
    BusyScope busy(Framezt);
    struct Marks {
        float low, pass, excellent;
    };
    QHash<QString, Marks> byName;
    ScoreSum sumLow, sumPass, sumExc;
    try {
        if (!db_)
            return;
        // The marks of each course are kept by name and are also summed for 总分.
        for (const CourseRecord &course : readCourseTable(*db_)) {
            const Marks m{float(course.low), float(course.pass), float(course.excellent)};
            byName.insert(course.name, m);
            sumLow.add(course.low);
            sumPass.add(course.pass);
            sumExc.add(course.excellent);
        }
    } catch (const DbError &) {
        return;
    }
    // 总分's marks are the sums over all courses: pass marks of 72 and 60 give a 总分 pass mark of
    // 132.
    byName.insert(QStringLiteral("总分"),
                  {float(sumLow.single()), float(sumPass.single()), float(sumExc.single())});

    SqlTableModel *model = TDBGrid1->model();
    // Marks by column of the view; a course the view does not have is skipped.
    QHash<int, Marks> byColumn;
    const QStringList cols = model->columnNames();
    // Only view columns whose names match a course or 总分 get colours.
    for (int c = 0; c < cols.size(); ++c)
        if (byName.contains(cols[c]))
            byColumn.insert(c, byName.value(cols[c]));
    // Students run from the first row to the first statistic row.
    const int total = model->totalRows();
    // Every row is fetched first, so the scan below can reach the statistic rows that follow the
    // students.
    model->ensureFetched(total - 1);
    int end = model->rowCount();
    const int xh = model->columnIndex(QStringLiteral("学号"));
    // Without a 学号 column, every row counts as a student.
    if (xh >= 0) {
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->rawValue(r, xh).toString() == StatMark) {
                end = r;
                break;
            }
        }
    }
    highlightEnd_ = end;
    // The lambda holds its own copies of the marks and the end row, so it keeps working after this
    // method returns.
    model->setCellStyle([byColumn, end](int row, int column, const QVariant &value, int role) -> QVariant {
        if (row >= end || (role != Qt::ForegroundRole && role != Qt::FontRole))
            return {};
        auto it = byColumn.constFind(column);
        if (it == byColumn.constEnd())
            return {};
        const float v = float(valueOf(value));
        QColor colour;
        // The checks run in order: below low is blue, below pass is red, at or above excellent is
        // green, and anything else keeps the default look. With marks of 36, 72 and 96, scores of
        // 30, 60, 100 and 80 give blue, red, green and no colour.
        if (v < it->low)
            colour = QColor(0, 0, 255);
        else if (v < it->pass)
            colour = QColor(255, 0, 0);
        else if (v >= it->excellent)
            colour = QColor(0, 255, 0);
        else
            return {};
        if (role == Qt::ForegroundRole)
            return QBrush(colour);
        // Each coloured cell is also drawn in bold, through the font role.
        QFont f;
        f.setBold(true);
        return f;
    });
}

// ------------------------------------------------------------------ leaving

void Frmcjfx::handOver(Win next)
{
    handOverHoldingDatabase(this, next, db_, [this] { releaseGrids(); });
}

void Frmcjfx::backToMain() { handOver(Win::Main); }

void Frmcjfx::closeEvent(QCloseEvent *event)
{
    // When closeAsksExit says not to go on, the grids and the connection stay as they are.
    if (!closeAsksExit(this, event, ExitQuestion::Program))
        return;
    releaseGrids();
    db_.reset();
}

bool Frmcjfx::eventFilter(QObject *watched, QEvent *event)
{
    // Only the two band links are handled here; every event still goes on to the base class, so
    // the check box keeps its own behaviour.
    if (watched == Labelfsdsz || watched == Checkfsdfb) {
        switch (event->type()) {
        case QEvent::Enter:
            // Over the check box only its caption turns red; over 设置 the label too.
            emphasiseBandLinks(true, watched == Labelfsdsz || !Framefsdfb->isHidden());
            break;
        case QEvent::Leave:
            // While the band frame is open, leaving the links keeps them emphasised.
            if (Framefsdfb->isHidden())
                emphasiseBandLinks(false, false);
            break;
        case QEvent::MouseButtonRelease:
            // A release opens the band frame only over the 设置 label; on the check box, it just
            // toggles the box as usual.
            if (watched == Labelfsdsz)
                openBandFrame();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Frmcjfx::emphasiseBandLinks(bool box, bool label)
{
    Checkfsdfb->setStyleSheet(box ? QStringLiteral("QCheckBox { color: rgb(255,0,0); font-weight: bold; }") : QString());
    // The label is always bold and underlined; when emphasised it is red and italic, and otherwise
    // it is green.
    Labelfsdsz->setStyleSheet(
        label ? QStringLiteral("color: rgb(255,0,0); font-weight: bold; font-style: italic; text-decoration: underline;")
              : QStringLiteral("color: rgb(0,128,0); font-weight: bold; text-decoration: underline;"));
}

// ------------------------------------------------------------------ export and print

void Frmcjfx::exportAll()
{
    if (db_)
        oneKeyExportAnalysis(*db_, Framezt);
}

void Frmcjfx::exportView()
{
    // Export writes the last recorded view, not the grid's current scroll or selection.
    if (ViewSource.empty()) {
        prompter().notice(Tip, QStringLiteral("请先按“查看统计”或“查看单科成绩排名”，选好要导出的表！"));
        return;
    }
    // The table of the view with its filter: students and, without a limit,
    // the statistic rows that go with them.
    ExportTexts texts;
    texts.success = QStringLiteral("成绩分析表，已经成功导出为一个EXCEL文件！它的路径是：");
    texts.missingTitle = Tip;
    texts.missingText = NoClassTable;
    // db_.get() is passed even when it is null, and exportToExcel receives the missing-table texts
    // to use.
    exportToExcel(db_.get(), ExportSource::table(ViewSource.query), texts,
                  QStringLiteral("sheet1"), Framezt);
}

void Frmcjfx::printView()
{
    // The student grid as it is: the view's caption is the table word.
    const QString word = TDBGrid1->caption().isEmpty() ? QStringLiteral("学生成绩分析表") : TDBGrid1->caption();
    GridPrintTexts texts;
    texts.warning = gridprint::warningW1();
    texts.question = QStringLiteral("您即将打印的是一个") + word + QStringLiteral("。\n想要给打印的成绩表添上一个标题吗？\n如：") +
                     gs().SchoolName + gs().GradeName + word;
    texts.word = word;
    texts.inputTitle = QStringLiteral("打印成绩分析表的标题");
    texts.productMark = false;
    printGrid(TDBGrid1, texts);
}

}  // namespace qv
