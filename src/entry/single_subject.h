// Single-subject entry: one course's score typed for one student after the
// other, walking xscj in table order.
#pragma once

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

// The where/order tail of the grid over xscj for one class ("All": every class)
// and its parameters. Text equality ignores trailing blanks.
struct GridFilter {
    QString tail;
    QVariantList params;
};
GridFilter gridFilter(const QString &classText);

// The first row of xscj in table order, and the row after `rowid`.
std::optional<Student> firstStudent(Database &db, const QString &course);
std::optional<Student> studentAfter(Database &db, qint64 rowid, const QString &course);

// Stores the numeric value of `scoreText` into the course column of the
// first row (table order) whose 学号 is the shown number, or, failing that,
// its numeric form ("0012" -> "12"). Returns the rowid written, nullopt when
// no row carries that number. Throws DbError (3265 for a missing column).
std::optional<qint64> storeScore(Database &db, const QString &course, const QString &shownNumber,
                                 const QString &scoreText);

// 0-based position, in table order, of the first row whose 学号 is `number`;
// -1 when there is none.
int tableRowOfNumber(Database &db, const QString &number);

// True when the student has no number (Null or blank).
bool hasNoNumber(const Student &s);

}  // namespace single
}  // namespace qv
