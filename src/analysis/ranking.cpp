#include "analysis/ranking.h"

#include <algorithm>
#include <utility>

namespace qv {

RankOrder descendingOrder(std::span<const double> values)
{
    const size_t rows = values.size();
    std::vector<std::pair<double, int>> keys;
    keys.reserve(rows);
    std::vector<int> blanks;
    for (size_t r = 0; r < rows; ++r) {
        const double v = values[r];
        if (isBlankValue(v))
            blanks.push_back(int(r));
        else
            keys.push_back({v, int(r)});
    }
    // Highest first, equal values in table order: the row position decides
    // between equal values, so a plain sort keeps ties in table order.
    std::sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) {
        return a.first > b.first || (a.first == b.first && a.second < b.second);
    });
    RankOrder out;
    out.filled = int(keys.size());
    out.order.reserve(rows);
    out.value.reserve(rows);
    for (const auto &[v, r] : keys) {
        out.order.push_back(r);
        out.value.push_back(v);
    }
    for (int r : blanks) {
        out.order.push_back(r);
        out.value.push_back(BlankValue);
    }
    return out;
}

std::vector<double> competitionRanks(std::span<const double> values, std::span<const char> unranked)
{
    const size_t count = values.size();
    std::vector<double> rank(count, BlankValue);
    bool first = true;
    bool havePrev = false;
    double prevValue = 0;
    double prevRank = 0;
    for (size_t k = 0; k < count; ++k) {
        if (!unranked.empty() && unranked[k])
            continue;
        const double v = values[k];
        double r;
        if (first)
            r = 1;
        else if (isBlankValue(v))
            r = prevRank;
        else if (havePrev && v == prevValue)
            r = prevRank;
        else
            r = double(k + 1);
        first = false;
        rank[k] = r;
        prevRank = r;
        if (!isBlankValue(v)) {
            prevValue = v;
            havePrev = true;
        }
    }
    return rank;
}

Ranking rankDescending(std::span<const double> values, std::span<const char> unranked)
{
    Ranking out;
    static_cast<RankOrder &>(out) = descendingOrder(values);
    if (unranked.empty()) {
        out.rank = competitionRanks(out.value);
        return out;
    }
    std::vector<char> inOrder(out.order.size());
    for (size_t k = 0; k < out.order.size(); ++k)
        inOrder[k] = unranked[size_t(out.order[k])];
    out.rank = competitionRanks(out.value, inOrder);
    return out;
}

}  // namespace qv
