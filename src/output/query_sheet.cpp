#include "output/query_sheet.h"

#include "state/database.h"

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

}  // namespace qv
