// The rows of a query of the grade database as a sheet of a workbook: the
// column names of the query and every row in the query's order.
#pragma once

#include "output/excel_workbook.h"
#include "state/table_query.h"

#include <QString>
#include <QVariantList>

namespace qv {

class Database;

// Reads a whole statement's rows. Throws DbError.
Sheet readQuerySheet(Database &db, const QString &sql, const QVariantList &params, const QString &sheetName);
// Reads a table through a structured query. Throws DbError.
Sheet readQuerySheet(Database &db, const TableQuery &query, const QString &sheetName);

// Turns the texts of the sheet that are plain decimal numbers ("85", "72.5",
// "-3"; not "0123", "90-100" or "1e5") into numbers, so that a table that
// keeps its values as text (the class comparison tables) exports numeric
// cells a spreadsheet can sum.
void numbersFromText(Sheet &sheet);

}  // namespace qv
