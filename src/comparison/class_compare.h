// 各班情况对比: the statistic rows of the whole grade (级名次) and of every
// class analysis table side by side, as two tables of texts: 各班情况对比 by
// class and 各班情况对比2 by item. And the data of the class comparison
// chart drawn from 各班情况对比.
#pragma once

#include "output/chart_data.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace qv {

class Database;

namespace compare {

inline const QString ByClass = QStringLiteral("各班情况对比");
inline const QString ByItem = QStringLiteral("各班情况对比2");

// 班级 of the rows.
inline const QString GradeRow = QStringLiteral("全年级");
inline const QString Separator = QStringLiteral("***");
inline const QString BandNote = QStringLiteral("设置说明");
inline const QString TeacherItem = QStringLiteral("任课教师");

struct BuildOptions {
    bool teacherRows = false;  // 在对比表后加上任课教师姓名
};

struct BuildResult {
    bool noGradeTable = false;         // 级名次 is missing: nothing was changed
    bool noTeacherTable = false;       // teacher rows asked for, but there is no teacher table
    QVector<int> withoutTeacher;       // classes (in order) that have no teacher row
    QVector<int> classes;              // the class sections written
    QStringList courses;               // the course columns, in course-list order
    int byClassRows = 0;
    int byItemRows = 0;
};

// 生成各班对比表: reads the course list from kcinfo, then drops and builds
// both tables in one unit of work. Classes are those of the students of
// 级名次 (by the class rule, 1 to 30) whose class analysis table exists.
// When 级名次 is missing nothing is touched (noGradeTable). Throws DbError.
BuildResult buildClassComparison(Database &db, const BuildOptions &options);

// The texts of the window.
QString noGradeTableText();       // 级名次 is missing (title: noGradeTableTitle())
QString noGradeTableTitle();
QString noTeacherRowText(int classNumber);
QString noTeacherTableText();
QString noComparisonTableText();  // 查看表 without the table

// --------------------------------------------------------------- the chart

// The items of the chart: 项目 of the leading 全年级 rows of 各班情况对比.
// Empty when the table is missing or starts with another row.
QStringList chartItems(Database &db);

// The course choices of the chart: the course columns of 各班情况对比, then 总分.
QStringList chartCourses(Database &db);

// The title: school and grade, "各班成绩对比图", two blanks, course, a blank, item.
QString chartTitle(const QString &school, const QString &grade, const QString &course, const QString &item);

// The bars of one item for one course: one bar per row of 各班情况对比 whose
// 项目 is the item (not the band description rows), labelled by its 班级
// (全年级 first, then the classes), valued by the numeric value of its text
// in the course's column. An empty chart when the table is missing; a
// course with no column gives zero bars' values as 0. Throws DbError.
ChartData classChart(Database &db, const QString &item, const QString &course, const QString &title);

}  // namespace compare
}  // namespace qv
