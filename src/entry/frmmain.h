// The main grade window: views of xscj, one student's entry fields, and the
// commands that lead to every other part of the program.
#pragma once

#include "state/table_query.h"
#include "ui/window_flow.h"

#include <QMainWindow>
#include <QVariantList>
#include <functional>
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
struct StudentEntry;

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
    // The view of xscj chosen by the last 查 看 (all of xscj in table order
    // before the first one): what 导出为EXCEL文件 writes.
    TableQuery ViewQuery;
    int RecordNumber = 0;
    bool GridClicked = false;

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
    // When the next window cannot be made, tells the user and stays (false).
    bool handOver(Win next);

    // 查 看: the grid shows the chosen order, optionally one class.
    void browse();
    // Shows Combokc (filled with the courses) for 课程降序, hides it otherwise.
    void updateCourseBox();
    // 第一条, 上一条, 下一条, 最后一条 on the grade cursor.
    void moveFirst();
    void movePrevious();
    void moveNext();
    void moveLast();
    // 添加, 修改, 删除
    void addStudent();
    void modifyStudent();
    void deleteStudent();
    // 成绩分析: prepares xscj and hands over to the analysis window.
    void analyse();
    // 刷新总分, 刷新班级, 清空成绩, 清除所有分析对比表
    void refreshTotalsCommand();
    void refreshClassesCommand();
    void clearGradesCommand();
    void clearAnalysisTablesCommand();
    // Loads the grid's row into the entry fields after a click in the grid.
    void gridRowChanged(int row);
    // 共N行，第M行 for the grid as it is now.
    void showRowCount();
    // The grid shows all of xscj in table order, refreshed.
    void showAllRows();
    // The button whose highlight label has this index.
    QPushButton *highlightButton(int index) const { return highlightButtons_[index]; }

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
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Runs a command's data work on this window's connection behind the busy
    // banner; a failure is told to the user once the banner is gone.
    // True when the work was done.
    bool runDataWork(const std::function<void(Database &)> &work);
    void buildUi();
    void buildMenus();
    void load();
    void connectEntry();
    void emptyEntry();
    // The entry fields of a new student after the last row.
    void prepareNewEntry();
    // Refreshes the grid (switching to all rows first after a delete).
    bool refreshGrid();
    // Row of the grid's view whose 学号 is `number`; its last row when none.
    int gridRowOfNumber(const QString &number);
    // Index of a rowid in the grade cursor, -1 when it is not there.
    int cursorIndexOf(qint64 rowid) const;
    // The student as the entry fields hold it, one score text per course.
    StudentEntry typedStudent() const;
    bool typedScoresRefused(const StudentEntry &entry);
    void showHighlight(int index);
    std::unique_ptr<Database> db_;
    QPushButton *highlightButtons_[24] = {};
    bool allRowsOnRefresh_ = false;
};

}  // namespace qv
