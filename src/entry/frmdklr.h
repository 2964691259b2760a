// The single-subject entry window: pick a course, then type that course's
// score for one student after the other, pressing Enter after each.
#pragma once

#include "entry/single_subject.h"

#include <QWidget>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class Database;
class DataGrid;

class Frmdklr : public QWidget {
    Q_OBJECT
public:
    explicit Frmdklr(QWidget *parent = nullptr);
    ~Frmdklr() override;

    QLabel *Label1[5];
    QComboBox *Combo1, *Combo2;
    QLineEdit *Textkh, *Textxh, *Textxm, *Textfenshu;
    QLabel *Label2, *Label3, *Labeljl;
    QPushButton *Commandadd, *Commandbrowse, *Commandfinish, *Commandhelp;
    QCheckBox *Checkps, *Checkjs;
    DataGrid *TDBGrid1;

    bool HasExamNumber = false;
    bool GridClicked = false;

    // 录 入 (also Enter in the score box).
    void storeScore();
    // 浏 览; also what choosing a course or a class does (without the message).
    void browse(bool announce = true);
    // 完 成
    void finish();

    Database *database() const { return db_.get(); }

protected:
    void closeEvent(class QCloseEvent *event) override;

private:
    void load();
    QString course() const;
    void showStudent(const single::Student &s);
    void loadGridRow(int row);
    // Points the grid at xscj for the course, filtered by class unless "All".
    void setGridStatement(const QString &classText);
    void refreshGrid();
    // The row counter under the grid: rows, and the current row when there is one.
    void showRowCount();
    std::unique_ptr<Database> db_;
    // The row whose student the fields show (0 when none): 录 入 writes to it
    // while it still carries the number shown, so students sharing a number
    // each get their own score.
    qint64 shownRowid_ = 0;
};

}  // namespace qv
