// The main grade window: views of xscj, one student's entry fields, and the
// commands that lead to every other part of the program.
#pragma once

#include <QMainWindow>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class BusyBanner;
class Database;
class DataGrid;

class Frmmain : public QMainWindow {
    Q_OBJECT
public:
    explicit Frmmain(QWidget *parent = nullptr);
    ~Frmmain() override;

    DataGrid *TDBGrid1;
    QLabel *Labelxxnj;
    QGroupBox *Frame1, *Frame2, *Frame3, *Frame4, *Frame5;
    QRadioButton *Optionsx, *Optionxh, *Optionjx, *Optionkcjx;
    QComboBox *Combokc, *Combobj, *Combo1;
    QLabel *Label3, *Label7, *Labjldq, *Labeljl;
    QPushButton *Cmdbrowse;
    QLabel *Label1[4];
    QLineEdit *Textxh, *Textxm;
    QLabel *Label2[20];
    QLineEdit *Text1[20];
    QPushButton *Cmddyt, *Cmdsyt, *Cmdxyt, *Cmdzhyt, *Cmdlr, *Cmdedit, *Cmddel, *Cmdfind, *Command2, *Commandhebin;
    QPushButton *Command10, *Command12, *Commanddelall, *Command13, *Cmdteacher, *Cmdwzf, *Commandxxnj;
    QPushButton *Commandcjfx, *Command5, *Commandexcel, *Commandprintpreview, *Command4, *Command9;
    QLabel *Imagexj, *Imagexj2;
    QCheckBox *Checkps, *Checkjs;
    QLabel *Labelcmdbj[24];
    BusyBanner *Framezt;

    // Window state.
    QString ViewClause;
    int RecordNumber = 0;
    bool GridClicked = false;
    bool ConfirmExit = false;

    // The grade cursor: rowids of xscj in table order and the position in it
    // (-1 before the first row, size() after the last).
    QVector<qint64> cursorRows;
    int cursorPos = -1;

    Database *database() const { return db_.get(); }
    // Fills the entry fields from the xscj row with this rowid.
    void showRow(qint64 rowid);
    // Reloads the grade cursor from xscj in table order.
    void reopenCursor();

    // 回 开始页
    void backToStart();
    // 课程设置
    void openCourseSettings();
    // Shows the next window and closes this one without the exit question.
    void handOver(int next);

    // 导出为EXCEL文件 and 打印 / 预览 of the current view (frmmain_output.cpp).
    void exportToExcel();
    void printPreview();
    // The menu items 一键导出各班成绩分析 and 一键导出各班分析对比 (frmmain_analysis.cpp).
    void exportAllAnalysis();
    void exportAllComparison();
    // 成绩合并: takes the missing scores from a colleague's copy (frmmain_merge.cpp).
    void mergeGrades();

protected:
    void closeEvent(class QCloseEvent *event) override;

private:
    void buildUi();
    void buildMenus();
    void load();
    std::unique_ptr<Database> db_;
};

}  // namespace qv
