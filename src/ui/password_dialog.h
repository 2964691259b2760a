// The modal password prompt used when opening, importing from or merging a
// database that has a password.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace qv {

class PwdDialog : public QDialog {
    Q_OBJECT
public:
    explicit PwdDialog(QWidget *parent = nullptr);
    // The trimmed password after 确定; empty after 取消 or closing.
    QString password() const { return password_; }

    QLineEdit *Textpwd;
    QPushButton *OKButton;
    QPushButton *CancelButton;

private:
    void onOk();
    void onCancel();
    QString password_;
};

}  // namespace qv
