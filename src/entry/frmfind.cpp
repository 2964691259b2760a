/*
 * Find window: searches xscj by 学号 or 姓名 and hands the result to the main window. Each search
 * opens a fresh connection, switches the main grid back to xscj, drops the last tempfind, copies
 * the matches into a new one through copyMatches, shows the first match in the main window's entry
 * fields and then points the main grid at tempfind. The window reaches the main window only
 * through showTableInMainGrid and showRowInMainWindow.
 */
#include "entry/frmfind.h"

#include "entry/find_student.h"
#include "ui/prompter.h"
#include "ui/widgets.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/schema.h"
#include "ui/window_flow.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace qv {

namespace {
const QString Title = QStringLiteral("操作提示");
}  // namespace

Frmfind::Frmfind(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Frmfind"));
    setWindowTitle(QStringLiteral("我要查查"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    Frame1 = named(new QGroupBox(QStringLiteral("查找模式"), this), "Frame1");
    Optionxh = named(new QRadioButton(QStringLiteral("按学号查找"), Frame1), "Optionxh");
    Optionxm = named(new QRadioButton(QStringLiteral("按姓名查找"), Frame1), "Optionxm");
    // Number mode at start, so Text1 shows and Text2 stays hidden; both radio buttons sit in
    // Frame1, so checking 按姓名查找 unchecks Optionxh and the toggle handler swaps the boxes.
    Optionxh->setChecked(true);
    auto *modes = new QHBoxLayout(Frame1);
    modes->addWidget(Optionxh);
    modes->addWidget(Optionxm);
    Text1 = named(new QLineEdit(this), "Text1");
    Text2 = named(new QLineEdit(this), "Text2");
    Text2->hide();
    Command1 = named(new QPushButton(QStringLiteral("查找"), this), "Command1");
    auto *row = new QHBoxLayout;
    row->addWidget(Text1, 1);
    row->addWidget(Text2, 1);
    row->addWidget(Command1);
    auto *top = new QVBoxLayout(this);
    top->addWidget(Frame1);
    top->addLayout(row);

    connect(Optionxh, &QRadioButton::toggled, this, [this](bool on) {
        Text1->setVisible(on);
        Text2->setVisible(!on);
    });
    // The 查找 button and Enter in either box run the same search; only the box of the checked mode
    // is read.
    connect(Command1, &QPushButton::clicked, this, &Frmfind::search);
    connect(Text1, &QLineEdit::returnPressed, this, &Frmfind::search);
    connect(Text2, &QLineEdit::returnPressed, this, &Frmfind::search);

    // A failed open only warns: db_ stays empty and each search tries again.
    openConnection();
    resize(360, 120);
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

Frmfind::~Frmfind() = default;

// The old connection is closed before the new one opens; on a DbError db_ is left empty and the
// error shown.
void Frmfind::openConnection()
{
    db_.reset();
    try {
        db_ = openCurrent();
    } catch (const DbError &e) {
        prompter().warn(Title, e.text());
    }
}

void Frmfind::search()
{
    // A fresh connection sees the latest rows; the main grid lets go of tempfind.
    openConnection();
    if (!db_)
        return;
    showTableInMainGrid(tbl::xscj);
    try {
        // The last result goes first; a tempfind in use stops the search.
        if (!dropTempFind(*db_)) {
            prompter().notice(Title, QStringLiteral("统计表正在使用，不能删除！"));
            return;
        }
        // Something to search for must be typed.
        const bool byNumber = Optionxh->isChecked();
        // Filled only after copyMatches, from the key the rows were found by, e.g. "学号为 12" when
        // "0012" matched only by its numeric form.
        QString description;
        if (byNumber) {
            if (Text1->text().trimmed().isEmpty()) {
                prompter().warn(Title, QStringLiteral("学号都没有，怎么查？！"));
                return;
            }
        } else if (Text2->text().trimmed().isEmpty()) {
            prompter().warn(Title, QStringLiteral("老兄，姓名都没有，怎么查？！"));
            return;
        }
        // The raw text is passed on: copyMatches trims it and, for a number, tries it as typed
        // before its numeric form.
        const FindBy by = byNumber ? FindBy::Number : FindBy::Name;
        // The matches are copied into tempfind.
        const FindOutcome found = copyMatches(*db_, by, byNumber ? Text1->text() : Text2->text());
        description = (byNumber ? QStringLiteral("学号为 ") : QStringLiteral("姓名为 ")) + found.key;
        // Any outcome but Found ends here, and tempfind is then not shown in the main grid.
        if (found.kind != FindOutcome::Found) {
            prompter().warn(Title, QStringLiteral("没有找到符合条件的数据！"));
            return;
        }
        // The first match fills the main window's entry fields.
        showRowInMainWindow(found.firstRowid);
        // How many were found.
        prompter().warn(Title, description + QStringLiteral(" 的信息找到啦！共有") + QString::number(found.count) +
                                   QStringLiteral("条符合要求。"));
        // The main grid lists the matches.
        showTableInMainGrid(TempFind);
    } catch (const DbError &e) {
        prompter().warn(Title, e.text());
    }
}

// Closing is always allowed; it only lets go of this window's connection.
void Frmfind::closeEvent(QCloseEvent *event)
{
    db_.reset();
    event->accept();
}

}  // namespace qv
