/*
 * Builds and runs the 临界生 window. The cut line is given either as a total score or as a place in
 * the grade rank, together with a band of places above and below it. buildTable checks these
 * inputs, borderline::buildBorderline writes the table into the current database, and showTable
 * views it for the class chosen. Labelxx then states the line that was found. The window keeps its
 * own connection in db_, the grid lets go of the table before each build and on close, and
 * askOnClose_ is set only during the close started by 关 闭.
 */
#include "comparison/formljs.h"

#include "comparison/borderline.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/numbers.h"
#include "ui/data_grid.h"
#include "ui/export.h"
#include "ui/grid_print.h"
#include "ui/prompter.h"
#include "ui/widgets.h"
#include "ui/window_behaviours.h"
#include "ui/window_flow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>

namespace qv {

namespace {

const QString Tip = QStringLiteral("操作提示");
const QString NoTable =
    QStringLiteral("临界生表不存在，请先填好分数线或名次，按“生成临界生表”，确认无误后再行导出！");

// A whole number typed in a box; nullopt when the box holds anything else.
std::optional<int> wholeNumber(const QString &typed, int low)
{
    bool ok = false;
    const int v = typed.trimmed().toInt(&ok);
    if (!ok || v < low)
        return std::nullopt;
    return v;
}

}  // namespace

Formljs::Formljs(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Formljs"));
    setWindowTitle(QStringLiteral("临界生"));
    buildUi();
    connectCommands();
    load();
    fitToScreen(this, sizeHint().expandedTo(QSize(1000, 680)));
}

Formljs::~Formljs() = default;

void Formljs::buildUi()
{
    Optionfs = named(new QRadioButton(QStringLiteral("按分数线"), this), QStringLiteral("Optionfs"));
    Textfs = named(new QLineEdit(this), QStringLiteral("Textfs"));
    Textfs->setToolTip(QStringLiteral("总分的分数线，如 450，可以有小数"));
    Optionmc = named(new QRadioButton(QStringLiteral("按名次"), this), QStringLiteral("Optionmc"));
    Textmc = named(new QLineEdit(this), QStringLiteral("Textmc"));
    Textmc->setToolTip(QStringLiteral("以全年级第几名学生的总分为分数线，如 100"));
    // One group, so only one of the two ways can be on at a time.
    auto *group = new QButtonGroup(this);
    group->addButton(Optionfs);
    group->addButton(Optionmc);
    Labelsx = makeLabel(this, QStringLiteral("Labelsx"), QStringLiteral("上下各"));
    // The band box starts at borderline::DefaultBand.
    Textsx = named(new QLineEdit(QString::number(borderline::DefaultBand), this), QStringLiteral("Textsx"));
    Textsx->setToolTip(QStringLiteral("取分数线的名次上下各多少名以内的学生"));
    Labelm = makeLabel(this, QStringLiteral("Labelm"), QStringLiteral("名"));
    Command1 = makeButton(this, QStringLiteral("Command1"), QStringLiteral("生成临界生表"),
                          QStringLiteral("找出年级名次在分数线上下几名以内的学生，以及他们的薄弱学科。"));
    Labelxx = makeLabel(this, QStringLiteral("Labelxx"), QString(), true);
    Labelbj = makeLabel(this, QStringLiteral("Labelbj"), QStringLiteral("班级"));
    Combobj = named(new QComboBox(this), QStringLiteral("Combobj"));
    TDBGrid1 = named(new DataGrid(this), QStringLiteral("TDBGrid1"));
    TDBGrid1->setLocked(true);
    Checkps = makeStripingBox(this, {TDBGrid1});
    Commandexcel = makeButton(this, QStringLiteral("Commandexcel"), QStringLiteral("导出为EXCEL文件"),
                              QStringLiteral("将上边你看见的临界生表导出为EXCEL文件，方便你进一步处理和打印。"));
    Commandprintpreview = makeButton(this, QStringLiteral("Commandprintpreview"), QStringLiteral("打印/预览"),
                                     QStringLiteral("打印或预览上边你看见的临界生表，默认为A4纸张。"));
    Commandhelp = makeButton(this, QStringLiteral("Commandhelp"), QStringLiteral("帮助"));
    Commandcjfx = makeButton(this, QStringLiteral("Commandcjfx"), QStringLiteral("回 成绩分析页"));
    Commandexit = makeButton(this, QStringLiteral("Commandexit"), QStringLiteral("关  闭"));
    Framezt = new BusyBanner(this);

    auto *line = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{Optionfs, Textfs, Optionmc, Textmc, Labelsx, Textsx, Labelm})
        line->addWidget(w);
    for (QLineEdit *e : {Textfs, Textmc, Textsx})
        e->setMaximumWidth(80);
    line->addSpacing(16);
    line->addWidget(Command1);
    line->addSpacing(16);
    line->addWidget(Labelbj);
    line->addWidget(Combobj);
    line->addStretch(1);
    auto *commands = new QHBoxLayout;
    commands->addWidget(Checkps);
    commands->addStretch(1);
    for (QPushButton *b : {Commandexcel, Commandprintpreview, Commandhelp, Commandcjfx, Commandexit})
        commands->addWidget(b);
    auto *all = new QVBoxLayout(this);
    all->addLayout(line);
    all->addWidget(Labelxx);
    all->addWidget(TDBGrid1, 1);
    all->addLayout(commands);
}

void Formljs::connectCommands()
{
    // Only the box of the chosen way is editable. Choosing Optionmc also toggles Optionfs off, so
    // this one handler covers both radios.
    connect(Optionfs, &QRadioButton::toggled, this, [this](bool on) {
        Textfs->setEnabled(on);
        Textmc->setEnabled(!on);
    });
    connect(Command1, &QPushButton::clicked, this, &Formljs::buildTable);
    // Enter in either line box builds the table, just as 生成临界生表 does.
    connect(Textfs, &QLineEdit::returnPressed, this, &Formljs::buildTable);
    connect(Textmc, &QLineEdit::returnPressed, this, &Formljs::buildTable);
    connect(Combobj, &QComboBox::activated, this, &Formljs::showTable);
    connect(Commandexcel, &QPushButton::clicked, this, &Formljs::exportTable);
    connect(Commandprintpreview, &QPushButton::clicked, this, &Formljs::printTable);
    connect(Commandhelp, &QPushButton::clicked, this, [] { openHelp(QStringLiteral("ljs.htm")); });
    connect(Commandcjfx, &QPushButton::clicked, this, &Formljs::backToAnalysis);
    connect(Commandexit, &QPushButton::clicked, this, [this] {
        askOnClose_ = true;
        close();
        askOnClose_ = false;
    });
}

void Formljs::load()
{
    const auto &g = gs();
    // The window opens in the score way, so Textmc starts disabled to match.
    Optionfs->setChecked(true);
    Textmc->setEnabled(false);
    // "all" is at index 0 and the class numbers follow, so an index equals its class number.
    Combobj->addItem(QStringLiteral("all"));
    for (int i = 1; i <= MaxClasses; ++i)
        Combobj->addItem(QString::number(i));
    Framezt->hide();
    TDBGrid1->setDatabase(g.DatabasePath, g.DatabasePassword);
    try {
        db_ = openCurrent();
    } catch (const DbError &e) {
        prompter().warn(Tip, e.text());
        return;
    }
    // A table made before is shown at once.
    showTable();
}

Database *Formljs::database() { return windowConnection(db_); }

void Formljs::showTable()
{
    // A missing connection, or a lookup that throws, counts as no table and clears the caption
    // that printTable would use.
    Database *db = database();
    bool exists = false;
    try {
        exists = db && db->tableExists(borderline::Table);
    } catch (const DbError &) {
    }
    if (!exists) {
        TDBGrid1->setCaption(QString());
        return;
    }
    const int klass = Combobj->currentIndex();  // 0: all, then the classes 1 .. 30
    TDBGrid1->setTable(borderline::view(klass));
    TDBGrid1->refresh();
    // For example, index 5 shows 5班临界生表, and index 0 shows the whole grade's table.
    TDBGrid1->setCaption(klass > 0 ? QStringLiteral("%1班临界生表").arg(klass) : QStringLiteral("全年级临界生表"));
}

void Formljs::buildTable()
{
    borderline::Line line;
    // Only the box of the chosen way is read; the other box's text is ignored.
    line.byRank = Optionmc->isChecked();
    if (line.byRank) {
        const auto rank = wholeNumber(Textmc->text(), 1);
        if (!rank) {
            prompter().warn(Tip, QStringLiteral("请在“按名次”后面填入一个不小于 1 的整数名次，如 100。"));
            return;
        }
        line.rank = *rank;
    } else {
        const QString t = Textfs->text().trimmed();
        // The score may be any number that val can hold without overflow, so 450.5 passes while
        // text or an overlong number is refused.
        if (!isNumeric(t) || valOverflows(t)) {
            prompter().warn(Tip, QStringLiteral("请在“按分数线”后面填入一个分数，如 450。"));
            return;
        }
        line.score = val(t);
    }
    // The band must be a whole number of at least 0; a negative number or a decimal is refused
    // before the database is touched.
    const auto band = wholeNumber(Textsx->text(), 0);
    if (!band) {
        prompter().warn(Tip, QStringLiteral("请在“上下各”后面填入一个不小于 0 的整数，如 10。"));
        return;
    }
    line.band = *band;
    Database *db = database();
    if (!db)
        return;
    borderline::Result r;
    {
        // The banner shows only during the build, and the grid lets go of the old table first.
        BusyScope busy(Framezt);
        TDBGrid1->release();
        r = borderline::buildBorderline(*db, line);
    }
    // Runs whatever the outcome, so the grid shows the new table or empties.
    showTable();
    if (r.problem == borderline::Problem::Database) {
        prompter().warn(Tip, r.error);
        return;
    }
    // Any other failure is worded by problemText from the result and from the line that was asked
    // for.
    if (!r.ok()) {
        prompter().warn(Tip, borderline::problemText(r, line));
        return;
    }
    // For example, a line of 450 reached at place 98, with a band of 10 and 23 rows, fills the
    // four places in that order.
    Labelxx->setText(QStringLiteral("分数线 %1 分（总分正好在线上的学生排第 %2 名），上下各 %3 名以内，共 %4 名临界生。")
                         .arg(numberText(r.line), QString::number(r.lineRank), QString::number(line.band),
                              QString::number(r.rows.size())));
}

void Formljs::exportTable()
{
    const ExportTexts texts{QStringLiteral("临界生表，已经成功导出为一个EXCEL文件！它的路径是："),
                            QStringLiteral("操作提示：导出失败"), NoTable};
    // Exports the view of the class currently chosen, the same query that showTable sets.
    exportToExcel(database(), ExportSource::table(borderline::view(Combobj->currentIndex())), texts,
                  QStringLiteral("sheet1"), Framezt);
}

void Formljs::printTable()
{
    // Falls back to the general title when showTable left the caption empty.
    const QString word = TDBGrid1->caption().isEmpty() ? QStringLiteral("临界生表") : TDBGrid1->caption();
    printGrid(TDBGrid1, gridprint::table(gridprint::warningW3(), word, QStringLiteral("打印临界生表的标题")));
}

void Formljs::backToAnalysis()
{
    // askOnClose_ is false here, so the close is not asked about; the analysis window is shown
    // only if it is registered.
    close();
    if (isRegistered(Win::Analysis))
        showBeside(Win::Analysis);
}

void Formljs::closeEvent(QCloseEvent *event)
{
    if (!closeAsksToClose(event, askOnClose_))
        return;
    // Reached only when the close goes ahead; the grid lets go before the connection is dropped.
    TDBGrid1->release();
    db_.reset();
}

}  // namespace qv
