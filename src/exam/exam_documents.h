// The printed documents of an examination, laid out on the page writer from
// the tables 考场考号信息 and 登分册: the mark sheet of each course (登分册),
// the seat cards stuck on the desks (考号单), the room list of a class
// (考场信息) and the signs on the room doors (考场号).
//
// The engine behind the exam preparation window's prints and `qorvane-cli
// print … mark-sheets|seat-cards|room-list|door-signs`. No widgets and no
// message boxes: the window asks for the titles and passes them in.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace qv {

class Database;
class PageWriter;

namespace exam {

// One row of 考场考号信息, every value as the text printed.
struct RoomRow {
    QString number, room, studentNumber, name, klass;  // 考号 考场 学号 姓名 班级
};

// One row of 登分册: the columns a mark sheet prints.
struct SheetRow {
    QString number, studentNumber, name, klass;  // 考号 学号 姓名 班级
};

// The rows of 考场考号信息 in seating order (table order): all of them for
// class 0, else those of that class by the one class rule ("3", "03", "3班").
// Throws DbError (3078 when the table is missing).
QVector<RoomRow> readRoomRows(Database &db, int classNumber = 0);
// The rows of 登分册 in seating order. Throws DbError (3078 when missing).
QVector<SheetRow> readSheetRows(Database &db);

// What a document with nothing to print says instead of an empty preview:
// 考场考号信息 without a student (of class `classNumber`, 0 for the whole
// year-group), 登分册 without a student, no course to make a sheet for.
QString noRoomRowsMessage(int classNumber = 0);
QString noSheetRowsMessage();
QString noCoursesMessage();

// The class of a class choice: 0 for 全部 (or "all"), 1 to 30 for a class (by the one
// class rule), -1 when it names neither.
int documentClass(const QString &choice);

// The school and grade named in titles.
struct Names {
    QString school, grade;
};

// The mark sheets of the courses, one part per course (its pages numbered
// from 1), as one document: 44 students a page with the header line on every
// page. With `title` each course's sheet starts with school, grade, course
// and "登分册". Ends the document.
void printMarkSheets(PageWriter &w, const QVector<SheetRow> &rows, const QStringList &courses, bool title,
                     const Names &names);

// The seat cards: 14 to a page. `title` (trimmed; empty for none) heads the
// first page. Ends the document.
void printSeatCards(PageWriter &w, const QVector<RoomRow> &rows, const QString &title);
// The question before the seat cards and the title it offers.
QString seatCardQuestion(const Names &names);
QString seatCardDefaultTitle(const Names &names);

// The room list of a class (class 0: the whole year-group), 40 students a
// page. With `title` it starts with school, grade and "3 班考场信息" (or
// "全年级考场信息"). Ends the document.
void printRoomList(PageWriter &w, const QVector<RoomRow> &rows, int classNumber, bool title, const Names &names);
QString roomListTitle(const Names &names, int classNumber);

// The door signs: one page per room, in the order the rooms first appear,
// with the room's label, the range of its exam numbers and its number of
// students; `heading` (empty for none) at the top of every page. Ends the
// document.
void printDoorSigns(PageWriter &w, const QVector<RoomRow> &rows, const QString &heading);

// One room of the door signs.
struct Room {
    QString label;
    QString firstNumber, lastNumber;  // 考号 of its first and last student
    int students = 0;
};
QVector<Room> roomsOf(const QVector<RoomRow> &rows);

}  // namespace exam
}  // namespace qv
