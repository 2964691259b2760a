/*
 * Holds the one process-wide GlobalState and keeps its 1-based course array in step with a
 * database's course table. loadCourses reads the names and stores them; currentCourses falls back
 * to the stored list when there is no connection or reading fails.
 */
#include "state/global_state.h"

#include "state/database.h"
#include "state/numbers.h"
#include "state/schema.h"

namespace qv {

GlobalState &gs()
{
    static GlobalState state;
    return state;
}

QStringList GlobalState::courseList() const
{
    QStringList out;
    // Also bounded by MaxCourses, so a CourseCount set directly beyond the array never reads past
    // its end.
    for (int i = 1; i <= CourseCount && i <= MaxCourses; ++i)
        out << Courses[i];
    return out;
}

void GlobalState::setCourses(const QStringList &names)
{
    CourseCount = 0;
    for (const QString &n : names) {
        if (CourseCount == MaxCourses)
            break;
        Courses[++CourseCount] = n;
    }
}

void GlobalState::markClass(double classValue)
{
    const qint64 n = roundHalfEven(classValue);
    if (n >= 1 && n <= MaxClasses)
        ClassPresent[n] = true;
}

QStringList readCourseNames(Database &db)
{
    QStringList names;
    for (const CourseRecord &course : readCourseTable(db))
        names << course.name;
    return names;
}

QStringList loadCourses(Database &db)
{
    gs().setCourses(readCourseNames(db));
    return gs().courseList();
}

QStringList currentCourses(Database *db)
{
    if (db) {
        try {
            // A DbError leaves the stored list as it was, because setCourses runs only after
            // readCourseNames has returned.
            return loadCourses(*db);
        } catch (const DbError &) {
        }
    }
    return gs().courseList();
}

std::unique_ptr<Database> openCurrent()
{
    return Database::open(gs().DatabasePath, gs().DatabasePassword);
}

}  // namespace qv
