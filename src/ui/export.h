// 导出为EXCEL文件: one table of the grade database written as a sheet of a
// new Excel workbook, chosen in a save dialog. Every window with this button
// calls exportToExcel() with its source and its own words.
#pragma once

#include "output/excel_workbook.h"
#include "state/table_query.h"

#include <QString>
#include <QVariantList>
#include <optional>

namespace qv {

class BusyBanner;
class Database;
class DataGrid;

// Where the rows of an export come from: a query of the grade database, or
// the rows a grid shows.
struct ExportSource {
    QString sql;
    QVariantList params;
    DataGrid *grid = nullptr;
    // Texts that are plain numbers are written as numbers (tables that keep
    // their values as text: the class comparison tables).
    bool numbers = false;

    // All columns of a table, filtered and ordered by the query (a bare
    // table name: the whole table in table order).
    static ExportSource table(const TableQuery &query);
    static ExportSource query(const QString &sql, const QVariantList &params = {});
    // The grid's columns and all of its rows, as the grid has them.
    static ExportSource fromGrid(DataGrid *grid);
};

// The words of one window's export.
struct ExportTexts {
    QString success;       // "……已经成功导出为一个EXCEL文件！它的路径是：", followed by the path
    QString missingTitle;  // box shown when the source table does not exist;
    QString missingText;   // without one, the engine's sentence is shown, its error number after it
};

namespace exporttexts {
ExportTexts mainWindow();        // 成绩表 (also the analysis window)
ExportTexts courseSettings();    // 课程设置信息表
ExportTexts positionSettings();  // 位置分分值设定表
ExportTexts teacher();           // 教师任课情况一览表
}  // namespace exporttexts

// The save dialog of the exports: title, filters (.xls chosen, .xlsx
// offered) and default extension. An existing file is refused with a
// warning. nullopt when cancelled, left empty or refused.
std::optional<QString> askExportPath();

// Reads a source into a sheet. Throws DbError.
Sheet readSheet(Database *db, const ExportSource &source, const QString &sheetName);

// The export of a window: asks for a new file, reads the source (on `db`,
// or on a new connection to the current grade database when db is null),
// writes the workbook in the format of the chosen extension and says how it
// went. Nothing is written when the file exists or the table does not fit
// the chosen format. Returns the path written, or an empty text.
QString exportToExcel(Database *db, const ExportSource &source, const ExportTexts &texts,
                      const QString &sheetName = QStringLiteral("sheet1"), BusyBanner *banner = nullptr);

}  // namespace qv
