#include "positions/positions.h"

#include "state/database.h"
#include "state/numbers.h"

#include <cmath>
#include <string>

namespace qv {

using namespace positions;

QString classPositionTableName(int classNumber) { return QString::number(classNumber) + QStringLiteral("班位置分"); }

QStringList positionTablesToDrop()
{
    QStringList out = {ConversionTable, PositionTable, RankedTable};
    for (int n = 1; n <= MaxClasses; ++n)
        out << classPositionTableName(n);
    out << ComparisonTable;
    return out;
}

namespace {

constexpr qint64 ShareLimit = 1000000000000000LL;  // 10^15

// The digits of the number at the start of a text (the numeric-value rule)
// as an integer digit string and a power of ten: value = digits × 10^exp.
bool decimalOf(const QString &text, bool &negative, std::string &digits, long &exp)
{
    int i = 0;
    const int n = text.size();
    auto ch = [&](int k) -> QChar { return k < n ? text.at(k) : QChar(); };
    while (i < n && (ch(i) == u' ' || ch(i) == u'\t' || ch(i) == QChar(0x3000)))
        ++i;
    negative = false;
    if (ch(i) == u'+' || ch(i) == u'-') {
        negative = ch(i) == u'-';
        ++i;
    }
    digits.clear();
    exp = 0;
    bool dot = false, any = false;
    for (; i < n; ++i) {
        const QChar c = ch(i);
        if (c >= u'0' && c <= u'9') {
            any = true;
            if (!(digits.empty() && c == u'0'))
                digits += char(c.unicode());
            if (dot)
                --exp;
        } else if (c == u'.' && !dot) {
            dot = true;
        } else {
            break;
        }
    }
    if (!any)
        return false;
    if (ch(i) == u'e' || ch(i) == u'E') {
        int j = i + 1;
        bool minus = false;
        if (ch(j) == u'+' || ch(j) == u'-') {
            minus = ch(j) == u'-';
            ++j;
        }
        long e = 0;
        bool expDigits = false;
        for (; j < n && ch(j) >= u'0' && ch(j) <= u'9'; ++j) {
            expDigits = true;
            if (e < 100000)
                e = e * 10 + (ch(j).unicode() - u'0');
        }
        if (expDigits)
            exp += minus ? -e : e;
    }
    return true;
}

}  // namespace

qint64 shareOf(qint64 n, const QString &shareText)
{
    // The numeric value decides the cases the digits need not: no number,
    // a number too large to hold, or a product beyond any grade.
    const double d = val(shareText);
    if (n <= 0 || d == 0)
        return 0;
    if (std::fabs(d) >= 1e13)
        return d > 0 ? ShareLimit : -ShareLimit;
    bool negative = false;
    std::string digits;
    long exp = 0;
    if (!decimalOf(shareText, negative, digits, exp) || digits.empty())
        return 0;
    // digits × n, as decimal digits.
    std::string product;
    {
        std::string rev;
        qint64 carry = 0;
        for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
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
    const long shift = exp - 2;
    qint64 whole = 0;
    bool fraction = false;
    if (shift >= 0) {
        if (long(product.size()) + shift > 15)
            return negative ? -ShareLimit : ShareLimit;
        for (char c : product)
            whole = whole * 10 + (c - '0');
        for (long k = 0; k < shift; ++k)
            whole *= 10;
    } else {
        const long keep = long(product.size()) + shift;  // digits before the point
        if (keep > 15)
            return negative ? -ShareLimit : ShareLimit;
        for (long k = 0; k < long(product.size()); ++k) {
            if (k < keep)
                whole = whole * 10 + (product[size_t(k)] - '0');
            else if (product[size_t(k)] != '0')
                fraction = true;
        }
    }
    if (!negative)
        return whole;
    return -whole - (fraction ? 1 : 0);
}

QString positionCourseProblem(const QStringList &courses)
{
    // The columns the position tables have besides the courses.
    const QStringList own = {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("班级"),
                             QStringLiteral("总分"), TotalColumn,         GradeRankColumn,
                             RankColumn,             ClassRankColumn,     ItemColumn};
    for (const QString &c : courses) {
        for (const QString &o : own)
            if (c.compare(o, Qt::CaseInsensitive) == 0)
                return QStringLiteral("课程“%1”与位置分表自带的“%2”一栏同名，无法生成位置分表。"
                                      "请先在“课程设置”中给这门课程换一个名称。")
                    .arg(c, o);
        for (const QString &d : courses)
            if (c.compare(d + PositionSuffix, Qt::CaseInsensitive) == 0)
                return QStringLiteral("课程“%1”与课程“%2”的位置分一栏“%3”同名，无法生成位置分表。"
                                      "请先在“课程设置”中给其中一门课程换一个名称。")
                    .arg(c, d, d + PositionSuffix);
    }
    return {};
}

PositionView positionView(const PositionViewChoice &choice)
{
    PositionView v;
    const bool all = choice.klass.trimmed() == QLatin1String("all") || choice.klass.trimmed().isEmpty();
    const int m = all ? 0 : classOf(choice.klass.trimmed());
    const bool scoreOrder = choice.order == PositionViewChoice::ScoreDesc || choice.order == PositionViewChoice::ScoreAsc;
    QString where;
    if (choice.classTable && !all && !scoreOrder) {
        v.table = classPositionTableName(m);
        v.caption = QString::number(m) + QStringLiteral("班位置分统计表");
    } else {
        v.table = choice.positionsOnly ? PositionTable : ConversionTable;
        const QString word = choice.positionsOnly ? QStringLiteral("位置分表") : QStringLiteral("位置分换算表");
        if (all) {
            v.caption = QStringLiteral("全年级") + word;
        } else {
            where = QStringLiteral(" where classno(%1)=?").arg(quoteName(QStringLiteral("班级")));
            v.params << m;
            v.caption = QString::number(m) + QStringLiteral("班") + word;
        }
    }
    QString order;
    switch (choice.order) {
    case PositionViewChoice::Number:
        order = quoteName(QStringLiteral("学号")) + QStringLiteral(" asc");
        break;
    case PositionViewChoice::TotalDesc:
        order = quoteName(TotalColumn) + QStringLiteral(" desc");
        break;
    case PositionViewChoice::TotalAsc:
        order = quoteName(TotalColumn) + QStringLiteral(" asc");
        break;
    case PositionViewChoice::CourseDesc:
        order = QStringLiteral("val(%1) desc").arg(quoteName(choice.course));
        break;
    case PositionViewChoice::ScoreDesc:
        order = quoteName(QStringLiteral("总分")) + QStringLiteral(" desc");
        break;
    case PositionViewChoice::ScoreAsc:
        order = quoteName(QStringLiteral("总分")) + QStringLiteral(" asc");
        break;
    }
    v.sql = QStringLiteral("select * from %1%2 order by %3, rowid").arg(quoteName(v.table), where, order);
    return v;
}

}  // namespace qv
