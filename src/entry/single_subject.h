// Single-subject entry: one course's score typed for one student after the
// other, walking xscj in table order.
#pragma once

#include "state/table_query.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <optional>

namespace qv {

class Database;

namespace single {

// One row of xscj as the entry fields show it.
struct Student {
    qint64 rowid = 0;
    QVariant examNumber;  // 考号 (Null when the table has no such column)
    QVariant number;      // 学号
    QVariant name;        // 姓名
    QVariant klass;       // 班级
    QVariant score;       // the score in the chosen course
};

// True when xscj has a 考号 column (a database made for a following exam).
bool hasExamNumber(Database &db);

// The columns the grid shows: 考号 (when present), 学号, 姓名, 班级, the course.
QStringList gridColumns(bool withExamNumber, const QString &course);

// The grid's query of xscj for one class ("All": every class), in table
// order. The class is chosen by the one class rule: "3", "03" and "3班" all
// show class 3.
TableQuery gridQuery(const QString &classText);

// The first row of xscj in table order, and the row after `rowid`.
std::optional<Student> firstStudent(Database &db, const QString &course);
std::optional<Student> studentAfter(Database &db, qint64 rowid, const QString &course);

// The row a score typed for the shown student goes to.
struct ScoreTarget {
    enum Kind {
        Row,         // rowid is the row
        NoRow,       // no row carries the number any more
        SeveralRows  // no row has the number as shown, several its numeric form
    };
    Kind kind = NoRow;
    qint64 rowid = 0;
    QString numericForm;  // the numeric form of the shown number
};
// The row shown (`shownRowid`, when it still carries the shown number), else
// the first row in table order whose 学号 is the number as shown, else the
// one row whose 学号 is its numeric form ("0012" -> "12"). Several rows with
// the numeric form are never guessed between.
ScoreTarget findScoreRow(Database &db, const QString &shownNumber, qint64 shownRowid = 0);

// Stores the numeric value of `scoreText` into the course column of a row.
// Throws DbError (3265 for a missing column).
void storeScoreAt(Database &db, const QString &course, qint64 rowid, const QString &scoreText);

// 0-based position of a row in table order.
int tableRowOfRowid(Database &db, qint64 rowid);

// True when the student has no number (Null or blank).
bool hasNoNumber(const Student &s);

}  // namespace single
}  // namespace qv
