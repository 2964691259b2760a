// The position-score settings window: edits the conversion rules in wzfinfo.
#pragma once

#include "settings/position_rules.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class Database;
class DataGrid;

class Frmwzf : public QWidget {
    Q_OBJECT
public:
    explicit Frmwzf(QWidget *parent = nullptr);
    ~Frmwzf() override;

    QGroupBox *Frame1, *Framedb, *Framedf;
    QRadioButton *Option1, *Option2;
    QComboBox *Combokc;
    QLabel *Label1[4] = {};  // Label1(3) "请选定课程"
    QLabel *Label7, *Labjl, *Labelsm;
    QPushButton *Cmddelall, *Cmdcopy;
    QLineEdit *Textb, *Textwzfb;        // percentage: share, value
    QLineEdit *Textd, *Textg, *Textwzf;  // score range: lower, upper, value
    QPushButton *Cmdlr, *Cmdedit, *Cmddel, *Commandjsq, *Cmdhelp;
    DataGrid *TDBGrid1;
    QCheckBox *Checkps;
    QPushButton *Commandexcel, *Commandprintpreview, *Cmdclose;

    bool GridClicked = false;

    void addRule();       // 添加
    void modifyRule();    // 修改
    void deleteRule();    // 删除
    void deleteAll();     // 整表删除
    void copyToOthers();  // 复制到其他课程
    void closeChecked();  // 关闭

protected:
    void closeEvent(class QCloseEvent *event) override;

private:
    void load();
    void rebind();
    void updateCount();
    void loadGridRow(int row);
    void selectMethod(bool percentage);
    RuleInput typed() const;
    QWidget *field(RuleRefusal::Box box) const;
    std::unique_ptr<Database> db_;
};

}  // namespace qv
