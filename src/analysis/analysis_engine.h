// The analysis engine behind 成绩分析 and 生成统计表: preparing xscj, the
// grade rank table 级名次, one class analysis table per class, the statistic
// rows, the score band count rows and the single-subject ranking tables.
//
// No widgets and no message boxes here: the analysis window and qorvane-cli
// call these functions and show the outcome themselves.
//
// The run reads xscj, kcinfo and fsdinfo once, ranks and counts in memory and
// writes every derived table in one transaction, so a failure never leaves a
// half-built set of tables behind.
#pragma once

#include "state/global_state.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

namespace qv {

class Database;

// ------------------------------------------------------------------ names

namespace analysis {
// Column names of the rank tables and statistic rows.
inline const QString GradeRankTable = QStringLiteral("级名次");  // table, and its grade-rank column
inline const QString ClassRankColumn = QStringLiteral("班名次");
inline const QString GradeRankColumn = QStringLiteral("级名次");
inline const QString BandRowPrefix = QStringLiteral("分数段");   // 姓名 of a band count row: 分数段1 ...
inline const QString BandRowClass = QStringLiteral("人数");      // 班级 of a band count row
// The working table of older versions; dropped by every run when left over.
inline const QString WorkTable = QStringLiteral("临时");
}  // namespace analysis

// "3" for class 3: the class analysis table of that class.
QString classTableName(int classNumber);
// "语文单科成绩排名" for 语文.
QString singleSubjectTableName(const QString &course);
// Every table 生成统计表 drops before it builds: 级名次, the class comparison
// tables, tempcjdb, tempmcddb, the single-subject tables of these courses,
// the class tables 1 .. 30 and a leftover 临时.
QStringList analysisTablesToDrop(const QStringList &courses);

// ------------------------------------------------------------------ options

// Which statistic rows are appended (the option boxes of 请选择要分析的项目).
// A default-constructed value is the window's state at load.
struct StatOptions {
    bool fullMarks = false;       // Check1    "科满分"     -> row 科满分
    bool average = true;          // Check2    "科人平分"   -> row 科人平分
    bool difficulty = false;      // Checkndz  "难度值"     -> row 难度值
    bool maximum = true;          // Checkzgf  "科最高分"   -> row 科最高分
    bool minimum = false;         // Checkzdf  "科最低分"   -> row 科最低分
    bool passCount = false;       // Check7    "科及格人数" -> row 及格人数
    bool passRate = true;         // Check8    "科及格率"   -> row 及格率 %
    bool excellentCount = false;  // Check5    "科优生人数" -> row 优生人数
    bool excellentRate = true;    // Check6    "科优生率"   -> row 优生率 %
    bool lowCount = false;        // Checkdfrs "科低分人数" -> row 低分人数
    bool lowRate = false;         // Checkdfl  "科低分率"   -> row 低分率 %
    bool match = false;           // Check9    "吻合率"     -> rows 有效分, 有效人数, 吻合率 %

    static StatOptions all();
    static StatOptions none();
    // The 姓名 of the statistic rows these options write, in their order.
    QStringList rowNames() const;
};

// The twelve option names in their order, as the window's captions say them
// ("科满分", "科人平分", "难度值", "科最高分", "科最低分", "科及格人数",
// "科及格率", "科优生人数", "科优生率", "科低分人数", "科低分率", "吻合率").
QStringList statOptionNames();
// Reads a list of option names separated by commas (，、 and blanks too).
// Each item may be an option caption above or a row name (及格率, 及格率 %,
// 有效分 ...). Returns false and names the first unknown item in `bad`.
bool parseStatOptions(const QString &list, StatOptions &out, QString *bad = nullptr);

struct AnalysisOptions {
    StatOptions rows;
    // The text of the box 取单科成绩的第 N 名为“有效分” as typed. N is its numeric
    // value taken to a whole number; it is read by every run (the effective
    // scores are always computed, only their rows depend on rows.match).
    // N above the number of scores takes the last one, below 1 the first one.
    QString effectiveText = QStringLiteral("60");
    // 分数段分布: append the band count rows.
    bool bands = true;
    // Classes whose class analysis table is built (1-based, the ClassPresent
    // flags of 成绩分析).
    std::array<bool, MaxClasses + 1> classPresent{};
};

// ------------------------------------------------------------------ results

// Per-course values of the grade (the course order of kcinfo), kept for the
// statistic rows: highest, lowest and effective score.
struct CourseValues {
    QString course;  // course name, or "总分" for the total
    double maximum = 0;
    double minimum = 0;
    double effective = 0;
};

struct AnalysisResult {
    bool ok = false;
    // When !ok: what went wrong, as a sentence to show (nothing was changed).
    QString error;
    // Tables written, in the order they were built: 级名次, the single-subject
    // tables in course order, then the class tables in ascending class order.
    QStringList tables;
    QStringList courses;         // the course list used (kcinfo order)
    QVector<int> classes;        // class numbers whose tables were built
    int students = 0;            // rows of xscj
    int effectiveN = 0;          // the N used (after the rule above)
    int statisticRows = 0;       // statistic rows per table
    int bandRows = 0;            // band count rows per table
    qint64 rowsWritten = 0;      // all rows written into all tables
    QVector<CourseValues> grade; // per course, then "总分"
    // Things the user should know although the run went through, each a
    // complete sentence (for example the band settings that were skipped).
    QStringList messages;
};

// ------------------------------------------------------------------ commands

// Result of the preparation of 成绩分析.
struct PrepareResult {
    bool ok = false;
    QString error;                                  // when !ok (nothing was changed)
    std::array<bool, MaxClasses + 1> classPresent{};  // 1-based
    int students = 0;
    int blanksFilled = 0;  // blank course scores set to 0
};

// 成绩分析's preparation: every blank course score of xscj becomes 0, every
// 总分 the sum of the row's course scores in single precision, and the class
// flags name the classes 1 .. 30 whose 班级 has that numeric value (taken to
// the nearest whole number). One transaction. Does not touch the global state:
// the caller copies classPresent into gs().ClassPresent.
PrepareResult prepareAnalysis(Database &db);

// The class flags of xscj as prepareAnalysis sets them, without changing xscj.
std::array<bool, MaxClasses + 1> classesPresent(Database &db);

// The whole 生成统计表: drops the old analysis tables and builds 级名次, the
// single-subject ranking tables and the class analysis tables with their
// statistic and band count rows. Never throws; see AnalysisResult::ok.
AnalysisResult generateStatistics(Database &db, const AnalysisOptions &options);

}  // namespace qv
