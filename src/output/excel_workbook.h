// Excel workbooks written by the program: sheets of column names and rows,
// saved as an Excel 97-2003 workbook (.xls, our own BIFF8 writer) or as an
// Excel 2007 workbook (.xlsx, libxlsxwriter), chosen by the file's extension.
//
// A cell is a QVariant: a null (or invalid) value is an empty cell, a number
// (double, integer, bool) is stored as a number, anything else as text.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>
#include <stdexcept>

namespace qv {

// A workbook that could not be written or read; text() is a readable Chinese
// sentence for a message box.
class ExcelError : public std::runtime_error {
public:
    explicit ExcelError(const QString &text);
    QString text() const { return text_; }

private:
    QString text_;
};

struct Sheet {
    QString name;
    QStringList columns;               // the first row of the sheet
    QVector<QVector<QVariant>> rows;   // the rows below it, each as wide as `columns` or narrower
};

enum class ExcelFormat { Xls, Xlsx };

// Limits of one sheet, the column-name row included.
constexpr int XlsMaxRows = 65536;
constexpr int XlsMaxColumns = 256;
constexpr int XlsxMaxRows = 1048576;
constexpr int XlsxMaxColumns = 16384;
// Longest text a cell holds; longer texts are cut.
constexpr int MaxCellText = 32767;

class Workbook {
public:
    // Adds a sheet and returns it for filling. The name is made acceptable to
    // Excel: at most 31 UTF-16 units (a character of two units, such as an
    // emoji, is never split), none of []:*?/\ , not empty, and distinct
    // from the names already in the workbook (a " (2)" suffix when it is not).
    Sheet &addSheet(const QString &name, const QStringList &columns);
    Sheet &sheet(int i) { return sheets_[i]; }
    const QVector<Sheet> &sheets() const { return sheets_; }
    int sheetCount() const { return int(sheets_.size()); }

    // The format a file name asks for: ".xlsx" (any case) gives Xlsx,
    // anything else the old format.
    static ExcelFormat formatOf(const QString &path);

    // Why the workbook cannot be written in a format (empty when it can):
    // names the first sheet that is too big and what to do about it.
    QString tooBigFor(ExcelFormat format) const;

    // Writes the workbook in the format of the file name, to a new file: an
    // existing file is never replaced. The workbook goes to a temporary file
    // in the same folder and takes the name only when every write succeeded
    // and the written file was checked; a failure leaves nothing behind.
    // Throws ExcelError (a Chinese sentence that says what to do), before
    // anything is written when a sheet is too big or the file exists.
    void save(const QString &path) const;
    void saveXls(const QString &path) const;
    void saveXlsx(const QString &path) const;

private:
    QVector<Sheet> sheets_;
};

// A sheet name Excel accepts (see addSheet), without the uniqueness rule.
QString cleanSheetName(const QString &name);

// How a cell value is written.
enum class CellKind { Empty, Number, Text };
CellKind cellKind(const QVariant &v);
// The text of a text cell, cut to MaxCellText UTF-16 units (never inside a
// character of two units).
QString cellText(const QVariant &v);
// The first `units` UTF-16 units of a text, one less when the cut would
// split a character of two units.
QString leftWhole(const QString &s, qsizetype units);

// Suggested column widths in characters (a Chinese character counts two),
// from the column names and the first rows, between 6 and 60.
QVector<int> suggestedWidths(const Sheet &sheet);

}  // namespace qv
