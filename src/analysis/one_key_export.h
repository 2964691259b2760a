// The one-key exports: several analysis tables written at once into one new
// Excel workbook, one sheet per table, in a fixed order.
#pragma once

#include "state/global_state.h"

#include <QList>
#include <QString>
#include <array>
#include <functional>

namespace qv {

class BusyBanner;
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
// The questions are asked first; the reading and writing then run behind
// the busy banner.
OneKeyOutcome exportSheets(Database &db, const QString &path, const QList<OneKeySheet> &sheets,
                           const MissingTableQuestion &onMissing = {}, BusyBanner *banner = nullptr);

// ------------------------------------------------------------------ commands
// The three commands with their dialogs and messages (through the prompter).

// 一键导出 of the analysis window: 全年级 and the flagged classes.
void oneKeyExportAnalysis(Database &db, BusyBanner *banner = nullptr);
// Menu 一键导出各班成绩分析: asks before going on past a missing table; the
// classes of xscj join the class flags first.
void oneKeyExportAllAnalysis(Database &db, BusyBanner *banner = nullptr);
// Menu 一键导出各班分析对比: the class comparison and rank-segment tables.
void oneKeyExportAllComparison(Database &db, BusyBanner *banner = nullptr);

}  // namespace qv
