// The 等级赋分 settings window: edits the levels of fzinfo (等级, 比例,
// 赋分上限, 赋分下限) and stores them only when they can be used.
#pragma once

#include "analysis/level_scores.h"

#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;
class QTableWidget;

namespace qv {

class Database;

class Frmfzsz : public QWidget {
    Q_OBJECT
public:
    explicit Frmfzsz(QWidget *parent = nullptr);
    ~Frmfzsz() override;

    QTableWidget *Gridfz;
    QLabel *Labelsm;
    QPushButton *Cmdadd, *Cmddel, *Cmddefault, *Cmdsave, *Cmdhelp, *Cmdclose;

    void addRow();       // 添加一行
    void deleteRow();    // 删除一行
    void restoreDefaults();  // 恢复默认
    bool save();         // 保存: true when stored

    // The levels as the table shows them now.
    QVector<levels::LevelRule> typed() const;

protected:
    void closeEvent(class QCloseEvent *event) override;

private:
    void showRules(const QVector<levels::LevelRule> &rules);
    std::unique_ptr<Database> db_;
    bool changed_ = false;
};

}  // namespace qv
