/*
 * Builds the window that shows the class-by-class comparison table and runs its exports. load()
 * opens a connection into db_; it shows the by-class table if it already exists, and otherwise
 * turns the export buttons off. build() remakes the comparison tables under a busy banner and
 * binds the by-class table. showTable() binds the by-class or by-item table, as the radio buttons
 * choose. bind() records the bound table in shown_, and exportTable prefers it over the radio
 * buttons. exportMerged writes the by-class, by-item and rank-segment tables into one workbook,
 * and needs the by-class table plus a non-empty segment table.
 */
#include "comparison/frmdbtj.h"

#include "comparison/class_compare.h"
#include "output/excel_workbook.h"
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
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qv {

namespace {
const QString Tip = QStringLiteral("操作提示");
const QString Caption = QStringLiteral("各班情况对比一览表");
// The rank-segment table the merged export takes with the comparison.
const QString SegmentTable = QStringLiteral("tempmcddb");
}  // namespace

// load comes last because it may bind the grid and set buttons that buildUi and connectCommands
// have made.
Frmdbtj::Frmdbtj(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Frmdbtj"));
    setWindowTitle(QStringLiteral("各班各科成绩对比表"));
    buildUi();
    connectCommands();
    load();
}

Frmdbtj::~Frmdbtj() = default;

void Frmdbtj::buildUi()
{
    Checkjs = named(new QCheckBox(QStringLiteral("在对比表后加上任课教师姓名"), this), QStringLiteral("Checkjs"));
    Cmdteacher = makeButton(this, QStringLiteral("Cmdteacher"), QStringLiteral("任课教师设置"));
    Command1 = makeButton(this, QStringLiteral("Command1"), QStringLiteral("生成各班对比表"),
                          QStringLiteral("生成各班对比表。不必每次都按“我”，除非成绩与设置项有变动。"));
    Commandhelp = makeButton(this, QStringLiteral("Commandhelp"), QStringLiteral("帮助"));
    Optionbj = named(new QRadioButton(QStringLiteral("按班级"), this), QStringLiteral("Optionbj"));
    Optionxm = named(new QRadioButton(QStringLiteral("按项目"), this), QStringLiteral("Optionxm"));
    Command2 = makeButton(this, QStringLiteral("Command2"), QStringLiteral("查看表"));
    Commandtjt = makeButton(this, QStringLiteral("Commandtjt"), QStringLiteral("查看对比图"),
                            QStringLiteral("查看各班成绩分析对比图。"));
    Commandmcd = makeButton(this, QStringLiteral("Commandmcd"), QStringLiteral("名次段分布对比"));
    Commandexcel = makeButton(this, QStringLiteral("Commandexcel"), QStringLiteral("导出为EXCEL文件"));
    Commandprintpreview = makeButton(this, QStringLiteral("Commandprintpreview"), QStringLiteral("打印 / 预览"));
    Commandhbdc = makeButton(this, QStringLiteral("Commandhbdc"), QStringLiteral("合并导出对比表"),
                             QStringLiteral("将各班成绩对比表和名次段分布对比表合并一起导出"));
    Command5 = makeButton(this, QStringLiteral("Command5"), QStringLiteral("回 成绩分析页"));
    Command6 = makeButton(this, QStringLiteral("Command6"), QStringLiteral("退   出"));
    TDBGrid1 = named(new DataGrid(this), QStringLiteral("TDBGrid1"));
    Checkps = makeStripingBox(this, {TDBGrid1});
    Checkps->setObjectName(QStringLiteral("Checkps"));
    Framezt = new BusyBanner(this);

    auto *side = new QVBoxLayout;
    side->addWidget(Checkjs);
    side->addWidget(Cmdteacher);
    side->addWidget(Command1);
    side->addWidget(Commandhelp);
    auto *which = new QGroupBox(this);
    auto *whichLayout = new QHBoxLayout(which);
    whichLayout->addWidget(Optionbj);
    whichLayout->addWidget(Optionxm);
    side->addWidget(which);
    side->addWidget(Command2);
    side->addWidget(Commandtjt);
    side->addWidget(Commandmcd);
    side->addSpacing(8);
    side->addWidget(Commandexcel);
    side->addWidget(Commandprintpreview);
    side->addWidget(Commandhbdc);
    side->addWidget(Checkps);
    side->addStretch(1);
    side->addWidget(Command5);
    side->addWidget(Command6);

    // The grid takes the window's width but for the commands' column.
    auto *all = new QHBoxLayout(this);
    auto *sideBox = new QWidget(this);
    sideBox->setLayout(side);
    // 2800 twips, or wider when a caption (在对比表后加上任课教师姓名) needs it.
    sideBox->setFixedWidth(std::max(twips(2800) - 8, sideBox->sizeHint().width()));
    all->addWidget(sideBox);
    all->addWidget(TDBGrid1, 1);
}

void Frmdbtj::connectCommands()
{
    connect(Cmdteacher, &QPushButton::clicked, this, [] { showBeside(Win::Teacher); });
    connect(Command1, &QPushButton::clicked, this, &Frmdbtj::build);
    connect(Commandhelp, &QPushButton::clicked, this, [] { openHelp(QStringLiteral("dbtj.htm")); });
    connect(Command2, &QPushButton::clicked, this, &Frmdbtj::showTable);
    connect(Commandtjt, &QPushButton::clicked, this, [] { showBeside(Win::ClassChart); });
    connect(Commandmcd, &QPushButton::clicked, this, [] { showBeside(Win::RankSegments); });
    connect(Commandexcel, &QPushButton::clicked, this, &Frmdbtj::exportTable);
    connect(Commandprintpreview, &QPushButton::clicked, this, &Frmdbtj::printTable);
    connect(Commandhbdc, &QPushButton::clicked, this, &Frmdbtj::exportMerged);
    connect(Command5, &QPushButton::clicked, this, &Frmdbtj::backToAnalysis);
    // The exit flag set in load is set again just before close(), so this close goes through the
    // exit question in closeEvent.
    connect(Command6, &QPushButton::clicked, this, [this] {
        setConfirmExit(this, true);
        close();
    });
}

void Frmdbtj::load()
{
    // The chart button stays off until a table is shown. enableOutputs then turns it on only if
    // the chart window is registered.
    Commandtjt->setEnabled(false);
    Framezt->hide();
    Optionbj->setChecked(true);
    // The teacher and rank-segment buttons work only when those windows are registered.
    Cmdteacher->setEnabled(isRegistered(Win::Teacher));
    Commandmcd->setEnabled(isRegistered(Win::RankSegments));
    setConfirmExit(this, true);
    const GlobalState &g = gs();
    TDBGrid1->setDatabase(g.DatabasePath, g.DatabasePassword);
    // An open failure is only warned about. db_ stays null, and the check below then treats the
    // table as missing.
    try {
        db_ = openCurrent();
    } catch (const DbError &e) {
        prompter().warn(Tip, e.text());
    }
    resize(QSize(960, 620));
    TDBGrid1->setCaption(Caption);
    bool there = false;
    // A DbError here is swallowed, and there stays false, just as when the table is missing.
    try {
        there = db_ && db_->tableExists(compare::ByClass);
    } catch (const DbError &) {
    }
    // With no table, both export buttons go off. printTable makes its own check through the grid's
    // columns.
    if (!there) {
        prompter().notice(Tip, compare::noComparisonTableText());
        Commandexcel->setEnabled(false);
        Commandhbdc->setEnabled(false);
        return;
    }
    showTable();
}

Database *Frmdbtj::database() { return windowConnection(db_); }

QString Frmdbtj::chosenTable() const { return Optionxm->isChecked() ? compare::ByItem : compare::ByClass; }

// refresh tells whether the table could be shown. On failure shown_ is cleared, so exportTable
// falls back to the radio choice.
bool Frmdbtj::bind(const QString &table)
{
    TDBGrid1->setCaption(Caption);
    TDBGrid1->setTable(TableQuery(table));
    const bool there = TDBGrid1->refresh();
    shown_ = there ? table : QString();
    return there;
}

void Frmdbtj::enableOutputs(bool on)
{
    Commandtjt->setEnabled(on && isRegistered(Win::ClassChart));
    Commandexcel->setEnabled(on);
    Commandhbdc->setEnabled(on);
}

// The busy banner lives in the inner block, so it goes away on every return inside it and before
// any message box below. The grid releases its table before the build rewrites the tables.
void Frmdbtj::build()
{
    compare::BuildOptions options;
    options.teacherRows = Checkjs->isChecked();
    compare::BuildResult r;
    {
        BusyScope busy(Framezt);
        Database *db = database();
        if (!db)
            return;
        TDBGrid1->release();
        try {
            r = compare::buildClassComparison(*db, options);
        } catch (const DbError &e) {
            prompter().warn(Tip, e.text());
            return;
        }
    }
    // With no grade table the grid stays released and nothing is bound.
    if (r.noGradeTable) {
        prompter().notice(compare::noGradeTableTitle(), compare::noGradeTableText());
        return;
    }
    if (r.noTeacherTable)
        prompter().notice(Tip, compare::noTeacherTableText());
    // One notice is shown for each class without a teacher row.
    for (int c : r.withoutTeacher)
        prompter().notice(Tip, compare::noTeacherRowText(c));
    // The by-class table is bound whatever 按班级 / 按项目 says.
    bind(compare::ByClass);
    enableOutputs(true);
}

void Frmdbtj::showTable()
{
    if (!bind(chosenTable())) {
        prompter().notice(Tip, compare::noComparisonTableText());
        return;
    }
    enableOutputs(true);
}

void Frmdbtj::exportTable()
{
    ExportTexts texts;
    texts.success = QStringLiteral("各班情况对比一览表，已经成功导出为一个EXCEL文件！它的路径是：");
    texts.missingTitle = Tip;
    texts.missingText = compare::noComparisonTableText();
    // The table the grid shows: after 生成各班对比表 that is the by-class
    // table whatever 按班级 / 按项目 says.
    const QString table = shown_.isEmpty() ? chosenTable() : shown_;
    // The table keeps its values as text; the sheet has numbers.
    ExportSource source = ExportSource::table(TableQuery(table));
    source.numbers = true;
    exportToExcel(database(), source, texts, QStringLiteral("sheet1"), Framezt);
}

void Frmdbtj::printTable()
{
    // Nothing shown yet: there is no table to print.
    if (TDBGrid1->model()->columnNames().isEmpty()) {
        prompter().notice(Tip, compare::noComparisonTableText());
        return;
    }
    const QString word = Caption;
    printGrid(TDBGrid1, gridprint::table(gridprint::warningW2(), word, QStringLiteral("打印各班情况对比一览表的标题")));
}

void Frmdbtj::exportMerged()
{
    Database *db = database();
    if (!db)
        return;
    // The by-class table is required. The segment table counts only if it exists and has rows.
    bool segments = false;
    try {
        if (!db->tableExists(compare::ByClass)) {
            prompter().notice(Tip, compare::noComparisonTableText());
            return;
        }
        // The rank-segment window makes the table empty when it opens:
        // empty is as good as missing until 选定 has filled it.
        segments = db->tableExists(SegmentTable) && db->rowCount(SegmentTable) > 0;
    } catch (const DbError &e) {
        prompter().warn(Tip, e.text());
        return;
    }
    if (!segments) {
        prompter().notice(Tip, QStringLiteral("名次段分布对比表不存在，请先点击左边的“名次段分布对比”，"
                                              "生成名次段分布对比表后，再合并导出！"));
        return;
    }
    // The file path is asked for only after both checks pass.
    const auto path = askExportPath();
    if (!path)
        return;
    QString why;
    {
        BusyScope busy(Framezt);
        try {
            Workbook book;
            const QList<std::pair<QString, QString>> parts{{compare::ByClass, compare::ByClass},
                                                           {compare::ByItem, compare::ByItem},
                                                           {SegmentTable, QStringLiteral("名次段分布对比")}};
            // A missing table is skipped rather than failing. If the by-item table is absent, the
            // workbook has two sheets.
            for (const auto &[table, name] : parts) {
                if (!db->tableExists(table))
                    continue;
                ExportSource source = ExportSource::table(TableQuery(table));
                source.numbers = true;
                Sheet sheet = readSheet(db, source, name);
                book.addSheet(sheet.name, sheet.columns).rows = std::move(sheet.rows);
            }
            // An empty reason means the workbook fits the format chosen by the path, and only then
            // is it saved.
            why = book.tooBigFor(Workbook::formatOf(*path));
            if (why.isEmpty())
                book.save(*path);
        } catch (const DbError &e) {
            // A database error is shown as its description with its number.
            why = QStringLiteral("%1（错误号：%2）").arg(e.description(), QString::number(e.number()));
        } catch (const ExcelError &e) {
            why = e.text();
        }
    }
    if (!why.isEmpty()) {
        prompter().warn(Tip, why);
        return;
    }
    prompter().notice(QStringLiteral("导出成功"),
                      QStringLiteral("各班情况对比表和名次段分布对比表，已经成功导出为一个EXCEL文件！它的路径是：") + *path);
}

void Frmdbtj::backToAnalysis()
{
    // The callback lets the grid release its table as the held connection goes to the analysis
    // window.
    handOverHoldingDatabase(this, Win::Analysis, db_, [this] { TDBGrid1->release(); });
}

void Frmdbtj::closeEvent(QCloseEvent *event)
{
    // A refused exit keeps the grid and connection as they are.
    if (!closeAsksExit(this, event, ExitQuestion::Program))
        return;
    TDBGrid1->release();
    db_.reset();
}

}  // namespace qv
