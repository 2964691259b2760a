/*
 * Turns a TableQuery into SQL text and its bound values. The builder methods only append to its
 * fields. clauses() writes the where, order by and limit parts with a ? for every value, and
 * params() lists those values in the same order. The three select strings all wrap the same
 * clauses(), so params() fits any of them.
 */
#include "state/table_query.h"

#include "state/database.h"

namespace qv {

// Filters are joined with "and" in the order added, and the value is always bound, never written
// into the text.
TableQuery &TableQuery::where(const QString &column, Match match, const QVariant &value)
{
    filters.push_back({column, match, value});
    return *this;
}

TableQuery &TableQuery::select(const QStringList &names)
{
    columns = names;
    return *this;
}

TableQuery &TableQuery::orderBy(const QString &column, bool descending)
{
    Order o;
    o.column = column;
    o.descending = descending;
    order.push_back(o);
    return *this;
}

TableQuery &TableQuery::orderByNumber(const QString &column, bool descending)
{
    Order o;
    o.column = column;
    o.descending = descending;
    o.numeric = true;
    order.push_back(o);
    return *this;
}

// Adds a key of its own with an empty column, so only the apart test sorts. Keys follow the order
// of the calls.
TableQuery &TableQuery::rowsLast(const QString &column, const QVariant &value)
{
    Order o;
    o.apartColumn = column;
    o.apartValue = value;
    order.push_back(o);
    return *this;
}

// A negative count means no limit. An offset is written only beside a limit, so limitTo(-1, 5)
// adds nothing to the text or the values.
TableQuery &TableQuery::limitTo(qint64 count, qint64 skip)
{
    limit = count;
    offset = skip;
    return *this;
}

QString TableQuery::clauses() const
{
    QStringList parts;
    QStringList conditions;
    for (const Filter &f : filters) {
        const QString name = quoteName(f.column);
        switch (f.match) {
        case Match::Equals:
            conditions << name + QStringLiteral("=?");
            break;
        case Match::NotEquals:
            conditions << name + QStringLiteral("<>?");
            break;
        case Match::AtMost:
            conditions << name + QStringLiteral("<=?");
            break;
        case Match::Class:
            conditions << QStringLiteral("classno(%1)=?").arg(name);
            break;
        case Match::TrimmedEquals:
            conditions << QStringLiteral("rtrim(%1)=?").arg(name);
            break;
        case Match::Like:
            conditions << name + QStringLiteral(" like ?");
            break;
        }
    }
    if (!conditions.isEmpty())
        parts << QStringLiteral("where ") + conditions.join(QStringLiteral(" and "));
    QStringList keys;
    for (const Order &o : order) {
        // A boolean sorts false before true, so matching rows come after the rest. Inside the
        // column key those rows become null, so they tie and fall back to rowid order.
        const QString apart = o.apartColumn.isEmpty() ? QString() : quoteName(o.apartColumn) + QStringLiteral("=?");
        if (!apart.isEmpty())
            keys << QStringLiteral("(%1) asc").arg(apart);
        if (o.column.isEmpty())
            continue;
        QString key = o.numeric ? QStringLiteral("val(%1)").arg(quoteName(o.column)) : quoteName(o.column);
        if (!apart.isEmpty())
            key = QStringLiteral("(case when %1 then null else %2 end)").arg(apart, key);
        if (o.nullsLast)
            keys << QStringLiteral("(%1 is null) asc").arg(key);
        keys << key + (o.descending ? QStringLiteral(" desc") : QStringLiteral(" asc"));
    }
    keys << QStringLiteral("rowid");
    parts << QStringLiteral("order by ") + keys.join(QStringLiteral(", "));
    // For example, a Class filter with value "3", orderByNumber on a column descending and
    // limitTo(10, 20) give "where classno(col)=? order by val(col) desc, rowid limit ? offset ?",
    // bound as "3", 10, 20.
    if (limit >= 0)
        parts << (offset > 0 ? QStringLiteral("limit ? offset ?") : QStringLiteral("limit ?"));
    return parts.join(QLatin1Char(' '));
}

QVariantList TableQuery::params() const
{
    QVariantList out;
    for (const Filter &f : filters)
        out << f.value;
    // Each apart test takes one mark. Its column key repeats the value once, or twice when
    // nullsLast writes the key again in the is-null test, matching the marks of clauses().
    for (const Order &o : order) {
        if (o.apartColumn.isEmpty())
            continue;
        out << o.apartValue;
        if (!o.column.isEmpty())
            for (int i = o.nullsLast ? 2 : 1; i > 0; --i)
                out << o.apartValue;
    }
    if (limit >= 0) {
        out << limit;
        if (offset > 0)
            out << offset;
    }
    return out;
}

namespace {

// An empty list reads every column as *. A column found in shownAs is read under that name with
// "as".
QString columnList(const QStringList &columns, const QMap<QString, QString> &shownAs)
{
    if (columns.isEmpty())
        return QStringLiteral("*");
    QStringList names;
    for (const QString &c : columns) {
        const auto it = shownAs.constFind(c);
        names << (it == shownAs.constEnd() ? quoteName(c) : quoteName(c) + QStringLiteral(" as ") + quoteName(*it));
    }
    return names.join(QLatin1Char(','));
}

}  // namespace

QString TableQuery::selectSql() const
{
    return QStringLiteral("select %1 from %2 %3").arg(columnList(columns, shownAs), quoteName(table), clauses());
}

QString TableQuery::rowidSql() const
{
    return QStringLiteral("select rowid from %1 %2").arg(quoteName(table), clauses());
}

QString TableQuery::selectWithRowidSql(const QString &rowidAlias) const
{
    return QStringLiteral("select rowid as %1, %2 from %3 %4")
        .arg(quoteName(rowidAlias), columnList(columns, shownAs), quoteName(table), clauses());
}

}  // namespace qv
