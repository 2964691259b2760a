/*
 * Traces one student's results across up to Exams earlier exam files plus the current database. 选定
 * (step 1) checks the typed number through trend::chooseStudent and remembers the student in
 * chosen_ and name_. 生成走势图表 (step 2) gathers the checked exam files and the current one, asks for
 * file passwords through callbacks, then builds and writes trend::Table and shows it in the grid.
 * 查看图 (step 3) draws one item of that table as a line chart. Before each rebuild of the table the
 * grid lets go of it, and the chart is cleared. load drops any old trend table, and closing the
 * window releases the grid and then the connection.
 */
#include "comparison/formcjzs.h"

#include "comparison/trend.h"
#include "output/page_writer.h"
#include "ui/page_writer_qt.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/numbers.h"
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
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {

const QString Tip = QStringLiteral("操作提示");
const QString NoTrendTable =
    QStringLiteral("成绩走势表不存在，请先点击上边的“生成成绩走势表”，确认无误后再“查看”！");
const QString NoStudent = QStringLiteral("还没有选定要研究的学生。请先在“被研究学生学号”中填入学号，"
                                         "再点击“选定”（第1步），然后再“生成走势图表”。");
const QString NoChart = QStringLiteral("左边还没有走势图。请先“生成走势图表”，再点击“查看图”。");
// One label per earlier exam row, indexed like Check1, Commandpath and Textpath.
const QString ExamNames[Formcjzs::Exams] = {QStringLiteral("第一次成绩"), QStringLiteral("第二次成绩"),
                                            QStringLiteral("第三次成绩"), QStringLiteral("第四次成绩"),
                                            QStringLiteral("第五次成绩")};
const QString FileFilter = QStringLiteral("所有文件(all files)|*.*|成绩单文件(*.mdb)|*.mdb");

}  // namespace

Formcjzs::Formcjzs(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Formcjzs"));
    setWindowTitle(QStringLiteral("学生成绩发展走势"));
    buildUi();
    connectCommands();
    load();
    // At least 1100 by 700, or larger if the layout asks for more.
    fitToScreen(this, sizeHint().expandedTo(QSize(1100, 700)));
}

Formcjzs::~Formcjzs() = default;

void Formcjzs::buildUi()
{
    // 第1步: the student.
    Labelxh = makeLabel(this, QStringLiteral("Labelxh"), QStringLiteral("被研究学生学号："));
    Textxh = named(new QLineEdit(this), QStringLiteral("Textxh"));
    Textxh->setToolTip(QStringLiteral("在此填入学生的学号，用于识别学生。"));
    Commandxdxs = makeButton(this, QStringLiteral("Commandxdxs"), QStringLiteral("选定"),
                             QStringLiteral("这是第1步。先选定学号，确定该生的基本信息"));
    Commandsx = makeButton(this, QStringLiteral("Commandsx"), QStringLiteral("学号查询"));
    Labelxsxx = makeLabel(this, QStringLiteral("Labelxsxx"), QStringLiteral("学生信息"));
    Labelxsxx->setWordWrap(true);
    // The lookup panel gets the window's connection through database() at the time it needs it.
    Framesx = new StudentLookup([this] { return database(); }, this);

    // The earlier exams and this one.
    auto *exams = new QGridLayout;
    for (int i = 0; i < Exams; ++i) {
        Check1[i] = named(new QCheckBox(ExamNames[i], this), QStringLiteral("Check1(%1)").arg(i));
        Commandpath[i] = makeButton(this, QStringLiteral("Commandpath(%1)").arg(i), QStringLiteral("文件路径"),
                                    QStringLiteral("指定成绩单文件路径"));
        Textpath[i] = named(new QLineEdit(this), QStringLiteral("Textpath(%1)").arg(i));
        exams->addWidget(Check1[i], i, 0);
        exams->addWidget(Commandpath[i], i, 1);
        exams->addWidget(Textpath[i], i, 2);
    }
    Checkbc = named(new QCheckBox(QStringLiteral("本次成绩"), this), QStringLiteral("Checkbc"));
    Labelbc = makeLabel(this, QStringLiteral("Labelbc"), QStringLiteral("文件路径："));
    Labelbc->setWordWrap(true);
    exams->addWidget(Checkbc, Exams, 0);
    // The current exam sits in row Exams, below the earlier ones, with its path label spanning the
    // two right columns.
    exams->addWidget(Labelbc, Exams, 1, 1, 2);
    exams->setColumnStretch(2, 1);

    // 第2步 and 第3步.
    Command1 = makeButton(this, QStringLiteral("Command1"), QStringLiteral("生成走势图表"),
                          QStringLiteral("这是第2步，用于关联各次成绩，生成走势图表。"));
    Labelxm = makeLabel(this, QStringLiteral("Labelxm"), QStringLiteral("研究项目："));
    Comboxm = named(new QComboBox(this), QStringLiteral("Comboxm"));
    Commandckt = makeButton(this, QStringLiteral("Commandckt"), QStringLiteral("查看图"),
                            QStringLiteral("用于查看选定项目的走势图。"));
    MSChart1 = named(new ChartPanel(this), QStringLiteral("MSChart1"));
    MSChart1->setToolTip(QStringLiteral("学生成绩发展走势图"));
    MSChart1->setMinimumHeight(200);

    TDBGrid1 = named(new DataGrid(this), QStringLiteral("TDBGrid1"));
    TDBGrid1->setLocked(true);

    Commandexcel = makeButton(this, QStringLiteral("Commandexcel"), QStringLiteral("导出为EXCEL文件"),
                              QStringLiteral("将右边的成绩走势表导出为EXCEL文件，方便你进一步处理和打印。"));
    Commandprintpreview = makeButton(this, QStringLiteral("Commandprintpreview"), QStringLiteral("打印/预览"),
                                     QStringLiteral("打印或预览右边的成绩走势表，默认为A4纸张。"));
    Cmdcopy = makeButton(this, QStringLiteral("Cmdcopy"), QStringLiteral("复制左图"),
                         QStringLiteral("把左边的走势图复制到剪贴板，可以粘贴到WORD、EXCEL等程序中。"));
    Commandprint = makeButton(this, QStringLiteral("Commandprint"), QStringLiteral("打印左图"),
                              QStringLiteral("打印左边的走势图，可先在预览中查看。"));
    Commandhelp = makeButton(this, QStringLiteral("Commandhelp"), QStringLiteral("帮助"));
    Commandcjfx = makeButton(this, QStringLiteral("Commandcjfx"), QStringLiteral("回 成绩分析页"));
    Commandexit = makeButton(this, QStringLiteral("Commandexit"), QStringLiteral("关  闭"));
    Checkps = makeStripingBox(this, {TDBGrid1});
    Framezt = new BusyBanner(this);

    // The left part (7500 twips): the steps and the chart; the table takes the rest.
    auto *left = new QWidget(this);
    // The left column has a fixed width, so resizing the window gives all extra width to the
    // table.
    left->setFixedWidth(twips(7500));
    auto *student = new QHBoxLayout;
    student->addWidget(Labelxh);
    student->addWidget(Textxh, 1);
    student->addWidget(Commandxdxs);
    student->addWidget(Commandsx);
    auto *steps = new QHBoxLayout;
    steps->addWidget(Command1);
    steps->addSpacing(12);
    steps->addWidget(Labelxm);
    steps->addWidget(Comboxm, 1);
    steps->addWidget(Commandckt);
    auto *chartCommands = new QHBoxLayout;
    chartCommands->addWidget(Cmdcopy);
    chartCommands->addWidget(Commandprint);
    chartCommands->addStretch(1);
    auto *l = new QVBoxLayout(left);
    l->setContentsMargins(0, 0, 0, 0);
    l->addLayout(student);
    l->addWidget(Labelxsxx);
    l->addLayout(exams);
    l->addLayout(steps);
    l->addWidget(MSChart1, 1);
    l->addLayout(chartCommands);

    auto *tableCommands = new QHBoxLayout;
    tableCommands->addWidget(Checkps);
    tableCommands->addStretch(1);
    tableCommands->addWidget(Commandexcel);
    tableCommands->addWidget(Commandprintpreview);
    tableCommands->addWidget(Commandhelp);
    tableCommands->addWidget(Commandcjfx);
    tableCommands->addWidget(Commandexit);
    // The lookup panel opens above the table in a place kept while it is
    // hidden, so that opening it does not move the table.
    QSizePolicy keep = Framesx->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    Framesx->setSizePolicy(keep);
    auto *right = new QVBoxLayout;
    right->addWidget(Framesx, 0, Qt::AlignLeft);
    right->addWidget(TDBGrid1, 1);
    right->addLayout(tableCommands);

    auto *all = new QHBoxLayout(this);
    all->addWidget(left);
    all->addLayout(right, 1);
}

void Formcjzs::connectCommands()
{
    connect(Commandxdxs, &QPushButton::clicked, this, &Formcjzs::chooseStudent);
    connect(Textxh, &QLineEdit::returnPressed, this, &Formcjzs::chooseStudent);
    connect(Commandsx, &QPushButton::clicked, this, &Formcjzs::lookup);
    connect(Framesx, &StudentLookup::chosen, this, [this](const QString &, const QString &number) {
        // A number picked in the lookup is put in the box in its search form, and step 1 then runs
        // exactly as if it had been typed.
        Textxh->setText(trend::searchNumber(number));
        chooseStudent();
    });
    for (int i = 0; i < Exams; ++i) {
        // An exam's path controls are enabled only while its box is checked. load unchecks and
        // disables all of them so the two start out agreeing.
        connect(Check1[i], &QCheckBox::toggled, this, [this, i](bool on) {
            Commandpath[i]->setEnabled(on);
            Textpath[i]->setEnabled(on);
        });
        connect(Commandpath[i], &QPushButton::clicked, this, [this, i] { choosePath(i); });
    }
    connect(Command1, &QPushButton::clicked, this, &Formcjzs::linkExams);
    connect(Commandckt, &QPushButton::clicked, this, &Formcjzs::showChart);
    connect(Commandexcel, &QPushButton::clicked, this, &Formcjzs::exportTable);
    connect(Commandprintpreview, &QPushButton::clicked, this, &Formcjzs::printTable);
    connect(Cmdcopy, &QPushButton::clicked, this, &Formcjzs::copyChart);
    connect(Commandprint, &QPushButton::clicked, this, &Formcjzs::printChart);
    connect(Commandhelp, &QPushButton::clicked, this, [] { openHelp(QStringLiteral("cjzs.htm")); });
    connect(Commandcjfx, &QPushButton::clicked, this, &Formcjzs::backToAnalysis);
    connect(Commandexit, &QPushButton::clicked, this, [this] {
        // The flag is raised only around this close, so closeEvent asks for confirmation here but
        // not when another path closes the window.
        askOnClose_ = true;
        close();
        askOnClose_ = false;
    });
}

void Formcjzs::load()
{
    const auto &g = gs();
    // The current exam is always the open database, so its path is shown and not chosen.
    Labelbc->setText(QStringLiteral("文件路径：") + QDir::toNativeSeparators(g.DatabasePath));
    Checkbc->setChecked(true);
    for (int i = 0; i < Exams; ++i) {
        Check1[i]->setChecked(false);
        Textpath[i]->clear();
        Commandpath[i]->setEnabled(false);
        Textpath[i]->setEnabled(false);
    }
    Framesx->hide();
    Framezt->hide();
    // The grid reads through its own binding to the current database path and password.
    TDBGrid1->setDatabase(g.DatabasePath, g.DatabasePassword);
    // The global course list is the fallback for the chart items if the database cannot be opened.
    QStringList courses = g.courseList();
    try {
        db_ = openCurrent();
        courses = loadCourses(*db_);
        // A trend table left from an earlier session is dropped, so 查看图 and the grid find no table
        // until step 2 runs.
        db_->dropTableIfExists(trend::Table);
    } catch (const DbError &e) {
        prompter().warn(Tip, e.text());
    }
    Comboxm->addItems(trend::chartItems(courses));
    Comboxm->setCurrentIndex(0);
}

Database *Formcjzs::database() { return windowConnection(db_); }

void Formcjzs::lookup() { Framesx->open(QStringLiteral("1")); }

void Formcjzs::showTable()
{
    TDBGrid1->setTable(TableQuery(trend::Table));
    TDBGrid1->refresh();
}

void Formcjzs::chooseStudent()
{
    // A blank number is rejected before any database access.
    if (Textxh->text().trimmed().isEmpty()) {
        prompter().warn(Tip, trend::chooseProblemText(trend::ChooseProblem::NoNumber, {}));
        return;
    }
    Database *db = database();
    if (!db)
        return;
    // The table is made again: the grid lets go of it first. The chart of
    // the student chosen before goes with it, whoever is found now.
    TDBGrid1->release();
    MSChart1->setData({});
    const trend::ChooseResult r = trend::chooseStudent(*db, Textxh->text());
    if (!r.ok()) {
        // Database failures show their own error text; every other problem is described together
        // with the number looked up.
        prompter().warn(Tip, r.problem == trend::ChooseProblem::Database
                                 ? r.error
                                 : trend::chooseProblemText(r.problem, r.student.number));
        // No student is chosen any more, and the line above the table says so.
        Labelxsxx->setText(QStringLiteral("你要研究的学生是："));
        // Clearing chosen_ makes step 2 refuse to run until a student is confirmed again.
        chosen_.clear();
        name_.clear();
        TDBGrid1->refresh();
        return;
    }
    // The confirmed number is what step 2 uses, even if the box is edited afterwards.
    chosen_ = r.student.typed;
    name_ = r.student.name;
    Labelxsxx->setText(QStringLiteral("你要研究的学生是：") + r.student.name + QStringLiteral(" ,属于 ") +
                       r.student.klass + QStringLiteral(" 班。"));
    showTable();
    TDBGrid1->setCaption(name_ + QStringLiteral("的成绩走势表"));
}

void Formcjzs::choosePath(int exam)
{
    const auto path = prompter().openFile(QString(), FileFilter, 2, QStringLiteral(".mdb"));
    // Both a cancelled dialog and an empty path leave the box unchanged.
    if (!path || path->isEmpty())
        return;
    if (!QFileInfo::exists(*path)) {
        prompter().warn(Tip, QStringLiteral("这是一个不存在的文件，请选一个已存在的！"));
        return;
    }
    // The path is stored absolute and in native form; linkExams converts it back with
    // fromNativeSeparators.
    Textpath[exam]->setText(QDir::toNativeSeparators(QFileInfo(*path).absoluteFilePath()));
}

void Formcjzs::linkExams()
{
    // The student confirmed by 选定, whatever the box holds now.
    if (chosen_.isEmpty()) {
        prompter().warn(Tip, NoStudent);
        return;
    }
    Database *db = database();
    if (!db)
        return;
    QVector<trend::Exam> exams;
    for (int i = 0; i < Exams; ++i) {
        const QString path = Textpath[i]->text().trimmed();
        // A checked exam with a blank path is skipped. Labels follow the row position, so with
        // rows 1 and 3 checked the labels are earlierLabel(1) and earlierLabel(3).
        if (Check1[i]->isChecked() && !path.isEmpty())
            exams.push_back({QDir::fromNativeSeparators(path), trend::earlierLabel(i + 1)});
    }
    if (Checkbc->isChecked())
        exams.push_back({QString(), trend::currentLabel()});

    trend::LinkCallbacks callbacks;
    // An earlier file's password is that file's alone: DatabasePassword
    // stays the current database's.
    callbacks.password = [](const QString &path, bool again) {
        const QString file = QDir::toNativeSeparators(path);
        // `again` is true after a wrong password, so the second prompt says the password was wrong
        // and does not repeat the request.
        if (again)
            prompter().warn(Tip, QStringLiteral("密码错误！"));
        else
            prompter().warn(QStringLiteral("操作提示：数据文件有密码"),
                            QStringLiteral("请输入数据库(") + file + QStringLiteral(")的密码。"));
        return prompter().passwordFor(file);
    };
    callbacks.tell = [](const QString &title, const QString &text) { prompter().warn(title, text); };

    // The busy banner covers both collecting and writing.
    BusyScope busy(Framezt);
    TDBGrid1->release();
    // The chart drawn from the table before is not this table's.
    MSChart1->setData({});
    // After a DbError the warning is shown and the table is still displayed in whatever state it
    // was left.
    try {
        const trend::TrendTable t = trend::collectTrend(*db, chosen_, exams, callbacks);
        trend::writeTrend(*db, t);
    } catch (const DbError &e) {
        prompter().warn(Tip, e.text());
    }
    showTable();
    TDBGrid1->setCaption(name_ + QStringLiteral("的成绩走势表"));
}

void Formcjzs::showChart()
{
    Database *db = database();
    if (!db)
        return;
    std::optional<trend::TrendChart> c;
    try {
        // A nullopt result means there is no trend table yet, which is different from a database
        // error.
        c = trend::trendChart(*db, name_, Comboxm->currentText());
    } catch (const DbError &e) {
        prompter().warn(Tip, e.text());
        return;
    }
    if (!c) {
        prompter().notice(Tip, NoTrendTable);
        return;
    }
    ChartData d = ChartData::singleSeries(c->title, c->labels, c->values, ChartData::Line, c->item);
    // Rank items are marked on the chart data, since for them a smaller value means a better
    // result.
    d.ranks = trend::isRankItem(c->item);
    MSChart1->setData(d);
}

bool Formcjzs::chartShown()
{
    // An empty panel means step 3 has not run since the chart was last cleared.
    if (MSChart1->data().isEmpty()) {
        prompter().notice(Tip, NoChart);
        return false;
    }
    return true;
}

void Formcjzs::exportTable()
{
    const ExportTexts texts{QStringLiteral("成绩走势表，已经成功导出为一个EXCEL文件！它的路径是："),
                            QStringLiteral("操作提示：导出失败"),
                            QStringLiteral("成绩走势表不存在，请先点击上边的“生成走势图表”，确认无误后再行导出！")};
    // The export reads the whole trend table. The third text is the message for when that table
    // does not exist.
    exportToExcel(database(), ExportSource::table(TableQuery(trend::Table)), texts, QStringLiteral("sheet1"), Framezt);
}

void Formcjzs::printTable()
{
    const auto &g = gs();
    const QString word = name_ + QStringLiteral("的成绩走势表");
    // The suggested print title joins school, grade and the student's table caption.
    GridPrintTexts texts{gridprint::warningW3(),
                         QStringLiteral("您即将打印的是一个学生成绩发展走势表。想要给打印的表添上一个标题吗？\n如：") +
                             g.SchoolName + g.GradeName + word,
                         word, QStringLiteral("打印成绩走势表的标题"), true};
    printGrid(TDBGrid1, texts);
}

void Formcjzs::copyChart() { copyChartToClipboard(MSChart1, NoChart); }

void Formcjzs::printChart()
{
    if (!chartShown())
        return;
    QtPageWriter w(QStringLiteral("打印学生成绩发展走势图"));
    w.setY(15);
    MSChart1->printTo(w);
    w.endDoc();
}

void Formcjzs::backToAnalysis()
{
    // askOnClose_ is false here, so closing does not ask. The analysis window is shown only if it
    // is registered.
    close();
    if (isRegistered(Win::Analysis))
        showBeside(Win::Analysis);
}

void Formcjzs::closeEvent(QCloseEvent *event)
{
    // The close box and 关闭 ask; 回 成绩分析页 and the end of the program do not.
    if (!closeAsksToClose(event, askOnClose_))
        return;
    // The grid lets go of the table before the connection it reads through is released.
    TDBGrid1->release();
    db_.reset();
}

}  // namespace qv
