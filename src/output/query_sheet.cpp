#include "output/query_sheet.h"

#include "state/database.h"

namespace qv {

Sheet readQuerySheet(Database &db, const QString &sql, const QVariantList &params, const QString &sheetName)
{
    Sheet sheet;
    sheet.name = sheetName;
    Statement s = db.prepare(sql);
    s.bindAll(params);
    const int cols = s.columnCount();
    for (int c = 0; c < cols; ++c)
        sheet.columns << s.columnName(c);
    while (s.next()) {
        QVector<QVariant> row(cols);
        for (int c = 0; c < cols; ++c)
            row[c] = s.value(c);
        sheet.rows.push_back(std::move(row));
    }
    return sheet;
}

Sheet readQuerySheet(Database &db, const TableQuery &query, const QString &sheetName)
{
    return readQuerySheet(db, query.selectSql(), query.params(), sheetName);
}

}  // namespace qv
