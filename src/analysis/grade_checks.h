// Checks made before 成绩分析, 刷新总分 and 生成统计表 write anything: the
// course list of kcinfo against the columns of xscj, and scores that cannot
// take part in a single-precision total. A refusal leaves xscj as it was.
#pragma once

#include <QString>
#include <QStringList>

namespace qv {

class Database;

// The columns of xscj that are not courses and that no course may be named
// after: 学号, 姓名, 班级, 总分, 考号, the two rank columns of the analysis
// tables, and the names the engine keeps for a row's own number.
QStringList fixedGradeColumns();

// The first disagreement between a course list (kcinfo order) and the
// columns of xscj, as one sentence to show; empty when they agree. A course
// without a name, a course listed twice (names compared as the engine
// compares column names), a course named after a fixed column, or a course
// without its column in xscj.
QString courseListProblem(const QStringList &courses, const QStringList &gradeColumns);

// Throws DbError with that sentence (3265 for a missing column, 0 for the
// others; 3078 when xscj itself is missing).
void checkCourseList(Database &db, const QStringList &courses);

// What is told when a score cannot be counted into a total (too large for a
// single-precision column, or a number too large to hold at all, "1e400"),
// and when the scores of one student add up to more than a total can hold.
QString unfitScoreText(const QString &number, const QString &name, const QString &course, const QString &score);
// The same for a stored number (an infinite one reads as 无穷大).
QString unfitScoreText(const QString &number, const QString &name, const QString &course, double score);
QString unfitTotalText(const QString &number, const QString &name);

}  // namespace qv
