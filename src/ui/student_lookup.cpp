/*
 * A group box for picking a student by class and 学号. open() refills the class list, selects the
 * given class and calls classChosen. classChosen asks the supplier for the window's database and
 * fills the name list with the entries lookupEntries returns for that class; a database error is
 * shown as a warning and leaves the list empty. The label under the lists echoes the current
 * entry, or shows the 学号： caption when there is none. 确定 emits chosen with the class text and the
 * number cut from the entry; 关闭 only hides the panel.
 */
#include "ui/student_lookup.h"

#include "entry/find_student.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/numbers.h"
#include "ui/prompter.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace qv {

namespace {
// The label's text whenever no entry is chosen.
const QString NumberCaption = QStringLiteral("学号：");
// Separator between number and name in an entry; chosenNumber cuts at its first occurrence.
const QString Gap = QStringLiteral("  ");
}  // namespace

StudentLookup::StudentLookup(std::function<Database *()> database, QWidget *parent)
    : QGroupBox(QStringLiteral("学号查询"), parent), database_(std::move(database))
{
    setObjectName(QStringLiteral("Framesx"));
    Labelsxxm[0] = named(new QLabel(QStringLiteral("选择班级："), this), QStringLiteral("Labelsxxm(0)"));
    Labelsxxm[1] = named(new QLabel(QStringLiteral("选择姓名："), this), QStringLiteral("Labelsxxm(1)"));
    Combobjsx = named(new QComboBox(this), QStringLiteral("Combobjsx"));
    Comboxmsx = named(new QComboBox(this), QStringLiteral("Comboxmsx"));
    // The name list is wide enough for 12 characters whatever its contents.
    Comboxmsx->setMinimumContentsLength(12);
    Comboxmsx->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Labelxhsx = named(new QLabel(NumberCaption, this), QStringLiteral("Labelxhsx"));
    Commandqdsx = makeButton(this, QStringLiteral("Commandqdsx"), QStringLiteral("确定"));
    Commandgbsx = makeButton(this, QStringLiteral("Commandgbsx"), QStringLiteral("关闭"));

    auto *g = new QGridLayout(this);
    g->addWidget(Labelsxxm[0], 0, 0);
    g->addWidget(Combobjsx, 0, 1);
    g->addWidget(Labelsxxm[1], 1, 0);
    g->addWidget(Comboxmsx, 1, 1);
    g->addWidget(Labelxhsx, 2, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Commandqdsx);
    buttons->addWidget(Commandgbsx);
    g->addLayout(buttons, 3, 0, 1, 2);
    // The stretch row below keeps the controls packed at the top of the box.
    g->setRowStretch(4, 1);

    // activated fires only on the user's pick, not on setCurrentIndex, which is why open() calls
    // classChosen itself.
    connect(Combobjsx, &QComboBox::activated, this, [this] { classChosen(); });
    // The label follows the current entry, falling back to the caption when the list is cleared.
    connect(Comboxmsx, &QComboBox::currentTextChanged, this,
            [this](const QString &entry) { Labelxhsx->setText(entry.isEmpty() ? NumberCaption : entry); });
    // Reads both lists at the moment of the click; with no entry the number is empty text.
    connect(Commandqdsx, &QPushButton::clicked, this, [this] { Q_EMIT chosen(chosenClass(), chosenNumber()); });
    // Only hides the panel; the lists stay filled until the next open().
    connect(Commandgbsx, &QPushButton::clicked, this, &QWidget::hide);
}

void StudentLookup::open(const QString &klass)
{
    // Filled afresh each time: every class listed once.
    Combobjsx->clear();
    for (int i = 1; i <= MaxClasses; ++i)
        Combobjsx->addItem(QString::number(i));
    // Trimmed so " 3" finds "3"; an unknown or empty class selects the first item.
    const int at = Combobjsx->findText(klass.trimmed());
    Combobjsx->setCurrentIndex(at >= 0 ? at : 0);
    classChosen();
    show();
}

void StudentLookup::classChosen()
{
    QStringList entries;
    // With no supplier, or a supplier returning nullptr, the list ends up empty and no warning is
    // shown.
    if (Database *db = database_ ? database_() : nullptr) {
        try {
            entries = lookupEntries(*db, classOf(Combobjsx->currentText()));
        } catch (const DbError &e) {
            prompter().warn(QStringLiteral("操作提示"), e.text());
        }
    }
    Comboxmsx->clear();
    Comboxmsx->addItems(entries);
    // With no entries nothing is selected (-1).
    Comboxmsx->setCurrentIndex(entries.isEmpty() ? -1 : 0);
    // Set directly as well, so the label matches the list even when the list's signals report no
    // change.
    Labelxhsx->setText(entries.isEmpty() ? NumberCaption : entries.first());
}

QString StudentLookup::chosenNumber() const
{
    const QString entry = Comboxmsx->currentText();
    const int gap = entry.indexOf(Gap);
    // For "20301  张三" this returns "20301"; an entry without the gap is returned whole.
    return gap >= 0 ? entry.left(gap) : entry;
}

QString StudentLookup::chosenClass() const { return Combobjsx->currentText(); }

}  // namespace qv
