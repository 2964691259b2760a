// The score band count rows of 生成统计表: for every band set in fsdinfo
// (分数段分布设置表), how many students of a scope have a score in it. One
// row per band number, 姓名 分数段N, 班级 人数, a count under each score
// column that has a band of that number.
#pragma once

#include "analysis/grade_data.h"
#include "state/global_state.h"

#include <QString>
#include <QStringList>

#include <array>
#include <string>
#include <vector>

namespace qv {

class Database;

namespace analysis {

inline const QString BandRowPrefix = QStringLiteral("分数段");  // 姓名 of a band count row: 分数段1 ...
inline const QString BandRowClass = QStringLiteral("人数");     // 班级 of a band count row

// One band of one score column: scores s with lo <= s < hi are counted, or
// s == lo when lo and hi are equal (a band of one score).
struct Band {
    int column = 0;     // score index
    int number = 0;     // band number 0..30
    float lo = 0, hi = 0;
    int row = 0;        // index of its count row
};

// The bands of fsdinfo that apply to the courses and 总分.
struct BandPlan {
    std::vector<Band> bands;            // in counting order
    std::vector<std::string> rowNames;  // 分数段N, in the order first met
    QStringList skipped;                // descriptions of the settings that cannot be counted
    bool tableMissing = false;          // fsdinfo does not exist: no band rows at all
};

// Reads fsdinfo in table order and keeps the settings that can be counted
// (band number a whole number 0..30, both limits given); the others are
// described in `skipped`. Throws DbError when fsdinfo cannot be read.
BandPlan planBands(Database &db, const QStringList &courses);

// The band count rows of the whole grade and of each class, counted in one
// pass over xscj: every student row (statistic rows left in xscj are not
// counted) counts for the grade and for its class (by the one class rule).
struct GradeBandRows {
    std::vector<OutRow> grade;
    std::array<std::vector<OutRow>, MaxClasses + 1> classes;  // 1-based
};
GradeBandRows bandRows(const GradeData &g, const BandPlan &plan);

}  // namespace analysis

}  // namespace qv
