// Pieces the spreadsheet readers share: the grid one sheet is read into,
// with its size cap, and the ways a read fails before the file's name is
// known (SheetReader turns them into messages).
#pragma once

#include "output/excel_workbook.h"
#include "output/sheet_reader.h"

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <QVector>
#include <exception>

namespace qv::sheetread {

struct ReadFailure : std::exception {
    enum Kind {
        Damaged,         // the file does not hold what its format promises
        TooBig,          // a sheet (or a part of the file) is larger than the reader takes
        Encrypted,       // the workbook has an open password
        NotSpreadsheet,  // a container of another kind (a Word document, a zip of other files)
        OldFormat,       // an Excel 4.0 or older workbook
        LongText,        // a cell holds more than MaxCellText characters
    };
    explicit ReadFailure(Kind k) : kind(k) {}
    ReadFailure(Kind k, QString sheetName, qint64 r, qint64 c) : kind(k), sheet(std::move(sheetName)), rows(r), columns(c) {}
    const char *what() const noexcept override { return "spreadsheet cannot be read"; }

    Kind kind;
    QString sheet;  // TooBig: the sheet, with its used area (0 when a file part is too big)
    qint64 rows = 0;
    qint64 columns = 0;
};

[[noreturn]] inline void damaged() { throw ReadFailure(ReadFailure::Damaged); }

// Refuses a part of a file that holds a run of more bytes than a cell's
// longest text can take without any markup ('<'): a text or attribute value
// longer than any cell is refused before an XML reader makes it a string.
void checkTextRuns(QByteArrayView xml);

// Number formats that show a date or a time.
enum class DateKind : quint8 { None, Date, Time, DateTime };
// The kind of a number format code ("yyyy-mm-dd", "yyyy\"年\"m\"月\"d\"日\"", "[h]:mm") and of
// Excel's built-in format numbers.
DateKind kindOfCode(const QString &code);
DateKind builtInKind(quint16 format);
// A date serial as "yyyy-MM-dd", "hh:mm:ss" or "yyyy-MM-dd hh:mm:ss"; empty
// when it is no date.
QString dateText(double v, DateKind kind, bool date1904);
// An ISO 8601 date, date and time, or time ("2024-09-01T08:30:00") as
// dateText writes it; any other text as it is.
QString isoDateText(const QString &iso);

// The cells of one sheet as they are read, by 0-based row and column. The
// used area (last row × last column set) may not exceed the cap: a sheet
// with one cell far out to the right and many rows would otherwise need
// memory for every empty cell of that area.
class CellGrid {
public:
    explicit CellGrid(QString sheetName = {}, qint64 maxCells = MaxSheetCells);

    // A text longer than MaxCellText throws ReadFailure::LongText.
    void set(qint64 row, qint64 col, QVariant v);
    QVariant at(qint64 row, qint64 col) const;
    // The sheet: cut to its last non-empty row and column, the first row as
    // column names (numbers as their shortest text), every row as wide as
    // the column names.
    Sheet finish() &&;

    QString name;

private:
    qint64 maxCells_;
    qint64 rows_ = 0;     // 1 + the highest row set
    qint64 columns_ = 0;  // 1 + the highest column set
    QVector<QVector<QVariant>> grid_;
};

}  // namespace qv::sheetread
