// The one rank rule (ranking.h): competition ranks over rows in ranking
// order, and the ranking order itself.
#include "analysis/ranking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qv;

namespace {

constexpr double B = BlankValue;

// Ranks compared as texts, so that "no rank" (NaN) compares equal to itself.
std::vector<std::string> shown(const std::vector<double> &ranks)
{
    std::vector<std::string> out;
    for (double r : ranks)
        out.push_back(isBlankValue(r) ? std::string("-") : std::to_string(int(r)));
    return out;
}

}  // namespace

TEST(Ranking, CompetitionRanksOfRowsInRankingOrder)
{
    // Each case: values in ranking order, rows without a rank (1), expected ranks.
    const struct {
        const char *what;
        std::vector<double> values;
        std::vector<char> unranked;
        std::vector<double> ranks;
    } cases[] = {
        {"ties share a rank, the next row takes its position", {300, 280, 280, 275}, {}, {1, 2, 2, 4}},
        {"a row without rank takes a place", {300, 290, 280, 280}, {0, 1, 0, 0}, {1, B, 3, 3}},
        {"a value equal to a row without rank is not tied with it", {300, 290, 290, 280}, {0, 1, 0, 0}, {1, B, 3, 4}},
        {"the first ranked row is 1", {300, 290, 280}, {1, 0, 0}, {B, 1, 3}},
        {"empty input", {}, {}, {}},
        {"all equal", {0, 0, 0}, {}, {1, 1, 1}},
        {"a blank value takes the rank before it", {90, 80, B, B}, {}, {1, 2, 2, 2}},
        {"only blanks", {B, B}, {}, {1, 1}},
        {"three tied at 3", {50, 50, 40, 40, 40, 10}, {}, {1, 1, 3, 3, 3, 6}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shown(competitionRanks(c.values, c.unranked)), shown(c.ranks)) << c.what;
}

TEST(Ranking, RowsInTableOrderAreSortedHighestFirstTiesInTableOrder)
{
    // 275, 280, 300, 280 in table order: 300 first, then the two 280 in table
    // order, then 275; a blank value last.
    const std::vector<double> values = {275, 280, 300, 280, B};
    const Ranking r = rankDescending(values);
    EXPECT_EQ(r.order, (std::vector<int>{2, 1, 3, 0, 4}));
    EXPECT_EQ(r.filled, 4);
    EXPECT_EQ(shown(r.value), shown({300, 280, 280, 275, B}));
    EXPECT_EQ(shown(r.rank), shown({1, 2, 2, 4, 4}));

    // A statistic row left among the students (flagged in table order) keeps
    // its place by value but gets no rank.
    const std::vector<double> withStatistic = {90, 80, 80, 85, 70};
    const std::vector<char> unranked = {0, 0, 0, 1, 0};
    const Ranking s = rankDescending(withStatistic, unranked);
    EXPECT_EQ(s.order, (std::vector<int>{0, 3, 1, 2, 4}));
    EXPECT_EQ(shown(s.rank), shown({1, B, 3, 3, 5}));

    // Negative values, fractions and a negative zero (equal to zero).
    const std::vector<double> mixed = {-1, 0, -0.0, 2.5, -3, 1e9, 2.25};
    const Ranking m = rankDescending(mixed);
    EXPECT_EQ(m.order, (std::vector<int>{5, 3, 6, 1, 2, 0, 4}));
    EXPECT_EQ(shown(m.rank), shown({1, 2, 3, 4, 4, 6, 7}));

    const Ranking none = rankDescending(std::vector<double>{});
    EXPECT_TRUE(none.order.empty());
    EXPECT_TRUE(none.rank.empty());
}
