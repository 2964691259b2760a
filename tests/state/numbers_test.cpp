/*
 * Tests the number rules used for grades, classes and student numbers: reading a number from the
 * front of text, rounding, printing without binary noise, and checking range. Each test is a table
 * of inputs with expected results. Student numbers are handled as digit text, not integers. The
 * table-driven class rule is checked again inside SQL through the classno() function of a
 * temporary database.
 */
#include "state/numbers.h"

#include "state/database.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qv;

// val reads the longest number at the start after leading spaces, and 0 when none: "1.2.3" stops
// at the second dot for 1.2, "1e" drops the bare exponent for 1, and a full-width minus is no
// sign.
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
    // Spaces around the number are allowed, but the whole text must be the number.
    EXPECT_TRUE(isNumeric(" 12 "));
    EXPECT_TRUE(isNumeric("1.5e3"));
    EXPECT_FALSE(isNumeric("12a"));
    EXPECT_FALSE(isNumeric(""));
    EXPECT_FALSE(isNumeric("-"));
}

// roundHalfEven sends exact halves to the even neighbour (2.5 to 2, 30.5 to 30); round2 rounds
// away from zero at two places even where the double lies just under the half, so 1.005 gives
// 1.01.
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
    // Shortest form: 120 * 0.3 and 0.1 + 0.2 print without their binary tail, and -0.0 prints as
    // "0".
    EXPECT_EQ(numberText(120 * 0.3), "36");
    EXPECT_EQ(numberText(0.1 + 0.2), "0.3");
    EXPECT_EQ(numberText(-0.0), "0");
    EXPECT_EQ(numberText(123456789012), "123456789012");
    EXPECT_EQ(studentNumberText(" 0012 "), "12");
    EXPECT_EQ(studentNumberText("abc"), "0");
}

// Twenty-digit numbers beyond 64-bit range survive as text. The search form drops leading zeros,
// while the next number keeps the typed width unless a carry lengthens it: "0012" becomes "0013",
// "0999" becomes "1000".
TEST(Numbers, StudentNumbersKeepEveryDigit)
{
    const struct {
        const char *typed, *search, *next;
    } cases[] = {
        {"1234567890123456", "1234567890123456", "1234567890123457"},
        {" 000123456789012345678 ", "123456789012345678", "000123456789012345679"},
        {"99999999999999999999", "99999999999999999999", "100000000000000000000"},
        {"0012", "12", "0013"},
        {"06051", "6051", "06052"},
        {"0999", "999", "1000"},
        {"999", "999", "1000"},
        {"0", "0", "1"},
        {"+7", "7", "8"},
        {"-0", "0", "1"},
        {"-5", "-5", "-4"},
        {"12abc", "12", "13"},
        {"12.0", "12", "13"},
        {"1.5e3", "1500", "1501"},
        {"abc", "0", "1"},
        {"", "0", "1"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(studentNumberText(QString::fromUtf8(c.typed)), QString::fromUtf8(c.search)) << c.typed;
        EXPECT_EQ(nextStudentNumber(QString::fromUtf8(c.typed)), QString::fromUtf8(c.next)) << c.typed;
    }
}

TEST(Numbers, ClassOfAStudent)
{
    const struct {
        const char *text;
        int cls;
    } cases[] = {
        {"3", 3},   {"03", 3},  {" 3", 3},  {"3班", 3}, {"3 ", 3},   {"2.5", 2}, {"3.5", 4},
        {"", 0},    {"abc", 0}, {"班3", 0}, {"31", 31}, {"-1", -1},  {"1e300", 0}, {"1e400", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(classOf(QString::fromUtf8(c.text)), c.cls) << c.text;
    EXPECT_EQ(classOf(QVariant()), 0);
    EXPECT_EQ(classOf(QVariant(3.0)), 3);
    EXPECT_EQ(classOf(QVariant(qlonglong(12))), 12);
    EXPECT_EQ(classOf(QVariant(QStringLiteral("12班"))), 12);
}

// Statements select a class by the same rule through classno().
TEST(Numbers, ClassRuleInStatements)
{
    QTemporaryDir dir;
    auto db = Database::create(dir.filePath("c.mdb"));
    db->exec("create table t(k text(12))");
    for (const char *k : {"3", "03", " 3", "3班", "2.5", "31", "abc"})
        db->exec("insert into t values(?)", {QString::fromUtf8(k)});
    db->exec("insert into t values(null)");
    db->exec("insert into t values(3.4)");
    // "3", "03", " 3", "3班" and 3.4 make five; null and "abc" are the two rows of class 0.
    EXPECT_EQ(db->scalar("select count(*) from t where classno(k)=?", {3})->toInt(), 5);
    EXPECT_EQ(db->scalar("select count(*) from t where classno(k)=?", {2})->toInt(), 1);
    EXPECT_EQ(db->scalar("select count(*) from t where classno(k)=0")->toInt(), 2);
    EXPECT_EQ(db->scalar("select classno(?)", {QStringLiteral("  07班 ")})->toInt(), 7);
}

TEST(Numbers, ScoresThatDoNotFitAreTold)
{
    // Overflow of the leading number is flagged even with sign and trailing text.
    EXPECT_TRUE(valOverflows("1e400"));
    EXPECT_TRUE(valOverflows(" -1e400x"));
    EXPECT_FALSE(valOverflows("1e308"));
    EXPECT_FALSE(valOverflows("abc"));
    EXPECT_TRUE(fitsSingle(3.4e38));
    EXPECT_FALSE(fitsSingle(1e308));
    EXPECT_FALSE(fitsSingle(-1e39));
    EXPECT_FALSE(fitsSingle(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(fitsSingle(std::nan("")));
    EXPECT_TRUE(fitsSingle(150));
}

TEST(Numbers, SinglePrecisionIsStoredByItsShortestForm)
{
    // The float's shortest decimal is kept, so 72.3f reads back as 72.3 rather than its widened
    // binary value.
    EXPECT_DOUBLE_EQ(storeSingle(72.3f), 72.3);
    EXPECT_DOUBLE_EQ(storeSingle(0.1f + 0.2f), 0.3);
}
