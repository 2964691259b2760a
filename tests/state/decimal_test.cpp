// Exact decimals: the sum the position-rule check compares with 100 and the
// share of the students each percentage level takes.
#include "state/decimal.h"
#include "state/numbers.h"

#include <QVariant>

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

using namespace qv;

TEST(ExactDecimal, ReadsEveryDigitOfTheNumberAtTheStart)
{
    const struct {
        const char *text;
        bool number;
        bool negative;
        const char *digits;
        long exponent;
    } cases[] = {
        {"92.5", true, false, "925", -1},   {"007.50", true, false, "750", -2}, {"-0.25", true, true, "25", -2},
        {"+3", true, false, "3", 0},         {" 12.5分", true, false, "125", -1}, {"\u30001e2", true, false, "1", 2},
        {"1.5E-3x", true, false, "15", -4},  {"-0", true, false, "", 0},          {"0.000", true, false, "", -3},
        {"5e", true, false, "5", 0},         {"abc", false, false, "", 0},       {"", false, false, "", 0},
        {"-", false, false, "", 0},          {".", false, false, "", 0},         {"分30", false, false, "", 0},
    };
    for (const auto &c : cases) {
        DecimalDigits d;
        d.digits = "stale";
        EXPECT_EQ(readDecimal(QString::fromUtf8(c.text), d), c.number) << c.text;
        if (!c.number)
            continue;
        EXPECT_EQ(d.negative, c.negative) << c.text;
        EXPECT_EQ(d.digits, c.digits) << c.text;
        EXPECT_EQ(d.exponent, c.exponent) << c.text;
    }
}

TEST(ExactDecimal, SumsAreExactOnTheStoredDecimals)
{
    const struct {
        QStringList texts;
        const char *sum;
    } cases[] = {
        {{"10", "20", "30", "40"}, "100"},
        {{"10", "20", "30"}, "60"},
        {{"92.5", "2.7", "0.1", "3.1", "1.6"}, "100"},
        {{"33.3", "33.3", "33.4"}, "100"},
        {{"1e1", "90"}, "100"},
        {{"-0.5", "0.5"}, "0"},
        {{"-10", "3.25"}, "-6.75"},
        {{"abc", "30分", ""}, "30"},
        {{"0.1", "0.2"}, "0.3"},
        {{"050.500", "49.50"}, "100"},
        {{"0.05", "0.05"}, "0.1"},
        {{"1e999", "100"}, "100"},
        {{}, "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(exactDecimalSum(c.texts), QString::fromLatin1(c.sum)) << c.texts.join(',').toStdString();
    // The share set that a single-precision sum cannot bring to 100.
    float f = 0;
    for (float v : {92.5f, 2.7f, 0.1f, 3.1f, 1.6f})
        f += v;
    EXPECT_NE(f, 100.0f);
}

TEST(ExactDecimal, PercentFloorIsExactOnTheDecimalText)
{
    struct Case {
        qint64 n;
        const char *share;
        qint64 expected;
    };
    const Case cases[] = {
        {100, "29", 29},   {100, "57", 57},    {95, "40", 38},   {95, "30", 28},  {95, "20", 19},
        {100, "28.5", 28}, {200, "28.5", 57},  {1000, "0.1", 1}, {100, "0.1", 0}, {7, "14.29", 1},
        {100, "1e1", 10},  {100, " 12.5分", 12}, {100, "abc", 0}, {10, "-5", -1},  {0, "50", 0},
        {3, "33.3333333333333333333333", 0},  {3, "100", 3},     {100, "1e400", 0},
        {100, "029.000", 29}, {-5, "50", 0},  {1000000, "1e12", 1000000000000000LL},
    };
    for (const Case &c : cases)
        EXPECT_EQ(exactPercentFloor(c.n, QString::fromUtf8(c.share)), c.expected) << c.n << " × " << c.share;
}

TEST(TextWidth, CountsCharactersNotUtf16Units)
{
    const struct {
        const char *text;
        int width;
    } cases[] = {{"", 0}, {"A", 1}, {"优秀甲等AB", 6}, {"𠀀𠀁甲乙丙丁", 6}, {"𠀀", 1}};
    for (const auto &c : cases)
        EXPECT_EQ(textWidth(QString::fromUtf8(c.text)), c.width) << c.text;
    // A lone half of a pair is one character.
    EXPECT_EQ(textWidth(QString(QChar(0xD840)) + QStringLiteral("A")), 2);
}

// Totals are exact decimal sums stored as the nearest single, and shown as
// that single's shortest text; a running single sum would give 471.59998.
TEST(ScoreSums, TotalsAreTheExactDecimalSumShownWithoutNoise)
{
    const struct {
        std::vector<double> scores;
        const char *shown;
    } cases[] = {
        {{102.8, 115.3, 83.7, 92, 77.8}, "471.6"},
        {{110, 110, 110, 71.6, 70}, "471.6"},
        {{98.6, 101.2, 88.3, 95.1, 109.9}, "493.1"},
        {{88.8, 99.9, 77.7, 66.6, 111.1}, "444.1"},
        {{0.1, 0.2}, "0.3"},
        {{72.35, 0.05}, "72.4"},
        {{-0.5, 0.5}, "0"},
        {{149.5, 148.5, 100.25}, "398.25"},
        {{}, "0"},
    };
    int running = 0;  // rows a running single sum gets wrong: the table must hold some
    for (const auto &c : cases) {
        const double total = sumScores(c.scores);
        EXPECT_EQ(numberText(total), c.shown);
        EXPECT_EQ(shownText(QVariant(total)), c.shown);
        float f = 0;
        for (double v : c.scores)
            f += float(v);
        running += numberText(storeSingle(f)) != c.shown;
    }
    EXPECT_EQ(running, 3);

    // Equal decimal sums are stored equal: the two students rank together.
    const std::vector<double> a{102.8, 115.3, 83.7, 92, 77.8}, b{110, 110, 110, 71.6, 70};
    EXPECT_EQ(sumScores(a), sumScores(b));

    // Added one by one gives the same; the exact text is kept too.
    ScoreSum s;
    for (double v : a)
        s.add(v);
    EXPECT_EQ(s.text(), "471.6");
    EXPECT_EQ(s.single(), sumScores(a));
    // Scores with more decimals than the counter keeps, and ones too large
    // for a single.
    ScoreSum fine;
    fine.add(0.0000015);
    fine.add(1.5);
    EXPECT_EQ(fine.text(), "1.5000015");
    ScoreSum huge;
    huge.add(3e38);
    huge.add(3e38);
    EXPECT_TRUE(std::isinf(huge.single()));
}

TEST(ScoreSums, ASingleWidenedToADoubleIsShownAsTheSingle)
{
    EXPECT_EQ(numberText(double(72.3f)), "72.3");
    EXPECT_EQ(numberText(double(471.6f)), "471.6");
    EXPECT_EQ(shownText(QVariant(double(0.1f))), "0.1");
    EXPECT_EQ(numberText(0.1 + 0.2), "0.3");  // a double stays a double
    EXPECT_EQ(numberText(123456789012), "123456789012");
}
