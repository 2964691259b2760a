// The tables every grade database holds, with their columns, declared types
// and order, and the default score bands.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace qv {

class Database;

namespace tbl {
inline const QString xscj = QStringLiteral("xscj");
inline const QString kcinfo = QStringLiteral("kcinfo");
inline const QString fsdinfo = QStringLiteral("fsdinfo");
inline const QString xxnjinfo = QStringLiteral("xxnjinfo");
inline const QString tempxscj = QStringLiteral("tempxscj");
inline const QString TestTable = QStringLiteral("TestTable");
}  // namespace tbl

// Marker in 学号 of a statistic row.
inline const QString StatMark = QStringLiteral("******");

QString kcinfoCreateSql();
QString fsdinfoCreateSql();
QString xxnjinfoCreateSql();
// xscj: 学号 text(20), 姓名 text(10), 班级 text(12), one single column per course, 总分 single.
QString xscjCreateSql(const QStringList &courses);

// One row of kcinfo: a course with its full score and marks.
struct CourseRecord {
    QString name;
    double full = 0, pass = 0, excellent = 0, low = 0;  // numeric values (Null is 0)
};
// The course table: the rows of kcinfo in table order. Every reader of the
// course list goes through this. Throws DbError (3078 without kcinfo).
QVector<CourseRecord> readCourseTable(Database &db);

// The school and grade names of the first row of xxnjinfo.
struct SchoolRecord {
    QString school, grade;
};
// nullopt when xxnjinfo is missing or empty.
std::optional<SchoolRecord> readSchoolRecord(Database &db);

// Why a course name cannot be a column of xscj, or an empty text when it can.
// `existing` are the courses already set.
QString courseNameProblem(const QString &name, const QStringList &existing);

// Writes the default score band rows into fsdinfo (which must exist): for
// each course of kcinfo in table order bands 1..6 from its full score, then
// the same six rows for 总分 from the sum of the full scores.
void writeDefaultBands(Database &db);
// Drops and recreates fsdinfo with the default band rows.
void resetBands(Database &db);

}  // namespace qv
