// A query of one table as grids and exports read it: the table, its columns
// (all, or a list), filters with bound values, an order (by value or by the
// number a text holds; the rowid always closes it, so equal keys keep table
// order) and an optional limit. Its statement is built only here, every
// table and column name through quoteName and every value bound, so no piece
// of SQL travels between windows, grids and exports as text.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>

namespace qv {

struct TableQuery {
    // How a filter compares its column with its value.
    enum class Match {
        Equals,         // column = value
        NotEquals,      // column <> value
        AtMost,         // column <= value
        Class,          // classno(column) = value: the one class rule ("3", "03", "3班" are class 3)
        TrimmedEquals,  // rtrim(column) = value: equal but for trailing blanks
        Like,           // column like value
    };
    struct Filter {
        QString column;
        Match match = Match::Equals;
        QVariant value;
        bool operator==(const Filter &) const = default;
    };
    struct Order {
        QString column;
        bool descending = false;
        bool numeric = false;  // by val(column): "9" before "10", a text that is no number as 0
        bool nullsLast = false;
        // Rows whose apartColumn equals apartValue come after all the others,
        // in table order, whatever this key (statistic rows under students).
        QString apartColumn;
        QVariant apartValue;
        bool operator==(const Order &) const = default;
    };

    QString table;
    QStringList columns;      // the columns read, in this order; every column when empty
    QMap<QString, QString> shownAs;  // a listed column read under another name
    QVector<Filter> filters;  // all must hold
    QVector<Order> order;     // then rowid
    qint64 limit = -1;        // no limit when negative
    qint64 offset = 0;

    TableQuery() = default;
    // A whole table in table order (a table name stands for this query).
    TableQuery(const QString &table) : table(table) {}

    TableQuery &where(const QString &column, Match match, const QVariant &value);
    TableQuery &select(const QStringList &names);
    TableQuery &orderBy(const QString &column, bool descending = false);
    TableQuery &orderByNumber(const QString &column, bool descending = false);
    // Rows whose column equals value after all the others, in table order.
    TableQuery &rowsLast(const QString &column, const QVariant &value);
    TableQuery &limitTo(qint64 count, qint64 skip = 0);

    bool empty() const { return table.isEmpty(); }
    bool operator==(const TableQuery &) const = default;

    // "where … order by …, rowid [limit ? offset ?]": what follows the table
    // name; its values, in the order of their marks, come from params().
    QString clauses() const;
    QVariantList params() const;
    // The columns of the query (every column when it names none).
    QString selectSql() const;
    // The rowid alone.
    QString rowidSql() const;
    // The rowid (named `rowidAlias`) and then the columns, as an editable grid reads it.
    QString selectWithRowidSql(const QString &rowidAlias) const;
};

}  // namespace qv
