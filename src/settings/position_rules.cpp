/*
 * Checks typed position-score rules and reads and writes them in the wzfinfo table through a
 * Database. Each change runs inside a Database::Transaction and commits only at its end; a problem
 * with the input comes back as a RuleRefusal carrying the message and the box at fault, while
 * database failures arrive as DbError. A percentage row stores its share in 范围2, a score-range row
 * its bounds in 范围1 and 范围2, and both store the position score in 位置分 and the method in 方式. Course
 * plus position score identifies a row for lookup, modify and delete.
 */
#include "settings/position_rules.h"

#include "state/database.h"
#include "state/decimal.h"
#include "state/numbers.h"

#include <QRegularExpression>
#include <optional>

namespace qv {

namespace {

const QString Title = QStringLiteral("操作提示");
// The refusal when the typed method differs from the one already stored; the table keeps a single
// method throughout.
const QString MethodText = QStringLiteral(
    "你的“位置分”换算方式中途是不能更改的，只能始终用一种方式。请重新选取正确的选项吧！");

// Quotes a UTF-8 column name for use in SQL text.
QString col(const char *name) { return quoteName(QString::fromUtf8(name)); }

// Builds a refusal with refused set; the {} returned elsewhere means the input was accepted.
RuleRefusal refuse(const QString &text, RuleRefusal::Box field, const QString &title = Title)
{
    return {true, title, text, field};
}

// ---------------------------------------------------------------- rows

// The rows of wzfinfo that match `where` (with its parameters), in table order.
QVector<PositionRule> selectRules(Database &db, const QString &where = {}, const QVariantList &params = {})
{
    // where is appended right after the table name and must begin with a space; its ? placeholders
    // are bound from params. The columns come back as rowid, 方式, 课程, 范围1, 范围2, 位置分, the order the
    // PositionRule is built in, and rowid order keeps rows in the order they were added, which the
    // high-to-low check relies on.
    const QueryResult r = db.query(QStringLiteral("select rowid, %1, %2, %3, %4, %5 from %6%7 order by rowid")
                                       .arg(col("方式"), col("课程"), col("范围1"), col("范围2"), col("位置分"),
                                            quoteName(tbl::wzfinfo), where),
                                   params);
    QVector<PositionRule> out;
    out.reserve(r.size());
    for (const auto &row : r.rows)
        out.push_back({row[0].toLongLong(), row[1].toString(), row[2].toString(), row[3].toString(),
                       row[4].toString(), row[5].toString()});
    return out;
}

// Matches course and value exactly, without trimming in SQL; callers pass trimmed text. If several
// rows match, the one with the lowest rowid is returned.
std::optional<PositionRule> findRule(Database &db, const QString &course, const QString &value)
{
    const QVector<PositionRule> rows =
        selectRules(db, QStringLiteral(" where %1 = ? and %2 = ?").arg(col("课程"), col("位置分")), {course, value});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

// Widths the stored texts must keep.
RuleRefusal widthProblem(const RuleInput &in)
{
    // The value is measured as typed once trimmed, while range boxes are measured after
    // ruleNumberText, which is the text actually stored; only the boxes of the chosen method are
    // checked.
    const QString value = in.value.trimmed();
    if (textWidth(value) > PositionValueWidth)
        return refuse(QStringLiteral("位置分值“%1”太长了，最多只能有%2个字符（如：10、A、B+）。请在“位置分”中重新输入吧！")
                          .arg(value)
                          .arg(PositionValueWidth),
                      RuleRefusal::Value);
    const auto tooLong = [](const QString &typed) { return textWidth(ruleNumberText(typed)) > PositionRangeWidth; };
    const auto message = [](const QString &typed, const QString &box) {
        return QStringLiteral("“%1”中的数值%2太长了，最多只能有%3个字符。请在“%1”中重新输入吧！")
            .arg(box, ruleNumberText(typed))
            .arg(PositionRangeWidth);
    };
    if (in.percentage) {
        if (tooLong(in.share))
            return refuse(message(in.share, QStringLiteral("百分比")), RuleRefusal::Share);
    } else {
        if (tooLong(in.lower))
            return refuse(message(in.lower, QStringLiteral("取值范围1")), RuleRefusal::Lower);
        if (tooLong(in.upper))
            return refuse(message(in.upper, QStringLiteral("取值范围2")), RuleRefusal::Upper);
    }
    return {};
}

// A share or bound must be a plain number, as a score must ("10", "12.5");
// letters, signs and units are refused rather than stored as 0.
bool plainNumber(const QString &typed)
{
    // Accepts an optional plus sign and then either digits with an optional fraction or a fraction
    // alone: 10, 12.5, 12. and .5 pass, while -5, 1e3 and 10% fail.
    static const QRegularExpression plain(QStringLiteral("^\\+?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return plain.match(typed.trimmed()).hasMatch();
}

// The first share or bound of the chosen method that is typed but is not a
// number; an empty box is left to the empty-field checks.
RuleRefusal numberProblem(const RuleInput &in)
{
    const auto message = [](const QString &typed, const QString &box, const QString &example) {
        return QStringLiteral("“%1”中的“%2”不是一个数。请在“%1”中输入一个数吧！（如：%3）").arg(box, typed.trimmed(), example);
    };
    // True only for a box that is not empty and fails plainNumber.
    const auto bad = [](const QString &typed) { return !typed.trimmed().isEmpty() && !plainNumber(typed); };
    if (in.percentage) {
        if (bad(in.share))
            return refuse(message(in.share, QStringLiteral("百分比"), QStringLiteral("10")), RuleRefusal::Share);
    } else {
        if (bad(in.lower))
            return refuse(message(in.lower, QStringLiteral("取值范围1"), QStringLiteral("90")), RuleRefusal::Lower);
        if (bad(in.upper))
            return refuse(message(in.upper, QStringLiteral("取值范围2"), QStringLiteral("100")), RuleRefusal::Upper);
    }
    return {};
}

}  // namespace

QString wzfinfoCreateSql()
{
    // 课程 gets width 12 and the other four columns width 8.
    return QStringLiteral("create table %1(%2text(8),%3text(12),%4text(8),%5text(8),%6text(8))")
        .arg(quoteName(tbl::wzfinfo), col("方式"), col("课程"), col("范围1"), col("范围2"), col("位置分"));
}

bool preparePositionRules(Database &db)
{
    // Returns true only when it has just created the table; an existing table is left as it is.
    if (db.tableExists(tbl::wzfinfo))
        return false;
    db.exec(wzfinfoCreateSql());
    return true;
}

QVector<PositionRule> readPositionRules(Database &db)
{
    // Unlike the other readers and writers here, a missing table is an error, not an empty result.
    if (!db.tableExists(tbl::wzfinfo))
        throw DbError(dberr::TableMissing, QStringLiteral("找不到表“%1”。").arg(tbl::wzfinfo));
    return selectRules(db);
}

// Only the stored side is trimmed; method must already be without spaces.
bool sameMethod(const QString &stored, const QString &method) { return stored.trimmed() == method; }

// The typed text goes through val and numberText, so the stored number is the normalised form
// rather than the raw input.
QString ruleNumberText(const QString &typed) { return numberText(val(typed.trimmed())); }

RuleRefusal addPositionRule(Database &db, const RuleInput &in)
{
    const QString course = in.course.trimmed();
    const QString value = in.value.trimmed();
    // Checks run in box order, so the refusal points at the first empty box.
    if (course.isEmpty())
        return refuse(QStringLiteral("你还没有选定课程呢！（如：语文）"), RuleRefusal::Course);
    if (in.percentage) {
        if (in.share.trimmed().isEmpty())
            return refuse(QStringLiteral("你还没有设定一个合适的百分比范围值。请在“百分比”中重新输入吧！（如：90）"),
                          RuleRefusal::Share);
        if (value.isEmpty())
            return refuse(QStringLiteral("你还没有设定左边的百分比值将要换算成的“位置分”。请在“位置分”中重新输入吧！（如：10）"),
                          RuleRefusal::Value);
    } else {
        if (in.lower.trimmed().isEmpty())
            return refuse(QStringLiteral("你还没有设定一个较低的分数范围值。请在“取值范围1”中重新输入吧！（如：90）"),
                          RuleRefusal::Lower);
        if (in.upper.trimmed().isEmpty())
            return refuse(QStringLiteral("你还没有设定一个较高的分数范围值。请在“取值范围2”中重新输入吧！（如：100）"),
                          RuleRefusal::Upper);
        if (value.isEmpty())
            return refuse(QStringLiteral("你还没有设定左边的分数范围值将要换算成的“位置分”。请在“位置分”中重新输入吧！（如：10）"),
                          RuleRefusal::Value);
        // The number check comes before the comparison so that non-numbers are never compared.
        // Lower 90 with upper 100 passes, while 100 with 90, or two equal bounds, are refused with
        // focus on 取值范围1.
        if (RuleRefusal n = numberProblem(in); n.refused)
            return n;
        if (val(in.upper.trimmed()) - val(in.lower.trimmed()) <= 0)
            return refuse(QStringLiteral("你应该在请在“取值范围1”中输入一个较低的分数范围值，而在“取值范围2”中输入一个较高的分数范围值。"),
                          RuleRefusal::Lower, QStringLiteral("操作提示：取值范围大小颠倒"));
    }
    // This call covers the percentage share; for score ranges it repeats the check above.
    if (RuleRefusal n = numberProblem(in); n.refused)
        return n;
    if (RuleRefusal w = widthProblem(in); w.refused)
        return w;
    // The table is created inside the same transaction if needed, so the method check, the
    // duplicate check and the insert all run under it.
    Database::Transaction t(db);
    preparePositionRules(db);
    // The last row by rowid gives the table's method; an empty table gives no value, and then
    // either method is accepted.
    const std::optional<QVariant> last = db.scalar(
        QStringLiteral("select %1 from %2 order by rowid desc limit 1").arg(col("方式"), quoteName(tbl::wzfinfo)));
    if (last && !sameMethod(last->toString(), in.method()))
        return refuse(MethodText, RuleRefusal::Course);
    // Course plus position score must be unique: adding 语文 10 a second time is refused and the
    // user is pointed to 修改.
    if (findRule(db, course, value))
        return refuse(course + value + QStringLiteral("分的位置分项已经存在啦！如果你想修改它，请按“修改”吧。"),
                      RuleRefusal::Value);
    // A percentage row fills only 范围2 with the share; 范围1 is left out of the insert.
    if (in.percentage)
        db.exec(QStringLiteral("insert into %1(%2, %3, %4, %5) values(?, ?, ?, ?)")
                    .arg(quoteName(tbl::wzfinfo), col("方式"), col("课程"), col("范围2"), col("位置分")),
                {in.method(), course, ruleNumberText(in.share), value});
    else
        db.exec(QStringLiteral("insert into %1(%2, %3, %4, %5, %6) values(?, ?, ?, ?, ?)")
                    .arg(quoteName(tbl::wzfinfo), col("方式"), col("课程"), col("范围1"), col("范围2"), col("位置分")),
                {in.method(), course, ruleNumberText(in.lower), ruleNumberText(in.upper), value});
    t.commit();
    return {};
}

RuleRefusal modifyPositionRule(Database &db, const RuleInput &in)
{
    const QString course = in.course.trimmed();
    const QString value = in.value.trimmed();
    const QString missing = course + QStringLiteral("位置分为") + value +
                            QStringLiteral(" 的记录根本不存在啦！如何修改它？是不是你按错键了，应该按“添加”吧！");
    // plain lets the window show this case as a notice instead of a warning.
    RuleRefusal notFound = refuse(missing, RuleRefusal::Value);
    notFound.plain = true;
    if (!db.tableExists(tbl::wzfinfo))
        return notFound;
    Database::Transaction t(db);
    // The row is found by course and value, and the update writes the same two back, so only the
    // ranges change; another value needs a delete and a new add.
    const std::optional<PositionRule> row = findRule(db, course, value);
    if (!row)
        return notFound;
    if (!sameMethod(row->method, in.method()))
        return refuse(MethodText, RuleRefusal::Course);
    if (RuleRefusal n = numberProblem(in); n.refused)
        return n;
    if (RuleRefusal w = widthProblem(in); w.refused)
        return w;
    // A percentage row keeps its share in 范围2 and nothing in 范围1.
    const QString range1 = in.percentage ? QString() : ruleNumberText(in.lower);
    const QString range2 = ruleNumberText(in.percentage ? in.share : in.upper);
    db.exec(QStringLiteral("update %1 set %2 = ?, %3 = ?, %4 = ?, %5 = ? where rowid = ?")
                .arg(quoteName(tbl::wzfinfo), col("课程"), col("范围1"), col("范围2"), col("位置分")),
            {course, range1, range2, value, row->rowid});
    t.commit();
    return {};
}

int deletePositionRule(Database &db, const QString &course, const QString &value)
{
    // A missing table counts as nothing deleted. Otherwise returns the number of rows removed,
    // which can be more than one.
    if (!db.tableExists(tbl::wzfinfo))
        return 0;
    Database::Transaction t(db);
    const int n = db.exec(QStringLiteral("delete from %1 where %2 = ? and %3 = ?")
                              .arg(quoteName(tbl::wzfinfo), col("课程"), col("位置分")),
                          {course.trimmed(), value.trimmed()});
    t.commit();
    return n;
}

void deleteAllPositionRules(Database &db)
{
    // Empties the table but keeps it, so later adds need not create it.
    if (!db.tableExists(tbl::wzfinfo))
        return;
    Database::Transaction t(db);
    db.exec(QStringLiteral("delete from ") + quoteName(tbl::wzfinfo));
    t.commit();
}

CopiedRules copyPositionRules(Database &db, const QString &course, const QStringList &courses)
{
    CopiedRules out;
    const QString from = course.trimmed();
    if (!db.tableExists(tbl::wzfinfo))
        return out;
    Database::Transaction t(db);
    const QVector<PositionRule> source =
        selectRules(db, QStringLiteral(" where rtrim(%1) = ?").arg(col("课程")), {from});
    out.levels = int(source.size());
    // With no source rules it returns before any change or commit, with levels 0 and no courses.
    if (source.isEmpty())
        return out;
    for (const QString &c : courses) {
        const QString to = c.trimmed();
        // Blank names, the source itself and repeats are skipped, so no course is cleared and
        // filled twice.
        if (to.isEmpty() || to == from || out.courses.contains(to))
            continue;
        // The target's old rules are deleted first, so the copy replaces them; new rows follow the
        // source's rowid order and so keep its high-to-low order.
        db.exec(QStringLiteral("delete from %1 where rtrim(%2) = ?").arg(quoteName(tbl::wzfinfo), col("课程")), {to});
        for (const PositionRule &r : source)
            db.exec(QStringLiteral("insert into %1(%2, %3, %4, %5, %6) values(?, ?, ?, ?, ?)")
                        .arg(quoteName(tbl::wzfinfo), col("方式"), col("课程"), col("范围1"), col("范围2"), col("位置分")),
                    {r.method, to, r.range1, r.range2, r.value});
        out.courses << to;
    }
    t.commit();
    return out;
}

QString RulesCheck::message() const
{
    switch (kind) {
    case Empty:
        return QStringLiteral("您的数据库中并不存在“位置分设置”。");
    case Order:
        return QStringLiteral("你的“位置分设置表”中的“") + course +
               QStringLiteral("”位置分的排列不是“由高到低”或者是本课程有相同的位置分值 ,这样换算位置分是要出错的。请重新更改一下！");
    case Sum:
        return QStringLiteral("你的“位置分设置表的范围2”中的“") + course +
               QStringLiteral("”范围总值(即人数比例总和)不是100% ,这样换算位置分是要出错的。请重新设定正确的选项吧！");
    case Ok:
        break;
    }
    return {};
}

RulesCheck checkPositionRules(Database &db, const QStringList &courses)
{
    // A missing or empty table is reported as Empty.
    if (!db.tableExists(tbl::wzfinfo))
        return {RulesCheck::Empty, {}};
    const QVector<PositionRule> rules = readPositionRules(db);
    if (rules.isEmpty())
        return {RulesCheck::Empty, {}};
    // The first row's method stands for the whole table; a score-range table passes without
    // further checks.
    if (!sameMethod(rules.first().method, wzfmethod::Percentage))
        return {};
    // Each course in the given list is checked in rowid order; rows match on the exact, untrimmed
    // course text.
    for (const QString &course : courses) {
        double previous = 0;
        QStringList shares;
        for (const PositionRule &r : rules) {
            if (r.course != course)
                continue;
            const double v = val(r.value);
            // Values must strictly fall: 10, 9, 8 passes, while 10, 10 or 8, 9 give Order.
            // previous of 0 means no earlier value, so the row after a value of 0 is not compared.
            if (previous != 0 && v >= previous)
                return {RulesCheck::Order, course};
            previous = v;
            shares << r.range2;
        }
        // The course's 范围2 shares must sum, through exactDecimalSum, to the text 100: shares 10,
        // 20 and 70 pass, while 10, 20 and 60 give Sum.
        if (exactDecimalSum(shares) != QLatin1String("100"))
            return {RulesCheck::Sum, course};
    }
    return {};
}

}  // namespace qv
