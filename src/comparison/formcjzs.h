// The grade trend window 学生成绩发展走势: one student chosen by 学号 (第1步),
// his rows of up to five earlier exams and of this one gathered into
// tempcjzs (第2步), and the trend of one item drawn as a line (第3步).
#pragma once

#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class BusyBanner;
class ChartPanel;
class DataGrid;
class Database;
class StudentLookup;

class Formcjzs : public QWidget {
    Q_OBJECT
public:
    explicit Formcjzs(QWidget *parent = nullptr);
    ~Formcjzs() override;

    static constexpr int Exams = 5;

    QLabel *Labelxh;  // 被研究学生学号：
    QLineEdit *Textxh;
    QPushButton *Commandxdxs;  // 选定
    QLabel *Labelxsxx;
    QPushButton *Commandsx;  // 学号查询
    StudentLookup *Framesx;
    QCheckBox *Check1[Exams];
    QPushButton *Commandpath[Exams];
    QLineEdit *Textpath[Exams];
    QCheckBox *Checkbc;
    QLabel *Labelbc;
    QPushButton *Command1;  // 生成走势图表
    QLabel *Labelxm;        // 研究项目：
    QComboBox *Comboxm;
    QPushButton *Commandckt;  // 查看图
    ChartPanel *MSChart1;
    DataGrid *TDBGrid1;
    QPushButton *Commandexcel, *Commandprintpreview, *Cmdcopy, *Commandprint;
    QPushButton *Commandhelp, *Commandcjfx, *Commandexit;
    QCheckBox *Checkps;
    BusyBanner *Framezt;

    // The student 选定 confirmed (the 学号 as typed then, and his name);
    // empty until a student was found.
    QString chosenNumber() const { return chosen_; }
    QString chosenName() const { return name_; }

    // Commands (the buttons call these).
    void chooseStudent();       // 选定
    void choosePath(int exam);  // 文件路径
    void linkExams();           // 生成走势图表
    void showChart();           // 查看图
    void exportTable();         // 导出为EXCEL文件
    void printTable();          // 打印/预览
    void copyChart();           // 复制左图
    void printChart();          // 打印左图
    void backToAnalysis();      // 回 成绩分析页
    void lookup();              // 学号查询

protected:
    void closeEvent(class QCloseEvent *event) override;

private:
    void buildUi();
    void connectCommands();
    void load();
    // The open connection, opened again when it was let go; nullptr (told) when it cannot be.
    Database *database();
    void showTable();
    // False (told) when no chart has been drawn yet.
    bool chartShown();

    std::unique_ptr<Database> db_;
    QString chosen_, name_;
    bool askOnClose_ = false;
};

}  // namespace qv
