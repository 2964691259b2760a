// The grade notice window 打印学生成绩通知单: the content and the style of
// the notices, the class and the student, the texts printed on them, and
// the prints (简洁式 for a class, 详细型 for a class or student by student).
#pragma once

#include "notices/notices.h"

#include <QDate>
#include <QWidget>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class BusyBanner;
class Database;
class StudentLookup;

class Frmcjd : public QWidget {
    Q_OBJECT
public:
    // `today` decides the term the default notes speak of.
    explicit Frmcjd(QWidget *parent = nullptr, const QDate &today = QDate::currentDate());
    ~Frmcjd() override;

    // 成绩单的成绩内容(第1步)
    QGroupBox *Frame1;
    QRadioButton *Optionsj, *Optionsjwzf, *Optionwzf;
    QCheckBox *Checkmc;
    QPushButton *Commandhelp;

    // 选择成绩单的样式(第2步)
    QGroupBox *Frame2;
    QRadioButton *Option1, *Option2;
    QLabel *Label1, *Label6, *Label3, *Label4, *Label2, *Label5;
    QLabel *Label7[2];
    QLineEdit *Text1, *Text3, *Text4;
    QPlainTextEdit *Text2, *Text5;
    QComboBox *Combo1, *Combo2;
    QPushButton *Command2, *Commandsx, *Command6, *Command1, *Command4;

    QPushButton *Commandbg = nullptr;  // 打印个人成绩报告
    QPushButton *Command7, *Command3;
    StudentLookup *Framesx;
    BusyBanner *Framezt;

    // Window state: a student chosen by 学号选定 is printed alone by the next
    // 打印详细型成绩单; the running position is the next student of the
    // student-by-student print in its driving table.
    bool singleStudent() const { return single_; }
    int runningPosition() const { return position_; }

    // Commands (the buttons call these).
    void classChosen();        // a class chosen in Combo2
    void chooseStudent();      // 学号选定
    void printConcise();       // 打印简洁式成绩单
    void printClassDetailed(); // 一键打印
    void printStudentDetailed();  // 打印详细型成绩单
    void printStudentReports();   // 打印个人成绩报告 (frmcjd_reports.cpp)
    void lookup();             // 学号查询
    void backToAnalysis();     // 回到“成绩分析”页

protected:
    void closeEvent(class QCloseEvent *event) override;

private:
    void buildUi();
    void connectCommands();
    void load();
    void styleChosen();
    void contentChosen();
    void lookupChosen(const QString &klass, const QString &number);
    notices::Content content() const;
    // The open connection, opened again when it was let go; nullptr (told) when it cannot be.
    Database *database();
    // The class analysis table of Combo2's class, which the student shown and
    // the student chosen by number come from; false (told) when it is missing.
    bool readClassTable(notices::NoticeClass &out);
    // Shows its first student in Text3 and Text4.
    void showFirstStudent();
    // Reads the notices of a class; false when it was refused (told).
    bool loadClass(int classNumber, notices::Content content, notices::NoticeClass &out,
                   const QString &missingText = {});
    // False (told) when the course list is too long for a notice line.
    bool coursesFit();
    // Keeps the notes and the comment in the grade database for the next time.
    void keepTexts();
    // The title box of a print, offering the title typed last time for this
    // kind of print; nullopt when the teacher pressed 取消 (the print stops),
    // an empty text for "no title". A typed title is kept.
    std::optional<QString> askTitle(notices::TitleKind kind, const QString &boxTitle, const QString &prompt,
                                    const QString &klass, const QString &name, const QString &example);

    std::unique_ptr<Database> db_;
    bool single_ = false;
    int position_ = 0;
    QDate today_;
};

}  // namespace qv
