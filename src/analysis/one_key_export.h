// The one-key exports: several analysis tables written at once into one new
// Excel workbook, one sheet per table, in a fixed order.
#pragma once

#include "state/global_state.h"

#include <QList>
#include <QString>
#include <array>
#include <functional>

namespace qv {

class Database;

// One table of a one-key export and the sheet it becomes.
struct OneKeySheet {
    QString table;  // 级名次, "3", 各班情况对比 ...
    QString sheet;  // 全年级, 3班, 各班情况对比 ...
    QString missingLine1;  // the two lines of the stop question when the table is missing
    QString missingLine2;
};

// 全年级 from 级名次, then n班 from table n for each class n flagged (ascending).
QList<OneKeySheet> analysisSheets(const std::array<bool, MaxClasses + 1> &classPresent);
// 各班情况对比, 各班情况对比2 and 名次段分布对比 (from tempmcddb).
QList<OneKeySheet> comparisonSheets();

// The question asked when a table of the menu exports is missing.
QString stopQuestionTitle();
QString stopQuestionText(const OneKeySheet &sheet);

struct OneKeyOutcome {
    int count = 0;         // sheets written
    bool stopped = false;  // the user chose to stop at a missing table
    // The last failure: reading a table (with the database's error number),
    // or writing the file (number 0).
    int errorNumber = 0;
    QString errorText;
    QStringList sheetsWritten;

    bool failed() const { return !errorText.isEmpty(); }
    // "3078:..." for a database error, the sentence alone for a file error.
    QString errorMessage() const;
};

// Asked for each missing table; true stops the export (the sheets gathered so
// far are still written). Without it a missing table is a failure like any
// other (3078) and the export goes on with the next table.
using MissingTableQuestion = std::function<bool(const OneKeySheet &)>;

// Writes the sheets of the tables that exist into a new workbook at `path`
// (.xls or .xlsx by its extension). No file is written when no sheet is.
// The questions are asked first; `beforeWork` runs next (the windows show
// the busy banner there), then the reading and writing.
OneKeyOutcome exportSheets(Database &db, const QString &path, const QList<OneKeySheet> &sheets,
                           const MissingTableQuestion &onMissing = {},
                           const std::function<void()> &beforeWork = {});

}  // namespace qv
