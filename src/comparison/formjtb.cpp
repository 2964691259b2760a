/*
 * Builds and runs the 进退步 window. The user picks an earlier exam's database,
 * progress::buildProgress writes the 进退步 table into the current database, and showTable views that
 * table through the grid by the class and order chosen in the two combo boxes. The window keeps
 * its own connection in db_, reached through database(). The grid lets go of the table before each
 * rebuild and on close. Export and print use the same query and grid the user sees, and
 * askOnClose_ tells closeEvent whether the close came from 关 闭.
 */
#include "comparison/formjtb.h"

#include "comparison/progress.h"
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
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {

const QString Tip = QStringLiteral("操作提示");
const QString FileFilter = QStringLiteral("所有文件(all files)|*.*|成绩单文件(*.mdb)|*.mdb");
const QString NoPath = QStringLiteral("请先按“文件路径”，选择上次考试的成绩数据库文件，再“生成进退步表”！");
const QString NoTable =
    QStringLiteral("进退步表不存在，请先选择上次考试的成绩数据库文件，按“生成进退步表”，确认无误后再行导出！");
// Shown in Combopx in this order; showTable and exportTable cast the combo index straight to
// progress::Order, so this list must keep the order of that enum.
const QString Orders[] = {QStringLiteral("按本次级名次"), QStringLiteral("进步多的在前"),
                          QStringLiteral("退步多的在前")};

}  // namespace

// The order matters: the widgets must exist before they are wired, and load fills the combo boxes
// and opens the connection that showTable reads. Only then is the window sized, to at least 1000
// by 680, and fitted to the screen.
Formjtb::Formjtb(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Formjtb"));
    setWindowTitle(QStringLiteral("学生成绩进退步"));
    buildUi();
    connectCommands();
    load();
    fitToScreen(this, sizeHint().expandedTo(QSize(1000, 680)));
}

Formjtb::~Formjtb() = default;

void Formjtb::buildUi()
{
    Labelsc = makeLabel(this, QStringLiteral("Labelsc"), QStringLiteral("上次考试的成绩数据库："));
    Textpath = named(new QLineEdit(this), QStringLiteral("Textpath"));
    Textpath->setToolTip(QStringLiteral("上次考试的成绩数据库文件，要先在那个文件中“生成统计表”"));
    Commandpath = makeButton(this, QStringLiteral("Commandpath"), QStringLiteral("文件路径"),
                             QStringLiteral("指定上次考试的成绩单文件路径"));
    Labelbc = makeLabel(this, QStringLiteral("Labelbc"), QStringLiteral("本次成绩："), true);
    Command1 = makeButton(this, QStringLiteral("Command1"), QStringLiteral("生成进退步表"),
                          QStringLiteral("比较每个学生本次和上次的年级名次，生成进退步表和各班的进退步人数。"));
    Labelbj = makeLabel(this, QStringLiteral("Labelbj"), QStringLiteral("班级"));
    Combobj = named(new QComboBox(this), QStringLiteral("Combobj"));
    Labelpx = makeLabel(this, QStringLiteral("Labelpx"), QStringLiteral("排序"));
    Combopx = named(new QComboBox(this), QStringLiteral("Combopx"));
    TDBGrid1 = named(new DataGrid(this), QStringLiteral("TDBGrid1"));
    TDBGrid1->setLocked(true);
    Checkps = makeStripingBox(this, {TDBGrid1});
    Commandexcel = makeButton(this, QStringLiteral("Commandexcel"), QStringLiteral("导出为EXCEL文件"),
                              QStringLiteral("将上边你看见的进退步表导出为EXCEL文件，方便你进一步处理和打印。"));
    Commandprintpreview = makeButton(this, QStringLiteral("Commandprintpreview"), QStringLiteral("打印/预览"),
                                     QStringLiteral("打印或预览上边你看见的进退步表，默认为A4纸张。"));
    Commandhelp = makeButton(this, QStringLiteral("Commandhelp"), QStringLiteral("帮助"));
    Commandcjfx = makeButton(this, QStringLiteral("Commandcjfx"), QStringLiteral("回 成绩分析页"));
    Commandexit = makeButton(this, QStringLiteral("Commandexit"), QStringLiteral("关  闭"));
    Framezt = new BusyBanner(this);

    // Four rows: the earlier file with its path box taking the spare width, the build command with
    // the class and order choices, the grid taking all spare height, and the command buttons.
    auto *files = new QGridLayout;
    files->addWidget(Labelsc, 0, 0);
    files->addWidget(Textpath, 0, 1);
    files->addWidget(Commandpath, 0, 2);
    files->addWidget(Labelbc, 1, 0, 1, 3);
    files->setColumnStretch(1, 1);
    auto *view = new QHBoxLayout;
    view->addWidget(Command1);
    view->addSpacing(16);
    view->addWidget(Labelbj);
    view->addWidget(Combobj);
    view->addWidget(Labelpx);
    view->addWidget(Combopx);
    view->addStretch(1);
    auto *commands = new QHBoxLayout;
    commands->addWidget(Checkps);
    commands->addStretch(1);
    for (QPushButton *b : {Commandexcel, Commandprintpreview, Commandhelp, Commandcjfx, Commandexit})
        commands->addWidget(b);
    auto *all = new QVBoxLayout(this);
    all->addLayout(files);
    all->addLayout(view);
    all->addWidget(TDBGrid1, 1);
    all->addLayout(commands);
}

void Formjtb::connectCommands()
{
    connect(Commandpath, &QPushButton::clicked, this, &Formjtb::choosePath);
    connect(Command1, &QPushButton::clicked, this, &Formjtb::buildTable);
    connect(Combobj, &QComboBox::activated, this, &Formjtb::showTable);
    connect(Combopx, &QComboBox::activated, this, &Formjtb::showTable);
    connect(Commandexcel, &QPushButton::clicked, this, &Formjtb::exportTable);
    connect(Commandprintpreview, &QPushButton::clicked, this, &Formjtb::printTable);
    connect(Commandhelp, &QPushButton::clicked, this, [] { openHelp(QStringLiteral("jtb.htm")); });
    connect(Commandcjfx, &QPushButton::clicked, this, &Formjtb::backToAnalysis);
    // askOnClose_ is true only for the length of this close(), so closeEvent can tell 关 闭 from the
    // other ways the window is closed. It is reset at once so that a later close made by the
    // program is not asked about.
    connect(Commandexit, &QPushButton::clicked, this, [this] {
        askOnClose_ = true;
        close();
        askOnClose_ = false;
    });
}

void Formjtb::load()
{
    const auto &g = gs();
    Labelbc->setText(QStringLiteral("本次成绩：") + QDir::toNativeSeparators(g.DatabasePath));
    // "all" sits at index 0 and the classes follow from 1 to MaxClasses, so a combo index equals
    // its class number.
    Combobj->addItem(QStringLiteral("all"));
    for (int i = 1; i <= MaxClasses; ++i)
        Combobj->addItem(QString::number(i));
    for (const QString &o : Orders)
        Combopx->addItem(o);
    Framezt->hide();
    TDBGrid1->setDatabase(g.DatabasePath, g.DatabasePassword);
    try {
        db_ = openCurrent();
    } catch (const DbError &e) {
        // Without a connection the grid stays empty and the later commands find no database.
        prompter().warn(Tip, e.text());
        return;
    }
    // A table made before is shown at once.
    showTable();
}

Database *Formjtb::database() { return windowConnection(db_); }

void Formjtb::showTable()
{
    // With no connection, or when the lookup throws, the table counts as missing. The caption is
    // then cleared, so printTable falls back to its general title.
    Database *db = database();
    bool exists = false;
    try {
        exists = db && db->tableExists(progress::Table);
    } catch (const DbError &) {
    }
    if (!exists) {
        TDBGrid1->setCaption(QString());
        return;
    }
    const int klass = Combobj->currentIndex();  // 0: all, then the classes 1 .. 30
    TDBGrid1->setTable(progress::viewQuery(klass, progress::Order(Combopx->currentIndex())));
    TDBGrid1->refresh();
    // For example, class index 3 gives the caption 3班学生成绩进退步表, and index 0 gives the whole grade's
    // caption.
    TDBGrid1->setCaption(klass > 0 ? QStringLiteral("%1班学生成绩进退步表").arg(klass)
                                   : QStringLiteral("全年级学生成绩进退步表"));
}

void Formjtb::choosePath()
{
    // A cancelled or empty choice leaves the path box as it was.
    const auto path = prompter().openFile(QString(), FileFilter, 2, QStringLiteral(".mdb"));
    if (!path || path->isEmpty())
        return;
    if (!QFileInfo::exists(*path)) {
        prompter().warn(Tip, QStringLiteral("这是一个不存在的文件，请选一个已存在的！"));
        return;
    }
    // Stored as an absolute path in the platform's separators; buildTable turns them back.
    Textpath->setText(QDir::toNativeSeparators(QFileInfo(*path).absoluteFilePath()));
}

void Formjtb::buildTable()
{
    // Trimmed and with separators turned back so that a path typed by hand also works. The
    // existence check runs again because the box can be edited after choosePath.
    const QString path = QDir::fromNativeSeparators(Textpath->text().trimmed());
    if (path.isEmpty()) {
        prompter().warn(Tip, NoPath);
        return;
    }
    if (!QFileInfo::exists(path)) {
        prompter().warn(Tip, QStringLiteral("这是一个不存在的文件，请选一个已存在的！"));
        return;
    }
    Database *db = database();
    if (!db)
        return;
    trend::LinkCallbacks callbacks;
    // The earlier file's password is that file's alone: DatabasePassword
    // stays the current database's.
    callbacks.password = [](const QString &file, bool again) {
        // again is true after a wrong password, so the first request names the file and a repeat
        // only says the password was wrong. Whatever prompter().password() returns goes back to
        // buildProgress.
        if (again)
            prompter().warn(Tip, QStringLiteral("密码错误！"));
        else
            prompter().warn(QStringLiteral("操作提示：数据文件有密码"),
                            QStringLiteral("请输入数据库(") + QDir::toNativeSeparators(file) + QStringLiteral(")的密码。"));
        return prompter().password();
    };
    // buildProgress reports problems with the earlier file through this, which is why
    // Problem::Earlier gets no further message below.
    callbacks.tell = [](const QString &title, const QString &text) { prompter().warn(title, text); };

    progress::Result r;
    {
        // The banner shows only while the build runs; the scope ends before showTable and before
        // any message.
        BusyScope busy(Framezt);
        // The table is made again: the grid lets go of it first.
        TDBGrid1->release();
        r = progress::buildProgress(*db, path, callbacks);
    }
    // Runs whatever the outcome, so the grid shows the new table, or empties when no table exists.
    showTable();
    switch (r.problem) {
    case progress::Problem::None:
        // For example, 420 rows with 398 matched reads 本次共 420 名学生，其中 398 名在上次考试中找到.
        prompter().info(Tip, QStringLiteral("进退步表已经生成：本次共 %1 名学生，其中 %2 名在上次考试中找到。")
                                 .arg(QString::number(r.table.rows.size()), QString::number(r.table.matched)));
        break;
    case progress::Problem::NoRankTable:
        prompter().warn(Tip, progress::noRankTableText());
        break;
    case progress::Problem::Earlier:
        break;  // already told
    case progress::Problem::Database:
        prompter().warn(Tip, r.error);
        break;
    }
}

void Formjtb::exportTable()
{
    const ExportTexts texts{QStringLiteral("进退步表，已经成功导出为一个EXCEL文件！它的路径是："),
                            QStringLiteral("操作提示：导出失败"), NoTable};
    // Built from the current combo indices the same way as in showTable, so the exported file
    // matches the view; NoTable is the text shown when the table is missing.
    const TableQuery q = progress::viewQuery(Combobj->currentIndex(), progress::Order(Combopx->currentIndex()));
    exportToExcel(database(), ExportSource::table(q), texts, QStringLiteral("sheet1"), Framezt);
}

void Formjtb::printTable()
{
    // Uses the grid's caption as the print title, or the general title when showTable left the
    // caption empty.
    const QString word = TDBGrid1->caption().isEmpty() ? QStringLiteral("学生成绩进退步表") : TDBGrid1->caption();
    printGrid(TDBGrid1, gridprint::table(gridprint::warningW3(), word, QStringLiteral("打印进退步表的标题")));
}

void Formjtb::backToAnalysis()
{
    // askOnClose_ is false here, so the close is not asked about. The analysis window is shown
    // only when it is registered.
    close();
    if (isRegistered(Win::Analysis))
        showBeside(Win::Analysis);
}

void Formjtb::closeEvent(QCloseEvent *event)
{
    // The close box and 关闭 ask; 回 成绩分析页 and the end of the program do not.
    if (!closeAsksToClose(event, askOnClose_))
        return;
    // Reached only when the close goes ahead; if it is declined, the grid and the connection are
    // kept.
    TDBGrid1->release();
    db_.reset();
}

}  // namespace qv
