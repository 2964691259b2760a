// The selected-students comparison window (特定几个学生成绩对比): students
// picked by number into tempcjdb, and their scores charted side by side.
#pragma once

#include <QWidget>
#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class ChartPanel;
class DataGrid;
class Database;
class StudentLookup;

class Formxddb : public QWidget {
    Q_OBJECT
public:
    explicit Formxddb(QWidget *parent = nullptr);
    ~Formxddb() override;

    QLabel *Label1;            // 被研究学生学号：
    QLineEdit *Textxh;
    QPushButton *Commandxdxs;  // 选定
    QPushButton *Commanddel;   // 删除
    QPushButton *Commandqk;    // 清空
    QPushButton *Commandsx;    // 学号查询
    StudentLookup *Framesx;
    QLabel *Label2;            // the advice on how many students
    QCheckBox *Check1, *Check2;  // 加上“总分”, 加上“年级名次”
    QRadioButton *Option1, *Option2;
    QPushButton *Command1;     // 生成对比图
    QFrame *Picture1;
    ChartPanel *MSChart1;
    QLabel *Labelz;
    DataGrid *TDBGrid1;
    QPushButton *Commandexcel, *Commandprintpreview, *Cmdcopy, *Commandhelp, *Commandcjfx;
    QCheckBox *Checkps;

    // Commands (the buttons call these).
    void choose();       // 选定
    void remove();       // 删除
    void clearAll();     // 清空
    void drawChart();    // 生成对比图
    void lookup();       // 学号查询
    void exportTable();  // 导出为EXCEL文件
    void printTable();   // 打印/预览 上表
    void copyChart();    // 复制上图

protected:
    void closeEvent(class QCloseEvent *event) override;

private:
    void buildUi();
    void load();
    Database *database();
    QStringList courses();
    void showTable();
    void clearChart();
    void rowClicked(int row);

    std::unique_ptr<Database> db_;
    bool asking_ = false;  // 关 闭 pressed: the close asks first
};

}  // namespace qv
