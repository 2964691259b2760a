/*
 * Reads numbers from text and writes numbers as text by the program's rules. leadingNumber is the
 * one scanner: it skips blanks, including the ideographic space U+3000, then takes an optional
 * sign, digits with at most one dot, and an exponent only when digits follow the 'e'. val,
 * readDecimal, isNumeric, valOverflows and wholeDigits all build on it. On the writing side,
 * numberText prints 15 significant digits and spells out moderate exponent forms, round2 rounds
 * halves away from zero, and the student-number helpers keep whole digit strings exactly rather
 * than passing them through a double.
 */
#include "state/numbers.h"

#include "state/decimal.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

namespace qv {

namespace {

// Length of the number at the start of s (after blanks), 0 when none.
// Fills `out` with the text of the number.
bool leadingNumber(const QString &text, std::string &out, int *endPos = nullptr)
{
    int i = 0;
    const int n = text.size();
    auto ch = [&](int k) -> QChar { return k < n ? text.at(k) : QChar(); };
    while (i < n && (ch(i) == u' ' || ch(i) == u'\t' || ch(i) == QChar(0x3000)))
        ++i;
    out.clear();
    // A sign with no digits after it is still copied to out, but the function then returns false.
    if (ch(i) == u'+' || ch(i) == u'-') {
        out += char(ch(i).unicode());
        ++i;
    }
    bool digits = false;
    bool dot = false;
    // A second dot ends the number: "1.2.3" yields "1.2". Both ".5" and "5." count, since each has
    // a digit.
    while (i < n) {
        const QChar c = ch(i);
        if (c >= u'0' && c <= u'9') {
            out += char(c.unicode());
            digits = true;
        } else if (c == u'.' && !dot) {
            out += '.';
            dot = true;
        } else {
            break;
        }
        ++i;
    }
    if (!digits)
        return false;
    // Optional exponent: only taken when digits follow it.
    if (ch(i) == u'e' || ch(i) == u'E') {
        int j = i + 1;
        std::string exp = "e";
        if (ch(j) == u'+' || ch(j) == u'-') {
            exp += char(ch(j).unicode());
            ++j;
        }
        bool expDigits = false;
        while (j < n && ch(j) >= u'0' && ch(j) <= u'9') {
            exp += char(ch(j).unicode());
            expDigits = true;
            ++j;
        }
        if (expDigits) {
            out += exp;
            i = j;
        }
    }
    if (endPos)
        *endPos = i;
    return true;
}

// The number at the start of a text when it is written in whole digits (no
// decimal point, no exponent): its sign ("-" only) and digits without leading
// zeros. Empty when the text starts with no number or another kind of number.
QString wholeDigits(const QString &text)
{
    std::string num;
    if (!leadingNumber(text, num))
        return {};
    if (num.find_first_of(".eE") != std::string::npos)
        return {};
    bool negative = false;
    size_t i = 0;
    if (num[0] == '+' || num[0] == '-') {
        negative = num[0] == '-';
        i = 1;
    }
    // Leading zeros go, but the last digit stays: " -0042abc" gives "-42", "000" gives "0", and
    // "-0" gives "0".
    while (i + 1 < num.size() && num[i] == '0')
        ++i;
    const std::string digits = num.substr(i);
    if (digits == "0")
        negative = false;
    return QString::fromLatin1((negative ? "-" : "") + digits);
}

}  // namespace

// Only the leading number counts: "12abc" gives 12, "abc" gives 0, and an overflowing "1e400"
// gives 0.
double val(const QString &text)
{
    std::string num;
    if (!leadingNumber(text, num))
        return 0.0;
    const double d = std::strtod(num.c_str(), nullptr);
    return std::isfinite(d) ? d : 0.0;
}

// The result is a digit string without leading zeros plus a power-of-ten exponent. "-0.050" gives
// digits "50" and exponent -3, with negative set, because each digit after the dot lowers the
// exponent, even a skipped leading zero. "0" gives empty digits and is not negative.
bool readDecimal(const QString &text, DecimalDigits &out)
{
    out = {};
    std::string num;
    if (!leadingNumber(text, num))
        return false;
    size_t i = 0;
    const bool negative = num[0] == '-';
    if (num[0] == '+' || num[0] == '-')
        ++i;
    bool dot = false;
    for (; i < num.size() && num[i] != 'e'; ++i) {
        if (num[i] == '.') {
            dot = true;
            continue;
        }
        if (!(out.digits.empty() && num[i] == '0'))
            out.digits += num[i];
        if (dot)
            --out.exponent;
    }
    if (i < num.size()) {
        // The exponent, as leadingNumber took it: "e", a sign, digits.
        const bool minus = num[++i] == '-';
        if (num[i] == '+' || num[i] == '-')
            ++i;
        long e = 0;
        for (; i < num.size(); ++i)
            e = std::min(e * 10 + (num[i] - '0'), 100000L);
        out.exponent += minus ? -e : e;
    }
    out.negative = negative && !out.digits.empty();
    return true;
}

double valueOf(const QVariant &v)
{
    // Null and invalid values count as 0. Numeric types convert directly, and every other type is
    // read from its text through val.
    if (v.isNull() || !v.isValid())
        return 0.0;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toDouble();
    default:
        return val(v.toString());
    }
}

bool isNumeric(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    std::string num;
    int end = 0;
    // The whole trimmed text must be one number: "12 " is true, while "12a" and "1e" are false.
    if (!leadingNumber(t, num, &end))
        return false;
    return end == t.size();
}

qint64 roundHalfEven(double x)
{
    // nearbyint follows the current rounding mode; in the default mode 2.5 gives 2 and 3.5 gives
    // 4.
    return static_cast<qint64>(std::nearbyint(x));  // default rounding mode: to nearest, ties to even
}

double round2(double x)
{
    if (!std::isfinite(x))
        return 0.0;
    // Round the 15-significant-digit decimal form, so that binary noise in
    // values like 2.675 does not push a half downwards.
    char buf[64];
    // 2.675 is stored just below 2.675, but %.15g prints "2.675". Scaled, this is 267.5, which
    // rounds to 268 and gives 2.68; -2.675 gives -2.68 through copysign.
    std::snprintf(buf, sizeof buf, "%.15g", x);
    const double clean = std::strtod(buf, nullptr);
    const double scaled = std::fabs(clean) * 100.0;
    std::snprintf(buf, sizeof buf, "%.6f", scaled);
    double r = std::floor(std::strtod(buf, nullptr) + 0.5) / 100.0;
    r = std::copysign(r, clean);
    // Reprinting with two decimals and reading back gives the double nearest that text; the check
    // below turns -0 into 0.
    std::snprintf(buf, sizeof buf, "%.2f", r);
    r = std::strtod(buf, nullptr);
    return r == 0.0 ? 0.0 : r;
}

QString shownText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    // Doubles go through numberText, so 3.0 shows as "3"; other types show as their own text.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return numberText(v.toDouble());
    return v.toString();
}

QString numberText(double x)
{
    if (!std::isfinite(x))
        return QStringLiteral("0");
    char buf[64];
    // %.15g drops noise and trailing zeros: 3.0 gives "3", and 0.1+0.2 gives "0.3".
    std::snprintf(buf, sizeof buf, "%.15g", x);
    QString s = QString::fromLatin1(buf);
    if (s.contains(u'e')) {
        // Large or tiny values: write them out in plain decimals when sensible.
        const double back = std::strtod(buf, nullptr);
        // 2e-5 prints as "2e-05" and becomes "0.00002", while 1e-11 and 1e20 keep their exponent
        // form.
        if (std::fabs(back) < 1e15 && std::fabs(back) >= 1e-10) {
            std::snprintf(buf, sizeof buf, "%.15f", back);
            s = QString::fromLatin1(buf);
            if (s.contains(u'.')) {
                while (s.endsWith(u'0'))
                    s.chop(1);
                if (s.endsWith(u'.'))
                    s.chop(1);
            }
        }
    }
    // Negative zero prints as "-0", which becomes "0".
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

bool valOverflows(const QString &text)
{
    std::string num;
    if (!leadingNumber(text, num))
        return false;
    // True only when a leading number exists and is too large for a double, as in "1e400"; an
    // underflow such as "1e-400" reads as 0 and gives false.
    return !std::isfinite(std::strtod(num.c_str(), nullptr));
}

bool fitsSingle(double x) { return std::isfinite(x) && std::fabs(x) <= double(FLT_MAX); }

QString studentNumberText(const QString &typed)
{
    const QString t = typed.trimmed();
    // Whole digits are kept as typed, so numbers with more digits than a double holds stay exact.
    // Anything else goes through a double: "12.0" gives "12", and "abc" gives "0".
    const QString digits = wholeDigits(t);
    if (!digits.isEmpty())
        return digits;
    return numberText(val(t));
}

QString nextStudentNumber(const QString &number)
{
    QString digits = wholeDigits(number.trimmed());
    // Negative and non-whole numbers are counted through a double: "-5" gives "-4", and "1.5"
    // gives "2.5".
    if (digits.isEmpty() || digits.startsWith(u'-'))
        return numberText(val(number.trimmed()) + 1);
    // Add one to the decimal digits, carrying to the left.
    int i = int(digits.size()) - 1;
    for (; i >= 0; --i) {
        if (digits[i] == u'9') {
            digits[i] = u'0';
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
            break;
        }
    }
    // When every digit was 9 the carry runs off the left: "999" gives "1000", while "2024009"
    // gives "2024010".
    if (i < 0)
        digits.prepend(u'1');
    return digits;
}

int classOf(double value)
{
    // Non-finite values and values outside int range give class 0; the others round half to even,
    // so 2.5 gives 2.
    if (!std::isfinite(value) || std::fabs(value) > double(INT_MAX))
        return 0;
    return int(roundHalfEven(value));
}

int classOf(const QString &text) { return classOf(val(text)); }

int classOf(const QVariant &value) { return classOf(valueOf(value)); }

double storeSingle(float f)
{
    if (!std::isfinite(f))
        return 0.0;
    char buf[64];
    // to_chars writes the shortest text that reads back as the same float, so 0.1f is stored as
    // 0.1 rather than 0.100000001490116.
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    *res.ptr = '\0';
    return std::strtod(buf, nullptr);
}

int textWidth(const QString &text)
{
    int n = 0;
    // Counts code points: a surrogate pair counts as one, and a lone surrogate counts as one.
    for (qsizetype i = 0; i < text.size(); ++i, ++n)
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    return n;
}

}  // namespace qv
