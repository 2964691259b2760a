// The preparation of 成绩分析: blank course scores become 0, every 总分 the
// sum of its row's course scores, and the classes that have students are
// found. The analysis window and qorvane-cli run it before 生成统计表.
#pragma once

#include "state/global_state.h"

#include <QString>

#include <array>

namespace qv {

class Database;

// Result of the preparation of 成绩分析.
struct PrepareResult {
    bool ok = false;
    QString error;         // when !ok: what went wrong, as a sentence to show (nothing was changed)
    int errorNumber = 0;   // when !ok: the DbError number (dberr::FileInUse for a busy file), 0 for a refusal of the program's own
    std::array<bool, MaxClasses + 1> classPresent{};  // 1-based
    int students = 0;
    int blanksFilled = 0;  // blank course scores set to 0
};

// 成绩分析's preparation: every blank course score of xscj becomes 0, every
// 总分 the sum of the row's course scores in single precision, and the class
// flags name the classes 1 .. 30 whose 班级 has that numeric value (taken to
// the nearest whole number). kcinfo is checked against xscj and every score
// against what a total can hold before anything is written. One
// transaction. Does not touch the global state: the caller copies
// classPresent into gs().ClassPresent.
PrepareResult prepareAnalysis(Database &db);

// The class flags of xscj as prepareAnalysis sets them, without changing xscj.
std::array<bool, MaxClasses + 1> classesPresent(Database &db);

}  // namespace qv
