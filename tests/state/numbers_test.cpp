#include "state/numbers.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(Numbers, NumericValueOfText)
{
    const struct {
        const char *text;
        double value;
    } cases[] = {
        {"85", 85},       {"85分", 85},   {"abc", 0},      {"", 0},          {"  12.5", 12.5},
        {"-3", -3},       {"+4", 4},      {"1.2.3", 1.2},  {"1e2", 100},     {"1e", 1},
        {"2E-1x", 0.2},   {".5", 0.5},    {"0012", 12},    {"12 3", 12},     {"－5", 0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(val(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(Numbers, IsNumericWantsTheWholeText)
{
    EXPECT_TRUE(isNumeric(" 12 "));
    EXPECT_TRUE(isNumeric("1.5e3"));
    EXPECT_FALSE(isNumeric("12a"));
    EXPECT_FALSE(isNumeric(""));
    EXPECT_FALSE(isNumeric("-"));
}

TEST(Numbers, RoundingRules)
{
    const struct {
        double x;
        qint64 even;
        double two;
    } cases[] = {
        {2.5, 2, 2.5},       {3.5, 4, 3.5},    {-2.5, -2, -2.5},  {0.125, 0, 0.13},
        {2.675, 3, 2.68},    {1.005, 1, 1.01}, {-1.005, -1, -1.01}, {66.666666, 67, 66.67},
        {29.5, 30, 29.5},    {30.5, 30, 30.5},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(roundHalfEven(c.x), c.even) << c.x;
        EXPECT_DOUBLE_EQ(round2(c.x), c.two) << c.x;
    }
}

TEST(Numbers, TextBoxNumbersAndStudentNumbers)
{
    EXPECT_EQ(numberText(72), "72");
    EXPECT_EQ(numberText(37.5), "37.5");
    EXPECT_EQ(numberText(120 * 0.3), "36");
    EXPECT_EQ(numberText(0.1 + 0.2), "0.3");
    EXPECT_EQ(numberText(-0.0), "0");
    EXPECT_EQ(numberText(123456789012), "123456789012");
    EXPECT_EQ(studentNumberText(" 0012 "), "12");
    EXPECT_EQ(studentNumberText("abc"), "0");
}

TEST(Numbers, SinglePrecisionIsStoredByItsShortestForm)
{
    EXPECT_DOUBLE_EQ(storeSingle(72.3f), 72.3);
    EXPECT_DOUBLE_EQ(storeSingle(0.1f + 0.2f), 0.3);
}
