// The teacher window: edits the teacher table one class at a time.
#pragma once

#include <QStringList>
#include <QVector>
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

class Frmteacher : public QWidget {
    Q_OBJECT
public:
    explicit Frmteacher(QWidget *parent = nullptr);
    ~Frmteacher() override;

    QGroupBox *Frame2;
    QLabel *Label1[4] = {};  // Label1(2) "班级", Label1(3) "班"
    QComboBox *Combo1;
    QLabel *Label3, *Label7, *Labjldq, *Labjl, *Labeljl;
    QLabel *Label2[20];
    QLineEdit *Text1[20];
    QPushButton *Cmddyt, *Cmdsyt, *Cmdxyt, *Cmdzhyt;
    QPushButton *Cmdlr, *Cmdedit, *Cmddel;
    DataGrid *TDBGrid1;
    QCheckBox *Checkps;
    QPushButton *Commandexcel, *Commandprintpreview, *Cmdwc;

    int RecordNumber = 1;
    bool GridClicked = false;

    void moveFirst();     // 第一条
    void movePrevious();  // 上一条
    void moveNext();      // 下一条
    void moveLast();      // 最后一条
    void addRow();        // 添加
    void modifyRow();     // 修改
    void deleteRow();     // 删除

protected:
    void closeEvent(class QCloseEvent *event) override;

private:
    void load();
    // Reads the rowids again and refreshes the grid.
    void reread();
    void showRow(int index);
    void emptyBoxes();
    QStringList typedNames() const;
    void updateCount();
    std::unique_ptr<Database> db_;
    QStringList courses_;
    QVector<qint64> rows_;
    int pos_ = -1;  // index into rows_ of the row shown
};

}  // namespace qv
