// Exact decimal arithmetic on stored number texts. The position-score shares
// are kept as texts ("92.5", "2.7"); adding or applying them in floating point
// misses by a little (92.5 + 2.7 + 0.1 + 3.1 + 1.6 is not 100 as a float, and
// 29 % of 100 comes out as 28), so they are worked on digit by digit.
#pragma once

#include <QString>
#include <QStringList>

#include <string>

namespace qv {

// A number as written: value = ±digits × 10^exponent. The digits have no
// leading zeros; zero has no digits at all.
struct DecimalDigits {
    bool negative = false;
    std::string digits;
    long exponent = 0;
};

// Reads the number at the start of a text the way val() does (leading blanks,
// an optional sign, digits with at most one point, an optional exponent) but
// keeps every digit. False when the text does not start with a number
// ("abc", "", "-").
bool readDecimal(const QString &text, DecimalDigits &out);

// The exact sum of the numeric values of texts, as a plain decimal text
// ("100", "-0.5", "100.1"). A text without a number, or one beyond any size
// a number can have ("1e999"), counts as 0.
QString exactDecimalSum(const QStringList &texts);

// floor(n × p / 100) for the percentage p written as text, on its decimal
// digits, so 29 % of 100 is exactly 29. No number (or a non-positive n) is 0;
// the result is kept within ±10^15.
qint64 exactPercentFloor(qint64 n, const QString &percentText);

}  // namespace qv
