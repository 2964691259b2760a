#include "state/decimal.h"

#include "state/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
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

namespace {

constexpr qint64 MicroLimit = 1000000000000000000LL;  // 10^18: well inside qint64

// The shortest fixed-point text of a score's single ("102.8", "0.0000015").
std::string singleText(double score)
{
    char buf[128];
    const auto res = fitsSingle(score) ? std::to_chars(buf, buf + sizeof buf, float(score), std::chars_format::fixed)
                                       : std::to_chars(buf, buf + sizeof buf, score, std::chars_format::general);
    return res.ec == std::errc() ? std::string(buf, res.ptr) : std::string("0");
}

// A fixed-point text in millionths, when it has at most six decimals and
// its size stays well inside the counter.
bool microsOf(const std::string &t, qint64 &out)
{
    size_t i = 0;
    const bool negative = !t.empty() && t[0] == '-';
    if (negative)
        ++i;
    qint64 whole = 0;
    for (; i < t.size() && t[i] != '.'; ++i) {
        if (t[i] < '0' || t[i] > '9' || whole > 100000000000LL)  // 10^11
            return false;
        whole = whole * 10 + (t[i] - '0');
    }
    qint64 fraction = 0;
    int places = 0;
    if (i < t.size()) {
        for (++i; i < t.size(); ++i, ++places) {
            if (t[i] < '0' || t[i] > '9' || places >= 6)
                return false;
            fraction = fraction * 10 + (t[i] - '0');
        }
    }
    for (; places < 6; ++places)
        fraction *= 10;
    out = whole * 1000000 + fraction;
    if (negative)
        out = -out;
    return true;
}

QString microsText(qint64 micros)
{
    const bool negative = micros < 0;
    const qint64 m = negative ? -micros : micros;
    QString out = QString::number(m / 1000000);
    QString fraction = QStringLiteral("%1").arg(m % 1000000, 6, 10, QLatin1Char('0'));
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        out += u'.' + fraction;
    return negative && m != 0 ? u'-' + out : out;
}

}  // namespace

void ScoreSum::add(double score)
{
    if (!std::isfinite(score)) {
        // Beyond any number: the sum cannot be stored; kept so single() says so.
        others_ << (score < 0 ? QStringLiteral("-1e999") : QStringLiteral("1e999"));
        return;
    }
    const std::string t = singleText(score);
    qint64 m = 0;
    if (microsOf(t, m) && std::abs(micros_ + m) < MicroLimit) {
        micros_ += m;
        return;
    }
    others_ << QString::fromLatin1(t.c_str());
}

QString ScoreSum::text() const
{
    if (others_.isEmpty())
        return microsText(micros_);
    QStringList all = others_;
    all << microsText(micros_);
    return exactDecimalSum(all);
}

namespace {

// The nearest T to a plain decimal text; infinity beyond T's range.
template <typename T>
T nearestOf(const QString &text)
{
    const QByteArray b = text.toLatin1();
    T v = 0;
    const auto res = std::from_chars(b.constData(), b.constData() + b.size(), v);
    if (res.ec == std::errc::result_out_of_range) {
        const bool negative = b.startsWith('-');
        if (b.mid(negative ? 1 : 0).startsWith("0"))
            return T(0);  // too small for T
        return negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    }
    return v;
}

}  // namespace

double ScoreSum::value() const
{
    for (const QString &o : others_)
        if (o.endsWith(QLatin1String("e999")))
            return o.startsWith(u'-') ? -std::numeric_limits<double>::infinity()
                                      : std::numeric_limits<double>::infinity();
    return nearestOf<double>(text());
}

double ScoreSum::single() const
{
    if (!std::isfinite(value()))
        return value();
    // Rounded from the decimal text to the nearest single directly, not
    // through a double, which could round twice.
    const float f = nearestOf<float>(text());
    return std::isfinite(f) ? storeSingle(f) : double(f);
}

double sumScores(std::span<const double> scores)
{
    ScoreSum s;
    for (double v : scores)
        s.add(v);
    return s.single();
}

}  // namespace qv
