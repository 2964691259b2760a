/*
 * Builds and runs the dialog that adds, changes or removes the password of the file in
 * PasswordTarget, then hands control back to the start window. The constructor lays out three
 * password boxes and hides the old-password row when HasPassword is false. apply checks the typed
 * values, closes companion windows, calls setDatabasePassword and reports which change was made.
 * Every way out goes through the leaving_ flag, so the start window is shown exactly once, and
 * WA_DeleteOnClose makes each close destroy the dialog.
 */
#include "start/frmlogin.h"

#include "state/database.h"
#include "state/global_state.h"
#include "state/password.h"
#include "ui/prompter.h"
#include "ui/widgets.h"
#include "ui/window_flow.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace qv {

namespace {

// Every box masks its input; the object name lets the box be found by name, as the other widgets
// are.
QLineEdit *passwordBox(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setEchoMode(QLineEdit::Password);
    return e;
}

}  // namespace

FrmLogin::FrmLogin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("密码设置与更改"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The dialog deletes itself once closed, so each close() in backToStart ends this instance.
    setAttribute(Qt::WA_DeleteOnClose);

    Label3 = makeLabel(this, QStringLiteral("Label3"), QStringLiteral("数据库："));
    Label3->setWordWrap(true);
    lblLabels[0] = makeLabel(this, QStringLiteral("lblLabels(0)"), QStringLiteral("原密码(&U):"));
    lblLabels[1] = makeLabel(this, QStringLiteral("lblLabels(1)"), QStringLiteral("新密码(&P):"));
    Label2 = makeLabel(this, QStringLiteral("Label2"), QStringLiteral("再输一次新密码："));
    Label1 = makeLabel(this, QStringLiteral("Label1"),
                   QStringLiteral("小提示：如果是想删除密码，只需填入原密码，而“新密码”框中不填即可。"));
    Label1->setWordWrap(true);
    oldpassword = passwordBox(this, "oldpassword");
    newPassword = passwordBox(this, "newPassword");
    repassword = passwordBox(this, "repassword");
    // The buddies give the "&U" and "&P" mnemonics their target: Alt+U or Alt+P moves focus into
    // the matching box.
    lblLabels[0]->setBuddy(oldpassword);
    lblLabels[1]->setBuddy(newPassword);
    Label2->setBuddy(repassword);
    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Enter anywhere in the dialog triggers apply; cmdCancel never turns into the default button
    // when it takes focus.
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(lblLabels[0], 0, 0);
    grid->addWidget(oldpassword, 0, 1);
    grid->addWidget(lblLabels[1], 1, 0);
    grid->addWidget(newPassword, 1, 1);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(repassword, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label3);
    layout->addLayout(grid);
    layout->addWidget(Label1);
    layout->addLayout(buttons);
    // The window keeps the size its contents ask for. A fixed size takes no
    // notice of a minimum width, so the wrapped lines (the file's path and
    // the tip) carry the width instead: 420 pixels in all.
    constexpr int Width = 420;
    const QMargins margins = layout->contentsMargins();
    for (QLabel *wrapped : {Label3, Label1})
        wrapped->setMinimumWidth(Width - margins.left() - margins.right());
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Load.
    Label3->setText(QStringLiteral("目标：") + gs().PasswordTarget);
    // With no password on the file, the old-password label and box are hidden and focus starts in
    // the new-password box.
    lblLabels[0]->setVisible(gs().HasPassword);
    oldpassword->setVisible(gs().HasPassword);
    (gs().HasPassword ? oldpassword : newPassword)->setFocus();

    connect(cmdOK, &QPushButton::clicked, this, &FrmLogin::apply);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmLogin::cancel);

    adjustSize();
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

// The checks run in order: matching new passwords, then a non-empty new password for an
// unprotected file. Only then are other windows closed and the file changed. With a password
// present and both new boxes empty, both checks pass and the empty new password goes to
// setDatabasePassword.
void FrmLogin::apply()
{
    GlobalState &g = gs();
    g.NewPassword = newPassword->text().trimmed();
    const QString again = repassword->text().trimmed();
    // The text of a hidden old-password box is never sent: an unprotected file always gets an
    // empty old password.
    g.OldPassword = g.HasPassword ? oldpassword->text().trimmed() : QString();
    // Both values are trimmed first, so "abc " and "abc" count as the same.
    if (again != g.NewPassword) {
        prompter().notice(QStringLiteral("无效的密码"), QStringLiteral("两次输入的新密码不一致，请重新输!"));
        newPassword->setFocus();
        return;
    }
    if (!g.HasPassword && g.NewPassword.isEmpty()) {
        // Nothing to add: an empty password would leave the file as it is.
        prompter().notice(QStringLiteral("无效的密码"), QStringLiteral("新密码不能为空，请输入新密码!"));
        newPassword->setFocus();
        return;
    }
    // Nothing may hold the file while it is replaced.
    closeCompanionWindows();
    try {
        const PasswordChange done = setDatabasePassword(g.PasswordTarget, g.OldPassword, g.NewPassword);
        const QString said = done == PasswordChange::Added     ? QStringLiteral("  加密码成功!")
                             : done == PasswordChange::Removed ? QStringLiteral("  删除密码成功!以后打开它不再需要密码。")
                                                               : QStringLiteral("  改密码成功!");
        prompter().notice(QStringLiteral("Qorvane"), g.PasswordTarget + said);
    } catch (const DbError &e) {
        prompter().warn(QStringLiteral("操作提示"), e.text());
        // On failure the dialog stays open so the user can try again.
        return;
    }
    backToStart();
}

void FrmLogin::cancel()
{
    // The new password is not kept once the user backs out.
    gs().NewPassword.clear();
    backToStart();
}

void FrmLogin::backToStart()
{
    // close() below raises closeEvent, which sees leaving_ already set and so does not show the
    // start window a second time.
    if (leaving_)
        return;
    leaving_ = true;
    showWindow(Win::Start);
    close();
}

// Esc and any other reject take the cancel path, which clears NewPassword and returns to the start
// window.
void FrmLogin::reject() { cancel(); }

void FrmLogin::closeEvent(QCloseEvent *event)
{
    if (!leaving_) {
        leaving_ = true;
        showWindow(Win::Start);
    }
    // Accepting lets the close go ahead, and the WA_DeleteOnClose attribute then deletes the
    // dialog.
    event->accept();
}

}  // namespace qv
