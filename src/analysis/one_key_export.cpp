/*
 * Builds the table lists for the one-key exports and writes the tables that exist into one
 * workbook. analysisSheets and comparisonSheets supply OneKeySheet entries whose two missing lines
 * feed stopQuestionText. exportSheets first asks about every missing table through onMissing and
 * then runs beforeWork. It then reads each kept table with readQuerySheet, adds it as a sheet, and
 * saves the workbook once. OneKeyOutcome carries the sheet count, the stop flag and the last
 * failure.
 */
#include "analysis/one_key_export.h"

#include "analysis/analysis_engine.h"
#include "state/global_state.h"
#include "output/excel_workbook.h"
#include "output/query_sheet.h"
#include "state/database.h"


namespace qv {

namespace {
const QString NeverAnalysed = QStringLiteral("你是不是从没在“成绩分析”页面进行过有效的分析呀？！");
const QString NeverCompared = QStringLiteral("你是不是从没在“各班情况对比分析”页面进行过有效的分析呀？！");
}  // namespace

// Index 0 of classPresent is never read. Class n is added only when flagged, with sheet name "n班".
QList<OneKeySheet> analysisSheets(const std::array<bool, MaxClasses + 1> &classPresent)
{
    QList<OneKeySheet> out;
    out.append({analysis::GradeRankTable, QStringLiteral("全年级"), QStringLiteral("数据库中没有“全年级的成绩分析表”，"),
                NeverAnalysed});
    for (int n = 1; n <= MaxClasses; ++n) {
        if (!classPresent[n])
            continue;
        const QString num = QString::number(n);
        out.append({classTableName(n), num + QStringLiteral("班"),
                    QStringLiteral("数据库中没有“") + num + QStringLiteral("班的成绩分析表”，"), NeverAnalysed});
    }
    return out;
}

QList<OneKeySheet> comparisonSheets()
{
    return {
        {QStringLiteral("各班情况对比"), QStringLiteral("各班情况对比"), QStringLiteral("数据库中没有“各班情况对比分析表”，"),
         NeverCompared},
        {QStringLiteral("各班情况对比2"), QStringLiteral("各班情况对比2"),
         QStringLiteral("数据库中没有“各班情况对比分析表2”，"), NeverCompared},
        {QStringLiteral("tempmcddb"), QStringLiteral("名次段分布对比"),
         QStringLiteral("数据库中没有“各班名次段分布对比分析表”，"),
         QStringLiteral("你是不是从没在“名次段分布对比”页面进行过有效的分析呀？！")},
    };
}

QString stopQuestionTitle() { return QStringLiteral("操作提示:导出一个表失败"); }

QString stopQuestionText(const OneKeySheet &sheet)
{
    return sheet.missingLine1 + QLatin1Char('\n') + sheet.missingLine2 + QLatin1Char('\n') +
           QStringLiteral("强烈建议你停止批量导出！按“是”去停止，按“否”将继续导下一张表。");
}

OneKeyOutcome exportSheets(Database &db, const QString &path, const QList<OneKeySheet> &sheets,
                           const MissingTableQuestion &onMissing, const std::function<void()> &beforeWork)
{
    OneKeyOutcome out;
    // The questions come first, so that the long work runs in one go.
    QList<OneKeySheet> chosen;
    for (const OneKeySheet &s : sheets) {
        // Without onMissing, existence is not checked, so a missing table fails when it is read
        // and is recorded as the error.
        if (onMissing) {
            bool exists = false;
            // A failing existence check is treated the same as a missing table.
            try {
                exists = db.tableExists(s.table);
            } catch (const DbError &) {
            }
            if (!exists) {
                // Stopping keeps the sheets already chosen, and they are still exported.
                if (onMissing(s)) {
                    out.stopped = true;
                    break;
                }
                continue;
            }
        }
        chosen << s;
    }
    // When nothing is chosen, beforeWork is not run and no file is written.
    if (chosen.isEmpty())
        return out;
    if (beforeWork)
        beforeWork();
    Workbook book;
    for (const OneKeySheet &s : chosen) {
        try {
            Sheet read = readQuerySheet(db, TableQuery(s.table), s.sheet);
            book.addSheet(read.name, read.columns).rows = std::move(read.rows);
        } catch (const DbError &e) {
            out.errorNumber = e.number();
            out.errorText = e.description();
        }
    }
    // When no table could be read, no file is saved and the read error stays in out.
    if (book.sheetCount() == 0)
        return out;
    try {
        book.save(path);
        out.count = book.sheetCount();
        for (const Sheet &sheet : book.sheets())
            out.sheetsWritten << sheet.name;
    } catch (const ExcelError &e) {
        // Number 0 marks a file failure, and errorMessage returns its text unchanged.
        out.errorNumber = 0;
        out.errorText = e.text();
    }
    return out;
}

// A database failure's number and text are rebuilt into a DbError so the sentence comes from its
// text().
QString OneKeyOutcome::errorMessage() const
{
    // The failure's sentence, never led by the engine's number.
    return errorNumber == 0 ? errorText : DbError(errorNumber, errorText).text();
}

}  // namespace qv
