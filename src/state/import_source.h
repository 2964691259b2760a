// Import of student data from another file into a new grade database: a
// sheet of a spreadsheet (.xls, .xlsx, .ods, .csv), a table of another grade
// database of this program, or a table of a legacy Access file.
//
// Every source is first read whole into one ImportTable and checked; only
// then is the new grade database made, with the table copied into its
// staging table TestTable. A failure at any point leaves no new file.
#pragma once

#include "state/global_state.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <stdexcept>

namespace qv {

class Database;
struct Sheet;

// A column as it is created in TestTable: its name and declared type
// ("double", "text", "long", or the type of the source database's column).
struct ImportColumn {
    QString name;
    QString type;
    bool unnamed = false;  // a sheet column without a heading, named F<k> here
};

// The rows of a source, each holding one value per column: a QString, a
// qint64, a double, or a null QVariant for an empty cell.
struct ImportTable {
    QString name;  // the sheet or table as the source names it
    QList<ImportColumn> columns;
    QList<QVariantList> rows;
    QStringList skipped;  // source columns left out: their type cannot be read
    QStringList columnNames() const;
    // The names as the source gives them: a column without a heading has
    // an empty name (it is never offered as a course).
    QStringList sourceNames() const;
};

// Why an import did not happen; text() is the Chinese sentence to show.
class ImportError : public std::runtime_error {
public:
    enum Kind {
        NoSheet,      // the workbook has no sheet of that name
        NoTable,      // the database has no table of that name
        Unreadable,   // the source cannot be read (damaged, not a spreadsheet, empty sheet ...)
        TargetExists, // the new file's name is taken
        NotWritten    // the new grade database could not be written
    };
    ImportError(Kind kind, const QString &text);
    Kind kind() const { return kind_; }
    QString text() const { return text_; }

private:
    Kind kind_;
    QString text_;
};

// Which command imports: the fixed columns that are not course candidates differ.
enum class ImportKind { Sheet, Database };

// Whether a column of an import is one of the command's fixed columns (the
// student's own data, never a course): 学号, 考号, 姓名, 性别, 班级, 总分 and an
// empty name for a sheet; 学号, 姓名, 班级, 总分, 名次 for a database table.
bool isFixedImportColumn(const QString &name, ImportKind kind);

// The sheet of a spreadsheet file whose name equals `sheetName` (exactly
// first, then ignoring case, so "sheet1" finds Excel's "Sheet1"). A .csv file
// holds one sheet, named like the file (without its extension) or "Sheet1".
// Headers are trimmed, an empty one becomes "F<k>" (k its position), a name
// met before gets "_2", "_3" ...; rows with no value are skipped; a column is
// "double" when every value in it is a number, otherwise "text" (numbers in
// it written as the number rules write them: 2024001, not 2024001.0).
// A sheet without any of 学号, 姓名, 班级 (the columns found are named) and a
// sheet with a fixed column twice are refused (ImportError::Unreadable).
ImportTable readSheetSource(const QString &path, const QString &sheetName);

// The same shaping for a sheet already read.
ImportTable tableFromSheet(const Sheet &sheet);

// Why CSV bytes were not read (parseCsv then returns nothing).
struct CsvFault {
    enum Kind {
        None,
        TooMany,      // more cells than maxCells
        BadEncoding,  // neither valid UTF-8 nor valid GB18030; `line` is the first line that is not
        LongText,     // a field longer than a cell's text may be (MaxCellText); `line` holds it
    };
    Kind kind = None;
    qint64 line = 0;  // 1-based
};

// Decodes CSV bytes: UTF-16 with its byte-order mark; UTF-8 (with or without
// its mark) when every byte sequence is valid UTF-8; otherwise GB18030 (what
// Chinese Excel writes) when the bytes are valid GB18030 and do not look like
// UTF-8 with a few broken characters; anything else is refused with the
// first line that cannot be read. Quoted fields may hold commas, quotes ("")
// and line breaks. With `maxCells` (not negative) reading stops, with an
// empty result and `tooMany` set, as soon as there are more cells than that.
QList<QStringList> parseCsv(const QByteArray &bytes, qint64 maxCells = -1, bool *tooMany = nullptr,
                            CsvFault *fault = nullptr);

// Opens another grade database for reading only (password as given; a plain
// file opens with any). Throws DbError as Database::open does.
std::unique_ptr<Database> openSourceDatabase(const QString &path, const QString &password);
// The sheets or tables a source offers, in their order.
QStringList sourceTables(Database &source);
// One table of another grade database, looked up exactly, then ignoring case;
// the columns keep their declared types.
ImportTable readDatabaseTable(Database &source, const QString &table);
// One table of a legacy Access file (through the Access reader).
ImportTable readAccessSource(const QString &path, const QString &table);

// Makes the new grade database `newPath` holding TestTable with the columns
// and rows of `table`, and then whatever `finish` adds to it (a DbError of
// `finish` fails the import). The file takes its name only when it is
// complete; an existing file is never replaced. Throws ImportError.
void writeImport(const QString &newPath, const ImportTable &table,
                 const std::function<void(Database &)> &finish = {});

// The ImportColumns entries 1..25 for the columns of an imported table: the
// name of column k unless it is a fixed column of the command (entry 0 is
// unused).
std::array<QString, MaxImportColumns + 1> importColumnEntries(const QStringList &columns, ImportKind kind);

// An imported 学号, 姓名 or 班级 value as the text it is stored as: texts as
// they are, numbers by the number rules (3, not 3.0; 2024001, not
// 2024001.0); null stays null.
QVariant importedText(const QVariant &value);

}  // namespace qv
