// Reads one sheet of a spreadsheet file: .xls (Excel 97-2003 and Excel
// 5.0/95), .xlsx (transitional and strict) and .ods through our own readers
// (sheet_xls, sheet_xlsx, sheet_ods). The first row
// gives the column names, the rows below it the data: numbers as doubles,
// texts as QString, empty cells as null values; an .xls number shown as a
// date or time reads as its text ("2024-09-01", "08:30:00"), a boolean as 1
// or 0. A cell's text is at most MaxCellText characters: a longer one is
// refused, as a sheet larger than MaxSheetCells is.
//
// The files come from users, so nothing in them is trusted: every offset,
// length and chain of an .xls file is checked, a zip's directory and every
// part's checksum are checked before its XML is parsed, and a sheet may not
// need more than MaxSheetCells cells. A file that fails a check is refused
// with "文件已损坏，无法读取" in the message; it is never read in part.
#pragma once

#include "output/excel_workbook.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

// The largest used area (rows × columns, from A1 to the last row and column
// with a value) a sheet may have; a bigger one is refused with a message
// that says how to make it smaller.
constexpr qint64 MaxSheetCells = 8'000'000;

// The position in `names` of the first name equal to `wanted`, else of the
// first that differs from it in case only ("sheet1" finds "Sheet1"); -1 when
// there is none. Sheets and tables asked for by name are found by this.
qsizetype indexOfName(const QStringList &names, const QString &wanted);

class SheetReader {
public:
    // The names of the sheets of a file, in their order. Throws ExcelError.
    static QStringList sheetNames(const QString &path);
    // One sheet by its 0-based position, or by name. Throws ExcelError when
    // the file cannot be read or has no such sheet.
    static Sheet read(const QString &path, int index = 0);
    static Sheet read(const QString &path, const QString &sheetName);
    // The sheet named `sheetName` exactly, else the first whose name differs
    // from it in case only ("sheet1" finds "Sheet1"), in one reading of the
    // file; nullopt when there is none. Throws ExcelError as read does.
    static std::optional<Sheet> find(const QString &path, const QString &sheetName);
};

}  // namespace qv
