// The analysis engine behind 成绩分析 and 生成统计表: preparing xscj, the
// grade rank table 级名次, one class analysis table per class, the statistic
// rows, the score band count rows and the single-subject ranking tables.
// This header is the entry point the analysis window and qorvane-cli call;
// the work itself lives in one file per concept:
//   preparation.*     成绩分析's preparation of xscj
//   grade_data.*      kcinfo and xscj read once into memory
//   ranking.*         the one rank rule (1, 2, 2, 4), public for every table that ranks
//   statistic_rows.*  the statistic rows and their options
//   bands.*           the score band count rows
//   rank_tables.*     the names of the tables written, and their writing
//
// No widgets and no message boxes here: the analysis window and qorvane-cli
// call these functions and show the outcome themselves.
//
// The run reads xscj, kcinfo and fsdinfo once, ranks and counts in memory and
// writes every derived table in one transaction, so a failure never leaves a
// half-built set of tables behind.
#pragma once

#include "analysis/bands.h"
#include "analysis/preparation.h"
#include "analysis/rank_tables.h"
#include "analysis/statistic_rows.h"
#include "state/global_state.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

namespace qv {

class Database;

// ------------------------------------------------------------------ options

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
    // When !ok: what went wrong, as a sentence to show (nothing was changed),
    // and the DbError number behind it (dberr::FileInUse for a busy file, 0
    // for a refusal of the program's own).
    QString error;
    int errorNumber = 0;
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

// The whole 生成统计表: drops the old analysis tables and builds 级名次, the
// single-subject ranking tables and the class analysis tables with their
// statistic and band count rows. Never throws; see AnalysisResult::ok.
AnalysisResult generateStatistics(Database &db, const AnalysisOptions &options);

}  // namespace qv
