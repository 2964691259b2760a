/*
 * A modal password prompt with a label, a masked line edit and the buttons 确定 and 取消, laid out at
 * a fixed size at least 320 pixels wide. 确定, or Return in the field, stores the trimmed text and
 * accepts only when it is not empty. An empty entry is warned about through the prompter and
 * leaves the dialog open. 取消 clears the stored password and rejects. setFile rewrites the label
 * and title for a named database file and fits the size again.
 */
#include "ui/password_dialog.h"

#include "ui/prompter.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

PwdDialog::PwdDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("pwdDialog"));
    setWindowTitle(QStringLiteral("请输入密码"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    Label1 = new QLabel(QStringLiteral("请在下面的方框中填入正确的密码："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Textpwd = new QLineEdit(this);
    Textpwd->setObjectName(QStringLiteral("Textpwd"));
    Textpwd->setEchoMode(QLineEdit::Password);
    OKButton = new QPushButton(QStringLiteral("确定"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // Neither button becomes the default when focused, so Return in the field reaches onOk through
    // the returnPressed connection below.
    OKButton->setAutoDefault(false);
    CancelButton = new QPushButton(QStringLiteral("取消"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Textpwd);
    layout->addLayout(buttons);
    // The size is fixed only after the layout is filled, so the size hint covers every control.
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));

    connect(OKButton, &QPushButton::clicked, this, &PwdDialog::onOk);
    connect(Textpwd, &QLineEdit::returnPressed, this, &PwdDialog::onOk);
    connect(CancelButton, &QPushButton::clicked, this, &PwdDialog::onCancel);
}

void PwdDialog::setFile(const QString &file)
{
    Label1->setWordWrap(true);
    Label1->setText(QStringLiteral("请在下面的方框中填入数据库文件\n") + file + QStringLiteral("\n的密码："));
    setWindowTitle(QStringLiteral("请输入密码：") + QFileInfo(file).fileName());
    // The label now wraps over three lines, so the fixed size from the constructor would cut it
    // off without this refit.
    setFixedSize(sizeHint().expandedTo(QSize(320, 0)));
}

void PwdDialog::onOk()
{
    // Trimming means a password of blanks only counts as empty.
    password_ = Textpwd->text().trimmed();
    if (password_.isEmpty()) {
        prompter().warn(QStringLiteral("密码输入错误"), QStringLiteral("密码输入为空！"));
        // Returning without accept() keeps the dialog open for another try.
        return;
    }
    accept();
}

void PwdDialog::onCancel()
{
    // Cleared so that password() reads empty after 取消, whatever an earlier 确定 stored.
    password_.clear();
    reject();
}

}  // namespace qv
