// The 等级赋分 window: chooses the courses to convert, runs the conversion
// into table 赋分 and shows, exports and prints it; 等级设置 opens the
// settings of the levels beside it.
#pragma once

#include <QWidget>
#include <memory>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace qv {

class BusyBanner;
class Database;
class DataGrid;

class Frmdjfz : public QWidget {
    Q_OBJECT
public:
    explicit Frmdjfz(QWidget *parent = nullptr);
    ~Frmdjfz() override;

    QListWidget *Listkc;  // the courses, ticked to convert
    QLabel *Labelsm, *Labjg;
    QPushButton *Cmdrun, *Cmdset, *Commandexcel, *Commandprintpreview, *Cmdhelp, *Cmdclose;
    QCheckBox *Checkps;
    DataGrid *TDBGrid1;

    // The ticked courses, in list order.
    QStringList chosenCourses() const;
    void run();  // 开始赋分

protected:
    void closeEvent(class QCloseEvent *event) override;

private:
    void showTable();
    std::unique_ptr<Database> db_;
    BusyBanner *Framezt = nullptr;
};

}  // namespace qv
