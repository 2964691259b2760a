// 等级赋分: the raw scores of chosen courses turned into assigned scores by
// level, as the 3+1+2 examinations of the provinces do it.
//
// The levels are kept in table fzinfo (等级, 比例, 赋分上限, 赋分下限), one row
// per level from the highest to the lowest. A course is converted over every
// student with a score: ranked by raw score (1, 2, 2, 4), a student of rank r
// among n falls in the first level k with r ≤ round-half-up(n × the shares of
// levels 1..k / 100), so tied students share a level; inside a level whose
// students run from Y1 (lowest) to Y2 (highest) and whose range is T1–T2 the
// assigned score is T1 + (Y − Y1)(T2 − T1)/(Y2 − Y1) rounded half up (T2 when
// Y2 = Y1). The arithmetic is exact on the decimal scores. A blank score
// stays blank. The result is table 赋分.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace qv {

class Database;

namespace tbl {
inline const QString fzinfo = QStringLiteral("fzinfo");
inline const QString levelScores = QStringLiteral("赋分");
}  // namespace tbl

namespace levels {

// One level of fzinfo, as typed (the share a decimal text, the range whole numbers).
struct LevelRule {
    QString level;  // 等级: A, B …
    QString share;  // 比例 in percent: "15", "12.5"
    QString upper;  // 赋分上限 T2
    QString lower;  // 赋分下限 T1
};

// A 15 % 100–86, B 35 % 85–71, C 35 % 70–56, D 13 % 55–41, E 2 % 40–30.
QVector<LevelRule> defaultRules();

// The most characters of a level name.
constexpr int LevelWidth = 4;

// Why a set of levels cannot be used, in the words the windows show; empty
// when it can: at least one level; every name given, at most four
// characters and different from the others; every share a number above 0,
// the shares adding up to exactly 100; every bound a whole number from 0 to
// 1000, the upper not below the lower; ranges falling from level to level
// without overlapping (a level's lower bound above the next one's upper).
QString checkRules(const QVector<LevelRule> &rules);

// fzinfo in table order; the default levels when the table is missing or
// empty. Throws DbError.
QVector<LevelRule> readRules(Database &db);
// True when fzinfo exists and has rows.
bool hasStoredRules(Database &db);
// Replaces the rows of fzinfo (made when missing) with these, in one unit of
// work, after checking them: the refusal (checkRules) when they cannot be
// used, nothing written then. Throws DbError.
QString writeRules(Database &db, const QVector<LevelRule> &rules);

// ---------------------------------------------------------------- conversion

// One course converted: a level index and an assigned score per student, in
// the order the raw scores were given; nullopt for a blank score.
struct CourseLevels {
    std::vector<std::optional<int>> level;  // index into the rules
    std::vector<std::optional<qint64>> assigned;
    QVector<int> counts;                    // students per level
    int scored = 0;                         // students with a score
};

// The rule applied to the raw scores of one course (decimal texts, an empty
// text a blank score). The rules must pass checkRules.
CourseLevels convertCourse(const QStringList &rawScores, const QVector<LevelRule> &rules);

struct CourseSummary {
    QString course;
    QVector<int> counts;  // per level of `levels`
    int scored = 0;
};

struct AssignResult {
    QString error;  // empty when table 赋分 was written
    int students = 0;
    QStringList levels;  // the level names, highest first
    QVector<CourseSummary> courses;
    bool ok() const { return error.isEmpty(); }
};

// Converts the chosen courses of xscj (kcinfo's courses, in kcinfo's order
// whatever the order chosen) and writes table 赋分 in one unit of work:
// 学号, 姓名, 班级; per converted course its raw score, "<课程>等级" and
// "<课程>赋分"; then 赋分总分 (assigned scores of the converted courses, raw
// scores of the others) and 赋分级名次. Rows in the order of xscj, without
// statistic rows. A course not in kcinfo, no course chosen, or levels that
// fail checkRules are refused with a message and nothing is written. Throws
// DbError when the database fails.
AssignResult assignLevelScores(Database &db, const QStringList &courses);

// "化学：A 15 人，B 35 人，C 35 人，D 13 人，E 2 人（共 100 人有成绩）".
QString summaryText(const AssignResult &result, const CourseSummary &course);

}  // namespace levels
}  // namespace qv
