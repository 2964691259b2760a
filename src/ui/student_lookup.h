// The 学号查询 panel: choose a class, then one of its students, and take his
// 学号 with 确定. Shared by the windows that pick a student by number.
#pragma once

#include <QGroupBox>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

namespace qv {

class Database;

class StudentLookup : public QGroupBox {
    Q_OBJECT
public:
    // `database` gives the window's open grade database (nullptr when it has none).
    StudentLookup(std::function<Database *()> database, QWidget *parent = nullptr);

    QLabel *Labelsxxm[2];   // 选择班级： / 选择姓名：
    QComboBox *Combobjsx;   // classes 1 .. 30
    QComboBox *Comboxmsx;   // "学号  姓名" of the chosen class
    QLabel *Labelxhsx;      // the chosen entry
    QPushButton *Commandqdsx, *Commandgbsx;  // 确定, 关闭

    // 学号查询: the class list with `klass` chosen (its students listed), and
    // the panel shown.
    void open(const QString &klass);
    // The 学号 of the chosen entry: its text before the two blanks.
    QString chosenNumber() const;
    // The class chosen in the panel ("3").
    QString chosenClass() const;

Q_SIGNALS:
    // 确定: the class and the 学号 chosen.
    void chosen(const QString &klass, const QString &number);

private:
    void classChosen();
    std::function<Database *()> database_;
};

}  // namespace qv
