// The course settings window: edits kcinfo and, at 完 成, rebuilds xscj.
#pragma once

#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class Database;
class DataGrid;

class Frmcjkc : public QWidget {
    Q_OBJECT
public:
    explicit Frmcjkc(QWidget *parent = nullptr);
    ~Frmcjkc() override;

    QLabel *Labeldr, *Label3, *Label2, *Labdbrow;
    QGroupBox *Frame1;
    QComboBox *Combo1;
    QCheckBox *Check1, *Checkps;
    QLineEdit *Text2, *Text3;
    QLabel *Label1[4];
    QLineEdit *Text1[4];
    QPushButton *Command1, *Command3, *Command4, *Command2, *Cmdcancel;
    QPushButton *Commandexcel, *Commandprintpreview, *Commandjsq, *Commandhelp;
    DataGrid *TDBGrid1;

    bool GridClicked = false;

    void addCourse();      // 录入
    void modifyCourse();   // 修改
    void deleteCourse();   // 删除课程
    void finish();         // 完 成
    void cancel();         // 取 消
    // Recomputes the three marks from the full score.
    void recomputeMarks();

protected:
    void closeEvent(class QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    void refreshGrid();
    void loadGridRow(int row);
    void handOverToMain();
    // A new database that cannot be made: says why and goes back to the
    // start window.
    void cannotCreate(const QString &why);
    void handOverToStart();
    std::unique_ptr<Database> db_;
    bool leaving_ = false;
};

}  // namespace qv
