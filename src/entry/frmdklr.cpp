/*
 * Single-subject score entry: the user picks a course and a class, types one score per student and
 * presses Enter, and the window writes it into xscj and moves on to the next student in table
 * order. It keeps its own connection in db_, opened in load and released in closeEvent, while the
 * grid is handed the database path and password separately and reads whole xscj rows, hiding all
 * but the course's columns. shownRowid_ names the row the fields show and is what storeScore
 * passes to findScoreRow. GridClicked marks a user click on the grid: only a row change after one
 * loads that row into the fields.
 */
#include "entry/frmdklr.h"

#include "entry/single_subject.h"
#include "entry/students.h"
#include "ui/data_grid.h"
#include "ui/prompter.h"
#include "ui/window_behaviours.h"
#include "ui/widgets.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/numbers.h"
#include "state/schema.h"
#include "ui/window_flow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace qv {

namespace {
const QString Title = QStringLiteral("操作提示");
// The first entry of the class list; setGridStatement passes it to gridQuery for a grid without a
// class filter, and storeScore returns the grid to it after each stored score.
const QString AllClasses = QStringLiteral("All");

// Text for a stored value in the fields: null or invalid gives an empty box, a double is formatted
// by numberText, anything else shows its own string form.
QString shown(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    return v.typeId() == QMetaType::Double ? numberText(v.toDouble()) : v.toString();
}
}  // namespace

Frmdklr::Frmdklr(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Frmdklr"));
    setWindowTitle(QStringLiteral("单科成绩录入"));
    // No minimize, maximize or close box: the window is left through 完 成.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);

    // Captions in Label1 index order; the form puts Label1[4] (考号) above 学号 and 姓名, so index order
    // and screen order differ.
    const QStringList caps = {QStringLiteral("课程"), QStringLiteral("班级"), QStringLiteral("学号"),
                              QStringLiteral("姓名"), QStringLiteral("考号")};
    for (int i = 0; i < 5; ++i)
        Label1[i] = named(new QLabel(caps[i], this), QStringLiteral("Label1(%1)").arg(i));
    Combo1 = named(new QComboBox(this), QStringLiteral("Combo1"));
    Combo2 = named(new QComboBox(this), QStringLiteral("Combo2"));
    // Editable so that showStudent and loadGridRow can show the stored 班级 as edit text; browse
    // reads that text back through currentText, so after a student is shown 浏 览 goes to that
    // student's class. NoInsert keeps typed classes out of the list.
    Combo2->setEditable(true);
    Combo2->setInsertPolicy(QComboBox::NoInsert);
    Textkh = named(new QLineEdit(this), QStringLiteral("Textkh"));
    Textxh = named(new QLineEdit(this), QStringLiteral("Textxh"));
    Textxm = named(new QLineEdit(this), QStringLiteral("Textxm"));
    // The student fields can't be typed into: they are filled only from the database or from a
    // grid row, and storeScore looks the row up by the number shown in Textxh.
    for (QLineEdit *e : {Textkh, Textxh, Textxm})
        e->setEnabled(false);
    Label2 = named(new QLabel(QStringLiteral("分数"), this), QStringLiteral("Label2"));
    Textfenshu = named(new QLineEdit(this), QStringLiteral("Textfenshu"));
    Textfenshu->setToolTip(
        QStringLiteral("在这里填完分数后，按键盘上的“Enter”键，就相当于直接按了“录入”，这样可大大加快录入速度。"));
    Commandadd = named(new QPushButton(QStringLiteral("录 入"), this), QStringLiteral("Commandadd"));
    Commandbrowse = named(new QPushButton(QStringLiteral("浏 览"), this), QStringLiteral("Commandbrowse"));
    Commandfinish = named(new QPushButton(QStringLiteral("完 成"), this), QStringLiteral("Commandfinish"));
    Commandhelp = named(new QPushButton(QStringLiteral("帮 助"), this), QStringLiteral("Commandhelp"));
    TDBGrid1 = named(new DataGrid(this), QStringLiteral("TDBGrid1"));
    Checkps = makeStripingBox(this, {TDBGrid1});
    Checkjs = named(new QCheckBox(QStringLiteral("锁定右表"), this), QStringLiteral("Checkjs"));
    Checkjs->setToolTip(QStringLiteral("锁定右表，避免无意间改动数据。"));
    Checkjs->setChecked(true);
    Labeljl = named(new QLabel(QStringLiteral("共 行"), this), QStringLiteral("Labeljl"));
    Label3 = named(new QLabel(QStringLiteral("提示：如果要修改某项分数，可先在右表中找到要修改的项，按一下鼠标左键，"
                                             "然后在分数栏的空格重填个分数，再按“录入”就可以了。"),
                              this),
                   QStringLiteral("Label3"));
    Label3->setWordWrap(true);

    auto *form = new QGridLayout;
    form->addWidget(Label1[0], 0, 0);
    form->addWidget(Combo1, 0, 1);
    form->addWidget(Label1[1], 1, 0);
    form->addWidget(Combo2, 1, 1);
    form->addWidget(Label1[4], 2, 0);
    form->addWidget(Textkh, 2, 1);
    form->addWidget(Label1[2], 3, 0);
    form->addWidget(Textxh, 3, 1);
    form->addWidget(Label1[3], 4, 0);
    form->addWidget(Textxm, 4, 1);
    form->addWidget(Label2, 5, 0);
    form->addWidget(Textfenshu, 5, 1);
    auto *buttons = new QGridLayout;
    buttons->addWidget(Commandadd, 0, 0);
    buttons->addWidget(Commandbrowse, 0, 1);
    buttons->addWidget(Commandfinish, 1, 0);
    buttons->addWidget(Commandhelp, 1, 1);
    auto *left = new QVBoxLayout;
    left->addLayout(form);
    left->addLayout(buttons);
    left->addWidget(Label3);
    left->addStretch();
    auto *under = new QHBoxLayout;
    under->addWidget(Checkps);
    under->addWidget(Checkjs);
    under->addStretch();
    under->addWidget(Labeljl);
    auto *right = new QVBoxLayout;
    right->addWidget(TDBGrid1, 1);
    right->addLayout(under);
    auto *top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addLayout(right, 1);

    // Unticking 锁定右表 unlocks the grid for editing in place, which the SeveralRows message points
    // the user to.
    connect(Checkjs, &QCheckBox::toggled, TDBGrid1, &DataGrid::setLocked);
    // Enter on a focused command presses it.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(true);
    // Both 录 入 and Enter in the score box run storeScore, the fast path the tooltip describes.
    connect(Commandadd, &QPushButton::clicked, this, &Frmdklr::storeScore);
    connect(Textfenshu, &QLineEdit::returnPressed, this, &Frmdklr::storeScore);
    connect(Commandbrowse, &QPushButton::clicked, this, [this] { browse(true); });
    connect(Commandfinish, &QPushButton::clicked, this, &Frmdklr::finish);
    connect(Commandhelp, &QPushButton::clicked, this, [] { openHelp(QStringLiteral("cjlr.htm")); });
    // A course or class chosen by the user shows it at once.
    connect(Combo1, &QComboBox::activated, this, [this] { browse(false); });
    connect(Combo2, &QComboBox::activated, this, [this] { browse(false); });
    // A click only sets the flag; the rowChanged handler below does the loading, so row moves the
    // program makes (refresh, moveLast, setCurrentRow) leave the fields alone as long as
    // GridClicked was cleared before them.
    connect(TDBGrid1, &DataGrid::clicked, this, [this] { GridClicked = true; });
    connect(TDBGrid1, &DataGrid::rowChanged, this, [this](int row) {
        if (GridClicked && row >= 0)
            loadGridRow(row);
        showRowCount();
    });

    // load runs before the size is fixed; the window then keeps 900 by 540 and is centred on the
    // primary screen's available area.
    load();
    resize(900, 540);
    setFixedSize(size());
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

Frmdklr::~Frmdklr() = default;

// Empty when no course is set, which storeScore refuses.
QString Frmdklr::course() const { return Combo1->currentText(); }

// Fills the class list first, then gives the grid its database, then opens this window's
// connection. A DbError while opening or reading courses is only warned about: the grid is still
// set up, db_ may stay empty, and storeScore then writes nothing.
void Frmdklr::load()
{
    auto &g = gs();
    // The class list: "All" and the classes 1 to 30.
    Combo2->addItem(AllClasses);
    for (int i = 1; i <= MaxClasses; ++i)
        Combo2->addItem(QString::number(i));
    Combo2->setCurrentIndex(0);
    // The grid and this window's connection, the course list, and the first student with the score stored for the first course.
    TDBGrid1->setDatabase(g.DatabasePath, g.DatabasePassword);
    try {
        db_ = openCurrent();
        Combo1->addItems(loadCourses(*db_));
        Combo1->setCurrentIndex(Combo1->count() ? 0 : -1);
        // Decides whether the 考号 column shows in the grid and whether loadGridRow fills the 考号
        // box.
        HasExamNumber = single::hasExamNumber(*db_);
        // The first student comes with the score already stored for the first course, so the score
        // box starts filled.
        if (auto first = single::firstStudent(*db_, course())) {
            showStudent(*first);
            Textfenshu->setText(shown(first->score));
        }
    } catch (const DbError &e) {
        prompter().warn(Title, e.text());
    }
    // The grid shows every class.
    TDBGrid1->setCaption(QStringLiteral("所有班级　成绩表"));
    // The grid starts on all classes; GridClicked is cleared after the refresh so that the row
    // change it causes doesn't count as a click.
    setGridStatement(AllClasses);
    refreshGrid();
    GridClicked = false;
    Textfenshu->setFocus();
}

// Keeps the rowid beside the shown fields: storeScore hands it to findScoreRow, so the score goes
// to this very row even when other students share the number.
void Frmdklr::showStudent(const single::Student &s)
{
    shownRowid_ = s.rowid;
    Textkh->setText(shown(s.examNumber));
    Textxh->setText(shown(s.number));
    Textxm->setText(shown(s.name));
    Combo2->setEditText(shown(s.klass));
}

void Frmdklr::setGridStatement(const QString &classText)
{
    TDBGrid1->setTable(single::gridQuery(classText));
}

// Runs after each setGridStatement in this window, since a refresh rereads the model and every
// column has to be hidden again by name.
void Frmdklr::refreshGrid()
{
    TDBGrid1->refresh();
    // The grid reads whole rows of xscj (so that its cells can be edited in
    // place); it shows only the columns of the chosen course.
    const QStringList visible = single::gridColumns(HasExamNumber, course());
    SqlTableModel *m = TDBGrid1->model();
    for (int c = 0; c < m->columnCount(); ++c)
        TDBGrid1->view()->setColumnHidden(c, !visible.contains(m->columnNames().value(c)));
    TDBGrid1->view()->resizeColumnsToContents();
    showRowCount();
}

void Frmdklr::showRowCount()
{
    Labeljl->setText(TDBGrid1->rowCountText());
}

// Fills the fields from the clicked grid row, reading raw values by column name; 考号 stays empty
// when the database has no exam number. GridClicked is cleared at the end, so only the next click
// loads a row again.
void Frmdklr::loadGridRow(int row)
{
    SqlTableModel *m = TDBGrid1->model();
    Textfenshu->clear();
    // The row clicked, so that students sharing a number each get their score.
    shownRowid_ = m->rowidAt(row);
    Textkh->setText(HasExamNumber ? shown(m->rawValue(row, QStringLiteral("考号"))) : QString());
    Textxh->setText(shown(m->rawValue(row, QStringLiteral("学号"))));
    Textxm->setText(shown(m->rawValue(row, QStringLiteral("姓名"))));
    Combo2->setEditText(shown(m->rawValue(row, QStringLiteral("班级"))));
    Textfenshu->setText(shown(m->rawValue(row, course())));
    showRowCount();
    GridClicked = false;
}

// Points the grid at the class in Combo2 and the chosen course. All four fields and shownRowid_
// are cleared, so a 录 入 right after browsing stops at the missing-number warning until a grid row
// is clicked.
void Frmdklr::browse(bool announce)
{
    const QString classText = Combo2->currentText().trimmed();
    if (announce)
        prompter().warn(Title, QStringLiteral("你现在要浏览的是") + classText + QStringLiteral("班") + course() +
                                   QStringLiteral("成绩，\n如果要浏览别的班或科目的成绩，请先从上面的相关栏中挑选班级或科目，"
                                                  "再按“浏览”键！"));
    for (QLineEdit *e : {Textkh, Textxh, Textxm, Textfenshu})
        e->clear();
    shownRowid_ = 0;
    setGridStatement(classText);
    TDBGrid1->setCaption(classText + QStringLiteral("班　") + course() + QStringLiteral("成绩表"));
    // Cleared on both sides of the refresh so that the row change it causes never loads a row into
    // the fields just cleared.
    GridClicked = false;
    refreshGrid();
    GridClicked = false;
    if (announce)
        Textfenshu->setFocus();
}

// Checks run in this order: number, name and score typed, a connection, a course, then the score
// against the course through scoreProblem; only then is the row looked up and written. After a
// successful write the fields move to the next student by rowid and the grid follows.
void Frmdklr::storeScore()
{
    // Number, name and score must be there.
    if (Textxh->text().isEmpty()) {
        prompter().warn(Title, QStringLiteral("你还没有输入新的学号呢！"));
        return;
    }
    if (Textxm->text().isEmpty()) {
        prompter().warn(Title, QStringLiteral("你还没有输入学生姓名呢！"));
        return;
    }
    if (Textfenshu->text().isEmpty()) {
        prompter().warn(Title, QStringLiteral("你还没有输入学生分数呢！"));
        return;
    }
    // Without a connection nothing is written and no further message is shown.
    if (!db_)
        return;
    if (course().isEmpty()) {
        prompter().warn(Title, QStringLiteral("还没有设置课程，不能录入分数！请先在“课程设置”中设置课程。"));
        return;
    }
    // The row the score belongs to, and the score written into it.
    single::ScoreTarget target;
    try {
        // A refused score stays in the box, selected, so the next keystrokes replace it.
        if (const auto problem = scoreProblem(*db_, course(), Textfenshu->text())) {
            prompter().warn(QStringLiteral("警告"), *problem);
            Textfenshu->setFocus();
            Textfenshu->selectAll();
            return;
        }
        // findScoreRow gets the typed number and shownRowid_; only the Row outcome writes, the
        // other two are reported after the catch.
        target = single::findScoreRow(*db_, Textxh->text(), shownRowid_);
        if (target.kind == single::ScoreTarget::Row)
            single::storeScoreAt(*db_, course(), target.rowid, Textfenshu->text());
    } catch (const DbError &e) {
        prompter().warn(Title, e.text());
        return;
    }
    if (target.kind == single::ScoreTarget::NoRow) {
        prompter().warn(Title, QStringLiteral("成绩表中已经没有学号为%1的学生，分数没有录入。请按“浏 览”重新选择学生。")
                                   .arg(Textxh->text().trimmed()));
        return;
    }
    // numericForm is the numeric form of the typed number, held by more than one row, so the
    // score's owner can't be chosen.
    if (target.kind == single::ScoreTarget::SeveralRows) {
        prompter().warn(Title, QStringLiteral("成绩表中没有学号为%1的学生，而学号为%2的学生不止一个，无法确定这个分数属于谁，"
                                              "分数没有录入。可以打开右表的锁定，直接在表中录入。")
                                   .arg(Textxh->text().trimmed(), target.numericForm));
        return;
    }
    // Ready for the next score.
    TDBGrid1->setCaption(course() + QStringLiteral("成绩表"));
    Textfenshu->setFocus();
    Textfenshu->clear();
    prompter().beep();
    // Back to all classes: studentAfter walks xscj in table order whatever the class, so the grid
    // can stand on the next student wherever it is.
    setGridStatement(AllClasses);
    // On to the next student in table order; the end of the table and a student without a number stop the walk.
    std::optional<single::Student> next;
    try {
        // The walk starts from the row just written, not from the grid's current row.
        next = single::studentAfter(*db_, target.rowid, course());
    } catch (const DbError &e) {
        prompter().warn(Title, e.text());
        return;
    }
    GridClicked = false;
    // No next student: the grid is reread to show the last score and stands on its last row.
    if (!next) {
        prompter().warn(QStringLiteral("操作提示：录入完成！"), QStringLiteral("这是最后一条记录，你已经录入完成！"));
        refreshGrid();
        GridClicked = false;
        TDBGrid1->moveLast();
        return;
    }
    // A next row without a number stops the walk; the fields still show the student just stored.
    if (single::hasNoNumber(*next)) {
        prompter().warn(QStringLiteral("操作提示：无学号错误！"),
                        QStringLiteral("下条记录没有学号，不能继续录入更改了！可以打开表的锁定状态，直接在表中输入学号解决此问题。"));
        // The score just stored shows in the grid.
        refreshGrid();
        GridClicked = false;
        return;
    }
    showStudent(*next);
    const double score = valueOf(next->score);
    // A stored 0 shows as an empty box, like a missing score, so the next score can be typed
    // straight in: 0 gives "", while 87.5 goes through shown.
    Textfenshu->setText(next->score.isNull() || score == 0 ? QString() : shown(next->score));
    // The grid shows the score just stored and stands on the next student.
    refreshGrid();
    GridClicked = false;
    // The grid stands on the next student by its place in the current view; a DbError or a row not
    // found falls back to the last row.
    int row = -1;
    try {
        row = single::tableRowOfRowid(*db_, next->rowid);
    } catch (const DbError &) {
    }
    if (row < 0)
        TDBGrid1->moveLast();
    else
        TDBGrid1->setCurrentRow(row);
    // Cleared once more because setCurrentRow emits a row change that must not load the row as if
    // clicked.
    GridClicked = false;
}

// The main window's grid is reread so it shows the scores just stored, then this window closes
// through closeEvent's non-spontaneous path and the main window comes forward.
void Frmdklr::finish()
{
    refreshMainGrid();
    close();
    bringForward(Win::Main);
}

// A close from the window system is spontaneous and is ignored; a close() from 完 成 or from the
// program is not, and goes on.
void Frmdklr::closeEvent(QCloseEvent *event)
{
    // Without a close box the user leaves through 完 成; the program may
    // still close the window when it ends.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    // The grid and this window's connection are let go before the window closes.
    TDBGrid1->release();
    db_.reset();
    event->accept();
}

}  // namespace qv
