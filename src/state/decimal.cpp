#include "state/decimal.h"

#include "state/numbers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv {

namespace {

constexpr qint64 ShareLimit = 1000000000000000LL;  // 10^15

// A decimal number as sign, the digits of its magnitude (most significant
// first, "0" for zero) and how many of them follow the decimal point.
struct Scaled {
    bool negative = false;
    std::string digits = "0";
    int scale = 0;
};

std::string stripZeros(const std::string &s)
{
    const size_t first = s.find_first_not_of('0');
    return first == std::string::npos ? "0" : s.substr(first);
}

// No number, or one whose exponent is out of any range a number can have,
// is 0.
Scaled scaledOf(const QString &text)
{
    Scaled d;
    DecimalDigits x;
    if (!readDecimal(text, x) || x.digits.empty())
        return d;
    if (x.exponent > 400 || x.exponent < -800)
        return d;  // no finite value of that size: read as 0
    if (x.exponent >= 0) {
        d.digits = x.digits + std::string(size_t(x.exponent), '0');
    } else {
        d.digits = x.digits;
        d.scale = int(-x.exponent);
    }
    d.negative = x.negative;
    return d;
}

// Magnitudes as digit strings without leading zeros.
int compareMagnitude(const std::string &a, const std::string &b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

std::string addMagnitude(const std::string &a, const std::string &b)
{
    std::string out;
    int carry = 0;
    for (size_t k = 0; k < std::max(a.size(), b.size()) || carry; ++k) {
        int s = carry;
        if (k < a.size())
            s += a[a.size() - 1 - k] - '0';
        if (k < b.size())
            s += b[b.size() - 1 - k] - '0';
        out += char('0' + s % 10);
        carry = s / 10;
    }
    std::reverse(out.begin(), out.end());
    return stripZeros(out);
}

// a - b with a >= b.
std::string subtractMagnitude(const std::string &a, const std::string &b)
{
    std::string out;
    int borrow = 0;
    for (size_t k = 0; k < a.size(); ++k) {
        int s = (a[a.size() - 1 - k] - '0') - borrow - (k < b.size() ? b[b.size() - 1 - k] - '0' : 0);
        borrow = s < 0 ? 1 : 0;
        out += char('0' + (s + 10) % 10);
    }
    std::reverse(out.begin(), out.end());
    return stripZeros(out);
}

Scaled rescale(const Scaled &d, int scale)
{
    Scaled out = d;
    if (scale > d.scale) {
        out.digits = stripZeros(d.digits + std::string(size_t(scale - d.scale), '0'));
        out.scale = scale;
    }
    return out;
}

Scaled sum(const std::vector<Scaled> &values)
{
    int scale = 0;
    for (const Scaled &d : values)
        scale = std::max(scale, d.scale);
    Scaled total;
    total.scale = scale;
    for (const Scaled &v : values) {
        const Scaled d = rescale(v, scale);
        if (d.negative == total.negative || total.digits == "0") {
            const bool negative = total.digits == "0" ? d.negative : total.negative;
            total.digits = addMagnitude(total.digits, d.digits);
            total.negative = negative;
        } else if (compareMagnitude(total.digits, d.digits) >= 0) {
            total.digits = subtractMagnitude(total.digits, d.digits);
        } else {
            total.digits = subtractMagnitude(d.digits, total.digits);
            total.negative = d.negative;
        }
        if (total.digits == "0")
            total.negative = false;
    }
    return total;
}

QString decimalText(const Scaled &d)
{
    std::string digits = d.digits;
    std::string whole, fraction;
    if (d.scale > 0) {
        if (int(digits.size()) <= d.scale)
            digits = std::string(size_t(d.scale - int(digits.size()) + 1), '0') + digits;
        whole = digits.substr(0, digits.size() - size_t(d.scale));
        fraction = digits.substr(digits.size() - size_t(d.scale));
        while (!fraction.empty() && fraction.back() == '0')
            fraction.pop_back();
    } else {
        whole = digits;
    }
    std::string out = (d.negative ? "-" : "") + whole;
    if (!fraction.empty())
        out += "." + fraction;
    return QString::fromLatin1(out.c_str());
}

}  // namespace

QString exactDecimalSum(const QStringList &texts)
{
    std::vector<Scaled> values;
    values.reserve(size_t(texts.size()));
    for (const QString &t : texts)
        values.push_back(scaledOf(t));
    return decimalText(sum(values));
}

qint64 exactPercentFloor(qint64 n, const QString &percentText)
{
    // The numeric value decides the cases the digits need not: no number,
    // a number too large to hold, or a product beyond any grade.
    const double d = val(percentText);
    if (n <= 0 || d == 0)
        return 0;
    if (std::fabs(d) >= 1e13)
        return d > 0 ? ShareLimit : -ShareLimit;
    DecimalDigits x;
    if (!readDecimal(percentText, x) || x.digits.empty())
        return 0;
    // digits × n, as decimal digits.
    std::string product;
    {
        std::string rev;
        qint64 carry = 0;
        for (auto it = x.digits.rbegin(); it != x.digits.rend(); ++it) {
            const qint64 v = qint64(*it - '0') * n + carry;
            rev += char('0' + v % 10);
            carry = v / 10;
        }
        while (carry > 0) {
            rev += char('0' + carry % 10);
            carry /= 10;
        }
        product.assign(rev.rbegin(), rev.rend());
    }
    // ÷ 100: the point moves two places to the left.
    const long shift = x.exponent - 2;
    qint64 whole = 0;
    bool fraction = false;
    if (shift >= 0) {
        if (long(product.size()) + shift > 15)
            return x.negative ? -ShareLimit : ShareLimit;
        for (char c : product)
            whole = whole * 10 + (c - '0');
        for (long k = 0; k < shift; ++k)
            whole *= 10;
    } else {
        const long keep = long(product.size()) + shift;  // digits before the point
        if (keep > 15)
            return x.negative ? -ShareLimit : ShareLimit;
        for (long k = 0; k < long(product.size()); ++k) {
            if (k < keep)
                whole = whole * 10 + (product[size_t(k)] - '0');
            else if (product[size_t(k)] != '0')
                fraction = true;
        }
    }
    if (!x.negative)
        return whole;
    return -whole - (fraction ? 1 : 0);
}

}  // namespace qv
