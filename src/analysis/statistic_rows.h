// The statistic rows 生成统计表 appends below the students of 级名次 and of
// every class table (科满分, 科人平分, 及格率 % ...): which ones are wanted,
// how a list of them is read (the window's option boxes, qorvane-cli's
// --rows), and how their values are counted.
#pragma once

#include "analysis/grade_data.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <vector>

namespace qv {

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

namespace analysis {

// The marks of kcinfo for the statistic rows: per course, and their sums
// for the 总分 column.
struct Marks {
    QVector<CourseMark> course;  // per course, course order
    float sumFull = 0, sumPass = 0, sumExc = 0, sumLow = 0;
};
Marks marksOf(const QVector<CourseMark> &courses);

// The highest and lowest value of each score column over some rows.
struct ScopeValues {
    std::vector<double> maximum, minimum;  // per score column
};

// Highest and lowest non-blank value of each score column over some rows; 0 when none.
ScopeValues maxMin(const GradeData &g, const std::vector<int> &rows);

// The statistic rows of one scope (the whole grade, or one class) in the
// order of the options. `scope` lists the rows counted (for the whole
// grade every row of xscj, for a class its students); `mm` holds the scope's highest and
// lowest values, `effective` the grade's effective score per score column,
// and `effectiveN` the rank the effective scores were taken from (for the
// 班级 of the 有效分 row: the rank used, not the one typed).
std::vector<OutRow> statisticRows(const GradeData &g, const std::vector<int> &scope, const Marks &marks,
                                  const ScopeValues &mm, const std::vector<double> &effective,
                                  const StatOptions &options, int effectiveN);

}  // namespace analysis

}  // namespace qv
