// The position-score window 位置分或等次的统计分析: converts the scores into
// position values (生成换算表), adds totals, ranks, class tables and counts
// (生成统计), compares the classes (生成对比统计) and shows the tables in
// several orders.
#pragma once

#include "positions/positions.h"
#include "state/global_state.h"

#include <QWidget>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class BusyBanner;
class Database;
class DataGrid;

class Formwzf : public QWidget {
    Q_OBJECT
public:
    explicit Formwzf(QWidget *parent = nullptr);
    ~Formwzf() override;

    DataGrid *TDBGrid1;

    // 位置分(等次)统计
    QGroupBox *Frame1;
    QPushButton *Cmdwzfsz, *Cmdscwzf, *Commandtj, *Commandhelp;
    QCheckBox *Checkzf, *Checkmc, *Checkbj;
    QCheckBox *Check1[3];
    QLineEdit *Text1[3];

    // 请选择要查看的项目
    QGroupBox *Frame2;
    QComboBox *Combobj, *Combokc;
    QRadioButton *Optionxh, *Optionjx, *Optionsx, *Optionkcjx, *Optionzfjx, *Optionzfsx;
    QCheckBox *Checkwzf, *Checkwzfbj;
    QPushButton *Cmdwzfck;

    // 各班位置分分布对比统计查看
    QGroupBox *Frame3;
    QCheckBox *Checkjs;
    QPushButton *Cmdteacher, *Commanddb, *Commandckdb;

    // 选择操作
    QGroupBox *Frame4;
    QPushButton *Commandexcel, *Commandprintpreview, *Commandcjfx, *Commandexit;
    QCheckBox *Checkps;
    BusyBanner *Framezt;

    // The classes found by the last 生成统计 of this window (kept here: the
    // program's own class flags belong to 成绩分析 and 生成统计表).
    std::array<bool, MaxClasses + 1> ClassPresent{};

    // The query the grid shows, for export and print.
    PositionView Current;

    // Commands (the buttons call these).
    void convert();       // 生成换算表
    void statistics();    // 生成统计
    void compare();       // 生成对比统计
    void showCompare();   // 查看对比统计
    void showView();      // 查看
    void exportView();    // 导出为EXCEL文件
    void printView();     // 打印/预览
    void backToAnalysis();  // 回成绩分析页

protected:
    void closeEvent(class QCloseEvent *event) override;

private:
    void buildUi();
    void connectCommands();
    void load();
    // False when the grid cannot read the query (a table or column missing).
    bool display(const PositionView &view);
    // The view the window's class, table and order options choose.
    PositionViewChoice chosenView() const;
    // A whole table in its own order.
    bool displayTable(const QString &table, const QString &caption);
    // The grid lets go of the tables and the window takes a fresh connection.
    // Reloads the course list too, and the course box with it.
    bool renewConnection();
    // The course box from the course list; the course shown stays when it is still there.
    void fillCourses();
    void countBoxesClicked();
    void positionBoxesClicked();
    void orderChosen(QRadioButton *option);

    std::unique_ptr<Database> db_;
};

}  // namespace qv
