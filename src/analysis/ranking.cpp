#include "analysis/ranking.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

namespace qv {

namespace {

// A sort key for a value: keys in ascending order are the values in
// descending order. Zero and negative zero are the same value.
std::uint64_t descendingKey(double v)
{
    if (v == 0)
        v = 0;
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // Negative numbers: all bits flipped; the others: the sign bit set. The
    // result grows with the value; flipped once more, it falls.
    bits = (bits >> 63) ? ~bits : bits | (std::uint64_t(1) << 63);
    return ~bits;
}

struct Keyed {
    std::uint64_t key;
    int row;
};

// Sorts by key, equal keys keeping their order: a radix sort a byte at a
// time, least significant first, skipping the bytes in which every key
// agrees (scores are mostly whole numbers, whose low bytes are all zero).
void stableSortByKey(std::vector<Keyed> &items)
{
    std::vector<Keyed> other(items.size());
    for (int shift = 0; shift < 64; shift += 8) {
        std::array<size_t, 257> start{};
        for (const Keyed &k : items)
            ++start[((k.key >> shift) & 0xff) + 1];
        if (std::find(start.begin() + 1, start.end(), items.size()) != start.end())
            continue;  // one byte value for all: this pass changes nothing
        for (size_t b = 1; b < start.size(); ++b)
            start[b] += start[b - 1];
        for (const Keyed &k : items)
            other[start[(k.key >> shift) & 0xff]++] = k;
        items.swap(other);
    }
}

}  // namespace

RankOrder descendingOrder(std::span<const double> values)
{
    const size_t rows = values.size();
    std::vector<Keyed> keys;
    keys.reserve(rows);
    std::vector<int> blanks;
    for (size_t r = 0; r < rows; ++r) {
        const double v = values[r];
        if (isBlankValue(v))
            blanks.push_back(int(r));
        else
            keys.push_back({descendingKey(v), int(r)});
    }
    // Highest first; the rows were taken in table order and the sort keeps
    // the order of equal keys, so equal values stay in table order.
    stableSortByKey(keys);
    RankOrder out;
    out.filled = int(keys.size());
    out.order.reserve(rows);
    out.value.reserve(rows);
    for (const Keyed &k : keys) {
        out.order.push_back(k.row);
        out.value.push_back(values[size_t(k.row)]);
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
