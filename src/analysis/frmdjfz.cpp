/*
 * A window for converting the ticked courses into level scores, with the result shown in a grid
 * that can be exported to Excel or printed. The constructor builds the widgets and wires the
 * buttons. It also opens the current database into db_ and fills the course list. run() hands the
 * ticked courses to levels::assignLevelScores, then writes one summary line per course into Labjg.
 * The grid lets go of the table before each conversion, and showTable attaches it again
 * afterwards. If the database failed to open, db_ stays null, and both run and showTable check for
 * that. closeEvent releases the grid and drops the database.
 */
#include "analysis/frmdjfz.h"

#include "analysis/level_scores.h"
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
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {
// The caption of every warning shown here and of the export message.
const QString Title = QStringLiteral("操作提示");
// The elective courses converted on the 3+1+2 examinations, ticked at the start.
const QStringList Electives{QStringLiteral("化学"), QStringLiteral("生物"), QStringLiteral("政治"), QStringLiteral("地理")};
}  // namespace

Frmdjfz::Frmdjfz(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Frmdjfz"));
    setWindowTitle(QStringLiteral("等级赋分"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    Listkc = named(new QListWidget(this), "Listkc");
    Listkc->setToolTip(QStringLiteral("勾选要赋分的课程"));
    Labelsm = makeLabel(this, "Labelsm",
                        QStringLiteral("勾选要赋分的课程，按“开始赋分”：每门课程按原始成绩排名，按“等级设置”中各等级的比例划分等级，"
                                       "再把每个等级内的原始成绩按比例换算到这个等级的赋分范围内（四舍五入取整）。"
                                       "空白的成绩不参加赋分。结果在表“赋分”中。"),
                        true);
    Labjg = makeLabel(this, "Labjg", QString(), true);
    Cmdrun = makeButton(this, "Cmdrun", QStringLiteral("开始赋分"));
    Cmdset = makeButton(this, "Cmdset", QStringLiteral("等级设置"), QStringLiteral("设定各等级的比例和赋分范围"));
    TDBGrid1 = named(new DataGrid(this), "TDBGrid1");
    Checkps = makeStripingBox(this, {TDBGrid1});
    Commandexcel = makeButton(this, "Commandexcel", QStringLiteral("导出为EXCEL文件"),
                              QStringLiteral("将右边你看见的赋分表导出为EXCEL文件。"));
    Commandprintpreview = makeButton(this, "Commandprintpreview", QStringLiteral("打印 / 预览"),
                                     QStringLiteral("打印右边你看见的赋分表，默认为A4纸张。"));
    Cmdhelp = makeButton(this, "Cmdhelp", QStringLiteral("帮助"));
    Cmdclose = makeButton(this, "Cmdclose", QStringLiteral("关闭"));
    Framezt = new BusyBanner(this);

    auto *left = new QVBoxLayout;
    left->addWidget(makeLabel(this, "Label1", QStringLiteral("要赋分的课程：")));
    left->addWidget(Listkc, 1);
    left->addWidget(Cmdrun);
    left->addWidget(Cmdset);
    left->addWidget(Labelsm);
    left->addWidget(Labjg);
    auto *bottom = new QHBoxLayout;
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

    connect(Cmdrun, &QPushButton::clicked, this, &Frmdjfz::run);
    connect(Cmdset, &QPushButton::clicked, this, [] { showBeside(Win::LevelSettings); });
    // The settings button works only when the level-settings window is registered, so a click
    // never asks for a window that cannot be shown.
    Cmdset->setEnabled(isRegistered(Win::LevelSettings));
    connect(Cmdhelp, &QPushButton::clicked, this, [] { openHelp(QStringLiteral("djfz.htm")); });
    connect(Cmdclose, &QPushButton::clicked, this, [this] { close(); });
    connect(Commandexcel, &QPushButton::clicked, this, [this] {
        exportToExcel(db_.get(), ExportSource::table(tbl::levelScores),
                      {QStringLiteral("等级赋分表，已经成功导出为一个EXCEL文件！它的路径是："), Title,
                       QStringLiteral("等级赋分表还不存在，请先勾选课程，按“开始赋分”，再行导出！")},
                      QStringLiteral("sheet1"), Framezt);
    });
    connect(Commandprintpreview, &QPushButton::clicked, this, [this] {
        printGrid(TDBGrid1, gridprint::table(gridprint::warningW1(), QStringLiteral("等级赋分表"),
                                             QStringLiteral("打印等级赋分表")));
    });

    QStringList courses;
    // If opening or reading fails, the warning is shown and courses stays empty, leaving an empty
    // list. db_ may then be null, which run and showTable test for.
    try {
        db_ = openCurrent();
        courses = readCourseNames(*db_);
    } catch (const DbError &e) {
        prompter().warn(Title, e.text());
    }
    for (const QString &c : courses) {
        auto *item = new QListWidgetItem(c, Listkc);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Only exact text matches with Electives start ticked; every other course starts unticked.
        item->setCheckState(Electives.contains(c) ? Qt::Checked : Qt::Unchecked);
    }
    const auto &g = gs();
    // The grid reads the database through the path and password in global state, apart from db_.
    TDBGrid1->setDatabase(g.DatabasePath, g.DatabasePassword);
    // Shows a table left by an earlier run, if there is one.
    showTable();
    fitToScreen(this, QSize(1000, 600));
}

Frmdjfz::~Frmdjfz() = default;

QStringList Frmdjfz::chosenCourses() const
{
    QStringList out;
    // Walks the list from the top, so the conversion receives the courses in the order they are
    // shown.
    for (int i = 0; i < Listkc->count(); ++i)
        if (Listkc->item(i)->checkState() == Qt::Checked)
            out << Listkc->item(i)->text();
    return out;
}

void Frmdjfz::showTable()
{
    bool exists = false;
    try {
        // A failed existence check counts as no table, and then the grid keeps what it showed
        // before.
        exists = db_ && db_->tableExists(tbl::levelScores);
    } catch (const DbError &) {
    }
    if (exists) {
        TDBGrid1->setTable(tbl::levelScores);
        TDBGrid1->refresh();
    }
}

void Frmdjfz::run()
{
    // A null db_ means the database never opened, so the button does nothing.
    if (!db_)
        return;
    const QStringList courses = chosenCourses();
    if (courses.isEmpty()) {
        prompter().warn(Title, QStringLiteral("请至少勾选一门要赋分的课程（如：化学、生物）。"));
        return;
    }
    levels::AssignResult r;
    // Releases the grid before the conversion rewrites the table. Every exit path below calls
    // showTable to attach it again.
    TDBGrid1->release();
    try {
        // The banner shows only while this scope is alive; it ends with the try block, also when
        // the call throws.
        BusyScope busy(Framezt);
        r = levels::assignLevelScores(*db_, courses);
    } catch (const DbError &e) {
        prompter().warn(Title, QStringLiteral("等级赋分没有完成：") + e.text());
        showTable();
        return;
    }
    // A result that is not ok carries its own message in r.error, and Labjg keeps its earlier
    // text.
    if (!r.ok()) {
        prompter().warn(Title, r.error);
        showTable();
        return;
    }
    QStringList lines;
    for (const levels::CourseSummary &c : r.courses)
        lines << levels::summaryText(r, c);
    // One summary line per converted course, in the order the result lists them.
    Labjg->setText(lines.join(QLatin1Char('\n')));
    showTable();
    prompter().beep();
}

void Frmdjfz::closeEvent(QCloseEvent *event)
{
    // Releases the grid and the database before the window accepts closing, so nothing holds the
    // file after that.
    TDBGrid1->release();
    db_.reset();
    event->accept();
}

}  // namespace qv
