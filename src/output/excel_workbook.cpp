/*
 * Holds the format-neutral rules of workbook output. It cuts text without splitting a surrogate
 * pair, makes sheet names Excel accepts and keeps them distinct, picks the format from the
 * extension, and checks size before writing. It also decides how a QVariant becomes an empty,
 * number or text cell and suggests column widths. save only dispatches to the .xls or .xlsx
 * writer.
 */
#include "output/excel_workbook.h"

#include <QFileInfo>
#include <QSet>
#include <cmath>

namespace qv {

ExcelError::ExcelError(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}

QString leftWhole(const QString &s, qsizetype units)
{
    if (s.size() <= units)
        return s;
    // A cut at 31 that falls between a high surrogate at index 30 and its low surrogate at 31
    // keeps 30 units, dropping that character.
    if (units > 0 && s.at(units - 1).isHighSurrogate() && s.at(units).isLowSurrogate())
        --units;
    return s.left(units);
}

QString cleanSheetName(const QString &name)
{
    const QString in = name.trimmed();
    QString out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QChar c = in.at(i);
        // A proper surrogate pair is copied whole. A lone half falls through to the next branch
        // and becomes an underscore.
        if (c.isHighSurrogate() && i + 1 < in.size() && in.at(i + 1).isLowSurrogate()) {
            out += c;
            out += in.at(++i);
        } else if (QStringLiteral("[]:*?/\\").contains(c) || c.unicode() < 0x20 || c.isSurrogate()) {
            // A half of a character pair (damaged text) cannot be written either.
            out += QLatin1Char('_');
        } else {
            out += c;
        }
    }
    // A leading or trailing apostrophe is not allowed either.
    while (out.startsWith(QLatin1Char('\'')))
        out.remove(0, 1);
    // Excel counts 31 UTF-16 units; a character of two units is kept whole or left out.
    out = leftWhole(out, 31);
    // Trailing apostrophes are stripped only after the cut, because cutting to 31 units can leave
    // one at the end.
    while (out.endsWith(QLatin1Char('\'')))
        out.chop(1);
    return out;
}

Sheet &Workbook::addSheet(const QString &name, const QStringList &columns)
{
    QString base = cleanSheetName(name);
    // A name that cleans to nothing, such as "   " or "'''", takes its position instead: the third
    // sheet becomes sheet3.
    if (base.isEmpty())
        base = QStringLiteral("sheet%1").arg(sheets_.size() + 1);
    QSet<QString> taken;
    for (const Sheet &s : sheets_)
        taken.insert(s.name.toLower());
    QString unique = base;
    // Names are compared without regard to case. The base is shortened so that base plus suffix
    // fits 31 units, then cleaned again in case the cut exposed a trailing apostrophe. A taken 成绩
    // becomes "成绩 (2)", then "成绩 (3)" if that is taken too.
    for (int n = 2; taken.contains(unique.toLower()); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        unique = cleanSheetName(leftWhole(base, 31 - suffix.size())) + suffix;
    }
    sheets_.push_back(Sheet{unique, columns, {}});
    return sheets_.back();
}

ExcelFormat Workbook::formatOf(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0 ? ExcelFormat::Xlsx
                                                                                               : ExcelFormat::Xls;
}

QString Workbook::tooBigFor(ExcelFormat format) const
{
    const int maxRows = format == ExcelFormat::Xls ? XlsMaxRows : XlsxMaxRows;
    const int maxCols = format == ExcelFormat::Xls ? XlsMaxColumns : XlsxMaxColumns;
    for (const Sheet &s : sheets_) {
        int cols = int(s.columns.size());
        for (const auto &r : s.rows)
            cols = std::max(cols, int(r.size()));
        // The width is the larger of the column names and the widest row. The row count includes
        // the names row, so 65535 data rows exactly fill an .xls sheet.
        const qint64 rows = qint64(s.rows.size()) + 1;  // with the column-name row
        if (rows <= maxRows && cols <= maxCols)
            continue;
        // Only an .xls overflow suggests the bigger format; an .xlsx overflow has none to offer.
        if (format == ExcelFormat::Xls)
            return QStringLiteral("要导出的表有%1行、%2列（含标题行），超出了EXCEL 97-2003文件(*.xls)的容量"
                                  "（每张表最多%3行、%4列）。请重新导出，保存时选择“EXCEL 2007及以上文件(*.xlsx)”。")
                .arg(QString::number(rows), QString::number(cols), QString::number(maxRows), QString::number(maxCols));
        return QStringLiteral("要导出的表有%1行、%2列（含标题行），超出了EXCEL文件的容量（每张表最多%3行、%4列），无法导出。")
            .arg(QString::number(rows), QString::number(cols), QString::number(maxRows), QString::number(maxCols));
    }
    return {};
}

void Workbook::save(const QString &path) const
{
    if (formatOf(path) == ExcelFormat::Xlsx)
        saveXlsx(path);
    else
        saveXls(path);
}

CellKind cellKind(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return CellKind::Empty;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // NaN and infinities cannot be stored as numbers, so they are written as empty cells.
        return std::isfinite(v.toDouble()) ? CellKind::Number : CellKind::Empty;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    // A bool is stored as the number 1 or 0.
    case QMetaType::Bool:
        return CellKind::Number;
    default:
        return CellKind::Text;
    }
}

QString cellText(const QVariant &v)
{
    return leftWhole(v.toString(), MaxCellText);
}

namespace {
int displayWidth(const QString &s)
{
    int w = 0;
    for (QChar c : s)
        w += c.unicode() >= 0x1100 ? 2 : 1;
    return w;
}
}  // namespace

QVector<int> suggestedWidths(const Sheet &sheet)
{
    QVector<int> widths(sheet.columns.size(), 0);
    for (int c = 0; c < sheet.columns.size(); ++c)
        widths[c] = displayWidth(sheet.columns[c]);
    // Only the first 1000 rows are measured, and text only by its first 80 characters, which
    // bounds the work on large sheets.
    const int sample = std::min<int>(int(sheet.rows.size()), 1000);
    for (int r = 0; r < sample; ++r) {
        const auto &row = sheet.rows[r];
        for (int c = 0; c < row.size() && c < widths.size(); ++c) {
            const QVariant &v = row[c];
            int w = 0;
            switch (cellKind(v)) {
            case CellKind::Empty:
                break;
            case CellKind::Number:
                // A number is measured in its form with up to 15 significant digits, so 92.5 gives
                // 4.
                w = int(QString::number(v.toDouble(), 'g', 15).size());
                break;
            case CellKind::Text:
                w = displayWidth(v.toString().left(80));
                break;
            }
            widths[c] = std::max(widths[c], w);
        }
    }
    for (int &w : widths)
        w = std::clamp(w + 2, 6, 60);
    return widths;
}

}  // namespace qv
