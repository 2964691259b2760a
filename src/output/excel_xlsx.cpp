// Excel 2007 workbooks through libxlsxwriter.
//
// Texts go into the shared string table (libxlsxwriter's standard mode).
// Its constant-memory mode would write them as inline strings instead, which
// the spreadsheet reader we import with (orcus) skips: the program could not
// read back its own exports.
#include "output/excel_workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <xlsxwriter.h>

namespace qv {

namespace {
struct WorkbookCloser {
    lxw_workbook *book = nullptr;
    ~WorkbookCloser()
    {
        if (book)
            workbook_close(book);
    }
};

QString failure(const QString &path, const QString &why)
{
    return QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), why);
}
}  // namespace

void Workbook::saveXlsx(const QString &path) const
{
    const QString why = tooBigFor(ExcelFormat::Xlsx);
    if (!why.isEmpty())
        throw ExcelError(why);

    QByteArray tmp = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    options.tmpdir = tmp.data();
    options.use_zip64 = LXW_FALSE;
    const QByteArray file = QFile::encodeName(path);
    WorkbookCloser closer;
    closer.book = workbook_new_opt(file.constData(), &options);
    if (!closer.book)
        throw ExcelError(failure(path, QStringLiteral("无法建立工作簿。")));

    QByteArray text;
    for (const Sheet &sheet : sheets_) {
        lxw_worksheet *ws = workbook_add_worksheet(closer.book, sheet.name.toUtf8().constData());
        if (!ws)
            throw ExcelError(failure(path, QStringLiteral("工作表名称“%1”不可用。").arg(sheet.name)));
        const QVector<int> widths = suggestedWidths(sheet);
        for (int c = 0; c < widths.size(); ++c)
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
        for (int c = 0; c < sheet.columns.size(); ++c) {
            if (sheet.columns[c].isEmpty())
                continue;
            text = cellText(sheet.columns[c]).toUtf8();
            worksheet_write_string(ws, 0, lxw_col_t(c), text.constData(), nullptr);
        }
        for (int r = 0; r < sheet.rows.size(); ++r) {
            const auto &row = sheet.rows[r];
            const lxw_row_t xr = lxw_row_t(r + 1);
            for (int c = 0; c < row.size(); ++c) {
                const QVariant &v = row[c];
                switch (cellKind(v)) {
                case CellKind::Empty:
                    break;
                case CellKind::Number:
                    worksheet_write_number(ws, xr, lxw_col_t(c), v.toDouble(), nullptr);
                    break;
                case CellKind::Text:
                    text = cellText(v).toUtf8();
                    if (!text.isEmpty())
                        worksheet_write_string(ws, xr, lxw_col_t(c), text.constData(), nullptr);
                    break;
                }
            }
        }
    }
    lxw_workbook *book = closer.book;
    closer.book = nullptr;
    const lxw_error err = workbook_close(book);
    if (err != LXW_NO_ERROR)
        throw ExcelError(failure(path, QString::fromUtf8(lxw_strerror(err))));
}

}  // namespace qv
