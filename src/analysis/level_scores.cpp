/*
 * Checks, stores and applies the level rules kept in fzinfo. checkRules validates rules as typed,
 * and writeRules refuses anything it rejects before replacing fzinfo's rows. readRules falls back
 * to defaultRules when fzinfo is missing or empty. convertCourse brings one course's decimal
 * scores to whole numbers at a common exponent, ranks them, picks each student's level from the
 * cumulative shares, and interpolates inside each level with integer arithmetic only.
 * assignLevelScores reads xscj, converts the chosen courses, totals and ranks the students, and
 * rebuilds table 赋分 in one transaction.
 */
#include "analysis/level_scores.h"

#include "analysis/grade_data.h"
#include "analysis/ranking.h"
#include "state/database.h"
#include "state/decimal.h"
#include "state/global_state.h"
#include "state/numbers.h"

#include <QSet>

#include <algorithm>
#include <string>

namespace qv::levels {

namespace {

QString col(const char *name) { return quoteName(QString::fromUtf8(name)); }

// A whole number written as typed (" 86 " is 86); nullopt for anything else.
std::optional<int> wholeNumber(const QString &typed)
{
    // toInt refuses empty text and decimals, so "" and "86.5" both give nullopt.
    bool ok = false;
    const int v = typed.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// A decimal scaled to a whole number: value × 10^scale.
constexpr long MaxScale = 9;
constexpr qint64 MaxScaled = 100000000000000LL;  // 10^14: products with a range of 1000 stay within qint64

// The exponent every score of the course is brought to: the smallest one
// written (72.25 → -2), at most MaxScale places.
long commonExponent(const std::vector<std::optional<DecimalDigits>> &values)
{
    // Starting at 0 keeps whole numbers at exponent 0, and a value with no digits never lowers it:
    // for 86, 72.5 and 72.25, e ends at -2.
    long e = 0;
    for (const auto &v : values)
        if (v && !v->digits.empty())
            e = std::min(e, v->exponent);
    // Caps the places at MaxScale: a score written to 12 places still gives e = -9.
    return std::max(e, -MaxScale);
}

// digits × 10^(exponent − e), nullopt when it is too large to hold.
std::optional<qint64> scaled(const DecimalDigits &d, long e)
{
    qint64 out = 0;
    // shift is negative only for a score with more places than the cap; keep then drops its lowest
    // digits. For 72.5 (digits 725, exponent -1) at e = -2: shift 1, keep 3, and out becomes 725
    // and then 7250.
    const long shift = d.exponent - e;
    // Digits below the common exponent (beyond MaxScale places) are dropped.
    const long keep = long(d.digits.size()) + std::min(shift, 0L);
    for (long i = 0; i < keep; ++i) {
        // Checked before each multiplication, so out stays near MaxScaled. A nullopt here leaves
        // the score blank in convertCourse, so that student gets no level.
        if (out > MaxScaled / 10)
            return std::nullopt;
        out = out * 10 + (d.digits[size_t(i)] - '0');
    }
    for (long i = 0; i < shift; ++i) {
        if (out > MaxScaled / 10)
            return std::nullopt;
        out *= 10;
    }
    return d.negative ? -out : out;
}

}  // namespace

// Shares add to 100 and ranges fall without overlap, so these rules pass checkRules.
QVector<LevelRule> defaultRules()
{
    return {{QStringLiteral("A"), QStringLiteral("15"), QStringLiteral("100"), QStringLiteral("86")},
            {QStringLiteral("B"), QStringLiteral("35"), QStringLiteral("85"), QStringLiteral("71")},
            {QStringLiteral("C"), QStringLiteral("35"), QStringLiteral("70"), QStringLiteral("56")},
            {QStringLiteral("D"), QStringLiteral("13"), QStringLiteral("55"), QStringLiteral("41")},
            {QStringLiteral("E"), QStringLiteral("2"), QStringLiteral("40"), QStringLiteral("30")}};
}

// Rows are checked in order and the first failure is returned, so the message names the earliest
// bad row.
QString checkRules(const QVector<LevelRule> &rules)
{
    if (rules.isEmpty())
        return QStringLiteral("还没有设定任何等级。请至少设定一个等级（如：A 15% 100～86）。");
    QSet<QString> names;
    QStringList shares;
    for (int i = 0; i < rules.size(); ++i) {
        const LevelRule &r = rules[i];
        const QString level = r.level.trimmed();
        const QString where = QStringLiteral("第%1行").arg(i + 1);
        if (level.isEmpty())
            return where + QStringLiteral("还没有填写等级的名称（如：A）。");
        if (textWidth(level) > LevelWidth)
            return QStringLiteral("等级名称“%1”太长了，最多只能有%2个字符。").arg(level).arg(LevelWidth);
        // Names are compared after trimming, so "A" and " A " count as a duplicate.
        if (names.contains(level))
            return QStringLiteral("等级“%1”重复了，每个等级只能设定一次。").arg(level);
        names.insert(level);
        DecimalDigits share;
        if (!isNumeric(r.share) || !readDecimal(r.share.trimmed(), share) || share.negative || share.digits.empty())
            return QStringLiteral("等级“%1”的比例“%2”不是一个大于0的数。请填入百分比的数值，不要加“%”号（如：15）。")
                .arg(level, r.share.trimmed());
        // Shares are kept as trimmed text so they can be added as exact decimals at the end: 12.5
        // + 87.5 gives 100 with no binary rounding.
        shares << r.share.trimmed();
        const auto upper = wholeNumber(r.upper);
        const auto lower = wholeNumber(r.lower);
        if (!upper || !lower || *upper < 0 || *lower < 0 || *upper > 1000 || *lower > 1000)
            return QStringLiteral("等级“%1”的赋分上限和赋分下限应当是0～1000之间的整数（如：100和86）。").arg(level);
        if (*upper < *lower)
            return QStringLiteral("等级“%1”的赋分上限%2比赋分下限%3还低，上下限颠倒了。")
                .arg(level)
                .arg(*upper)
                .arg(*lower);
        if (i > 0) {
            const LevelRule &p = rules[i - 1];
            // The previous row passed the same checks, so dereferencing is sound. Its lower bound
            // must be strictly above this upper bound: A's 86 against B's 85 passes, and B's upper
            // at 86 is refused.
            if (*wholeNumber(p.lower) <= *upper)
                return QStringLiteral("等级“%1”的赋分范围（%2～%3）与上一个等级“%4”的赋分范围（%5～%6）重叠或者没有由高到低排列。"
                                      "各等级的赋分范围应当从高到低排列，互不重叠。")
                    .arg(level)
                    .arg(*upper)
                    .arg(*lower)
                    .arg(p.level.trimmed())
                    .arg(*wholeNumber(p.upper))
                    .arg(*wholeNumber(p.lower));
        }
    }
    const QString sum = exactDecimalSum(shares);
    // The sum is compared as text and must read exactly "100".
    if (sum != QLatin1String("100"))
        return QStringLiteral("各等级的比例加起来是%1%，不是100%。请改正后再保存。").arg(sum);
    return {};
}

bool hasStoredRules(Database &db) { return db.tableExists(tbl::fzinfo) && db.rowCount(tbl::fzinfo) > 0; }

QVector<LevelRule> readRules(Database &db)
{
    if (!hasStoredRules(db))
        return defaultRules();
    // Ordering by rowid returns the rows in the order writeRules inserted them, highest level
    // first.
    const QueryResult r = db.query(QStringLiteral("select %1, %2, %3, %4 from %5 order by rowid")
                                       .arg(col("等级"), col("比例"), col("赋分上限"), col("赋分下限"),
                                            quoteName(tbl::fzinfo)));
    QVector<LevelRule> out;
    for (const auto &row : r.rows)
        out.push_back({row[0].toString(), shownText(row[1]), shownText(row[2]), shownText(row[3])});
    return out;
}

QString writeRules(Database &db, const QVector<LevelRule> &rules)
{
    // The check comes before the transaction opens, so a refused set writes nothing.
    if (const QString why = checkRules(rules); !why.isEmpty())
        return why;
    Database::Transaction t(db);
    if (!db.tableExists(tbl::fzinfo))
        db.exec(QStringLiteral("create table %1(%2 text(4), %3 text(8), %4 text(8), %5 text(8))")
                    .arg(quoteName(tbl::fzinfo), col("等级"), col("比例"), col("赋分上限"), col("赋分下限")));
    db.exec(QStringLiteral("delete from ") + quoteName(tbl::fzinfo));
    Statement ins(db, QStringLiteral("insert into %1(%2, %3, %4, %5) values(?, ?, ?, ?)")
                          .arg(quoteName(tbl::fzinfo), col("等级"), col("比例"), col("赋分上限"), col("赋分下限")));
    for (const LevelRule &r : rules)
        ins.run({r.level.trimmed(), r.share.trimmed(), QString::number(*wholeNumber(r.upper)), QString::number(*wholeNumber(r.lower))});
    t.commit();
    return {};
}

// An empty rule set returns every student as nullopt with empty counts. Otherwise the bounds are
// assumed to have passed checkRules.
CourseLevels convertCourse(const QStringList &rawScores, const QVector<LevelRule> &rules)
{
    const int rows = int(rawScores.size());
    CourseLevels out;
    out.level.assign(size_t(rows), std::nullopt);
    out.assigned.assign(size_t(rows), std::nullopt);
    out.counts.fill(0, rules.size());
    if (rules.isEmpty())
        return out;

    std::vector<std::optional<DecimalDigits>> read(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        DecimalDigits d;
        // A blank or unreadable score stays nullopt, so that student is given neither a level nor
        // a score.
        if (!rawScores[i].trimmed().isEmpty() && readDecimal(rawScores[i], d))
            read[size_t(i)] = d;
    }
    const long e = commonExponent(read);
    std::vector<std::optional<qint64>> y(static_cast<size_t>(rows));
    std::vector<double> values(size_t(rows), BlankValue);
    for (int i = 0; i < rows; ++i) {
        if (!read[size_t(i)])
            continue;
        y[size_t(i)] = scaled(*read[size_t(i)], e);
        if (y[size_t(i)])
            values[size_t(i)] = double(*y[size_t(i)]);  // exact: below 2^53
    }
    // Only scores that were read are ranked. Order gives the kth student's row, and rank gives
    // their rank, shared by equal scores.
    const Ranking ranking = rankDescending(values);
    const qint64 n = ranking.filled;
    out.scored = int(n);

    // The last rank of each level: round-half-up(n × cumulative share / 100),
    // from floor(2n × share / 100) so that a half is counted exactly.
    QVector<qint64> last;
    QStringList cumulative;
    for (const LevelRule &r : rules) {
        cumulative << r.share.trimmed();
        // Cumulative shares: n = 10 and a share of 15 gives floor(20×15/100) = 3, then (3+1)/2 =
        // 2, so 1.5 rounds up. n = 7 gives floor(2.1) = 2, then 1 (from 1.05).
        last << (exactPercentFloor(2 * n, exactDecimalSum(cumulative)) + 1) / 2;
    }
    struct Span {
        qint64 y1 = 0, y2 = 0;
        bool any = false;
    };
    QVector<Span> spans(rules.size());
    for (qint64 k = 0; k < n; ++k) {
        const int row = ranking.order[size_t(k)];
        const qint64 r = qint64(ranking.rank[size_t(k)]);
        // A rank past every bound falls to the lowest level. Equal scores share a rank, so they
        // always land in the same level.
        int level = int(rules.size()) - 1;
        for (int j = 0; j < rules.size(); ++j)
            if (r <= last[j]) {
                level = j;
                break;
            }
        out.level[size_t(row)] = level;
        ++out.counts[level];
        Span &s = spans[level];
        const qint64 v = *y[size_t(row)];
        // The first student found in a level seeds its range, so the min and max below start from
        // a real score.
        if (!s.any)
            s = {v, v, true};
        s.y1 = std::min(s.y1, v);
        s.y2 = std::max(s.y2, v);
    }
    // This second pass needs every level's Y1 and Y2, which are complete only after the first
    // pass.
    for (int row = 0; row < rows; ++row) {
        if (!out.level[size_t(row)])
            continue;
        const int level = *out.level[size_t(row)];
        const qint64 t2 = wholeNumber(rules[level].upper).value_or(0);
        const qint64 t1 = wholeNumber(rules[level].lower).value_or(0);
        const Span &s = spans[level];
        // When all of a level's students have the same score, there is no range to divide by, so
        // they get T2.
        if (s.y2 == s.y1) {
            out.assigned[size_t(row)] = t2;
            continue;
        }
        // T1 + (Y − Y1)(T2 − T1)/(Y2 − Y1), a half rounded up: floor((2·num + den) / (2·den)).
        const qint64 num = (*y[size_t(row)] - s.y1) * (t2 - t1);
        const qint64 den = s.y2 - s.y1;
        // Example: T1 86, T2 100, scaled scores Y1 8600, Y2 9800, Y 9500. num = 900×14 = 12600 and
        // den = 1200, so (25200+1200)/2400 = 11 and the score is 97 (10.5 rounded up). Scaled
        // scores stay at or below 10^14 and ranges at or below 1000, so 2·num fits in qint64.
        out.assigned[size_t(row)] = t1 + (2 * num + den) / (2 * den);
    }
    return out;
}

AssignResult assignLevelScores(Database &db, const QStringList &chosen)
{
    AssignResult result;
    const QStringList all = readCourseNames(db);
    QStringList courses;
    for (const QString &c : chosen) {
        const QString name = c.trimmed();
        if (name.isEmpty())
            continue;
        // Names are matched after trimming, and the refusal lists every course joined by 、.
        if (!all.contains(name)) {
            result.error = QStringLiteral("没有“%1”这门课程。可以赋分的课程有：%2。").arg(name, all.join(QStringLiteral("、")));
            return result;
        }
    }
    // Walking all rather than chosen keeps the order readCourseNames gives and lists a course
    // chosen twice only once.
    for (const QString &c : all)
        if (std::any_of(chosen.begin(), chosen.end(), [&](const QString &x) { return x.trimmed() == c; }))
            courses << c;
    if (courses.isEmpty()) {
        result.error = QStringLiteral("请至少选定一门要赋分的课程（如：化学、生物）。");
        return result;
    }
    // The stored rules are checked again here, and a failure comes back prefixed as a settings
    // error before anything is read or written.
    const QVector<LevelRule> rules = readRules(db);
    if (const QString why = checkRules(rules); !why.isEmpty()) {
        result.error = QStringLiteral("等级赋分设置有误：") + why;
        return result;
    }
    for (const LevelRule &r : rules)
        result.levels << r.level.trimmed();

    const analysis::GradeData g = analysis::readGrades(db, all);
    std::vector<int> students;
    // Statistic rows are skipped. Index i of students is the same i used in every converted[k]
    // vector and in totals.
    for (int r = 0; r < g.rows; ++r)
        if (!g.isStat[size_t(r)])
            students.push_back(r);
    result.students = int(students.size());
    // A blank renders as empty text, which convertCourse reads as a blank score.
    const auto scoreText = [&](int row, int c) {
        const double v = g.sc(row, c);
        return analysis::isBlank(v) ? QString() : numberText(v);
    };

    QVector<CourseLevels> converted;
    for (const QString &course : courses) {
        const int c = int(all.indexOf(course));
        QStringList raw;
        for (int row : students)
            raw << scoreText(row, c);
        converted << convertCourse(raw, rules);
        result.courses.push_back({course, converted.last().counts, converted.last().scored});
    }

    // 赋分总分: exact decimal sum of the parts, stored as the nearest single.
    std::vector<double> totals(students.size(), BlankValue);
    for (size_t i = 0; i < students.size(); ++i) {
        QStringList parts;
        // Converted courses contribute their assigned scores and the rest their raw scores: 化学
        // assigned 97 and 语文 raw 101.5 give "198.5". A student with no parts keeps a blank total
        // and no rank.
        for (int c = 0; c < all.size(); ++c) {
            const int k = int(courses.indexOf(all[c]));
            if (k >= 0) {
                if (const auto &a = converted[k].assigned[i])
                    parts << QString::number(*a);
            } else if (const QString t = scoreText(students[i], c); !t.isEmpty()) {
                parts << t;
            }
        }
        if (!parts.isEmpty())
            totals[i] = storeSingle(val(exactDecimalSum(parts)));
    }
    const Ranking ranking = rankDescending(totals);
    std::vector<double> totalRank(students.size(), BlankValue);
    for (int k = 0; k < ranking.filled; ++k)
        totalRank[size_t(ranking.order[size_t(k)])] = ranking.rank[size_t(k)];

    // The columns: 学号, 姓名, 班级 keep the declared types of xscj.
    const auto typeOf = [&](const QString &name) {
        for (const ColumnInfo &c : g.columns)
            if (c.name == name)
                return c.type.isEmpty() ? QStringLiteral("text(20)") : c.type;
        return QStringLiteral("text(20)");
    };
    QStringList defs;
    for (const char *name : {"学号", "姓名", "班级"})
        defs << col(name) + QLatin1Char(' ') + typeOf(QString::fromUtf8(name));
    for (const QString &course : courses)
        defs << quoteName(course) + QStringLiteral(" single") << quoteName(course + QStringLiteral("等级")) + QStringLiteral(" text(4)")
             << quoteName(course + QStringLiteral("赋分")) + QStringLiteral(" single");
    defs << col("赋分总分") + QStringLiteral(" single") << col("赋分级名次") + QStringLiteral(" single");

    std::vector<std::string> levelUtf8;
    for (const QString &l : result.levels)
        levelUtf8.push_back(l.toStdString());

    Database::Transaction t(db);
    // 赋分 is dropped and rebuilt on every run, inside the same transaction as its rows.
    db.dropTableIfExists(tbl::levelScores);
    db.exec(QStringLiteral("create table %1(%2)").arg(quoteName(tbl::levelScores), defs.join(QStringLiteral(", "))));
    const int nColumns = int(defs.size());
    BulkInsert ins(db, tbl::levelScores, nColumns, qint64(students.size()));
    for (size_t i = 0; i < students.size(); ++i) {
        const int row = students[i];
        analysis::setCell(ins, 1, g.cell(row, g.passXh));
        analysis::setCell(ins, 2, g.cell(row, g.passXm));
        analysis::setCell(ins, 3, g.cell(row, g.passBj));
        // Columns are 1-based and must follow defs: 学号, 姓名 and 班级, then three per course, then
        // 赋分总分 and 赋分级名次. A change to defs needs the same change here.
        int column = 4;
        for (int k = 0; k < courses.size(); ++k) {
            ins.setDouble(column++, g.sc(row, int(all.indexOf(courses[k]))));
            // A student without a level or assigned score leaves that column unset but still
            // advances the column.
            if (const auto &l = converted[k].level[i])
                ins.setUtf8(column, levelUtf8[size_t(*l)]);
            ++column;
            if (const auto &a = converted[k].assigned[i])
                ins.setInt64(column, *a);
            ++column;
        }
        ins.setDouble(column++, totals[i]);
        ins.setDouble(column, totalRank[i]);
        ins.endRow();
    }
    ins.finish();
    t.commit();
    return result;
}

QString summaryText(const AssignResult &result, const CourseSummary &course)
{
    QStringList parts;
    // Stops at the shorter list, so counts and level names that differ in length do not overrun.
    for (int i = 0; i < result.levels.size() && i < course.counts.size(); ++i)
        parts << QStringLiteral("%1 %2 人").arg(result.levels[i]).arg(course.counts[i]);
    return QStringLiteral("%1：%2（共 %3 人有成绩）").arg(course.course, parts.join(QStringLiteral("，"))).arg(course.scored);
}

}  // namespace qv::levels
