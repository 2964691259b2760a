// The password window: adds, changes or removes the password of the file
// chosen with the start window's 加密/解密 (PasswordTarget). Reached only
// from the start window and always returns to it.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class FrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit FrmLogin(QWidget *parent = nullptr);

    QLabel *Label3, *Label2, *Label1;
    QLabel *lblLabels[2];
    QLineEdit *oldpassword, *newPassword, *repassword;
    QPushButton *cmdOK, *cmdCancel;

    // 确定
    void apply();
    // 取消
    void cancel();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    // Shows the start window and closes this one.
    void backToStart();
    bool leaving_ = false;
};

}  // namespace qv
