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
#include <optional>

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

struct CourseRecord;

// Why a typed score cannot be stored for the course, as the sentence to show;
// nullopt when it can. A blank is allowed (not entered yet); anything else
// must be a plain number from 0 to the course's full marks ("8o", "-3",
// "1e400" and 160 for a 150-mark course are refused). A course without full
// marks only bounds the score below.
std::optional<QString> scoreProblem(const QString &text, const CourseRecord &course);
// The first problem among an entry's scores, one text per course of
// `courses` in its order, judged by the course table.
std::optional<QString> scoresProblem(const QStringList &texts, const QStringList &courses,
                                     const QVector<CourseRecord> &table);
// scoreProblem for a course looked up in kcinfo (trailing blanks ignored).
// Throws DbError.
std::optional<QString> scoreProblem(Database &db, const QString &course, const QString &text);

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
    QString number;    // the number stored: plain digits as typed, anything else by its numeric form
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
