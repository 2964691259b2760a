// The analysis window 学生成绩分析: builds the analysis tables, shows them for
// the grade or one class, the single-subject rankings, finds a student,
// colours the scores, edits the score bands and exports the tables.
#pragma once

#include "analysis/band_settings.h"
#include "state/table_query.h"
#include "ui/window_flow.h"

#include <QVariantList>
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

class BusyBanner;
class Database;
class DataGrid;

class Frmcjfx : public QWidget {
    Q_OBJECT
public:
    explicit Frmcjfx(QWidget *parent = nullptr);
    ~Frmcjfx() override;

    // Grids: students of the view, statistic rows of the view, score bands.
    DataGrid *TDBGrid1, *TDBGrid3, *TDBGrid2;

    // 请选择要分析的项目
    QGroupBox *Frame1;
    QCheckBox *Check1, *Check2, *Checkndz, *Checkzgf, *Checkzdf, *Check7, *Check8, *Check5, *Check6, *Checkdfrs,
        *Checkdfl, *Check9, *Checkfsdfb, *Check3, *Check4;
    QLineEdit *Text1;
    QLabel *Label3, *Label2, *Labelfsdsz;
    QPushButton *Command1;

    // 请选择要查看的项目 (single-subject ranking)
    QGroupBox *Frame3;
    QLabel *Label4[2];
    QComboBox *Combo1, *Combo2;
    QCheckBox *Checkdk;
    QLineEdit *Textdk;
    QLabel *Label6[2];
    QPushButton *Command7;

    // 请选择要查看的班级
    QGroupBox *Frame2;
    QLabel *Label1[3] = {};
    QComboBox *cmbCombo1;
    QCheckBox *Checkbj, *Check2bhy;
    QLineEdit *Textbj;
    QPushButton *Command4, *Commandyjdc;

    QCheckBox *Checktcxs, *Checkps;
    QWidget *Frame4;
    QLabel *Labeljl;

    // Find
    QPushButton *Commandfind;
    QGroupBox *Framefind;
    QRadioButton *Optionxh, *Optionxm;
    QLineEdit *Textxh, *Textxm;
    QPushButton *Commandcha, *Commandgb;

    // Other windows and common commands
    QPushButton *Command5, *Commandmcd, *Commandxdxs, *Commandcjzs, *commandwzf, *Commanddjfz, *Command8, *Command2, *Command12,
        *Command11, *Commandexcel, *Commandprintpreview, *Commandhelp, *Commandjsq;
    QPushButton *Commandjtb, *Commandljs;  // 进退步, 临界生: windows beside this one
    BusyBanner *Framezt;

    // 分数段分布设置
    QGroupBox *Framefsdfb;
    QLabel *Label7[6] = {};
    QComboBox *Combo3;
    QLineEdit *Textqj, *Textmin, *Textmax;
    QLabel *Label9, *Label10, *Label8;
    QPushButton *Command3, *Command6, *Command9, *Commanddelall, *Commandreset, *Command14, *Command13, *Command15,
        *Command10;
    QCheckBox *Checkjs, *Check10;

    // Window state (the exit flag lives in the window registry).
    bool GridClicked = false;      // student grid
    bool BandGridClicked = false;  // band grid

    // The table and filter last shown, for export and print.
    struct View {
        TableQuery query;  // analysis table shown ("级名次", "3", "语文单科成绩排名") and its filters
        QString kind;      // "查看统计" or "单科成绩排名"
        QString course;    // course of a single-subject view
        QString caption;   // caption of the student grid
        bool empty() const { return query.empty(); }
    };
    View ViewSource;

    // Commands (the buttons call these).
    void generateTables();      // 生成统计表
    void showStats();           // 查看统计
    void showSingleSubject();   // 查看单科成绩排名
    void findStudent();         // 确定 of the find frame
    void closeFind();           // 关闭 of the find frame
    void exportView();          // 导出为EXCEL文件
    void printView();           // 打印/预览
    void exportAll();           // 一键导出
    void backToMain();          // 返回前页

    // Band settings frame.
    void openBandFrame();       // click on 设置
    void closeBandFrame();      // 关 闭
    void bandCourseChosen();    // a course chosen in Combo3
    void bandAdd();             // 新加入
    void bandModify();          // 修改
    void bandDelete();          // 删除
    void bandClearAll();        // 清空右表设置
    void bandReset();           // 复位自动设置
    void bandExport();          // 导出为EXCEL文件 of the band grid
    void bandPrint();           // 打印2/预览

    // The commands that need the analysis tables.
    void enableAnalysisCommands(bool on);
    // The first row of the student grid that is a statistic row (the grid's
    // row count when there is none); cells from there on are never coloured.
    int highlightEnd() const { return highlightEnd_; }

protected:
    void closeEvent(class QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(class QShowEvent *event) override;

private:
    void buildUi();
    void buildBandFrame();
    void load();
    void connectCommands();
    // Shows the combined view (两表合一).
    void showCombined();
    // Points the student grid at a view and records it; false when its table is missing.
    bool showView(const View &view, bool statistics);
    // 突出显示 ticked or unticked by the user.
    void highlightToggled(bool on);
    // Unticks 突出显示 before a view change (no refresh of its own when `refresh` is false).
    void untickHighlight(bool refresh);
    void applyHighlight();
    void setCombined(bool on);
    void chooseFindKind();
    // Red (and bold) caption of 分数段分布 / red italic 设置, or their usual look.
    void emphasiseBandLinks(bool box, bool label);
    void rowChanged(int row);
    // 共N行，第M行 for the student grid as it is now.
    void showRowCount();
    void bandRowChanged(int row);
    void showBands(const QString &course = {});
    // The band inputs checked for 新加入, 修改 or 删除.
    CheckedBand typedBand(BandUse use) const;
    // False (after telling the user what is wrong) when the band cannot be
    // written; `verb` is 添加, 修改 or 删除.
    bool bandIsSound(const CheckedBand &band, const QString &verb);
    void handOver(Win next);
    // Drops the grids' hold on the database before tables are rebuilt.
    void releaseGrids();
    // A message from opening the window: told at once when the window shows,
    // else kept until it has been shown.
    void tellOnShow(bool warning, const QString &text);
    void tellWaitingMessages();

    std::unique_ptr<Database> db_;
    // Messages waiting for the window to appear (warning?, text).
    QList<QPair<bool, QString>> waitingMessages_;
    bool analysed_ = false;
    int highlightEnd_ = 0;
};

}  // namespace qv
