// The state shared by all windows: which grade database is current and how
// it was reached, its password, the course list, and the few flags that one
// window leaves for the next.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <memory>

namespace qv {

class Database;

constexpr int MaxCourses = 20;
constexpr int MaxClasses = 30;
constexpr int MaxImportColumns = 25;

namespace openmode {
constexpr int None = 0;      // no database chosen yet
constexpr int New = 1;       // a new grade database whose courses are still to be set
constexpr int Existing = 2;  // an existing grade database
}  // namespace openmode

struct GlobalState {
    QString DatabasePath;
    int OpenMode = openmode::None;
    QString DatabasePassword;
    int CourseCount = 0;
    std::array<QString, MaxCourses + 1> Courses;        // 1-based; entries above CourseCount are stale
    QString ColumnClause;
    std::array<bool, MaxClasses + 1> ClassPresent{};    // 1-based
    std::array<QString, MaxImportColumns + 1> ImportColumns;  // 1-based
    bool ImportPending = false;
    QString SchoolName;
    QString GradeName;
    QString PasswordTarget;
    bool HasPassword = false;
    QString OldPassword;
    QString NewPassword;
    QString ProgramFolder;

    // The course list Courses(1..CourseCount) as a list.
    QStringList courseList() const;
    // Sets Courses/CourseCount from a list (at most MaxCourses are kept).
    void setCourses(const QStringList &names);
    void clearClassPresent() { ClassPresent.fill(false); }
    // Sets the ClassPresent entry of a class value; values outside 1..30 set nothing.
    void markClass(double classValue);
    // Makes `path` the current database, opened as `mode`. The school and
    // grade names belong to a database: they are cleared until the new one's
    // xxnjinfo names them, so an earlier database's names never reach a title.
    void useDatabase(const QString &path, int mode)
    {
        DatabasePath = path;
        OpenMode = mode;
        SchoolName.clear();
        GradeName.clear();
    }
    // Back to the state of program start.
    void reset() { *this = GlobalState(); }
};

GlobalState &gs();

// Reads the course names of kcinfo in table order.
QStringList readCourseNames(Database &db);
// Rebuilds Courses and CourseCount from kcinfo; returns the list.
QStringList loadCourses(Database &db);
// The course list as kcinfo holds it now (the settings window may have
// changed it since a window opened), loaded as loadCourses does; without a
// connection, or when kcinfo cannot be read, the list last loaded.
QStringList currentCourses(Database *db);
// Opens the current grade database (DatabasePath, DatabasePassword).
std::unique_ptr<Database> openCurrent();

}  // namespace qv
