/*
 * Keeps the teacher table, one row per class holding a teacher name for each course, shown in a
 * DataGrid beside an entry form of 20 name boxes. load reads the course list and has
 * prepareTeacherTable give the table a column for each course. It then shows one box per course
 * and lists the table's rowids in rows_. pos_ is the 0-based index into rows_ of the row in the
 * boxes, and RecordNumber is its 1-based number for the labels. The navigation buttons, grid
 * clicks and showRow keep these two in step. Add, modify and delete work on the class typed in the
 * combo and reread rows_ afterwards.
 */
#include "settings/frmteacher.h"

#include "settings/teachers.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/numbers.h"
#include "ui/data_grid.h"
#include "ui/export.h"
#include "ui/grid_print.h"
#include "ui/prompter.h"
#include "ui/widgets.h"
#include "ui/window_behaviours.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace qv {

namespace {
const QString Title = QStringLiteral("操作提示");
const QString AskTitle = QStringLiteral("操作询问");

QString countText(int rows)
{
    // Text for Labjl giving how many rowids rows_ holds.
    return QStringLiteral("本表中共有") + QString::number(rows) + QStringLiteral("个任课教师记录。");
}
QString positionText(int n) { return QStringLiteral("这是第") + QString::number(n) + QStringLiteral("个任课教师记录。"); }
}  // namespace

Frmteacher::Frmteacher(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Frmteacher"));
    setWindowTitle(QStringLiteral("教师任课情况"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    Frame2 = named(new QGroupBox(QStringLiteral("教师任课情况录入"), this), "Frame2");
    Label1[2] = named(new QLabel(QStringLiteral("班级"), Frame2), "Label1(2)");
    Combo1 = named(new QComboBox(Frame2), "Combo1");
    Combo1->setEditable(true);
    Label1[3] = named(new QLabel(QStringLiteral("班"), Frame2), "Label1(3)");
    Label3 = named(new QLabel(QStringLiteral("请在下面课程后的方框内填入教师姓名。"), Frame2), "Label3");
    // Only the first eight boxes get the tooltip; all twenty stay hidden until load shows one per
    // course.
    for (int i = 0; i < 20; ++i) {
        Label2[i] = named(new QLabel(QStringLiteral("课程"), Frame2), QStringLiteral("Label2(%1)").arg(i));
        Text1[i] = named(new QLineEdit(Frame2), QStringLiteral("Text1(%1)").arg(i));
        if (i < 8)
            Text1[i]->setToolTip(QStringLiteral("请在此处填入对应班级的该门课的任课教师姓名。"));
    }
    Label7 = named(new QLabel(QStringLiteral("提示"), Frame2), "Label7");
    Label7->setWordWrap(true);
    Labjldq = named(new QLabel(Frame2), "Labjldq");
    Labjl = named(new QLabel(Frame2), "Labjl");
    Cmddyt = makeButton(Frame2, "Cmddyt", QStringLiteral("第一条"));
    Cmdsyt = makeButton(Frame2, "Cmdsyt", QStringLiteral("上一条"));
    Cmdxyt = makeButton(Frame2, "Cmdxyt", QStringLiteral("下一条"));
    Cmdzhyt = makeButton(Frame2, "Cmdzhyt", QStringLiteral("最后一条"));
    Cmdlr = makeButton(Frame2, "Cmdlr", QStringLiteral("添加"));
    Cmdedit = makeButton(Frame2, "Cmdedit", QStringLiteral("修改"));
    Cmddel = makeButton(Frame2, "Cmddel", QStringLiteral("删除"));

    TDBGrid1 = named(new DataGrid(this), "TDBGrid1");
    Labeljl = named(new QLabel(QStringLiteral("共 行"), this), "Labeljl");
    Checkps = makeStripingBox(this, {TDBGrid1});
    Commandexcel = makeButton(this, "Commandexcel", QStringLiteral("导出为EXCEL文件"),
                              QStringLiteral("将右边你看见的表导出为EXCEL文件，方便你的习惯，并可完成更复杂的数据处理和打印能力。"));
    Commandprintpreview =
        makeButton(this, "Commandprintpreview", QStringLiteral("打印/预览"),
                   QStringLiteral("打印右边你看见的表。提供基本的打印功能，默认为A4纸张，也可用“导出为EXCEL文件”的功能，用EXCEL编辑后再打印。"));
    Cmdwc = makeButton(this, "Cmdwc", QStringLiteral("完  成"));

    // Layout: the entry on the left, the table on the right.
    auto *form = new QGridLayout(Frame2);
    auto *classRow = new QHBoxLayout;
    classRow->addWidget(Label1[2]);
    classRow->addWidget(Combo1);
    classRow->addWidget(Label1[3]);
    classRow->addStretch();
    form->addLayout(classRow, 0, 0, 1, 4);
    form->addWidget(Label3, 1, 0, 1, 4);
    for (int i = 0; i < 20; ++i) {
        // Boxes go two per grid row, label then edit: box i sits in row 2 + i/2 starting at column
        // 2·(i%2). Box 5 is in row 4, columns 2 and 3, and box 19 fills row 11.
        form->addWidget(Label2[i], 2 + i / 2, (i % 2) * 2);
        form->addWidget(Text1[i], 2 + i / 2, (i % 2) * 2 + 1);
    }
    form->addWidget(Label7, 12, 0, 1, 4);
    form->addWidget(Labjldq, 13, 0, 1, 4);
    form->addWidget(Labjl, 14, 0, 1, 4);
    auto *nav = new QHBoxLayout;
    for (QPushButton *b : {Cmddyt, Cmdsyt, Cmdxyt, Cmdzhyt})
        nav->addWidget(b);
    form->addLayout(nav, 15, 0, 1, 4);
    auto *edit = new QHBoxLayout;
    for (QPushButton *b : {Cmdlr, Cmdedit, Cmddel})
        edit->addWidget(b);
    form->addLayout(edit, 16, 0, 1, 4);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Labeljl);
    bottom->addStretch();
    for (QWidget *w : {static_cast<QWidget *>(Checkps), static_cast<QWidget *>(Commandexcel),
                       static_cast<QWidget *>(Commandprintpreview), static_cast<QWidget *>(Cmdwc)})
        bottom->addWidget(w);
    auto *right = new QVBoxLayout;
    right->addWidget(TDBGrid1, 1);
    right->addLayout(bottom);
    auto *top = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    left->addWidget(Frame2);
    left->addStretch();
    top->addLayout(left);
    top->addLayout(right, 1);

    connect(Cmddyt, &QPushButton::clicked, this, &Frmteacher::moveFirst);
    connect(Cmdsyt, &QPushButton::clicked, this, &Frmteacher::movePrevious);
    connect(Cmdxyt, &QPushButton::clicked, this, &Frmteacher::moveNext);
    connect(Cmdzhyt, &QPushButton::clicked, this, &Frmteacher::moveLast);
    connect(Cmdlr, &QPushButton::clicked, this, &Frmteacher::addRow);
    connect(Cmdedit, &QPushButton::clicked, this, &Frmteacher::modifyRow);
    connect(Cmddel, &QPushButton::clicked, this, &Frmteacher::deleteRow);
    connect(Commandexcel, &QPushButton::clicked, this,
            [this] { exportToExcel(db_.get(), ExportSource::table(tbl::teacher), exporttexts::teacher()); });
    connect(Commandprintpreview, &QPushButton::clicked, this, [this] { printGrid(TDBGrid1, gridprint::teacher()); });
    // 完 成 just closes; closeEvent then releases the grid and drops the connection without asking.
    connect(Cmdwc, &QPushButton::clicked, this, &QWidget::close);
    connect(TDBGrid1, &DataGrid::clicked, this, [this] { GridClicked = true; });
    // Shared by both grid connections below. The grid row is used as the index into rows_ through
    // showRow, and RecordNumber and the count label follow it.
    const auto gridRow = [this](int row) {
        if (row < 0)
            return;
        showRow(row);
        RecordNumber = row + 1;
        Labeljl->setText(QStringLiteral("共") + QString::number(rows_.size()) + QStringLiteral("行，第") +
                         QString::number(row + 1) + QStringLiteral("行"));
    };
    // Before the first click on the grid, row changes such as those from refreshes do not load.
    connect(TDBGrid1, &DataGrid::rowChanged, this, [this, gridRow](int row) {
        if (GridClicked)
            gridRow(row);
    });
    // A click on the row already current loads it too.
    connect(TDBGrid1->view(), &QAbstractItemView::clicked, this, [gridRow](const QModelIndex &index) {
        if (index.isValid())
            gridRow(index.row());
    });

    load();
    fitToScreen(this, QSize(980, 560));
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

Frmteacher::~Frmteacher() = default;

void Frmteacher::load()
{
    // Class numbers 1 to MaxClasses fill the editable combo; other class texts can still be typed.
    for (int k = 1; k <= MaxClasses; ++k)
        Combo1->addItem(QString::number(k));
    Combo1->setCurrentIndex(0);
    for (int i = 0; i < 20; ++i) {
        Label2[i]->hide();
        Text1[i]->hide();
    }
    GridClicked = false;
    // A failure here is only warned about. courses_ may stay empty, so no boxes are shown; if db_
    // is null, the edit buttons do nothing.
    try {
        db_ = openCurrent();
        courses_ = loadCourses(*db_);
        if (!db_->tableExists(tbl::teacher))
            prompter().warn(Title, QStringLiteral("您的数据库中并不存在“教师任课情况一览表”。现在就创建一张空表，然后你再一一录入吧！"));
        // A course set after the table was made gets its column now, so the
        // names typed for it are kept.
        prepareTeacherTable(*db_, courses_);
    } catch (const DbError &e) {
        prompter().warn(Title, e.text());
    }
    const auto &g = gs();
    TDBGrid1->setDatabase(g.DatabasePath, g.DatabasePassword);
    TDBGrid1->setTable(tbl::teacher);
    reread();
    // If rows_ has rows, the first fills the boxes and pos_ becomes 0.
    if (!rows_.isEmpty())
        showRow(0);
    // At most 20 courses get boxes and the rest stay hidden; typedNames reads the same number of
    // boxes.
    for (int i = 0; i < courses_.size() && i < 20; ++i) {
        Label2[i]->setText(courses_[i]);
        Label2[i]->show();
        Text1[i]->show();
    }
    // value() gives an empty string for a missing position, so with fewer than two courses the
    // sentence shows blanks instead of failing.
    Label7->setText(QStringLiteral("您共设置了") + courses_.value(0) + QStringLiteral("、") + courses_.value(1) +
                    QStringLiteral("等") + QString::number(courses_.size()) + QStringLiteral("门课程。"));
    Labjldq->setText(QStringLiteral("这是1班的任课教师记录。"));
    RecordNumber = 1;
    updateCount();
}

void Frmteacher::reread()
{
    // rows_ is cleared first, so a failed read leaves an empty list rather than old rowids; the
    // grid is refreshed either way.
    rows_.clear();
    if (db_) {
        try {
            rows_ = teacherRowids(*db_);
        } catch (const DbError &e) {
            prompter().warn(Title, e.text());
        }
    }
    TDBGrid1->refresh();
}

void Frmteacher::updateCount() { Labjl->setText(countText(int(rows_.size()))); }

void Frmteacher::showRow(int index)
{
    // Out-of-range indexes and a missing connection are ignored without touching pos_. pos_ moves
    // before the read, so a failed or empty read still moves it.
    if (!db_ || index < 0 || index >= rows_.size())
        return;
    pos_ = index;
    std::optional<TeacherRow> row;
    try {
        row = readTeacherRow(*db_, rows_[index], courses_);
    } catch (const DbError &e) {
        prompter().warn(Title, e.text());
        return;
    }
    if (!row)
        return;
    Combo1->setEditText(row->cls);
    // Boxes past the names returned are cleared, so a shorter row does not keep the previous row's
    // names.
    for (int i = 0; i < 20; ++i)
        Text1[i]->setText(i < row->names.size() ? row->names[i] : QString());
}

void Frmteacher::emptyBoxes()
{
    // Clears all 20 boxes, hidden ones included.
    for (QLineEdit *t : Text1)
        t->clear();
}

QStringList Frmteacher::typedNames() const
{
    QStringList out;
    for (int i = 0; i < courses_.size() && i < 20; ++i)
        out << Text1[i]->text();
    return out;
}

// With no rows, showRow(0) does nothing, but the buttons and the label still switch to the
// first-record state.
void Frmteacher::moveFirst()
{
    showRow(0);
    RecordNumber = 1;
    Labjldq->setText(positionText(1));
    Cmdsyt->setEnabled(false);
    Cmdxyt->setEnabled(true);
}

void Frmteacher::movePrevious()
{
    // At the first row only a warning is shown and 上一条 is disabled; RecordNumber never goes below
    // 1.
    if (pos_ <= 0) {
        prompter().warn(Title, QStringLiteral("这已经是第一条记录了！"));
        Cmdsyt->setEnabled(false);
        return;
    }
    RecordNumber = std::max(1, RecordNumber - 1);
    Labjldq->setText(positionText(RecordNumber));
    Cmdxyt->setEnabled(true);
    showRow(pos_ - 1);
}

void Frmteacher::moveNext()
{
    Cmdsyt->setEnabled(true);
    // Past the last row the form becomes an empty entry for a new class. pos_ is set to the last
    // index (−1 when rows_ is empty) and the boxes are cleared for 添加.
    if (pos_ + 1 >= rows_.size()) {
        prompter().warn(Title, QStringLiteral("这已经是最后一条记录了！如果你要在后面继续添加记录，就请在填完姓名后，按一下“添加”吧。"));
        Cmdxyt->setEnabled(false);
        pos_ = int(rows_.size()) - 1;
        emptyBoxes();
        Labjldq->setText(QStringLiteral("这是将要添加的记录。"));
        Text1[0]->setFocus();
        return;
    }
    showRow(pos_ + 1);
    // showRow has just moved pos_, and RecordNumber follows it 1-based.
    RecordNumber = pos_ + 1;
    Labjldq->setText(positionText(RecordNumber));
}

void Frmteacher::moveLast()
{
    // On an empty table this asks for index −1, which showRow ignores.
    showRow(int(rows_.size()) - 1);
    RecordNumber = int(rows_.size());
    Labjldq->setText(positionText(RecordNumber));
    Cmdsyt->setEnabled(true);
    Cmdxyt->setEnabled(false);
}

void Frmteacher::addRow()
{
    if (!db_)
        return;
    const QString cls = Combo1->currentText().trimmed();
    if (cls.isEmpty()) {
        prompter().warn(Title, QStringLiteral("你还没有输入班级呢！（如：6班）"));
        return;
    }
    try {
        // A class that already has a row is not added again; that row is shown instead, if its
        // rowid is in rows_.
        if (const std::optional<TeacherRow> row = findTeacherRow(*db_, cls, courses_)) {
            prompter().warn(Title, cls + QStringLiteral("班的任课教师已经存在啦！如果你想修改它，请按“修改”吧。"));
            const int index = rows_.indexOf(row->rowid);
            if (index >= 0)
                showRow(index);
            return;
        }
        const QStringList names = typedNames();
        // The input is checked only after the duplicate test; the test and the add both sit inside
        // the try, so a database error ends the add.
        if (const QString problem = teacherInputProblem(cls, courses_, names); !problem.isEmpty()) {
            prompter().warn(Title, problem);
            return;
        }
        addTeacherRow(*db_, cls, courses_, names);
    } catch (const DbError &e) {
        prompter().warn(Title, e.text());
        return;
    }
    reread();
    // The combo moves to the next class number for the next entry, so "6" becomes "7".
    Combo1->setEditText(numberText(val(cls) + 1));
    emptyBoxes();
    Text1[0]->setFocus();
    updateCount();
    prompter().beep();
}

void Frmteacher::modifyRow()
{
    if (!db_)
        return;
    const QString cls = Combo1->currentText().trimmed();
    // The question comes before the input is checked; answering no changes nothing.
    if (!prompter().ask(AskTitle, QStringLiteral("您即将要修改的是：") + cls + QStringLiteral("班所有任课教师记录！")))
        return;
    const QStringList names = typedNames();
    if (const QString problem = teacherInputProblem(cls, courses_, names); !problem.isEmpty()) {
        prompter().warn(Title, problem);
        return;
    }
    TeacherModifyResult r;
    try {
        r = modifyTeacherRow(*db_, cls, courses_, names);
    } catch (const DbError &e) {
        prompter().warn(Title, e.text());
        return;
    }
    // Each failed outcome returns before reread and leaves the form as typed; for NoColumn,
    // r.column names the missing column.
    switch (r.outcome) {
    case TeacherModify::NoTable:
        prompter().warn(Title, QStringLiteral("您的数据库中并不存在“教师任课情况一览表”，无法修改。请关闭本窗口后再打开，程序会重新创建一张空表。"));
        return;
    case TeacherModify::NoRow:
        prompter().warn(Title, cls + QStringLiteral("班的任课教师根本不存在啦！如何修改它？是不是你按错键了，应该按“添加”吧！"));
        return;
    case TeacherModify::NoColumn:
        prompter().warn(Title, QStringLiteral("“教师任课情况一览表”中没有“") + r.column +
                                   QStringLiteral("”这一列，无法修改。请关闭本窗口后再打开，程序会自动补上这一列。"));
        return;
    case TeacherModify::Modified:
        break;
    }
    prompter().warn(Title, cls + QStringLiteral("班　的所有任课教师记录已成功修改！"));
    reread();
}

void Frmteacher::deleteRow()
{
    if (!db_)
        return;
    const QString cls = Combo1->currentText().trimmed();
    if (cls.isEmpty())
        return;
    if (!prompter().ask(AskTitle, QStringLiteral("您即将要删除的是：") + cls + QStringLiteral("班所有任课教师记录！")))
        return;
    try {
        // Removes the rows for the class typed in the combo, which need not be the row shown.
        deleteTeacherRows(*db_, cls);
    } catch (const DbError &e) {
        prompter().warn(Title, e.text());
        return;
    }
    prompter().warn(Title, QStringLiteral("班级为：") + cls + QStringLiteral("班　的所有任课教师记录已成功删除！"));
    reread();
    // The row that took the shown row's place comes next, as by 下一条.
    pos_ = RecordNumber - 2;
    moveNext();
    updateCount();
}

void Frmteacher::closeEvent(QCloseEvent *event)
{
    // Closing always goes ahead: the grid and the connection are released and nothing typed in the
    // boxes is checked.
    TDBGrid1->release();
    db_.reset();
    event->accept();
}

}  // namespace qv
