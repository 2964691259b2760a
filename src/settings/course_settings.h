// The course settings: kcinfo rows, and rebuilding xscj from them.
#pragma once

#include <QString>
#include <QStringList>

namespace qv {

class Database;

struct CourseMarks {
    double full = 0, pass = 0, excellent = 0, low = 0;
};

// Creates a new grade database file with its empty kcinfo.
void createGradeDatabase(const QString &path);

enum class AddCourse { Added, BadFull, Duplicate, BadName, TooMany };
// Appends a course to kcinfo. `problem` gets the reason for BadName.
AddCourse addCourse(Database &db, const QString &name, const CourseMarks &marks, QString *problem = nullptr);
// Sets the marks of a course; false when there is no such course. Names
// are compared without their trailing blanks ("语文 " stored is 语文).
bool modifyCourse(Database &db, const QString &name, const CourseMarks &marks);
// Deletes every row of the course (trailing blanks ignored as above); false
// when there is none.
bool deleteCourse(Database &db, const QString &name);

// Rebuilds xscj from kcinfo and resets the score bands (完 成).
// New grade database: creates xscj, and with importPending carries the rows
// of TestTable over. Existing one: copies xscj to tempxscj, rebuilds it with
// the new course columns and carries students and scores over by course name.
// The carried-over students get their 总分 over the new courses (blank
// scores stay blank). While TestTable is kept, a course that the old xscj
// did not have takes the scores of the TestTable column of its name.
// Everything runs in one transaction. Returns an empty text when done,
// otherwise the message to show (nothing was changed then).
struct FinishResult {
    bool ok = true;
    bool tableInUse = false;
    QString message;
};
FinishResult finishCourses(Database &db, bool newDatabase, bool importPending);

// The columns of TestTable that hold scores (at least one number) but that
// no course of `courses` takes: their scores would not reach xscj. 学号,
// 考号, 姓名, 性别, 班级, 总分 and 名次 are never counted. Empty when there is
// no TestTable.
QStringList untakenScoreColumns(Database &db, const QStringList &courses);
// The question 完 成 asks before going on without those columns.
QString untakenScoresQuestion(const QStringList &columns);

}  // namespace qv
