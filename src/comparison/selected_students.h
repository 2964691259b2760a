// Selected students (特定几个学生成绩对比): a few students of the current
// examination, picked by number, collected in tempcjdb (their rows of
// 级名次) and charted side by side. The engine behind the student comparison
// window; no widgets here.
#pragma once

#include "output/chart_data.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace qv {

class Database;

namespace picked {
inline const QString Table = QStringLiteral("tempcjdb");
}  // namespace picked

// The columns tempcjdb has for this course list: 学号, 姓名, 班级, the
// courses, 总分, 级名次.
QStringList pickedColumns(const QStringList &courses);
QString pickedTableSql(const QStringList &courses);
// Makes tempcjdb when it is missing. One whose columns are not those of the
// course list (the courses changed since it was made) is made again, empty.
// True when the table was made or made again.
bool ensurePickedTable(Database &db, const QStringList &courses);

// The number a typed 学号 is kept and removed by: the numeric form of a
// number ("00123" -> "123"), any other text as typed (trimmed).
QString pickedNumber(const QString &typed);

enum class PickProblem {
    None,
    EmptyNumber,  // nothing typed
    NoRankTable,  // 级名次 is missing
    NotFound,     // no student of 级名次 has the number
    Duplicate,    // the student is in tempcjdb already
    Database,     // the database failed (`error`)
};

struct PickResult {
    PickProblem problem = PickProblem::None;
    QString number;  // the number as kept (pickedNumber)
    QString error;   // Database: number:description
    bool ok() const { return problem == PickProblem::None; }
};

// 选定: finds the student in 级名次 (by the number as typed, then by its
// numeric form) and appends his row to tempcjdb, after the students picked
// before.
PickResult pickStudent(Database &db, const QStringList &courses, const QString &typed);
QString pickProblemText(const PickResult &r);

// 删除: removes the student whose kept number is pickedNumber(typed).
// Returns the rows removed (0 when none matched). Throws DbError.
int removePicked(Database &db, const QString &typed);
// 清空: removes every student. Throws DbError.
void clearPicked(Database &db);

// The chart: one row per student in table order, labelled with 姓名; one
// column per course, then 总分 and 级名次 when asked for.
// Stale: the table was made for another course list (the courses changed
// while the window stayed open).
enum class PickedChartProblem { None, Missing, Empty, Stale };
// Throws DbError when a column is missing.
ChartData pickedChart(Database &db, const QStringList &courses, bool total, bool gradeRank,
                        PickedChartProblem *problem = nullptr);
QString pickedChartProblemText(PickedChartProblem problem);

}  // namespace qv
