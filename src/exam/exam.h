// Next-exam preparation (准备下一次考试): exam rooms and exam numbers, the
// mark sheet 登分册, what the window shows of them, and the grade database of
// the next examination.
//
// The engine behind the exam preparation window and `qorvane-cli exam` /
// `qorvane-cli next`. No widgets and no message boxes here: the window reads
// its controls, passes the texts as typed, and shows the message of the
// result.
#pragma once

#include "state/table_query.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace qv {

class Database;

namespace exam {

inline const QString MarkSheet = QStringLiteral("登分册");
inline const QString RoomTable = QStringLiteral("考场考号信息");
inline const QString WorkTable = QStringLiteral("tempkcjd");

// ---------------------------------------------------------------- generation

// How the students are seated, room after room.
enum class Order {
    None,    // nothing chosen: refused
    Total,   // 按成绩序: highest 总分 first, equal totals in table order
    Number,  // 按学号序: 学号 compared as text ("10" before "2"), equal numbers in table order
    Random,  // 随机: a uniform random order drawn from `seed`
};

struct Options {
    Order order = Order::Total;
    // The room size as typed ("30" for 默认为每考场30人); a positive whole number.
    QString roomSize = QStringLiteral("30");
    // The exam number prefix as typed, or empty for none: 1 to 5 digits, not
    // beginning with 0 ("0123" is refused).
    bool usePrefix = false;
    QString prefix;
    // The random order is drawn from this seed (the window takes the clock).
    quint64 seed = 0;
};

enum class Problem {
    None,
    NoOrder,          // no seating order chosen
    BadPrefix,        // the prefix is not 1 to 5 digits, or begins with 0
    BadRoomSize,      // the room size is not a positive whole number
    TooManyForPrefix, // more than 9,999 students with a prefix
    NoGradeTable,     // xscj is missing
    CourseMissing,    // a course of kcinfo is no column of xscj (named in `courses`)
    Database,         // a statement failed; the previous tables are kept
};

struct GenerateResult {
    Problem problem = Problem::None;
    QString error;     // Database: the engine's "number:description"
    QStringList courses;  // CourseMissing: the courses of kcinfo that xscj lacks, in kcinfo order
    int students = 0;  // rows written to 登分册
    int rooms = 0;
    bool ok() const { return problem == Problem::None; }
    // The message box of the outcome (title and text), success included;
    // `order` picks the success message of the random order.
    QString title(Order order) const;
    QString message(Order order) const;
};

// True when 考场考号信息 holds a seating that is neither in student-number
// order nor in order of the totals of xscj: a random seating, which a new
// generation would replace by another (the window asks first). False when
// the table is missing or holds fewer than two students.
bool seatingLooksRandom(Database &db);
// The question before a random seating is replaced ("操作询问").
QString replaceRandomSeatingQuestion();

// The prefix as a number, or -1 when it is refused ("2019" -> 2019; "0123",
// "0", "", "abc", "123456", "1.5", "-3" -> -1).
int parsePrefix(const QString &typed);
// The room size as a number, or -1 when it is not a positive whole number
// ("30", " 48 " -> 30, 48; "0", "", "abc", "-3", "2.5" -> -1). A size larger
// than any year-group is taken as one room for everybody.
int parseRoomSize(const QString &typed);

// The exam number of the n-th student in seating order (n from 1).
QString examNumber(int n, int prefix);
// "第3考场": the room of the k-th student in seating order (k from 0).
QString roomLabel(int k, int roomSize);

// Checks the options and xscj, then, in one transaction, drops and rebuilds
// 登分册, 考场考号信息 and tempkcjd. Every refusal comes before anything is
// dropped; a failure rolls everything back, so the previous tables stay.
GenerateResult generate(Database &db, const Options &options);

// ---------------------------------------------------------------- views

// The course columns of 登分册, between 班级 and 总分, in their order; empty
// when the table is missing.
QStringList markSheetCourses(Database &db);

// 查看考场考号: 考场考号信息 of one class (by the one class rule), or all
// rows for class 0, in seating order.
TableQuery roomView(int classNumber);
// 查看登分册: 登分册 of one class (0 for all), every column, or only 考号,
// 学号, 姓名, 班级 and `course` when a course is given. A course that is not a
// course column of 登分册 gives an empty query (see markSheetCourses).
TableQuery markSheetView(Database &db, int classNumber, const QString &course = {});

// 查找学生: the rows of 考场考号信息 of one student, by 学号 (the number as
// typed first, then its numeric form: "007" finds "7") or by 姓名 (trimmed).
// An empty query when nobody matches. Throws DbError when 考场考号信息 is
// missing (check it first: noRoomTableMessage).
enum class FindBy { Number, Name };
TableQuery findStudent(Database &db, FindBy by, const QString &typed);

// The messages of the views and the find ("操作提示").
QString noRoomTableMessage();    // 考场考号信息不存在，…
QString noMarkSheetMessage();    // 登分册 不存在，…
QString notFoundMessage(FindBy by);
QString badCourseMessage(const QString &course);

// ---------------------------------------------------------------- next database

enum class NextProblem {
    None,
    TargetExists,    // the chosen file exists: it is left untouched
    NoMarkSheet,     // 登分册 is missing
    CoursesDiffer,   // the course columns of 登分册 are not the courses of kcinfo
    Database,        // creating or copying failed; the new file is removed
};

struct NextResult {
    NextProblem problem = NextProblem::None;
    QString error;   // Database: the engine's "number:description"
    // The tables written to the new file, in order (after a failed copy: those
    // written before it, in the file that was then removed).
    QStringList copied;
    bool ok() const { return problem == NextProblem::None; }
    // The message box of the outcome; the success text names `target`.
    QString title() const;
    QString message(const QString &target) const;
};

// Makes the grade database of the next examination at `target`: a plain file
// (no password) holding kcinfo, fsdinfo, teacher, wzfinfo and xxnjinfo (those
// present) and 登分册 as xscj, with their declared types and rows in order.
// The current database is only read.
NextResult createNextDatabase(Database &source, const QString &target);

}  // namespace exam
}  // namespace qv
