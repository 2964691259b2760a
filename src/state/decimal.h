// Exact decimal arithmetic on stored number texts. The position-score shares
// are kept as texts ("92.5", "2.7"); adding or applying them in floating point
// misses by a little (92.5 + 2.7 + 0.1 + 3.1 + 1.6 is not 100 as a float, and
// 29 % of 100 comes out as 28), so they are worked on digit by digit.
#pragma once

#include <QString>
#include <QStringList>

#include <span>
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

// Sums of scores. Every total, position total and sum behind an average is
// added here: each score is read as the shortest decimal text of its single
// (102.8, not 102.80000305), the texts are added exactly, and the sum is
// stored as the single nearest to that decimal (471.6 for 102.8 + 115.3 +
// 83.7 + 92 + 77.8, where a running single sum gives 471.59998). Equal
// decimal sums therefore give the same stored total and rank equal.
class ScoreSum {
public:
    void add(double score);
    // The sum as it is stored in a single-precision column, in storeSingle's
    // form; infinity when the sum is beyond any single.
    double single() const;
    // The nearest double to the exact sum (for averages, rounded afterwards).
    double value() const;
    // The exact sum as a plain decimal text ("471.6").
    QString text() const;

private:
    // While every score has at most six decimals the sum is kept in
    // millionths; any other score is kept as its text.
    qint64 micros_ = 0;
    QStringList others_;
};

// The stored total of some scores (see ScoreSum).
double sumScores(std::span<const double> scores);

}  // namespace qv
