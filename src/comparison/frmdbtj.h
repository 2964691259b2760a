// The class comparison window 各班各科成绩对比表: builds 各班情况对比 (by
// class) and 各班情况对比2 (by item) and shows, exports and prints them.
#pragma once

#include <QWidget>
#include <memory>

class QCheckBox;
class QRadioButton;
class QPushButton;

namespace qv {

class BusyBanner;
class Database;
class DataGrid;

class Frmdbtj : public QWidget {
    Q_OBJECT
public:
    explicit Frmdbtj(QWidget *parent = nullptr);
    ~Frmdbtj() override;

    QCheckBox *Checkjs, *Checkps;
    QPushButton *Cmdteacher, *Command1, *Commandhelp;
    QRadioButton *Optionbj, *Optionxm;
    QPushButton *Command2, *Commandtjt, *Commandmcd;
    QPushButton *Commandexcel, *Commandprintpreview, *Commandhbdc;
    QPushButton *Command5, *Command6;
    DataGrid *TDBGrid1;
    BusyBanner *Framezt;

    // Commands (the buttons call these).
    void build();          // 生成各班对比表
    void showTable();      // 查看表
    void exportTable();    // 导出为EXCEL文件
    void printTable();     // 打印 / 预览
    void exportMerged();   // 合并导出对比表
    void backToAnalysis(); // 回 成绩分析页

protected:
    void closeEvent(class QCloseEvent *event) override;

private:
    void buildUi();
    void connectCommands();
    void load();
    // The table 查看表 shows now.
    QString chosenTable() const;
    // Binds the grid to a table; false when it is missing.
    bool bind(const QString &table);
    void enableOutputs(bool on);
    Database *database();

    std::unique_ptr<Database> db_;
    QString shown_;  // the table the grid shows (empty: none)
};

}  // namespace qv
