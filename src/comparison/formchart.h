// The class comparison chart window 各班成绩分析对比图: one statistic of one
// course for the whole grade and every class, drawn from 各班情况对比.
#pragma once

#include <QWidget>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace qv {

class ChartPanel;
class Database;

class Formchart : public QWidget {
    Q_OBJECT
public:
    explicit Formchart(QWidget *parent = nullptr);
    ~Formchart() override;

    QComboBox *Comboxm, *Combokc;
    QPushButton *Command1, *Cmdcopy, *Commandprint;
    QFrame *Picture1;
    ChartPanel *MSChart1;
    QLabel *Labelz;

    void draw();   // 查看对比图
    void copy();   // 复  制
    void print();  // 打  印

protected:
    void closeEvent(class QCloseEvent *event) override;

private:
    void load();
    std::unique_ptr<Database> db_;
};

}  // namespace qv
