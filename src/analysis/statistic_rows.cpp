/*
 * Reads and names the statistic options, and counts the statistic rows of one scope. StatOptions
 * holds one flag per option. statOptionNames and optionFlags list the options in the same order,
 * so parseStatOptions can turn a caption's index into a member pointer and set that flag. rowNames
 * and statisticRows emit rows in the same fixed order, with match adding three rows. statisticRows
 * counts sums, pass, excellent, low and effective hits over the scope for each score column,
 * treating the last column as the total. It then builds each wanted row and rounds its values to
 * single precision.
 */
#include "analysis/statistic_rows.h"

#include "state/decimal.h"
#include "state/numbers.h"

#include <QPair>
#include <QRegularExpression>

namespace qv {

// Sets all twelve flags, including those that are off in a default-constructed value.
StatOptions StatOptions::all()
{
    StatOptions o;
    o.fullMarks = o.average = o.difficulty = o.maximum = o.minimum = o.passCount = o.passRate = o.excellentCount =
        o.excellentRate = o.lowCount = o.lowRate = o.match = true;
    return o;
}

// Clears every flag. A default-constructed value has several flags on, so parsing starts from this
// to leave every unlisted option off.
StatOptions StatOptions::none()
{
    StatOptions o;
    o.fullMarks = o.average = o.difficulty = o.maximum = o.minimum = o.passCount = o.passRate = o.excellentCount =
        o.excellentRate = o.lowCount = o.lowRate = o.match = false;
    return o;
}

namespace {

// Statistic row names, in the order the rows are appended.
const QString RowFull = QStringLiteral("科满分");
const QString RowAverage = QStringLiteral("科人平分");
const QString RowDifficulty = QStringLiteral("难度值");
const QString RowMax = QStringLiteral("科最高分");
const QString RowMin = QStringLiteral("科最低分");
const QString RowPass = QStringLiteral("及格人数");
const QString RowPassRate = QStringLiteral("及格率 %");
const QString RowExc = QStringLiteral("优生人数");
const QString RowExcRate = QStringLiteral("优生率 %");
const QString RowLow = QStringLiteral("低分人数");
const QString RowLowRate = QStringLiteral("低分率 %");
// The match option produces three rows: 有效分, 有效人数 and 吻合率 %.
const QString RowEff = QStringLiteral("有效分");
const QString RowEffCount = QStringLiteral("有效人数");
const QString RowMatch = QStringLiteral("吻合率 %");

// The option flags in their order, for the name tables below.
bool StatOptions::*const optionFlags[] = {
    &StatOptions::fullMarks,      &StatOptions::average,       &StatOptions::difficulty, &StatOptions::maximum,
    &StatOptions::minimum,        &StatOptions::passCount,     &StatOptions::passRate,   &StatOptions::excellentCount,
    &StatOptions::excellentRate,  &StatOptions::lowCount,      &StatOptions::lowRate,    &StatOptions::match};

}  // namespace

// The order here must match the order in which statisticRows appends its rows, so that each name
// describes the row in that position.
QStringList StatOptions::rowNames() const
{
    QStringList out;
    if (fullMarks)
        out << RowFull;
    if (average)
        out << RowAverage;
    if (difficulty)
        out << RowDifficulty;
    if (maximum)
        out << RowMax;
    if (minimum)
        out << RowMin;
    if (passCount)
        out << RowPass;
    if (passRate)
        out << RowPassRate;
    if (excellentCount)
        out << RowExc;
    if (excellentRate)
        out << RowExcRate;
    if (lowCount)
        out << RowLow;
    if (lowRate)
        out << RowLowRate;
    if (match)
        out << RowEff << RowEffCount << RowMatch;
    return out;
}

// An index into this list is also an index into optionFlags, so the two must keep the same order.
QStringList statOptionNames()
{
    return {QStringLiteral("科满分"),   QStringLiteral("科人平分"),   QStringLiteral("难度值"),
            QStringLiteral("科最高分"), QStringLiteral("科最低分"),   QStringLiteral("科及格人数"),
            QStringLiteral("科及格率"), QStringLiteral("科优生人数"), QStringLiteral("科优生率"),
            QStringLiteral("科低分人数"), QStringLiteral("科低分率"), QStringLiteral("吻合率")};
}

// An item is first looked up among the captions, then among the aliases. Listing an option twice
// only sets its flag again.
bool parseStatOptions(const QString &list, StatOptions &out, QString *bad)
{
    // Row names that differ from the option captions.
    static const QList<QPair<QString, int>> aliases = {
        {QStringLiteral("及格人数"), 5}, {QStringLiteral("及格率"), 6},   {QStringLiteral("优生人数"), 7},
        {QStringLiteral("优生率"), 8},   {QStringLiteral("低分人数"), 9}, {QStringLiteral("低分率"), 10},
        {QStringLiteral("有效分"), 11},  {QStringLiteral("有效人数"), 11}};
    const QStringList names = statOptionNames();
    StatOptions result = StatOptions::none();
    // Runs of ASCII or full-width commas, 、, semicolons or whitespace count as one separator.
    static const QRegularExpression sep(QStringLiteral("[,，、;；\\s]+"));
    for (QString item : list.split(sep, Qt::SkipEmptyParts)) {
        // Both ASCII % and the full-width percent sign are removed. "及格率 %" splits into "及格率" and
        // "%", and the second item becomes empty and is skipped.
        item.remove(QLatin1Char('%')).remove(QChar(0xFF05));
        if (item.isEmpty())
            continue;
        // 有效分 and 有效人数 both map to index 11, the match option, as the caption 吻合率 does.
        int index = names.indexOf(item);
        for (const auto &[alias, i] : aliases)
            if (index < 0 && alias == item)
                index = i;
        if (index < 0) {
            if (bad)
                *bad = item;
            // Parsing stops at the first unknown item. `out` is assigned only after every item is
            // read, so on failure it keeps its old value.
            return false;
        }
        result.*optionFlags[index] = true;
    }
    out = result;
    return true;
}

namespace analysis {

// The marks are summed through ScoreSum and narrowed to float, matching the float marks of each
// course.
Marks marksOf(const QVector<CourseMark> &courses)
{
    Marks marks;
    marks.course = courses;
    ScoreSum full, pass, exc, low;
    for (const CourseMark &m : courses) {
        full.add(m.full);
        pass.add(m.pass);
        exc.add(m.excellent);
        low.add(m.low);
    }
    marks.sumFull = float(full.single());
    marks.sumPass = float(pass.single());
    marks.sumExc = float(exc.single());
    marks.sumLow = float(low.single());
    return marks;
}

// Highest and lowest non-blank value of each score column over some rows; 0 when none.
ScopeValues maxMin(const GradeData &g, const std::vector<int> &rows)
{
    ScopeValues out;
    out.maximum.assign(size_t(g.nScore), 0.0);
    out.minimum.assign(size_t(g.nScore), 0.0);
    for (int c = 0; c < g.nScore; ++c) {
        bool any = false;
        double hi = 0, lo = 0;
        for (int r : rows) {
            const double v = g.sc(r, c);
            if (isBlank(v))
                continue;
            // The first non-blank value sets both bounds; later values only widen them.
            if (!any || v > hi)
                hi = v;
            if (!any || v < lo)
                lo = v;
            any = true;
        }
        out.maximum[size_t(c)] = hi;
        out.minimum[size_t(c)] = lo;
    }
    return out;
}

namespace {

// A value as it goes into a single-precision column.
inline double single(double v) { return isBlank(v) ? Blank : storeSingle(float(v)); }
// "0.00" of a quotient formed in single precision: rounded from the float's
// own decimal form (0.645f is 0.645, giving 0.65).
inline double round2f(float q) { return round2(storeSingle(q)); }

}  // namespace

std::vector<OutRow> statisticRows(const GradeData &g, const std::vector<int> &scope, const Marks &marks,
                                  const ScopeValues &mm, const std::vector<double> &effective,
                                  const StatOptions &o, int effectiveN)
{
    // C is the last score column, the total. Columns 0 to C-1 are courses, and marks.course must
    // hold a mark for each of them.
    const int C = g.nScore - 1;
    const int R = int(scope.size());
    const size_t n = size_t(g.nScore);
    std::vector<ScoreSum> sum(n);
    std::vector<int> pass(n, 0), exc(n, 0), low(n, 0), hits(n, 0);
    std::vector<float> P(n), E(n), L(n), F(n);
    for (int c = 0; c < C; ++c) {
        F[size_t(c)] = marks.course[c].full;
        P[size_t(c)] = marks.course[c].pass;
        E[size_t(c)] = marks.course[c].excellent;
        L[size_t(c)] = marks.course[c].low;
    }
    F[size_t(C)] = marks.sumFull;
    P[size_t(C)] = marks.sumPass;
    E[size_t(C)] = marks.sumExc;
    L[size_t(C)] = marks.sumLow;

    const double effTotal = effective[size_t(C)];
    int reachTotal = 0;
    for (int r : scope) {
        const double t = g.total(r);
        // A student counts toward 有效人数 of the total only with a non-blank total at or above the
        // grade's effective total.
        const bool totalReached = !isBlank(t) && t >= effTotal;
        if (totalReached)
            ++reachTotal;
        for (size_t c = 0; c < n; ++c) {
            const double v = g.sc(r, int(c));
            if (isBlank(v))
                continue;
            // Pass, excellent and low are compared in float against the float marks, while the sum
            // takes the double value. A low score is one at or below the low mark.
            const float f = float(v);
            sum[c].add(v);
            if (f >= P[c])
                ++pass[c];
            if (f >= E[c])
                ++exc[c];
            if (f <= L[c])
                ++low[c];
            // A course hit needs both the course score at its effective score and a total that
            // reached the effective total.
            if (int(c) < C && totalReached && v >= effective[c])
                ++hits[c];
        }
    }

    // Every value starts blank, so a column that a row skips stays blank.
    auto row = [&](const QString &name, const std::string &cls = {}) {
        OutRow out;
        out.name = toUtf8(name);
        out.cls = cls;
        out.v.assign(n, Blank);
        return out;
    };
    // count / R x 100: single precision for the courses, double for the total.
    auto rate = [&](int count, size_t c) -> double {
        // Example: 2 of R = 3 gives 66.67 after round2. Course columns divide in float and round
        // through round2f, while the total column divides in double.
        if (R == 0)
            return Blank;
        if (int(c) == C)
            return single(round2(double(count) / double(R) * 100.0));
        return single(round2f(float(count) / float(R) * 100.0f));
    };
    std::vector<OutRow> out;
    if (o.fullMarks) {
        OutRow r = row(RowFull);
        for (size_t c = 0; c < n; ++c)
            r.v[c] = single(F[c]);
        out.push_back(std::move(r));
    }
    if (o.average) {
        // The 班级 cell of this row holds the scope size, e.g. "共45人".
        OutRow r = row(RowAverage, toUtf8(QStringLiteral("共%1人").arg(R)));
        for (size_t c = 0; c < n; ++c)
            if (R > 0)
                r.v[c] = single(round2(sum[c].value() / double(R)));
        out.push_back(std::move(r));
    }
    if (o.difficulty) {
        OutRow r = row(RowDifficulty);
        for (size_t c = 0; c < n; ++c)
            if (R > 0 && F[c] != 0.0f)
                r.v[c] = single(round2(sum[c].value() / double(R) / storeSingle(F[c])));
        out.push_back(std::move(r));
    }
    if (o.maximum) {
        OutRow r = row(RowMax);
        // Highest and lowest come from `mm`, not from the scope rows counted here.
        for (size_t c = 0; c < n; ++c)
            r.v[c] = single(round2(mm.maximum[c]));
        out.push_back(std::move(r));
    }
    if (o.minimum) {
        OutRow r = row(RowMin);
        for (size_t c = 0; c < n; ++c)
            r.v[c] = single(round2(mm.minimum[c]));
        out.push_back(std::move(r));
    }
    auto countRows = [&](const QString &countName, bool countOn, const QString &rateName, bool rateOn,
                         const std::vector<int> &counts) {
        if (countOn) {
            OutRow r = row(countName);
            for (size_t c = 0; c < n; ++c)
                r.v[c] = counts[c];
            out.push_back(std::move(r));
        }
        if (rateOn) {
            OutRow r = row(rateName);
            for (size_t c = 0; c < n; ++c)
                r.v[c] = rate(counts[c], c);
            out.push_back(std::move(r));
        }
    };
    countRows(RowPass, o.passCount, RowPassRate, o.passRate, pass);
    countRows(RowExc, o.excellentCount, RowExcRate, o.excellentRate, exc);
    countRows(RowLow, o.lowCount, RowLowRate, o.lowRate, low);
    if (o.match) {
        // The 班级 cell names the rank the effective scores were taken from, e.g. "第50名".
        OutRow e = row(RowEff, toUtf8(QStringLiteral("第") + QString::number(effectiveN) + QStringLiteral("名")));
        for (size_t c = 0; c < n; ++c)
            e.v[c] = single(effective[c]);
        out.push_back(std::move(e));
        OutRow d = row(RowEffCount);
        for (int c = 0; c < C; ++c)
            d.v[size_t(c)] = hits[size_t(c)];
        d.v[size_t(C)] = reachTotal;
        out.push_back(std::move(d));
        OutRow m = row(RowMatch);
        // Example: 8 hits among 10 students whose total reached gives 80. When no total reached,
        // course rates are 0 rather than blank, and the total column's rate is blank only for an
        // empty scope.
        for (int c = 0; c < C; ++c)
            m.v[size_t(c)] = reachTotal == 0 ? 0.0 : single(round2(double(hits[size_t(c)]) / double(reachTotal) * 100.0));
        m.v[size_t(C)] = R == 0 ? Blank : single(round2(double(reachTotal) / double(R) * 100.0));
        out.push_back(std::move(m));
    }
    return out;
}

}  // namespace analysis

}  // namespace qv
