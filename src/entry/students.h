// The students of xscj as the main window enters them: checking a new
// student, adding one, finding one by the number as shown, changing and
// deleting one, and reading rows back. Plain data in, outcomes out: the
// window says what they mean.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace qv {

class Database;

// A student as typed into the entry fields (blanks around each text are
// dropped by the functions below).
struct StudentEntry {
    QString number;      // 学号 as typed
    QString name;        // 姓名
    QString klass;       // 班级, stored as typed
    QStringList scores;  // one score text per course of the course list, in its order
};

// Why a new student cannot be added, in the order the fields are checked.
enum class NewStudentCheck { Ok, NoClass, NoNumber, NumberNotNumeric, NoName };
NewStudentCheck checkNewStudent(const StudentEntry &entry);

// A row of xscj found by a typed student number.
struct StudentMatch {
    qint64 rowid = 0;  // 0 when no row has the number
    QString number;    // the number it was looked up by last: as shown when found so, else the numeric form
};
// The first row of xscj in table order whose 学号 (trailing blanks ignored)
// is the typed number as shown ("0012" is its own student), else the first
// with its numeric form ("00012" finds "12").
StudentMatch findStudentByNumber(Database &db, const QString &typed);

struct AddedStudent {
    enum Kind { Added, NumberExists };
    Kind kind = Added;
    qint64 rowid = 0;  // the new row, or the row that has the number already
    QString number;    // the number stored: the numeric form of the typed one, every digit kept
};
// Adds the student after the last row of xscj: class, number, name, the
// score of each course xscj has a column for (a course listed twice is
// written once) and 总分 when xscj has it. A number already there, as shown
// or in its numeric form, adds nothing. The entry must pass checkNewStudent.
AddedStudent addStudent(Database &db, const StudentEntry &entry, const QStringList &courses);

// Writes the entry into the row: 学号 = number, name, class, the course
// scores xscj has columns for and 总分.
void updateStudent(Database &db, qint64 rowid, const QString &number, const StudentEntry &entry,
                   const QStringList &courses);

// Deletes every row whose 学号 and 姓名 are these (trailing blanks ignored);
// returns how many went.
int deleteStudent(Database &db, const QString &number, const QString &name);

// The score texts as stored: each in single precision (a text without a
// number counts 0), and their total summed in floats in course order.
QVariantList storedScores(const QStringList &texts, double *total = nullptr);

// The rowids of xscj in table order.
QVector<qint64> studentRowids(Database &db);
// The values of one row of xscj by column name; empty when the row is gone.
QHash<QString, QVariant> readStudentRow(Database &db, qint64 rowid);

}  // namespace qv
