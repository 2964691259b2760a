// The rank-segment window (各班名次段分布对比): the ranges of grade rank to
// count, the table of counts per class (tempmcddb) and its chart.
#pragma once

#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class BusyBanner;
class ChartPanel;
class DataGrid;
class Database;

class Formmcd : public QWidget {
    Q_OBJECT
public:
    explicit Formmcd(QWidget *parent = nullptr);
    ~Formmcd() override;

    QCheckBox *Check2;         // 年级前
    QLineEdit *Textxh;         // N
    QCheckBox *Check1[5];      // 年级第 … (0 .. 3), 年级倒数第 (4)
    QLineEdit *Text1[5], *Text2[5];
    QPushButton *Commandxdxs;  // 选定
    QLabel *Label2;            // the tie rule
    QComboBox *Combo1;         // the range the chart shows
    QRadioButton *Option1, *Option2;  // 条状图, 折线图
    QPushButton *Command1;     // 生成对比图
    QFrame *Picture1;
    ChartPanel *MSChart1;
    QLabel *Labelz;
    DataGrid *TDBGrid1;
    QPushButton *Commandexcel, *Commandprintpreview, *Cmdcopy, *Commandhelp, *Commandcjfx;
    QCheckBox *Checkps;
    BusyBanner *Framezt;

    // Commands (the buttons call these).
    void choose();      // 选定
    void drawChart();   // 生成对比图
    void exportTable(); // 导出为EXCEL文件
    void printTable();  // 打印/预览 上表
    void copyChart();   // 复制上图

protected:
    void closeEvent(class QCloseEvent *event) override;

private:
    void buildUi();
    void load();
    Database *database();
    QStringList courses();
    void showTable();

    std::unique_ptr<Database> db_;
    bool asking_ = false;  // 关 闭 pressed: the close asks first
};

}  // namespace qv
