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
// scores stay blank).
// Everything runs in one transaction. Returns an empty text when done,
// otherwise the message to show (nothing was changed then).
struct FinishResult {
    bool ok = true;
    bool tableInUse = false;
    QString message;
};
FinishResult finishCourses(Database &db, bool newDatabase, bool importPending);

}  // namespace qv
