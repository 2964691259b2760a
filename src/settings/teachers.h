// The teacher assignments: table `teacher`, one row per class with the name
// of the teacher of each course.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace qv {

class Database;

namespace tbl {
inline const QString teacher = QStringLiteral("teacher");
}

// Widths of the teacher table's columns.
constexpr int TeacherClassWidth = 12;
constexpr int TeacherNameWidth = 8;

// "create table teacher(班级 text(12), <course> text(8) ...)" for these courses.
QString teacherCreateSql(const QStringList &courses);

// Makes the table ready for the courses: creates it when it is missing, and
// adds a text(8) column for every course that has none (a course set after
// the table was made). One unit of work. `created` says whether the table was
// new; `added` lists the columns added to an existing table.
struct TeacherTableReady {
    bool created = false;
    QStringList added;
};
TeacherTableReady prepareTeacherTable(Database &db, const QStringList &courses);

// One row of the table as the window shows it.
struct TeacherRow {
    qint64 rowid = 0;
    QString cls;        // 班级 as stored
    QStringList names;  // one per course; empty when blank or without a column
};

// The rowids of the table in table order.
QVector<qint64> teacherRowids(Database &db);
std::optional<TeacherRow> readTeacherRow(Database &db, qint64 rowid, const QStringList &courses);
// The first row whose 班级 equals the class text.
std::optional<TeacherRow> findTeacherRow(Database &db, const QString &cls, const QStringList &courses);

// Why a class or one of the typed names cannot be stored (too long for its
// column), or an empty text. Class and names are taken trimmed.
QString teacherInputProblem(const QString &cls, const QStringList &courses, const QStringList &names);

// 添加: appends a row with the trimmed class and trimmed names. Courses
// without a column are left out. False (nothing written) when the class has
// a row already.
bool addTeacherRow(Database &db, const QString &cls, const QStringList &courses, const QStringList &names);

// 修改: rewrites the row of the trimmed class.
enum class TeacherModify { Modified, NoTable, NoRow, NoColumn };
struct TeacherModifyResult {
    TeacherModify outcome = TeacherModify::Modified;
    QString column;  // the course without a column (NoColumn)
};
TeacherModifyResult modifyTeacherRow(Database &db, const QString &cls, const QStringList &courses,
                                     const QStringList &names);

// 删除: deletes every row of the class; the number of rows deleted.
int deleteTeacherRows(Database &db, const QString &cls);

}  // namespace qv
