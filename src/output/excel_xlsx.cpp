// Excel 2007 workbooks through libxlsxwriter.
//
// Texts go into the shared string table (libxlsxwriter's standard mode), the
// form every spreadsheet program reads; the constant-memory mode would write
// them as inline strings.
//
// libxlsxwriter writes each part of the workbook to a scratch file before it
// packs them into the zip, and does not notice when a scratch write comes
// up short (a full disk, a file-size limit): it then reports success for a
// workbook with cut-off parts. So every call's result is checked, and the
// finished file is unpacked and checked part by part (every XML part ends
// with its closing root element, every sheet holds the cells written to it)
// before it takes the target's name.
#include "output/excel_file.h"
#include "output/excel_workbook.h"
#include "output/sheet_grid.h"
#include "output/sheet_zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <xlsxwriter.h>

namespace qv {

namespace {

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

// Frees a workbook that was not closed, without writing it.
struct WorkbookGuard {
    lxw_workbook *book = nullptr;
    ~WorkbookGuard()
    {
        if (book)
            lxw_workbook_free(book);
    }
};

QString engineFailure(lxw_error err, const QString &target)
{
    const QString code = QString::number(int(err));
    switch (err) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("内存不足，文件“%1”没有导出。请关闭其他程序后再试。（错误号：%2）").arg(shown(target), code);
    case LXW_ERROR_CREATING_XLSX_FILE:
        return QStringLiteral("无法在文件夹“%1”中写入文件，请换一个文件夹。（错误号：%2）")
            .arg(shown(QFileInfo(target).absolutePath()), code);
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return QStringLiteral("无法在临时文件夹“%1”中写入或读取临时文件，文件“%2”没有导出。请检查磁盘是否已满后再试。（错误号：%3）")
            .arg(shown(QDir::tempPath()), shown(target), code);
    default:
        return writeFailedText(target, code);
    }
}

void check(lxw_error err, const QString &target)
{
    if (err != LXW_NO_ERROR)
        throw ExcelError(engineFailure(err, target));
}

// True when an XML part ends with the end of its first element (or is that
// one element, closed in itself).
bool complete(QByteArrayView xml)
{
    for (qsizetype at = xml.indexOf('<'); at >= 0 && at + 1 < xml.size(); at = xml.indexOf('<', at + 1)) {
        if (xml[at + 1] == '?' || xml[at + 1] == '!')
            continue;
        qsizetype end = at + 1;
        while (end < xml.size() && !QChar::isSpace(uchar(xml[end])) && xml[end] != '>' && xml[end] != '/')
            ++end;
        const QByteArray root = xml.sliced(at + 1, end - at - 1).toByteArray();
        const qsizetype close = xml.indexOf('>', end);
        if (root.isEmpty() || close < 0)
            return false;
        const QByteArrayView rest = xml.sliced(close + 1).trimmed();
        if (xml[close - 1] == '/')
            return rest.isEmpty();
        return rest.endsWith(QByteArray("</" + root + ">"));
    }
    return false;
}

qint64 occurrences(QByteArrayView text, QByteArrayView what)
{
    qint64 n = 0;
    for (qsizetype at = text.indexOf(what); at >= 0; at = text.indexOf(what, at + what.size()))
        ++n;
    return n;
}

// Checks the written file: a complete zip whose XML parts are complete, and
// sheet i holds cells[i] cells.
bool writtenWhole(const QString &file, const QVector<qint64> &cells)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    if (bytes.size() != f.size())
        return false;
    try {
        const sheetread::ZipFile zip(bytes);
        bool whole = true;
        zip.checkParts([&](const sheetread::ZipFile::Entry &e, QByteArrayView data) {
            if (e.name.endsWith(QLatin1String(".xml")) || e.name.endsWith(QLatin1String(".rels")))
                whole = whole && complete(data);
        });
        for (int i = 0; i < cells.size() && whole; ++i) {
            const QByteArray sheet = zip.part(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1));
            whole = occurrences(sheet, "<c r=") == cells[i];
        }
        return whole;
    } catch (const sheetread::ReadFailure &) {
        return false;
    }
}

}  // namespace

void Workbook::saveXlsx(const QString &path) const
{
    const QString why = tooBigFor(ExcelFormat::Xlsx);
    if (!why.isEmpty())
        throw ExcelError(why);

    StagedFile staged(path);
    QByteArray tmp = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    options.tmpdir = tmp.data();
    options.use_zip64 = LXW_FALSE;
    const QByteArray file = QFile::encodeName(staged.tempPath());
    WorkbookGuard guard;
    guard.book = workbook_new_opt(file.constData(), &options);
    if (!guard.book)
        throw ExcelError(engineFailure(LXW_ERROR_MEMORY_MALLOC_FAILED, path));

    QVector<qint64> cells;
    QByteArray text;
    for (const Sheet &sheet : sheets_) {
        const QByteArray name = sheet.name.toUtf8();
        lxw_worksheet *ws = workbook_add_worksheet(guard.book, name.constData());
        if (!ws)
            throw ExcelError(QStringLiteral("工作表名称“%1”不能用在EXCEL文件中，文件“%2”没有导出。").arg(sheet.name, shown(path)));
        qint64 written = 0;
        const QVector<int> widths = suggestedWidths(sheet);
        for (int c = 0; c < widths.size(); ++c)
            check(worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr), path);
        for (int c = 0; c < sheet.columns.size(); ++c) {
            if (sheet.columns[c].isEmpty())
                continue;
            text = cellText(sheet.columns[c]).toUtf8();
            check(worksheet_write_string(ws, 0, lxw_col_t(c), text.constData(), nullptr), path);
            ++written;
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
                    check(worksheet_write_number(ws, xr, lxw_col_t(c), v.toDouble(), nullptr), path);
                    ++written;
                    break;
                case CellKind::Text:
                    text = cellText(v).toUtf8();
                    if (!text.isEmpty()) {
                        check(worksheet_write_string(ws, xr, lxw_col_t(c), text.constData(), nullptr), path);
                        ++written;
                    }
                    break;
                }
            }
        }
        cells << written;
    }
    // workbook_close frees the workbook whatever it returns.
    lxw_workbook *book = guard.book;
    guard.book = nullptr;
    check(workbook_close(book), path);
    if (!writtenWhole(staged.tempPath(), cells))
        throw ExcelError(writeFailedText(path));
    staged.commit();
}

}  // namespace qv
