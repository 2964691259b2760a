// Maintenance of the student grade table xscj: totals, classes taken from the
// student numbers, clearing the scores, and removing the derived tables.
// Every function runs its rows in one transaction: a failure part-way leaves
// xscj as it was before.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace qv {

class Database;

// The courses of the list that are columns of xscj, in course order.
QStringList gradeCourseColumns(Database &db, const QStringList &courses);

// 刷新总分: every Null course score becomes 0 and 总分 the sum of the course
// scores in single precision. Returns the number of rows. Refuses (DbError,
// nothing written) a course list that disagrees with xscj, and a score or a
// sum of scores too large for a single-precision total, naming the student.
// With `blanksStay` a Null score counts 0 in the total but stays Null (the
// totals after the course columns changed: a new course is not entered yet).
int refreshTotals(Database &db, const QStringList &courses, bool blanksStay = false);

// The class taken from a student number: the `width` characters from the
// 1-based position `start` (fewer at the end, none beyond it), read by the
// numeric-value rule and rounded. `start` must be at least 1.
qint64 classFromNumber(const QString &number, int width, int start);

struct ClassRefresh {
    int rowsChanged = 0;
    // A row with a Null 学号 stopped the run; the rows before it keep their
    // new class, that row and the rows after it their old one.
    bool stoppedAtNullNumber = false;
};
// 刷新班级: 班级 of every row from its student number (see classFromNumber),
// stored as decimal text ("05" gives "5").
ClassRefresh refreshClasses(Database &db, int width, int start);

// The derived tables, in the order they are dropped: 级名次 and the class
// comparisons, the single-subject rankings of the courses, the class tables
// 1..30 with their position tables, then the working and exam tables.
QStringList derivedTables(const QStringList &courses);
// Drops those of them that exist; a table that cannot be dropped (in use) is
// left and named in `left`. Returns the tables dropped.
QStringList dropDerivedTables(Database &db, const QStringList &courses, QStringList *left = nullptr);

// 清空成绩: every course score and 总分 become Null (学号, 姓名, 班级 and
// the settings stay), then the derived tables are dropped. Returns the
// number of rows cleared.
int clearGrades(Database &db, const QStringList &courses);

}  // namespace qv
