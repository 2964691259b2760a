// 等级赋分: the conversion against a computation of the rule written out
// here on whole hundredths, the checks of the levels, and table 赋分.
#include "analysis/level_scores.h"
#include "state/database.h"
#include "support/fixtures.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <optional>

using namespace qv;
using namespace qv::test;
using levels::LevelRule;

namespace {

// The expected outcome for one row: a level index into the rules and the assigned score. Both are
// empty for a blank raw score.
struct Expected {
    std::optional<int> level;
    std::optional<long long> assigned;
};

// The rule on scores with at most two decimals and shares with at most one:
// rank = 1 + students above; level k is the first whose cumulative share s
// (in tenths of a percent) gives r ≤ floor(n·s/1000 + 1/2); the score
// T1 + (Y−Y1)(T2−T1)/(Y2−Y1) rounded half up, T2 when Y2 = Y1.
std::vector<Expected> byTheRule(const QStringList &raw, const QVector<LevelRule> &rules)
{
    // Rows keep their input positions, so row i of the result matches row i of convertCourse's
    // output.
    const int rows = int(raw.size());
    std::vector<std::optional<long long>> y(static_cast<size_t>(rows));
    long long n = 0;
    for (int i = 0; i < rows; ++i)
        if (!raw[i].isEmpty()) {
            // Scores are kept as whole hundredths, so comparisons and interpolation stay exact
            // integers: "88.5" becomes 8850. Blank strings stay empty and are not counted in n.
            y[size_t(i)] = llround(raw[i].toDouble() * 100);
            ++n;
        }
    std::vector<Expected> out(static_cast<size_t>(rows));
    std::vector<long long> lo(size_t(rules.size()), LLONG_MAX), hi(size_t(rules.size()), LLONG_MIN);
    for (int i = 0; i < rows; ++i) {
        if (!y[size_t(i)])
            continue;
        long long above = 0;
        for (const auto &o : y)
            if (o && *o > *y[size_t(i)])
                ++above;
        // Only strictly higher scores count, so tied scores share a rank. For 98, 97, 95, 95, both
        // 95s get rank 3.
        const long long r = above + 1;
        long long tenths = 0;
        for (int k = 0; k < rules.size(); ++k) {
            // Shares add up in tenths of a percent: "12.5" contributes 125.
            tenths += llround(rules[k].share.toDouble() * 10);
            // The integer form of floor(n·s/1000 + 1/2). For n = 10 and s = 150: (3000 + 1000) /
            // 2000 = 2, so ranks 1 and 2 fall in the first level.
            if (r <= (2 * n * tenths + 1000) / 2000) {
                out[size_t(i)].level = k;
                break;
            }
        }
        // This relies on the shares reaching 100 %, which the test checks with checkRules first.
        // At s = 1000 the bound is (2000n + 1000) / 2000 = n, so the last rank always finds a
        // level.
        const int k = *out[size_t(i)].level;
        // Y1 and Y2 are the lowest and highest scores actually placed in level k, not the level's
        // configured bounds.
        lo[size_t(k)] = std::min(lo[size_t(k)], *y[size_t(i)]);
        hi[size_t(k)] = std::max(hi[size_t(k)], *y[size_t(i)]);
    }
    for (int i = 0; i < rows; ++i) {
        if (!out[size_t(i)].level)
            continue;
        const int k = *out[size_t(i)].level;
        // The bounds are whole numbers, because checkRules refuses fractional bounds.
        const long long t1 = rules[k].lower.toLongLong(), t2 = rules[k].upper.toLongLong();
        // A level whose scores are all equal gives every one of them T2. Five tied 80s all get 100
        // under the defaults.
        if (hi[size_t(k)] == lo[size_t(k)]) {
            out[size_t(i)].assigned = t2;
            continue;
        }
        const long long num = (*y[size_t(i)] - lo[size_t(k)]) * (t2 - t1), den = hi[size_t(k)] - lo[size_t(k)];
        // (2·num + den) / (2·den) rounds num/den half up for non-negative values. For 80.5 in 乙
        // (lowest 40, highest 81, range 41 to 80): num = 4050·39 = 157950 and den = 4100, giving
        // 38.52. That rounds to 39, so the assigned score is 80.
        out[size_t(i)].assigned = t1 + (2 * num + den) / (2 * den);
    }
    return out;
}

// An empty literal stands for a blank score.
QStringList scores(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *s : list)
        out << QString::fromUtf8(s);
    return out;
}

}  // namespace

TEST(LevelScores, ConversionFollowsTheRuleOnTiesBlanksAndOneScoreLevels)
{
    const QVector<LevelRule> defaults = levels::defaultRules();
    // Two levels with halves everywhere: 10 students at 15 % give 1.5 → 2.
    const QVector<LevelRule> halves{{"甲", "15", "100", "81"}, {"乙", "85", "80", "41"}};
    struct Case {
        const char *what;
        QStringList raw;
        QVector<LevelRule> rules;
    };
    const QVector<Case> cases{
        {"ties across the A/B border (ranks 3 and 3 of 20) and blanks",
         scores({"98", "97", "95", "95", "", "90", "88.5", "88", "80", "79", "77", "70", "69.5", "66", "60", "55",
                 "", "50", "45", "41", "30", "12"}),
         defaults},
        {"all tied: every student in A with T2",
         scores({"80", "80", "80", "", "80"}), defaults},
        {"halves in the level borders and the interpolation",
         scores({"100", "99.5", "81", "80.5", "80", "79", "77.75", "60", "41", "40"}), halves},
        {"decimal shares", scores({"9", "8", "7", "6", "5", "4", "3", "2"}),
         QVector<LevelRule>{{"A", "12.5", "100", "90"}, {"B", "37.5", "89", "60"}, {"C", "50", "59", "30"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case must pass checkRules, because byTheRule assumes valid rules.
        ASSERT_EQ(levels::checkRules(c.rules), QString());
        const levels::CourseLevels got = levels::convertCourse(c.raw, c.rules);
        const std::vector<Expected> want = byTheRule(c.raw, c.rules);
        ASSERT_EQ(got.level.size(), size_t(c.raw.size()));
        int scored = 0;
        for (int i = 0; i < c.raw.size(); ++i) {
            SCOPED_TRACE(c.raw[i].toStdString());
            EXPECT_EQ(got.level[size_t(i)], want[size_t(i)].level);
            EXPECT_EQ(got.assigned[size_t(i)], want[size_t(i)].assigned);
            // A level is given exactly when a raw score is present.
            EXPECT_EQ(got.level[size_t(i)].has_value(), !c.raw[i].isEmpty());
            scored += c.raw[i].isEmpty() ? 0 : 1;
        }
        // scored counts the non-blank rows only.
        EXPECT_EQ(got.scored, scored);
    }
    // The cases written out where they matter: the tie at rank 3 of 20 both A
    // (A holds round(3) ranks), 95 the lowest of A: 86.
    const levels::CourseLevels tie = levels::convertCourse(cases[0].raw, defaults);
    EXPECT_EQ(tie.level[2], 0);
    EXPECT_EQ(tie.level[3], 0);
    EXPECT_EQ(tie.assigned[3], 86);
    EXPECT_EQ(tie.assigned[0], 100);
    EXPECT_EQ(tie.counts, (QVector<int>{4, 6, 7, 3, 0}));  // D reaches round(19.6) = 20
    // Y2 = Y1: T2.
    EXPECT_EQ(levels::convertCourse(cases[1].raw, defaults).assigned[0], 100);
    // 10 students, 15 %: 1.5 rounds up to 2 students in 甲; 99.5 is its lowest (81).
    const levels::CourseLevels h = levels::convertCourse(cases[2].raw, halves);
    EXPECT_EQ(h.counts, (QVector<int>{2, 8}));
    EXPECT_EQ(h.assigned[1], 81);
    // 乙 runs from 40 (41) to 81 (80).
    EXPECT_EQ(h.assigned[9], 41);
    // 81 is the highest score in 乙, so it gets 乙's upper bound, 80.
    EXPECT_EQ(h.assigned[2], 80);
}

TEST(LevelScores, LevelChecksRefuseWhatCannotBeUsed)
{
    // Builds the default rules with one row changed by the given edit.
    const auto with = [](int row, auto change) {
        QVector<LevelRule> r = levels::defaultRules();
        change(r[row]);
        return r;
    };
    struct Case {
        const char *what;
        QVector<LevelRule> rules;
        const char *message;  // part of the refusal; "" when accepted
    };
    const QVector<Case> cases{
        {"defaults", levels::defaultRules(), ""},
        {"nothing", {}, "还没有设定任何等级"},
        {"shares 99", with(4, [](LevelRule &r) { r.share = "1"; }), "不是100%"},
        {"shares 100.5", with(4, [](LevelRule &r) { r.share = "2.5"; }), "各等级的比例加起来是100.5%"},
        {"share not a number", with(1, [](LevelRule &r) { r.share = "三十五"; }), "不是一个大于0的数"},
        {"share zero", with(1, [](LevelRule &r) { r.share = "0"; }), "不是一个大于0的数"},
        {"overlap", with(1, [](LevelRule &r) { r.upper = "86"; }), "重叠"},
        {"ascending", with(2, [](LevelRule &r) { r.upper = "95", r.lower = "90"; }), "重叠"},
        {"reversed bounds", with(0, [](LevelRule &r) { r.upper = "80"; }), "上下限颠倒"},
        {"fraction bound", with(0, [](LevelRule &r) { r.lower = "85.5"; }), "整数"},
        {"empty name", with(3, [](LevelRule &r) { r.level = " "; }), "第4行还没有填写等级的名称"},
        {"repeated name", with(3, [](LevelRule &r) { r.level = "A"; }), "等级“A”重复了"},
        {"long name", with(3, [](LevelRule &r) { r.level = "ABCDE"; }), "太长"},
        {"touching ranges", with(1, [](LevelRule &r) { r.lower = "70"; }), "重叠"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString got = levels::checkRules(c.rules);
        // An empty message means the rules must be accepted with no text.
        if (*c.message == 0)
            EXPECT_EQ(got, QString());
        else
            EXPECT_TRUE(got.contains(QString::fromUtf8(c.message))) << got.toStdString();
    }
}

TEST(LevelScores, RulesAreStoredOnlyWhenTheyPass)
{
    Fixture fx;
    auto db = fx.gradeDb("g.mdb", {{"化学"}});
    // With nothing stored, readRules still returns five rules.
    EXPECT_FALSE(levels::hasStoredRules(*db));
    EXPECT_EQ(levels::readRules(*db).size(), 5);
    QVector<LevelRule> three{{"优", "20", "100", "81"}, {"良", "50", "80", "61"}, {"中", "30", "60", "40"}};
    EXPECT_EQ(levels::writeRules(*db, three), QString());
    const QVector<LevelRule> back = levels::readRules(*db);
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back[1].level, "良");
    EXPECT_EQ(back[1].share, "50");
    EXPECT_EQ(back[2].lower, "40");
    three[2].share = "20";
    // The shares now total 90 %, so the write is refused.
    EXPECT_FALSE(levels::writeRules(*db, three).isEmpty());
    // The refused write leaves the three earlier rows in place, 中 at 30 % included.
    EXPECT_EQ(db->rowCount(tbl::fzinfo), 3);
    EXPECT_EQ(levels::readRules(*db)[2].share, "30");
}

TEST(LevelScores, TableHoldsLevelsScoresAndTheAssignedTotal)
{
    Fixture fx;
    auto db = fx.gradeDb("g.mdb", {{"语文"}, {"化学"}, {"生物"}});
    Fixture::addStudent(*db, "1", "甲", "1", {90, 88, 70});
    Fixture::addStudent(*db, "2", "乙", "2", {80, QVariant(), 95});
    Fixture::addStudent(*db, "3", "丙", "1", {70, 60, 95});
    Fixture::addStudent(*db, "******", "科人平分", "", {80, 74, 86});
    Fixture::addStudent(*db, "4", "丁", "2", {QVariant(), 75, QVariant()});
    // The courses are asked for in a different order from kcinfo.
    const levels::AssignResult r = levels::assignLevelScores(*db, {"生物", "化学"});
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // The statistic row is not counted as a student.
    EXPECT_EQ(r.students, 4);
    ASSERT_EQ(r.courses.size(), 2);
    EXPECT_EQ(r.courses[0].course, "化学");  // kcinfo order
    EXPECT_EQ(r.courses[0].scored, 3);
    EXPECT_EQ(levels::summaryText(r, r.courses[0]), "化学：A 0 人，B 2 人，C 1 人，D 0 人，E 0 人（共 3 人有成绩）");

    const QueryResult t = db->query("select * from `赋分` order by rowid");
    EXPECT_EQ(t.columns, (QStringList{"学号", "姓名", "班级", "化学", "化学等级", "化学赋分", "生物", "生物等级",
                                      "生物赋分", "赋分总分", "赋分级名次"}));
    ASSERT_EQ(t.size(), 4);
    // 化学 of 3: A holds round(0.45) = 0, B up to round(1.5) = 2: 88 and 75 in B (85 and 71), 60 in C (70).
    // 生物 of 3: A up to round(0.45) = 0, B to 2: the tied 95s in B (both 85), 70 in C.
    const auto cell = [&](int row, const char *column) { return t.rows[row][t.columnIndex(QString::fromUtf8(column))]; };
    EXPECT_EQ(cell(0, "化学等级").toString(), "B");
    EXPECT_EQ(cell(0, "化学赋分").toInt(), 85);
    EXPECT_EQ(cell(3, "化学赋分").toInt(), 71);
    EXPECT_EQ(cell(2, "化学等级").toString(), "C");
    EXPECT_EQ(cell(2, "化学赋分").toInt(), 70);
    // A blank raw score leaves the level and the assigned score blank too.
    EXPECT_TRUE(cell(1, "化学").isNull());
    EXPECT_TRUE(cell(1, "化学等级").isNull());
    EXPECT_TRUE(cell(1, "化学赋分").isNull());
    EXPECT_EQ(cell(1, "生物赋分").toInt(), 85);
    EXPECT_EQ(cell(2, "生物赋分").toInt(), 85);
    EXPECT_EQ(cell(0, "生物等级").toString(), "C");
    // 赋分总分: 语文 raw + assigned 化学 and 生物.
    EXPECT_DOUBLE_EQ(cell(0, "赋分总分").toDouble(), 90 + 85 + 70);
    EXPECT_DOUBLE_EQ(cell(1, "赋分总分").toDouble(), 80 + 85);
    EXPECT_DOUBLE_EQ(cell(2, "赋分总分").toDouble(), 70 + 70 + 85);
    EXPECT_DOUBLE_EQ(cell(3, "赋分总分").toDouble(), 71);
    // Ranks follow the totals: 245, 225, 165 and 71.
    EXPECT_EQ(cell(0, "赋分级名次").toInt(), 1);
    EXPECT_EQ(cell(2, "赋分级名次").toInt(), 2);
    EXPECT_EQ(cell(1, "赋分级名次").toInt(), 3);
    EXPECT_EQ(cell(3, "赋分级名次").toInt(), 4);

    // Refusals leave the table as it was.
    EXPECT_TRUE(levels::assignLevelScores(*db, {"历史"}).error.contains("没有“历史”这门课程"));
    EXPECT_FALSE(levels::assignLevelScores(*db, {}).ok());
    // Both refusals leave the earlier four rows unchanged.
    EXPECT_EQ(db->rowCount(tbl::levelScores), 4);
}
