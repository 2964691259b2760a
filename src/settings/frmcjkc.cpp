/*
 * Lets the user add, change and remove courses in the kcinfo table, each with full, pass,
 * excellent and very-low marks, while a DataGrid beside the entry form shows the table. The
 * constructor builds the form and calls load. load opens the current database, creating the grade
 * database or the kcinfo table when they are missing, and points the grid at kcinfo. 录入, 修改 and
 * 删除课程 pass the boxes to the course functions and refresh the grid. 完 成 runs finishCourses and 取 消
 * just leaves, both through handOverToMain. The leaving_ flag is set only in the hand-over
 * callbacks, and closeEvent accepts only when it is set.
 */
#include "settings/frmcjkc.h"

#include "ui/data_grid.h"
#include "ui/export.h"
#include "ui/grid_print.h"
#include "ui/prompter.h"
#include "ui/window_behaviours.h"
#include "ui/widgets.h"
#include "settings/course_settings.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/numbers.h"
#include "state/schema.h"
#include "ui/window_flow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace qv {

namespace {
// Course names offered in the editable combo box, in this order; load appends them and selects the
// first.
const QStringList PresetCourses = {
    QStringLiteral("语文"), QStringLiteral("数学"), QStringLiteral("英语"), QStringLiteral("物理"),
    QStringLiteral("化学"), QStringLiteral("政治"), QStringLiteral("历史"), QStringLiteral("生物"),
    QStringLiteral("地理"), QStringLiteral("理综"), QStringLiteral("文综"), QStringLiteral("实践"),
    QStringLiteral("实验"), QStringLiteral("计算机"), QStringLiteral("思品"), QStringLiteral("体育"),
    QStringLiteral("音乐"), QStringLiteral("美术")};

}  // namespace

Frmcjkc::Frmcjkc(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Frmcjkc"));
    setWindowTitle(QStringLiteral("课程信息设置"));
    // No control box: the window is left through 完 成 or 取 消.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);

    Labeldr = named(new QLabel(QStringLiteral("请设定下面的课程信息。"), this), "Labeldr");
    Labeldr->setWordWrap(true);
    Frame1 = named(new QGroupBox(QStringLiteral("录入课程信息"), this), "Frame1");
    Label3 = named(new QLabel(QStringLiteral("课程选择"), Frame1), "Label3");
    Combo1 = named(new QComboBox(Frame1), "Combo1");
    Combo1->setEditable(true);
    Combo1->setToolTip(QStringLiteral("如果你要的课程没有，就选用“我要自己创建一门课程”吧!"));
    Check1 = named(new QCheckBox(QStringLiteral("我要自己创建一门课程"), Frame1), "Check1");
    Label2 = named(new QLabel(QStringLiteral("课程名称"), Frame1), "Label2");
    Text2 = named(new QLineEdit(Frame1), "Text2");
    Text2->setToolTip(QStringLiteral("在这里填入你需要的课程名称。"));
    // Captions, defaults and tips are indexed alike: 0 is the full score, 1 pass, 2 excellent and
    // 3 very low, the same order in which recomputeMarks, loadGridRow, addCourse and modifyCourse
    // read Text1.
    const QStringList captions = {QStringLiteral("总　分"), QStringLiteral("及格分"), QStringLiteral("优秀分"),
                                  QStringLiteral("极低分")};
    // 72 and 96 are 0.6 and 0.8 of 120, the ratios recomputeMarks uses; all four defaults stand
    // only until the full-score box loses focus or gets Enter.
    const QStringList defaults = {QStringLiteral("120"), QStringLiteral("72"), QStringLiteral("96"),
                                  QStringLiteral("24")};
    const QStringList tips = {QStringLiteral("成绩分析中的一个重要参数。"),
                              QStringLiteral("及格分一般为：总分＊0.6，在成绩分析中用于统计及格率。"),
                              QStringLiteral("优秀分一般为：总分＊0.8，在成绩分析中用于统计优生率。"),
                              QStringLiteral("极低分一般为：总分＊0.3，在成绩分析中用于统计低分率。")};
    for (int i = 0; i < 4; ++i) {
        Label1[i] = new QLabel(captions[i], Frame1);
        Label1[i]->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        Text1[i] = new QLineEdit(defaults[i], Frame1);
        Text1[i]->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        Text1[i]->setToolTip(tips[i]);
    }
    Command1 = named(new QPushButton(QStringLiteral("录入"), Frame1), "Command1");
    Command1->setToolTip(QStringLiteral("将上面的课程信息录入，请注意：你录入的课程顺序将是成绩表中课程的顺序。"));
    Command3 = named(new QPushButton(QStringLiteral("修改"), Frame1), "Command3");
    Command3->setToolTip(QStringLiteral("修改某一项课程设置。"));
    Text3 = named(new QLineEdit(Frame1), "Text3");
    Text3->setToolTip(QStringLiteral("在此处填入你要删除的课程名称，然后再点击左边的“删除课程”。"));
    Command4 = named(new QPushButton(QStringLiteral("删除课程"), Frame1), "Command4");

    TDBGrid1 = named(new DataGrid(this), "TDBGrid1");
    Labdbrow = named(new QLabel(this), "Labdbrow");
    Command2 = named(new QPushButton(QStringLiteral("完 成"), this), "Command2");
    QFont bold = Command2->font();
    bold.setBold(true);
    Command2->setFont(bold);
    Command2->setStyleSheet(QStringLiteral("background-color: rgb(255,192,203);"));
    Command2->setToolTip(QStringLiteral("如果你从左边的选项中，修改了上表的设置，就一定要按下我“完成”，才能将设置生效。"));
    Cmdcancel = named(new QPushButton(QStringLiteral("取 消"), this), "Cmdcancel");
    Cmdcancel->setToolTip(QStringLiteral("如果你只是看一下课程设置，并没有对“课程设置”进行修改，就按下我(“取消”)吧。"));
    Checkps = makeStripingBox(this, {TDBGrid1});
    Commandexcel = named(new QPushButton(QStringLiteral("导出为EXCEL文件"), this), "Commandexcel");
    Commandprintpreview = named(new QPushButton(QStringLiteral("打印/预览"), this), "Commandprintpreview");
    Commandexcel->setToolTip(QStringLiteral("将右边你看见的表导出为EXCEL文件，方便你的习惯，并可完成更复杂的数据处理和打印能力。"));
    Commandprintpreview->setToolTip(QStringLiteral("打印右边你看见的表。提供基本的打印功能，默认为A4纸张，也可用“导出为EXCEL文件”的功能，用EXCEL编辑后再打印。"));
    Commandjsq = named(new QPushButton(QStringLiteral("计算器"), this), "Commandjsq");
    Commandhelp = named(new QPushButton(QStringLiteral("帮助"), this), "Commandhelp");

    auto *form = new QGridLayout(Frame1);
    form->addWidget(Label3, 0, 0);
    form->addWidget(Combo1, 0, 1);
    form->addWidget(Check1, 1, 0, 1, 2);
    form->addWidget(Label2, 2, 0);
    form->addWidget(Text2, 2, 1);
    for (int i = 0; i < 4; ++i) {
        form->addWidget(Label1[i], 3 + i, 0);
        form->addWidget(Text1[i], 3 + i, 1);
    }
    form->addWidget(Command1, 7, 0);
    form->addWidget(Command3, 7, 1);
    form->addWidget(Text3, 8, 1);
    form->addWidget(Command4, 8, 0);

    auto *left = new QVBoxLayout;
    left->addWidget(Labeldr);
    left->addWidget(Frame1);
    left->addStretch();
    auto *bottom = new QHBoxLayout;
    for (QWidget *w : {static_cast<QWidget *>(Checkps), static_cast<QWidget *>(Commandexcel),
                       static_cast<QWidget *>(Commandprintpreview), static_cast<QWidget *>(Commandjsq),
                       static_cast<QWidget *>(Commandhelp), static_cast<QWidget *>(Cmdcancel),
                       static_cast<QWidget *>(Command2)})
        bottom->addWidget(w);
    auto *right = new QVBoxLayout;
    right->addWidget(TDBGrid1, 1);
    right->addWidget(Labdbrow);
    right->addLayout(bottom);
    auto *top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addLayout(right, 1);

    // With the box checked, addCourse takes the name from Text2 instead of the combo; unchecking
    // hides the name box again.
    connect(Check1, &QCheckBox::toggled, this, [this](bool on) {
        Label2->setVisible(on);
        Text2->setVisible(on);
    });
    connect(Command1, &QPushButton::clicked, this, &Frmcjkc::addCourse);
    connect(Command3, &QPushButton::clicked, this, &Frmcjkc::modifyCourse);
    connect(Command4, &QPushButton::clicked, this, &Frmcjkc::deleteCourse);
    connect(Command2, &QPushButton::clicked, this, &Frmcjkc::finish);
    connect(Cmdcancel, &QPushButton::clicked, this, &Frmcjkc::cancel);
    // The export reads kcinfo through db_, which is null when the database could not be opened or
    // reopened.
    connect(Commandexcel, &QPushButton::clicked, this, [this] {
        exportToExcel(db_.get(), ExportSource::table(tbl::kcinfo), exporttexts::courseSettings());
    });
    connect(Commandprintpreview, &QPushButton::clicked, this, [this] { printGrid(TDBGrid1, gridprint::courseSettings()); });
    connect(Commandjsq, &QPushButton::clicked, this, [] { startCalculator(); });
    connect(Commandhelp, &QPushButton::clicked, this, [] { openHelp(QStringLiteral("index.htm")); });
    // Leaving the full-score box (or Enter in it) always recomputes the marks,
    // changed or not.
    connect(Text1[0], &QLineEdit::returnPressed, this, &Frmcjkc::recomputeMarks);
    // Focus-out has no signal on QLineEdit, so the box is watched by eventFilter, which recomputes
    // the marks when it loses focus.
    Text1[0]->installEventFilter(this);
    // GridClicked gates row loading: rowChanged fills the boxes only after the user has clicked
    // the grid. load, addCourse and modifyCourse clear the flag after a refresh, so a row change
    // caused by that refresh does not overwrite what is being typed.
    connect(TDBGrid1, &DataGrid::clicked, this, [this] { GridClicked = true; });
    connect(TDBGrid1, &DataGrid::rowChanged, this, [this](int row) {
        if (GridClicked)
            loadGridRow(row);
    });

    // load runs before the window is sized and placed; if it calls cannotCreate, the return to the
    // start window waits for the event loop.
    load();
    resize(900, 520);
    // Centres the 900×520 window on the primary screen's available area; with no primary screen
    // the window is not moved.
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

Frmcjkc::~Frmcjkc() = default;

void Frmcjkc::load()
{
    Combo1->addItems(PresetCourses);
    Combo1->setCurrentIndex(0);
    Text2->clear();
    Text2->hide();
    Label2->hide();
    auto &g = gs();
    // A new database has 取 消 disabled, so 完 成 is the only way out. If an import is pending, its
    // column names are listed for the user to match. Otherwise a missing database file is created
    // first.
    if (g.OpenMode == openmode::New) {
        if (g.ImportPending) {
            QString names;
            // Import columns are read from index 1 to MaxImportColumns inclusive. Empty ones are
            // skipped and each name gets a trailing '/', so columns "A", "" and "B" give "A/B/".
            for (int k = 1; k <= MaxImportColumns; ++k)
                if (!g.ImportColumns[k].isEmpty())
                    names += g.ImportColumns[k] + QLatin1Char('/');
            Labeldr->setText(QStringLiteral("刚才导入的数据中可能包含课程名称有: ") + names +
                             QStringLiteral(" ，请对照着在下面重新设定它们，否则不能成功与本软件接轨。"));
        } else if (!QFileInfo::exists(g.DatabasePath)) {
            // A creation failure ends load before the grid is set up; cannotCreate then sends the
            // user back to the start window.
            try {
                createGradeDatabase(g.DatabasePath);
            } catch (const DbError &e) {
                cannotCreate(e.text());
                return;
            }
        }
        Cmdcancel->setEnabled(false);
    }
    try {
        db_ = openCurrent();
        // A database without kcinfo gets the table created here, so the grid has a table to show.
        if (!db_->tableExists(tbl::kcinfo))
            db_->exec(kcinfoCreateSql());
    } catch (const DbError &e) {
        // Only a new database with no connection at all is fatal. Any other failure, including one
        // while creating kcinfo, is only warned about and the window stays. db_ may then be null,
        // and the entry buttons do nothing.
        if (g.OpenMode == openmode::New && !db_) {
            // Nothing to set courses in and no 取 消 to leave by.
            cannotCreate(e.text());
            return;
        }
        prompter().warn(QStringLiteral("操作提示"), e.text());
    }
    // The grid is given the path and password rather than db_, so it is released separately in
    // finish and in both hand-overs.
    TDBGrid1->setDatabase(g.DatabasePath, g.DatabasePassword);
    TDBGrid1->setTable(tbl::kcinfo);
    refreshGrid();
    // Cleared after the first refresh so the initial row change does not fill the boxes.
    GridClicked = false;
}

void Frmcjkc::cannotCreate(const QString &why)
{
    // The path is shown with native separators, with the database error text as the second
    // argument.
    prompter().warn(QStringLiteral("操作提示"),
                    QStringLiteral("不能建立新的成绩数据库“%1”。\n%2\n请回到开始页面，另选一个可以写入的文件夹再新建。")
                        .arg(QDir::toNativeSeparators(gs().DatabasePath), why));
    // The window is still being made here: go back once it is shown.
    QTimer::singleShot(0, this, [this] { handOverToStart(); });
}

void Frmcjkc::handOverToStart()
{
    // The first callback drops the grid's hold and the connection and sets leaving_ so closeEvent
    // will accept; the second callback clears leaving_.
    handOver(this, Win::Start, [this] {
        TDBGrid1->release();
        db_.reset();
        leaving_ = true;
    }, [this] { leaving_ = false; });
}

void Frmcjkc::refreshGrid()
{
    TDBGrid1->refresh();
}

void Frmcjkc::loadGridRow(int row)
{
    // A negative row means no row and is ignored.
    if (row < 0)
        return;
    auto *m = TDBGrid1->model();
    // The course name goes into Text3, ready for 删除课程, and into the combo's edit text, ready for
    // 修改, which finds the course by that text.
    const QString name = m->rawValue(row, QStringLiteral("课程")).toString();
    Text3->setText(name);
    Combo1->setEditText(name);
    const QStringList cols = {QStringLiteral("总分"), QStringLiteral("及格分"), QStringLiteral("优秀分"),
                              QStringLiteral("极低分")};
    for (int i = 0; i < 4; ++i) {
        const QVariant v = m->rawValue(row, cols[i]);
        // A NULL mark leaves the box empty instead of showing 0.
        Text1[i]->setText(v.isNull() ? QString() : numberText(v.toDouble()));
    }
    // The row number shown counts from 1, so model row 0 reads 第1行数据.
    Labdbrow->setText(QStringLiteral("第") + QString::number(row + 1) + QStringLiteral("行数据"));
}

void Frmcjkc::recomputeMarks()
{
    // The three marks are 60%, 80% and 30% of the parsed full score, passed through storeSingle
    // before formatting; a full score of 150 gives 90, 120 and 45.
    const double v = val(Text1[0]->text().trimmed());
    Text1[1]->setText(numberText(storeSingle(v * 0.6)));
    Text1[2]->setText(numberText(storeSingle(v * 0.8)));
    Text1[3]->setText(numberText(storeSingle(v * 0.3)));
}

void Frmcjkc::addCourse()
{
    // With no connection, after a failed open or a failed reopen in handOverToMain, the button
    // does nothing.
    if (!db_)
        return;
    // Marks are parsed with val in the order full, pass, excellent, very low; checks on the full
    // score and the name happen in qv::addCourse, which reports them through its result and
    // problem.
    CourseMarks marks{val(Text1[0]->text().trimmed()), val(Text1[1]->text().trimmed()),
                      val(Text1[2]->text().trimmed()), val(Text1[3]->text().trimmed())};
    // The name is passed as typed: from Text2 when the custom box is checked, otherwise from the
    // combo's current text.
    const QString name = Check1->isChecked() ? Text2->text() : Combo1->currentText();
    QString problem;
    AddCourse r;
    try {
        r = qv::addCourse(*db_, name, marks, &problem);
    } catch (const DbError &e) {
        prompter().warn(QStringLiteral("操作提示"), e.text());
        return;
    }
    // Every refused case returns before the refresh, so the form keeps what the user typed for
    // correction.
    switch (r) {
    case AddCourse::BadFull:
        prompter().info(QStringLiteral("请重填总分项"), QStringLiteral("你填入了错误的总分，总分不能不填也不能为0　。"));
        return;
    case AddCourse::Duplicate:
        prompter().info(QStringLiteral("不能使用相同的课程名称"),
                        QStringLiteral("你现在选择的课程已经存在了，如果必须使用同种课程名称，你可以用“我要自己创建一门课程”，"
                                       "填入那个课程名并加上一个后缀。（如，语文1，语文2…… 之类）"));
        return;
    case AddCourse::TooMany:
        prompter().info(QStringLiteral("不能再添加课程"),
                        QStringLiteral("课程最多只能设置20门，现在已经有20门了，不能再添加。"));
        return;
    case AddCourse::BadName:
        prompter().info(QStringLiteral("课程名称不能使用"), problem);
        return;
    case AddCourse::Added:
        break;
    }
    // After a successful add, the grid is refreshed and the custom-name box is emptied and hidden;
    // the combo takes focus for the next course and the beep confirms the add.
    GridClicked = false;
    refreshGrid();
    Combo1->setFocus();
    Check1->setChecked(false);
    Label2->hide();
    Text2->clear();
    Text2->hide();
    GridClicked = false;
    prompter().beep();
}

void Frmcjkc::modifyCourse()
{
    if (!db_)
        return;
    // The course is found by the combo's trimmed text, so the row clicked in the grid, which
    // loadGridRow copies into the combo, is the one changed unless that text is edited.
    const QString name = Combo1->currentText().trimmed();
    // The question quotes only the name and full score; answering no changes nothing.
    if (!prompter().ask(QStringLiteral("操作询问"), QStringLiteral("您即将要把“课程信息表”内容修改成：课程为") + name +
                                                     QStringLiteral("，总分为") + Text1[0]->text().trimmed() +
                                                     QStringLiteral("等的记录！")))
        return;
    CourseMarks marks{val(Text1[0]->text().trimmed()), val(Text1[1]->text().trimmed()),
                      val(Text1[2]->text().trimmed()), val(Text1[3]->text().trimmed())};
    bool found = false;
    try {
        found = qv::modifyCourse(*db_, name, marks);
    } catch (const DbError &e) {
        prompter().warn(QStringLiteral("操作提示"), e.text());
        return;
    }
    // A name not in kcinfo changes nothing, and the message points the user to 录入 instead.
    if (!found) {
        prompter().warn(QStringLiteral("警告"),
                        QStringLiteral("根本就没这门课程，如何修改！？当然，确实想要设立这门课，就请你按“录入”键吧。"));
        return;
    }
    GridClicked = false;
    refreshGrid();
    Combo1->setFocus();
    GridClicked = false;
}

void Frmcjkc::deleteCourse()
{
    if (!db_)
        return;
    // Deletion uses Text3, not the combo; an empty box returns without asking.
    const QString name = Text3->text().trimmed();
    if (name.isEmpty())
        return;
    if (!prompter().ask(QStringLiteral("友情提示"),
                        QStringLiteral("您即将要删除的是：课程信息表中，课程名称为：") + name + QStringLiteral("的所有记录！")))
        return;
    bool found = false;
    try {
        found = qv::deleteCourse(*db_, name);
    } catch (const DbError &e) {
        prompter().warn(QStringLiteral("操作提示"), e.text());
        return;
    }
    // A false result from qv::deleteCourse means no course had this name.
    if (!found) {
        prompter().info(QStringLiteral("不能删除成功"), QStringLiteral("你现在要删除的课程不存在，请检查课程名称是否填错。"));
        return;
    }
    // Text3 is cleared only after a successful delete, so a mistyped name stays there to be
    // corrected.
    prompter().warn(QStringLiteral("操作提示"), QStringLiteral("课程名称为") + name + QStringLiteral("的记录已成功删除！"));
    Text3->clear();
    refreshGrid();
}

void Frmcjkc::finish()
{
    if (!prompter().ask(QStringLiteral("操作询问"),
                        QStringLiteral("您确定“课程信息表”内容无误吗？如果需要再检查一下，就按“否”！")))
        return;
    if (!db_)
        return;
    auto &g = gs();
    // isNew is read before the mode can change below; it decides how finishCourses works and
    // whether the mode becomes Existing.
    const bool isNew = g.OpenMode == openmode::New;
    // Scores of the import that no course takes are named before they are left behind.
    if (g.ImportPending) {
        QStringList untaken;
        try {
            // Answering no to the question about untaken score columns returns before anything is
            // rebuilt.
            untaken = untakenScoreColumns(*db_, readCourseNames(*db_));
        } catch (const DbError &e) {
            prompter().warn(QStringLiteral("操作提示"), e.text());
            return;
        }
        if (!untaken.isEmpty() && !prompter().ask(QStringLiteral("操作询问"), untakenScoresQuestion(untaken)))
            return;
    }
    // Nothing of this window may hold xscj while it is rebuilt.
    TDBGrid1->release();
    // On failure, a table-in-use message is shown as a notice and any other as a warning; the grid
    // is refreshed and the window stays open for another try.
    FinishResult r = finishCourses(*db_, isNew, g.ImportPending);
    if (!r.ok) {
        if (r.tableInUse)
            prompter().notice(QStringLiteral("操作提示"), r.message);
        else
            prompter().warn(QStringLiteral("操作提示"), r.message);
        refreshGrid();
        return;
    }
    // After success the course list is reloaded and the import is marked done. A new database
    // keeps its New mode; only an existing one is set to Existing.
    loadCourses(*db_);
    if (!isNew)
        g.OpenMode = openmode::Existing;
    g.ImportPending = false;
    handOverToMain();
}

// 取 消 skips finishCourses and leaves through the same hand-over as 完 成.
void Frmcjkc::cancel() { handOverToMain(); }

void Frmcjkc::handOverToMain()
{
    // The release callback matches handOverToStart. The second callback also reopens the database
    // and swallows any failure, which leaves db_ null so the entry buttons do nothing.
    handOver(
        this, Win::Main,
        [this] {
            TDBGrid1->release();
            db_.reset();
            leaving_ = true;
        },
        [this] {
            leaving_ = false;
            try {
                db_ = openCurrent();
            } catch (const DbError &) {
            }
        });
}

void Frmcjkc::closeEvent(QCloseEvent *event)
{
    // Only 完 成 and 取 消 leave this window.
    if (leaving_)
        event->accept();
    else
        event->ignore();
}

bool Frmcjkc::eventFilter(QObject *watched, QEvent *event)
{
    // Every focus-out of the full-score box recomputes the other three marks, replacing any typed
    // by hand; the event is still passed on.
    if (watched == Text1[0] && event->type() == QEvent::FocusOut)
        recomputeMarks();
    return QWidget::eventFilter(watched, event);
}

}  // namespace qv
