// The start window: chooses the grade database to work on.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

namespace qv {

class BusyBanner;

class Frmks : public QWidget {
    Q_OBJECT
public:
    // Built without a parent, it is a top-level window.
    explicit Frmks(QWidget *parent = nullptr);

    QPushButton *Command1, *Command2, *Commanddr, *Commandcscdr, *Commandpwd, *Command4;
    QLabel *Imagexj, *Imagedk, *Imageexcel, *Imageaccess;
    QLabel *Imagexj2, *Imagedk2, *Imageexcel2, *Imageaccess2;
    QLabel *Label6;
    QTimer *Timer1;
    // The busy banner is of the kind that importFromSheet, importFromDatabase and
    // openExistingGradeDatabase take, each holding it in a BusyScope while they work.
    BusyBanner *Framezt;

    // 新建成绩单
    void newDatabase();
    // 打开原有数据
    void openDatabase();

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QPushButton *> buttons_;
    void allGreen();
};

}  // namespace qv
