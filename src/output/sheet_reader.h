// Reads one sheet of a spreadsheet file: .xls through FreeXL, .xlsx and .ods
// through orcus. The first row gives the column names, the rows below it the
// data: numbers as doubles, texts as QString, empty cells as null values.
#pragma once

#include "output/excel_workbook.h"

#include <QString>
#include <QStringList>

namespace qv {

class SheetReader {
public:
    // The names of the sheets of a file, in their order. Throws ExcelError.
    static QStringList sheetNames(const QString &path);
    // One sheet by its 0-based position, or by name. Throws ExcelError when
    // the file cannot be read or has no such sheet.
    static Sheet read(const QString &path, int index = 0);
    static Sheet read(const QString &path, const QString &sheetName);
};

}  // namespace qv
