// The one rank rule of the program: standard competition ranking ("1, 2, 2,
// 4"), equal values in table order. Every table that ranks goes through
// these functions: 级名次 and 班名次, the single-subject rankings, and the
// position scores, rank segments and exam order that rank the same way.
//
// Values are doubles; a blank value (a score not entered) is BlankValue, a
// NaN. Ranks come back as doubles too, so that a row without a rank is
// BlankValue and is written as Null.
#pragma once

#include <cmath>
#include <limits>
#include <span>
#include <vector>

namespace qv {

// A value that is not there: a blank score, or the rank of a row that gets none.
inline constexpr double BlankValue = std::numeric_limits<double>::quiet_NaN();
inline bool isBlankValue(double v) { return std::isnan(v); }

// The rows of a table sorted by a value, highest first. Equal values keep
// their table order; blank values come last, in table order.
struct RankOrder {
    std::vector<int> order;     // row positions in the table, in ranking order
    std::vector<double> value;  // the value of each of those rows, in the same order
    int filled = 0;             // rows with a value (they come first)
};

// `values` holds one value per row, in table order.
RankOrder descendingOrder(std::span<const double> values);

// The ranks of rows that are already in ranking order (as descendingOrder
// gives them), one per row:
//  - the first ranked row gets 1;
//  - a row whose value equals the last non-blank value of a ranked row
//    before it shares that row's rank;
//  - any other row gets its position (1-based, counting every row before it,
//    unranked ones too), so two rows tied at 2 are followed by 4;
//  - a blank value takes the rank of the ranked row before it (1 when it is
//    the first);
//  - a row marked in `unranked` (a statistic row left among the students)
//    gets no rank (BlankValue) but still takes its position.
// `unranked` is either empty (every row is ranked) or one flag per value.
std::vector<double> competitionRanks(std::span<const double> values, std::span<const char> unranked = {});

// Both steps at once: the rows of a table in ranking order with their ranks.
// `values` and `unranked` are in table order; rank[k] belongs to order[k].
struct Ranking : RankOrder {
    std::vector<double> rank;
};
Ranking rankDescending(std::span<const double> values, std::span<const char> unranked = {});

}  // namespace qv
