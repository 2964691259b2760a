/*
 * Edits the grade-to-score rules (level, share, upper and lower score) in a QTableWidget and
 * writes them through levels::writeRules, which stores them or returns the reason they cannot be
 * used. The constructor shows the stored rules, or the defaults if the database cannot be read.
 * Table edits, added or deleted rows and a restore all set changed_, and only a successful save
 * clears it. closeEvent asks before unsaved changes are lost, then drops the connection.
 */
#include "settings/frmfzsz.h"

#include "state/database.h"
#include "state/global_state.h"
#include "ui/prompter.h"
#include "ui/widgets.h"
#include "ui/window_behaviours.h"
#include "ui/window_flow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qv {

namespace {
const QString Title = QStringLiteral("操作提示");
}

Frmfzsz::Frmfzsz(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Frmfzsz"));
    setWindowTitle(QStringLiteral("等级赋分设置"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    Gridfz = named(new QTableWidget(0, 4, this), "Gridfz");
    Gridfz->setHorizontalHeaderLabels({QStringLiteral("等级"), QStringLiteral("比例(%)"), QStringLiteral("赋分上限"),
                                       QStringLiteral("赋分下限")});
    Gridfz->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Labelsm = makeLabel(this, "Labelsm",
                        QStringLiteral("说明：等级从高到低逐行设定。“比例”是这个等级占有成绩学生的百分比（不要加“%”号），"
                                       "各等级的比例加起来必须等于100；“赋分上限”和“赋分下限”是这个等级换算后的分数范围，"
                                       "应当是整数，从高到低排列，互不重叠。改好后按“保存”。"),
                        true);
    Cmdadd = makeButton(this, "Cmdadd", QStringLiteral("添加一行"));
    Cmddel = makeButton(this, "Cmddel", QStringLiteral("删除一行"), QStringLiteral("删除选定的那一行"));
    Cmddefault = makeButton(this, "Cmddefault", QStringLiteral("恢复默认"),
                            QStringLiteral("A 15% 100～86，B 35% 85～71，C 35% 70～56，D 13% 55～41，E 2% 40～30"));
    Cmdsave = makeButton(this, "Cmdsave", QStringLiteral("保存"));
    Cmdhelp = makeButton(this, "Cmdhelp", QStringLiteral("帮助"));
    Cmdclose = makeButton(this, "Cmdclose", QStringLiteral("关闭"));

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {Cmdadd, Cmddel, Cmddefault, Cmdsave, Cmdhelp, Cmdclose})
        buttons->addWidget(b);
    auto *top = new QVBoxLayout(this);
    top->addWidget(Gridfz, 1);
    top->addWidget(Labelsm);
    top->addLayout(buttons);

    connect(Cmdadd, &QPushButton::clicked, this, &Frmfzsz::addRow);
    connect(Cmddel, &QPushButton::clicked, this, &Frmfzsz::deleteRow);
    connect(Cmddefault, &QPushButton::clicked, this, &Frmfzsz::restoreDefaults);
    connect(Cmdsave, &QPushButton::clicked, this, [this] { save(); });
    connect(Cmdhelp, &QPushButton::clicked, this, [] { openHelp(QStringLiteral("djfz.htm")); });
    connect(Cmdclose, &QPushButton::clicked, this, [this] { close(); });

    // rules starts as the defaults, so a failed open or read still shows a full table. db_ stays
    // null if openCurrent itself failed, and save then does nothing.
    QVector<levels::LevelRule> rules = levels::defaultRules();
    try {
        db_ = openCurrent();
        rules = levels::readRules(*db_);
    } catch (const DbError &e) {
        prompter().warn(Title, e.text());
    }
    showRules(rules);
    // Connected only after the first showRules, which also blocks signals, so filling the table
    // never counts as a change.
    connect(Gridfz, &QTableWidget::itemChanged, this, [this] { changed_ = true; });
    fitToScreen(this, QSize(620, 420));
}

Frmfzsz::~Frmfzsz() = default;

void Frmfzsz::showRules(const QVector<levels::LevelRule> &rules)
{
    // Blocks itemChanged while the table is rebuilt; callers that change the rules set changed_
    // themselves.
    const QSignalBlocker block(Gridfz);
    Gridfz->setRowCount(int(rules.size()));
    for (int r = 0; r < rules.size(); ++r) {
        const QStringList texts{rules[r].level, rules[r].share, rules[r].upper, rules[r].lower};
        for (int c = 0; c < 4; ++c)
            Gridfz->setItem(r, c, new QTableWidgetItem(texts[c]));
    }
}

QVector<levels::LevelRule> Frmfzsz::typed() const
{
    QVector<levels::LevelRule> out;
    const auto text = [this](int r, int c) {
        const QTableWidgetItem *i = Gridfz->item(r, c);
        // A cell without an item reads as an empty string, and every cell is trimmed before
        // writeRules sees it.
        return i ? i->text().trimmed() : QString();
    };
    for (int r = 0; r < Gridfz->rowCount(); ++r)
        out.push_back({text(r, 0), text(r, 1), text(r, 2), text(r, 3)});
    return out;
}

void Frmfzsz::addRow()
{
    // The new row goes at the end with empty items in all four columns and becomes current for
    // typing.
    const int r = Gridfz->rowCount();
    Gridfz->insertRow(r);
    for (int c = 0; c < 4; ++c)
        Gridfz->setItem(r, c, new QTableWidgetItem);
    Gridfz->setCurrentCell(r, 0);
    changed_ = true;
}

void Frmfzsz::deleteRow()
{
    // With no current row there is nothing to delete.
    const int r = Gridfz->currentRow();
    if (r < 0)
        return;
    Gridfz->removeRow(r);
    changed_ = true;
}

void Frmfzsz::restoreDefaults()
{
    // The defaults only replace the table; they are not stored until 保存.
    showRules(levels::defaultRules());
    changed_ = true;
}

bool Frmfzsz::save()
{
    if (!db_)
        return false;
    QString why;
    try {
        // An empty result means the rules were stored; a non-empty text is the reason they were
        // not.
        why = levels::writeRules(*db_, typed());
    } catch (const DbError &e) {
        prompter().warn(Title, e.text());
        return false;
    }
    if (!why.isEmpty()) {
        prompter().warn(QStringLiteral("操作提示：设置有误"), why + QStringLiteral("\n\n设置没有保存。"));
        return false;
    }
    changed_ = false;
    prompter().notice(Title, QStringLiteral("等级赋分设置已经保存。"));
    return true;
}

void Frmfzsz::closeEvent(QCloseEvent *event)
{
    // With no connection there is nothing to save, so the close is not questioned; answering no
    // keeps the window and its edits.
    if (changed_ && db_ &&
        !prompter().ask(Title, QStringLiteral("等级赋分设置改动后还没有保存，关闭后改动就没有了。确实要关闭吗？"))) {
        event->ignore();
        return;
    }
    db_.reset();
    event->accept();
}

}  // namespace qv
