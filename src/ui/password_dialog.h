// The modal password prompt used when opening, importing from or merging a
// database that has a password.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class PwdDialog : public QDialog {
    Q_OBJECT
public:
    explicit PwdDialog(QWidget *parent = nullptr);
    // The trimmed password after 确定; empty after 取消 or closing.
    QString password() const { return password_; }
    // Names the database file the password is for (another exam's file).
    void setFile(const QString &file);

    QLineEdit *Textpwd;
    QPushButton *OKButton;
    QPushButton *CancelButton;
    QLabel *Label1;

private:
    void onOk();
    void onCancel();
    QString password_;
};

}  // namespace qv
