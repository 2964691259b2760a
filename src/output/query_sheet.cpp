/*
 * Reads a database query result into a named Sheet, given either as SQL with parameters or as a
 * TableQuery's SQL. numbersFromText() then turns text cells that hold plain decimals into numbers.
 */
#include "output/query_sheet.h"

#include "state/database.h"

#include <QRegularExpression>

namespace qv {

Sheet readQuerySheet(Database &db, const QString &sql, const QVariantList &params, const QString &sheetName)
{
    QueryResult r = db.query(sql, params);
    Sheet sheet;
    sheet.name = sheetName;
    sheet.columns = std::move(r.columns);
    sheet.rows = std::move(r.rows);
    return sheet;
}

Sheet readQuerySheet(Database &db, const TableQuery &query, const QString &sheetName)
{
    return readQuerySheet(db, query.selectSql(), query.params(), sheetName);
}

void numbersFromText(Sheet &sheet)
{
    static const QRegularExpression plain(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?$"));
    for (auto &row : sheet.rows)
        for (QVariant &cell : row) {
            if (cell.typeId() != QMetaType::QString)
                continue;
            const QString text = cell.toString().trimmed();
            // Accepts "12" or "-0.5" but not "007", "+3", "1." or "1e5". Longer texts stay text,
            // since a double does not hold more than 15 digits exactly.
            if (text.size() > 15 || !plain.match(text).hasMatch())
                continue;
            bool ok = false;
            const double v = text.toDouble(&ok);
            // The cell becomes a double, and its surrounding blanks are dropped.
            if (ok)
                cell = v;
        }
}

}  // namespace qv
