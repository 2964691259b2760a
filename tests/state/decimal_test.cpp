// Exact decimals: the sum the position-rule check compares with 100 and the
// share of the students each percentage level takes.
#include "state/decimal.h"
#include "state/numbers.h"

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
