/*
 * Exports one source as a sheet of a new Excel workbook. ExportSource's factories set either SQL
 * with its parameters or a grid. readSheet() turns either into a Sheet: a grid's rows come from
 * its model after all are read, a query's through readQuerySheet on the given or a newly opened
 * database. exportToExcel() asks for a new path, reads and saves under the busy banner, then
 * reports the outcome with the window's ExportTexts through the prompter.
 */
#include "ui/export.h"

#include "output/query_sheet.h"

#include "ui/data_grid.h"
#include "ui/prompter.h"
#include "ui/window_behaviours.h"
#include "state/database.h"
#include "state/global_state.h"

#include <QFileInfo>

namespace qv {

namespace {
const QString Title = QStringLiteral("操作提示");
}

ExportSource ExportSource::table(const TableQuery &query)
{
    ExportSource s;
    s.sql = query.selectSql();
    s.params = query.params();
    return s;
}

ExportSource ExportSource::query(const QString &sql, const QVariantList &params)
{
    ExportSource s;
    s.sql = sql;
    s.params = params;
    return s;
}

ExportSource ExportSource::fromGrid(DataGrid *grid)
{
    ExportSource s;
    s.grid = grid;
    return s;
}

namespace exporttexts {
ExportTexts mainWindow()
{
    return {QStringLiteral("成绩表，已经成功导出为一个EXCEL文件！它的路径是："), {}, {}};
}
ExportTexts courseSettings()
{
    return {QStringLiteral("课程设置信息表，已经成功导出为一个EXCEL文件！它的路径是："),
            QStringLiteral("操作提示：导出失败"),
            QStringLiteral("课程设置信息一览表不存在，请先点击左边的“生成课程设置信息”，再“查看”，确认无误后再行导出！")};
}
ExportTexts positionSettings()
{
    return {QStringLiteral("位置分分值设定表，已经成功导出为一个EXCEL文件！它的路径是："),
            QStringLiteral("操作提示：导出失败"),
            QStringLiteral("位置分分值设定一览表不存在，请先点击左边的“生成位置分分值设定”，再“查看”，确认无误后再行导出！")};
}
ExportTexts teacher()
{
    return {QStringLiteral("教师任课情况一览表，已经成功导出为一个EXCEL文件！它的路径是："), {}, {}};
}
}  // namespace exporttexts

std::optional<QString> askExportPath()
{
    const auto path = prompter().saveFile(
        QStringLiteral("导出为一个EXCEL文件,请为它命个名吧。"),
        QStringLiteral("所有文件(all files)|*.*|EXCEL文件(*.xls)|*.xls|EXCEL 2007及以上文件(*.xlsx)|*.xlsx"), 2,
        QStringLiteral(".xls"));
    // A cancelled dialog and a blank or all-space name both end the export without a message.
    if (!path || path->trimmed().isEmpty())
        return std::nullopt;
    // An existing file is never overwritten; the user has to choose a new name.
    if (QFileInfo::exists(*path)) {
        prompter().warn(Title, QStringLiteral("你新建的文件已经存在，请更换一个新的！"));
        return std::nullopt;
    }
    return path;
}

Sheet readSheet(Database *db, const ExportSource &source, const QString &sheetName)
{
    Sheet sheet;
    sheet.name = sheetName;
    if (source.grid) {
        SqlTableModel *m = source.grid->model();
        // A grid whose last refresh failed has no rows; its error is rethrown so the export
        // reports it like a failed query.
        if (m->lastErrorNumber() != 0)
            throw DbError(m->lastErrorNumber(), m->lastErrorText());
        // Reads every row up to the last in one statement, so the loop below finds each page read
        // and rawValue() runs no further queries.
        m->ensureFetched(m->totalRows() - 1);
        sheet.columns = m->columnNames();
        // After ensureFetched() the rows reached equal totalRows().
        const int n = m->rowCount();
        const int cols = int(sheet.columns.size());
        sheet.rows.resize(n);
        for (int r = 0; r < n; ++r) {
            auto &row = sheet.rows[r];
            row.resize(cols);
            for (int c = 0; c < cols; ++c)
                row[c] = m->rawValue(r, c);
        }
        if (source.numbers)
            numbersFromText(sheet);
        return sheet;
    }
    std::unique_ptr<Database> own;
    // Without a connection from the caller, one is opened on the current database and closed when
    // own goes out of scope.
    if (!db) {
        own = openCurrent();
        db = own.get();
    }
    Sheet read = readQuerySheet(*db, source.sql, source.params, sheetName);
    if (source.numbers)
        numbersFromText(read);
    return read;
}

QString exportToExcel(Database *db, const ExportSource &source, const ExportTexts &texts, const QString &sheetName,
                      BusyBanner *banner)
{
    const auto path = askExportPath();
    if (!path)
        return {};
    // The work runs under the busy banner; its outcome is told after it.
    enum class Outcome { Done, Missing, Failed } outcome = Outcome::Done;
    QString why;
    {
        // Inside the scope errors are only recorded; messages are shown after it ends, so no
        // dialog opens while the banner is up.
        BusyScope busy(banner);
        try {
            Workbook book;
            Sheet sheet = readSheet(db, source, sheetName);
            book.addSheet(sheet.name, sheet.columns).rows = std::move(sheet.rows);
            // A table the chosen format cannot hold is refused before anything is written.
            why = book.tooBigFor(Workbook::formatOf(*path));
            if (why.isEmpty())
                book.save(*path);
            else
                outcome = Outcome::Failed;
        } catch (const DbError &e) {
            // A missing table gets the window's own box only when it has text for one; the main
            // window's texts have none, so it shows the error sentence.
            outcome = e.number() == dberr::TableMissing && !texts.missingText.isEmpty() ? Outcome::Missing
                                                                                          : Outcome::Failed;
            // The engine's sentence first; its number only after it.
            why = QStringLiteral("%1（错误号：%2）").arg(e.description(), QString::number(e.number()));
        } catch (const ExcelError &e) {
            outcome = Outcome::Failed;
            why = e.text();
        }
    }
    switch (outcome) {
    case Outcome::Missing:
        prompter().notice(texts.missingTitle, texts.missingText);
        return {};
    case Outcome::Failed:
        prompter().warn(Title, why);
        return {};
    case Outcome::Done:
        break;
    }
    // The success text ends with 路径是：, so the path follows it directly.
    prompter().notice(QStringLiteral("导出成功"), texts.success + *path);
    return *path;
}

}  // namespace qv
