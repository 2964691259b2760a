// The next-exam preparation window (准备下一次考试): exam rooms and exam
// numbers (考场考号设置), the views of 考场考号信息 and 登分册 by class and
// course, the find of a student's room, the printed documents of an
// examination, the export and grid print, and the grade database of the
// next examination.
#pragma once

#include "exam/exam.h"
#include "exam/exam_documents.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

enum class Win;
class BusyBanner;
class Database;
class PageWriter;
class DataGrid;

class Frmxyc : public QWidget {
    Q_OBJECT
public:
    explicit Frmxyc(QWidget *parent = nullptr);
    ~Frmxyc() override;

    // 考场考号设置
    QGroupBox *Frame3;
    QCheckBox *Checkcj, *Checkxh, *Checksj;
    QRadioButton *Option1, *Option2;
    QLineEdit *Text1;
    QCheckBox *Checkkhqz;
    QLineEdit *Textkhqz;
    QPushButton *Commandkcjd, *Commandjsq;

    // 查看详细选项
    QGroupBox *Frame1;
    QLabel *Label1;
    QComboBox *Combobj;
    QCheckBox *Checkdk;
    QComboBox *Combokc;
    QPushButton *Command7, *Command6, *Commandfind, *Commandhelp;

    // 查找内容
    QGroupBox *Framefind;
    QRadioButton *Optionxh, *Optionxm;
    QLineEdit *Textxh, *Textxm;
    QPushButton *Commandcha, *Commandgb;

    // 自动打印
    QGroupBox *Frame2;
    QPushButton *Command2, *Command9, *Command8, *Commandprintdfc;
    QLabel *Label2;

    QGroupBox *Frame4;
    QPushButton *Commandexcel, *Commandprintpreview, *Command4;
    QPushButton *Command11, *Command12, *Command13;

    DataGrid *TDBGrid1;
    QCheckBox *Checkps;
    BusyBanner *Framezt;

    // The table on view (考场考号信息 or 登分册) and its statement; an empty
    // table when nothing has been viewed.
    struct ViewState {
        QString table;
        TableQuery view;
    };
    const ViewState &viewState() const { return view_; }

    // The random seating of the next generation is drawn from this seed
    // instead of the clock (a seating reproduced on request).
    void setSeed(std::optional<quint64> seed) { seed_ = seed; }

    // Commands (the buttons call these).
    void generate();          // 生成考场考号、登分册
    void showRooms();         // 查看考场考号
    void showMarkSheet();     // 查看登分册
    void find();              // 确定 of the find frame
    void exportView();        // 导出为EXCEL文件
    void printView();         // 打印/预览
    // The rows of 考场考号信息 of a class (0: all) for a print; false (told)
    // when the table is missing or holds none.
    bool readRooms(int classNumber, QVector<exam::RoomRow> &rows);
    void printDoorSigns();    // 打印考场号
    void printSeatCards();    // 打印考号单
    void printRoomList();     // 打印考场信息
    void printMarkSheets();   // 打印各科登分册
    void newDatabase();       // 新建下次的数据库

protected:
    void closeEvent(class QCloseEvent *event) override;
    void showEvent(class QShowEvent *event) override;

private:
    void buildUi();
    void connectCommands();
    void load();
    // The order boxes are one choice: ticking one unticks the others.
    void orderTicked(QCheckBox *box, bool on);
    void findByChosen();
    // The first view, once the window is on the screen.
    void firstView();
    // The open connection, opened again when it was let go; nullptr (told)
    // when it cannot be.
    Database *database();
    // Shows a view in the grid; false when its statement failed.
    bool showView(const QString &table, const TableQuery &view, const QString &caption);
    void enableViewCommands(bool on);
    bool tableExists(const QString &table);
    // The class of Combobj: 0 for 全部, -1 (told) when it names no class.
    int chosenClass();
    exam::Options options() const;
    void handOverTo(Win next);
    // Names of the school and grade for the titles.
    struct TitleNames {
        QString school, grade;
    };
    // An unknown school is left out of the titles.
    TitleNames titleNames();
    // Lays a document out (under the busy banner) and shows it in the
    // preview titled `caption`.
    void showDocument(const QString &caption, const std::function<void(PageWriter &)> &write);

    std::unique_ptr<Database> db_;
    ViewState view_;
    std::optional<quint64> seed_;
    bool firstShown_ = false;
};

}  // namespace qv
