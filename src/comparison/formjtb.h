// The 进退步 window: the grade rank of every student now against an earlier
// exam (the table 进退步 with each class's and the grade's summary), viewed
// by class and ordered by 进退, exported and printed. Opened beside the
// analysis window.
#pragma once

#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QCheckBox;

namespace qv {

class BusyBanner;
class DataGrid;
class Database;

class Formjtb : public QWidget {
    Q_OBJECT
public:
    explicit Formjtb(QWidget *parent = nullptr);
    ~Formjtb() override;

    QLabel *Labelsc;  // 上次考试的成绩数据库：
    QLineEdit *Textpath;
    QPushButton *Commandpath;  // 文件路径
    QLabel *Labelbc;           // 本次: the current file
    QPushButton *Command1;     // 生成进退步表
    QLabel *Labelbj, *Labelpx;
    QComboBox *Combobj;  // all, 1 .. 30
    QComboBox *Combopx;  // the order of the students
    DataGrid *TDBGrid1;
    QCheckBox *Checkps;
    QPushButton *Commandexcel, *Commandprintpreview, *Commandhelp, *Commandcjfx, *Commandexit;
    BusyBanner *Framezt;

    // Commands (the buttons call these).
    void choosePath();    // 文件路径
    void buildTable();    // 生成进退步表
    void showTable();     // the view of the class and order chosen
    void exportTable();   // 导出为EXCEL文件
    void printTable();    // 打印/预览
    void backToAnalysis();  // 回 成绩分析页

protected:
    void closeEvent(class QCloseEvent *event) override;

private:
    void buildUi();
    void connectCommands();
    void load();
    Database *database();

    std::unique_ptr<Database> db_;
    bool askOnClose_ = false;
};

}  // namespace qv
