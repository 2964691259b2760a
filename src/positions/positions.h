// Position scores (位置分) and grade levels (等次): the engine behind the
// position-score window and `qorvane-cli positions`.
//
//   生成换算表    convertPositions():      位置分 and 位置分2 from 级名次, the
//                                          single-subject rankings and wzfinfo
//   生成统计      positionStatistics():    totals, ranks, 位置分3, the per-class
//                                          tables "3班位置分" and the rows that
//                                          count chosen values
//   生成对比统计  positionComparison():    位置分对比, the classes side by side
//
// Every command checks what it needs before it changes anything, and writes
// its tables in one transaction: a refusal or a failure leaves the tables of
// the previous run as they were. No widgets and no message boxes here.
#pragma once

#include "state/all_choice.h"
#include "state/global_state.h"
#include "state/table_query.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <array>

namespace qv {

class Database;

namespace positions {
inline const QString ConversionTable = QStringLiteral("位置分");
inline const QString PositionTable = QStringLiteral("位置分2");
inline const QString RankedTable = QStringLiteral("位置分3");
inline const QString ComparisonTable = QStringLiteral("位置分对比");
inline const QString RulesTable = QStringLiteral("wzfinfo");
inline const QString PositionSuffix = QStringLiteral("位置分");      // 语文 -> 语文位置分
inline const QString TotalColumn = QStringLiteral("位置分总分");
inline const QString RankColumn = QStringLiteral("位置分名次");
inline const QString GradeRankColumn = QStringLiteral("年级名次");
inline const QString ClassRankColumn = QStringLiteral("班名次w");
inline const QString ItemColumn = QStringLiteral("项目");
// Longest position value the conversion tables hold (their text(6) columns).
constexpr int MaxValueLength = 6;
}  // namespace positions

// "3班位置分" for class 3.
QString classPositionTableName(int classNumber);
// Every table the conversion rebuilds or drops: 位置分, 位置分2, 位置分3,
// the per-class tables 1 .. 30 and 位置分对比.
QStringList positionTablesToDrop();

// Why these courses cannot be converted: a course whose name is also a
// column the position tables add (学号, 总分, 年级名次, 位置分总分 …) or
// another course's position column (语文 beside 语文位置分). Empty when none.
QString positionCourseProblem(const QStringList &courses);

// What stopped a command before anything changed.
enum class PositionProblem {
    None,
    Analysis,    // an analysis table of 生成统计表 is missing or out of date
    Rules,       // wzfinfo is missing, or holds a value that cannot be stored
    Conversion,  // 位置分 / 位置分2 are missing or do not match: 生成换算表 first
    Courses,     // a course name that collides with the tables' own columns
    Database,    // the database failed (nothing was changed)
};

struct PositionResult {
    bool ok = false;
    PositionProblem problem = PositionProblem::None;
    // When !ok: what is missing or wrong, as a sentence (the window and the
    // CLI add which command builds it), and the DbError number of a failure.
    QString error;
    QString missingTable;  // the table that is missing, when one is
    int errorNumber = 0;
    // Notes the user should see although the command went through.
    QStringList messages;
};

// A result that stops: the problem, what is wrong, the table that is missing
// when one is, and the DbError number of a failure.
template <class Result>
Result refusal(PositionProblem problem, const QString &text, const QString &table = {}, int errorNumber = 0)
{
    Result r;
    r.problem = problem;
    r.error = text;
    r.missingTable = table;
    r.errorNumber = errorNumber;
    return r;
}

// ------------------------------------------------------------------ 生成换算表

struct ConversionResult : PositionResult {
    QStringList courses;   // course list used (kcinfo order)
    bool percentage = false;  // 定比 (else 定分)
    int rows = 0;          // rows of 位置分 (students and statistic rows)
    int students = 0;      // rows of 位置分2
    int valuesGiven = 0;   // position values written
};
ConversionResult convertPositions(Database &db);

// ------------------------------------------------------------------ 生成统计

struct PositionStatOptions {
    bool totals = true;   // 计算位置分的总分
    bool ranks = true;    // 统计年级位置分名次
    bool classes = true;  // 统计分班情况
    // The values counted (位置分(或等次)分布人数), as typed; each gives one
    // distribution row, in this order. At most three in the window.
    QStringList counts;
};

struct PositionStatsResult : PositionResult {
    QStringList courses;      // the courses of 位置分2
    int students = 0;
    QVector<int> classes;     // classes whose table was built
    // The class-present flags of this run (never the program's own flags).
    std::array<bool, MaxClasses + 1> classPresent{};
};
PositionStatsResult positionStatistics(Database &db, const PositionStatOptions &options);

// ------------------------------------------------------------------ 生成对比统计

struct PositionCompareResult : PositionResult {
    int rows = 0;
    QVector<int> classes;
    bool teacherTableMissing = false;
    QVector<int> classesWithoutTeachers;
};
// With `teachers`, each class section ends with the class's row of the
// teacher table. The messages of a missing teacher table (once) or of a
// class the teacher table lacks (one per class) are in `messages`.
PositionCompareResult positionComparison(Database &db, bool teachers);

// ------------------------------------------------------------------ views

// What the view command shows.
struct PositionViewChoice {
    QString klass = AllChoice;  // 全部 (or "all") or a class number
    enum Order { Number, TotalDesc, TotalAsc, CourseDesc, ScoreDesc, ScoreAsc } order = TotalDesc;
    QString course;             // for CourseDesc
    bool positionsOnly = false; // 只显示位置分: 位置分2 instead of 位置分
    bool classTable = false;    // 使用统计后的分班表 (with a class chosen)
};
struct PositionView {
    TableQuery query;  // its table is the table shown
    QString caption;
};
PositionView positionView(const PositionViewChoice &choice);
// The view with the class tables' stored column 班名次w shown as 班名次 (the
// column keeps its stored name for the notices and for files made earlier).
// A view of another table, or not of the form positionView makes, is
// returned as it is. Throws DbError.
PositionView showingClassRank(Database &db, PositionView view);

}  // namespace qv
