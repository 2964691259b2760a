// The find window: finds students by number or by name, lists the matches
// in the main window's grid (table tempfind) and shows the first one in the
// main window's entry fields.
#pragma once

#include <QWidget>
#include <memory>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class Database;

class Frmfind : public QWidget {
    Q_OBJECT
public:
    explicit Frmfind(QWidget *parent = nullptr);
    ~Frmfind() override;

    QGroupBox *Frame1;
    QRadioButton *Optionxh, *Optionxm;
    QLineEdit *Text1, *Text2;
    QPushButton *Command1;

    // 查找 (also Enter in the visible text box).
    void search();

protected:
    void closeEvent(class QCloseEvent *event) override;

private:
    void openConnection();
    std::unique_ptr<Database> db_;
};

}  // namespace qv
