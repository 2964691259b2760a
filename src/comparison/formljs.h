// The 临界生 window: the students near a cut line of the total (a score, or
// the total of a place of the grade rank) with their distance to the line
// and weakest courses, and each class's count above and below it; viewed by
// class, exported and printed. Opened beside the analysis window.
#pragma once

#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class BusyBanner;
class DataGrid;
class Database;

class Formljs : public QWidget {
    Q_OBJECT
public:
    explicit Formljs(QWidget *parent = nullptr);
    ~Formljs() override;

    QRadioButton *Optionfs;  // 按分数线
    QLineEdit *Textfs;
    QRadioButton *Optionmc;  // 按名次
    QLineEdit *Textmc;
    QLabel *Labelsx;  // 上下各
    QLineEdit *Textsx;
    QLabel *Labelm;  // 名
    QPushButton *Command1;  // 生成临界生表
    QLabel *Labelxx;        // what the line is
    QLabel *Labelbj;
    QComboBox *Combobj;  // all, 1 .. 30
    DataGrid *TDBGrid1;
    QCheckBox *Checkps;
    QPushButton *Commandexcel, *Commandprintpreview, *Commandhelp, *Commandcjfx, *Commandexit;
    BusyBanner *Framezt;

    void buildTable();      // 生成临界生表
    void showTable();       // the view of the class chosen
    void exportTable();     // 导出为EXCEL文件
    void printTable();      // 打印/预览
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
