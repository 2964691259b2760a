/*
 * Shared helpers for the spreadsheet readers. They classify number format codes and built-in
 * format numbers as date, time or both. They turn date serials and ISO texts into the fixed texts
 * the sheets carry, and they refuse over-long text runs in raw XML. CellGrid collects one sheet's
 * cells: a reader calls set for each value as it decodes it, and set enforces the text and
 * used-area caps before anything is stored. The reader then calls finish once, which trims the
 * grid and splits off the header row. Every refusal is a ReadFailure, which SheetReader turns into
 * a message.
 */
#include "output/sheet_grid.h"

#include "state/numbers.h"

#include <QDate>
#include <QDateTime>

#include <cmath>
#include <cstring>

namespace qv::sheetread {

// Only the first section is scanned, and quoted literals, escaped or padding characters and
// bracketed parts are skipped. y and d mark a date, while h, s and AM/PM mark a time. m counts as
// a month only when no time part appears, since in "hh:mm" it means minutes. So "yyyy-mm-dd" gives
// Date, "[h]:mm" gives Time and "mm" alone gives Date.
DateKind kindOfCode(const QString &code)
{
    bool date = false, time = false, month = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar ch = code[i];
        const char16_t c = QChar(ch).toLower().unicode();
        if (c == u';')
            break;  // the first section decides
        if (c == u'"') {
            const qsizetype close = code.indexOf(QLatin1Char('"'), i + 1);
            if (close < 0)
                break;
            i = close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0)
                break;
            const QString inner = code.mid(i + 1, close - i - 1).toLower();
            if (!inner.isEmpty() && inner.count(inner[0]) == inner.size()
                && (inner[0] == u'h' || inner[0] == u'm' || inner[0] == u's'))
                time = true;  // elapsed time: [h], [mm], [ss]
            i = close;
        } else if (code.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            time = true;
            i += 4;
        } else if (c == u'e' && i + 1 < code.size() && (code[i + 1] == u'+' || code[i + 1] == u'-')) {
            ++i;  // scientific notation
        } else if (c == u'y' || c == u'd') {
            date = true;
        } else if (c == u'h' || c == u's') {
            time = true;
        } else if (c == u'm') {
            month = true;
        }
    }
    if (month && !time)
        date = true;
    if (date && time)
        return DateKind::DateTime;
    if (date)
        return DateKind::Date;
    if (time)
        return DateKind::Time;
    return DateKind::None;
}

// Each built-in format number falls into one of these fixed groups or none. Any number outside
// them gives None.
DateKind builtInKind(quint16 format)
{
    if ((format >= 14 && format <= 17) || (format >= 27 && format <= 31) || format == 36 || format == 50
        || format == 51 || format == 52 || format == 53 || format == 54 || format == 57 || format == 58)
        return DateKind::Date;
    if ((format >= 18 && format <= 21) || (format >= 32 && format <= 35) || (format >= 45 && format <= 47)
        || format == 55 || format == 56)
        return DateKind::Time;
    if (format == 22)
        return DateKind::DateTime;
    return DateKind::None;
}

QString dateText(double v, DateKind kind, bool date1904)
{
    // A negative value, NaN (which fails v >= 0) or a serial from 2958466 up gives no text, so the
    // caller keeps the number.
    if (!(v >= 0) || v >= 2958466)
        return {};
    // In the 1900 system, serial 59 is 1899-12-31 + 59 = 1900-02-28 and serial 61 is 1899-12-30 +
    // 61 = 1900-03-01. In the 1904 system, serial 0 is 1904-01-01.
    qint64 days = qint64(std::floor(v));
    // The fraction of a day is rounded to whole seconds. A fraction that rounds up to 86400
    // carries into the next day, so 0.999999 reads as the next day at 00:00:00.
    qint64 seconds = std::llround((v - double(days)) * 86400.0);
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    // Day 1 is 1900-01-01; the serials count a 1900-02-29 that did not exist.
    const QDate d = date1904 ? QDate(1904, 1, 1).addDays(days)
                             : (days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30)).addDays(days);
    // Seconds are below 86400 here, so hours run from 00 to 23. For example, 1.5 as DateTime gives
    // "1900-01-01 12:00:00".
    const QString t = QStringLiteral("%1:%2:%3")
                          .arg(QString::number(seconds / 3600).rightJustified(2, QLatin1Char('0')),
                               QString::number(seconds / 60 % 60).rightJustified(2, QLatin1Char('0')),
                               QString::number(seconds % 60).rightJustified(2, QLatin1Char('0')));
    switch (kind) {
    case DateKind::Date:
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    case DateKind::Time:
        return t;
    case DateKind::DateTime:
        return d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + t;
    case DateKind::None:
        break;
    }
    return {};
}


// Tries a date and time with milliseconds and then without, then a bare date, then a bare time
// with or without a leading "T". A midnight time is dropped, so "2024-09-01T00:00:00" gives
// "2024-09-01". Text that none of these accepts comes back trimmed but otherwise unchanged.
QString isoDateText(const QString &iso)
{
    const QString t = iso.trimmed();
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(t, Qt::ISODate);
    if (dt.isValid()) {
        const QTime time = dt.time();
        if (time == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    const QDate d = QDate::fromString(t, Qt::ISODate);
    if (d.isValid())
        return d.toString(QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(t.startsWith(QLatin1Char('T')) ? t.mid(1) : t, Qt::ISODate);
    if (time.isValid())
        return time.toString(QStringLiteral("HH:mm:ss"));
    return t;
}

void checkTextRuns(QByteArrayView xml)
{
    // A character takes at most 10 bytes ("&#x10FFFF;").
    constexpr qsizetype Longest = qsizetype(MaxCellText) * 10;
    // Measures each stretch of bytes between '<' characters with memchr, without parsing. A
    // stretch longer than Longest throws LongText with no sheet or position, since none is known
    // at this stage.
    const char *p = xml.data();
    const char *const end = p + xml.size();
    while (p < end) {
        const void *lt = std::memchr(p, '<', size_t(end - p));
        const char *next = lt ? static_cast<const char *>(lt) : end;
        if (next - p > Longest)
            throw ReadFailure(ReadFailure::LongText);
        p = next + 1;
    }
}

CellGrid::CellGrid(QString sheetName, qint64 maxCells) : name(std::move(sheetName)), maxCells_(maxCells) {}

// Every check runs before anything is stored, so a refused cell leaves the grid as it was.
void CellGrid::set(qint64 row, qint64 col, QVariant v)
{
    // No program writes a cell outside the largest sheet.
    if (row < 0 || col < 0 || row >= XlsxMaxRows || col >= XlsxMaxColumns)
        damaged();
    // Only QString values are measured; numbers and nulls pass.
    if (v.typeId() == QMetaType::QString && v.toString().size() > MaxCellText)
        throw ReadFailure(ReadFailure::LongText, name, row + 1, col + 1);
    // The cap is on the area from A1 to the furthest row and column, not on the cells stored. With
    // the default cap, a value at row 1, column 10000 and another at row 1000 give 1000 × 10000 =
    // 10,000,000 > 8,000,000. TooBig then reports 1000 rows and 10000 columns.
    const qint64 rows = std::max(rows_, row + 1);
    const qint64 columns = std::max(columns_, col + 1);
    if (rows * columns > maxCells_)
        throw ReadFailure(ReadFailure::TooBig, name, rows, columns);
    rows_ = rows;
    columns_ = columns;
    // Rows are stored ragged: each holds only up to its last column set, and no row past the last
    // one set is allocated.
    if (row >= grid_.size())
        grid_.resize(row + 1);
    auto &r = grid_[row];
    if (col >= r.size())
        r.resize(col + 1);
    r[col] = std::move(v);
}

QVariant CellGrid::at(qint64 row, qint64 col) const
{
    // Any position outside what was stored, including a negative one, reads as a null QVariant,
    // the same as an empty cell.
    if (row < 0 || row >= grid_.size() || col < 0 || col >= grid_[row].size())
        return {};
    return grid_[row][col];
}

Sheet CellGrid::finish() &&
{
    // Can only be called on an rvalue, and it consumes the grid. The last row and the widest
    // column holding a non-null value bound the result. Trailing empty rows and columns are
    // dropped and shorter rows are padded with nulls, so every data row has exactly as many values
    // as there are column names.
    qsizetype width = 0;
    qsizetype height = 0;
    for (qsizetype r = 0; r < grid_.size(); ++r)
        for (qsizetype c = 0; c < grid_[r].size(); ++c)
            if (!grid_[r][c].isNull()) {
                width = std::max(width, c + 1);
                height = r + 1;
            }
    grid_.resize(height);
    for (auto &row : grid_)
        row.resize(width);
    Sheet s;
    s.name = name;
    // A sheet with no values yields no column names and no rows.
    if (!grid_.isEmpty()) {
        // A numeric header becomes its shortest text through numberText, a null header an empty
        // name, and any other its QString form.
        for (const QVariant &v : grid_.front()) {
            if (v.isNull())
                s.columns << QString();
            else if (v.typeId() == QMetaType::Double)
                s.columns << numberText(v.toDouble());
            else
                s.columns << v.toString();
        }
        grid_.removeFirst();
    }
    s.rows = std::move(grid_);
    return s;
}

}  // namespace qv::sheetread
