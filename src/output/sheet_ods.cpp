/*
 * Reads an OpenDocument spreadsheet's content by streaming its XML with QXmlStreamReader. One walk
 * over the whole content serves both uses. The constructor passes a table callback that records
 * each top-level table's name and declines its rows. read passes one that accepts only the table
 * at the wanted position and forwards its cells to a CellGrid. Cell values come from the
 * value-type attributes when they hold a usable value and otherwise from the paragraphs' text, and
 * repeat counts expand rows and cells.
 */
#include "output/sheet_ods.h"

#include "output/sheet_grid.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>

namespace qv::sheetread {

namespace {

// The value of the attribute of that local name (whatever its prefix).
QStringView attribute(const QXmlStreamAttributes &a, QStringView name)
{
    // Matching by local name ignores the namespace prefix. The first match wins, and a missing
    // attribute gives a null view.
    for (const QXmlStreamAttribute &at : a)
        if (at.name() == name)
            return at.value();
    return {};
}

qint64 repeatCount(const QXmlStreamAttributes &a, QStringView name)
{
    // An absent or empty attribute means one. Text that is not a number, or a count of zero or
    // below, is Damaged.
    const QStringView v = attribute(a, name);
    if (v.isEmpty())
        return 1;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (!ok || n < 1)
        damaged();
    return n;
}

// "PT08H30M00S" (a time of day, or a duration) as "08:30:00".
QString timeText(QStringView iso)
{
    // Days are folded into hours and the hour count is not wrapped at 24, so "P1DT2H" gives
    // "26:00:00". Seconds may carry a fraction written with '.' or ',' and are rounded, so
    // "PT0H0M5,5S" gives "00:00:06". Text the pattern rejects is returned as it is.
    static const QRegularExpression re(QStringLiteral("^-?P(?:(\\d+)D)?T(?:(\\d+)H)?(?:(\\d+)M)?(?:(\\d+(?:[.,]\\d+)?)S)?$"));
    const QRegularExpressionMatch m = re.match(iso.trimmed());
    if (!m.hasMatch())
        return iso.toString();
    const qint64 hours = m.captured(1).toLongLong() * 24 + m.captured(2).toLongLong();
    const qint64 minutes = m.captured(3).toLongLong();
    const qint64 seconds = std::llround(m.captured(4).replace(QLatin1Char(','), QLatin1Char('.')).toDouble());
    const qint64 total = hours * 3600 + minutes * 60 + seconds;
    const auto two = [](qint64 v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    return QStringLiteral("%1:%2:%3").arg(two(total / 3600), two(total / 60 % 60), two(total % 60));
}

void addText(QString &text, const QString &more)
{
    // The check comes before appending, so the text never grows past MaxCellText.
    if (text.size() + more.size() > MaxCellText)
        throw ReadFailure(ReadFailure::LongText);
    text += more;
}

// The text of a paragraph (text:p, text:h) with its spans and links: text:s
// as its count of spaces, text:tab, text:line-break; notes and annotations
// are not the cell's text. Reads on to the paragraph's end.
void paragraphText(QXmlStreamReader &x, QString &text)
{
    // depth counts elements opened inside the paragraph, such as spans and links, so only the
    // EndElement at depth 0 is the paragraph's own end. Elements passed to skipCurrentElement
    // consume their own end tags and leave depth alone.
    int depth = 0;
    while (!x.atEnd()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (depth == 0)
                return;
            --depth;
        } else if (token == QXmlStreamReader::Characters) {
            addText(text, x.text().toString());
        } else if (token == QXmlStreamReader::StartElement) {
            const QStringView name = x.name();
            if (name == QLatin1String("s")) {
                // The space count is checked against MaxCellText before a string of that length is
                // built, so a huge c never allocates first.
                const qint64 n = repeatCount(x.attributes(), u"c");
                if (n > MaxCellText)
                    throw ReadFailure(ReadFailure::LongText);
                addText(text, QString(qsizetype(n), QLatin1Char(' ')));
                x.skipCurrentElement();
            } else if (name == QLatin1String("tab")) {
                addText(text, QStringLiteral("\t"));
                x.skipCurrentElement();
            } else if (name == QLatin1String("line-break")) {
                addText(text, QStringLiteral("\n"));
                x.skipCurrentElement();
            } else if (name == QLatin1String("note") || name == QLatin1String("annotation")
                       || name == QLatin1String("ruby-text")) {
                // Their whole subtree is skipped, text included.
                x.skipCurrentElement();
            } else {
                // Any other element contributes its inner text; its end tag lowers depth again.
                ++depth;
            }
        }
    }
}

// A cell's value from its attributes and content; reads on to the cell's end.
QVariant cellValue(QXmlStreamReader &x)
{
    // Attributes are copied before reading on, because they are needed after the cell's children
    // have been consumed.
    const QXmlStreamAttributes a = x.attributes();
    const QString type = attribute(a, u"value-type").toString();
    QString text;
    bool paragraphs = false;
    while (!x.atEnd()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::EndElement)
            break;  // the cell's own end: everything inside is read whole below
        if (token != QXmlStreamReader::StartElement)
            continue;
        // Each p or h adds its text, with a line break between consecutive paragraphs. Every other
        // child of the cell is skipped whole.
        if (x.name() == QLatin1String("p") || x.name() == QLatin1String("h")) {
            if (paragraphs)
                addText(text, QStringLiteral("\n"));
            paragraphs = true;
            paragraphText(x, text);
        } else {
            x.skipCurrentElement();
        }
    }
    // A numeric type takes the office value when it parses as a finite double, so a percentage
    // shown as "50%" reads as its stored value, such as 0.5. Otherwise the shown text is used, or
    // null when that is empty.
    if (type == QLatin1String("float") || type == QLatin1String("percentage") || type == QLatin1String("currency")) {
        bool ok = false;
        const double d = attribute(a, u"value").toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    // Dates and times prefer their attribute, converted to the forms dateText writes. Without the
    // attribute, the shown text is kept.
    if (type == QLatin1String("date")) {
        const QStringView v = attribute(a, u"date-value");
        return v.isEmpty() ? QVariant(text) : QVariant(isoDateText(v.toString()));
    }
    if (type == QLatin1String("time")) {
        const QStringView v = attribute(a, u"time-value");
        return v.isEmpty() ? QVariant(text) : QVariant(timeText(v));
    }
    if (type == QLatin1String("boolean")) {
        const QStringView v = attribute(a, u"boolean-value");
        // Only "true" or "1" counts as true; any other value, including a missing one, gives 0.
        return v == QLatin1String("true") || v == QLatin1String("1") ? 1.0 : 0.0;
    }
    const QStringView stringValue = attribute(a, u"string-value");
    // A present string-value attribute, which holds a formula's text result, wins over the
    // paragraphs.
    if (type == QLatin1String("string") && !stringValue.isNull()) {
        if (stringValue.size() > MaxCellText)
            throw ReadFailure(ReadFailure::LongText);
        return stringValue.toString();
    }
    // Any other or missing type falls back to the shown text. Empty text becomes null, so the cell
    // counts as empty.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Walks the content part; `onTable` is told of every sheet (a table not
// inside another) and returns whether its rows are wanted, `onCell` gets
// the values of those rows.
template <typename T, typename C>
void walk(const QByteArray &content, T &&onTable, C &&onCell)
{
    // tables counts open table elements, so a table nested inside a cell is not taken for a sheet
    // and its rows are not read.
    QXmlStreamReader x(content);
    int tables = 0;  // open tables
    bool wanted = false;
    qint64 row = 0;
    while (!x.atEnd()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::EndElement && x.name() == QLatin1String("table")) {
            --tables;
            if (tables == 0)
                wanted = false;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = x.name();
        if (name == QLatin1String("table")) {
            ++tables;
            if (tables == 1) {
                // onTable is asked once per top-level table, in document order, and row numbering
                // restarts at 0 for each.
                wanted = onTable(attribute(x.attributes(), u"name").toString());
                row = 0;
            }
            continue;
        }
        // Rows are taken only from the wanted sheet's own level; everything else just advances the
        // reader.
        if (!wanted || tables != 1 || name != QLatin1String("table-row"))
            continue;
        // A row's cells are gathered as runs of equal value before anything is emitted. A row
        // repeated n times is then expanded n times from the same runs.
        const qint64 rows = repeatCount(x.attributes(), u"number-rows-repeated");
        struct Run {
            qint64 col, count;
            QVariant value;
        };
        QVector<Run> runs;
        qint64 col = 0;
        while (!x.atEnd()) {
            const auto t = x.readNext();
            if (t == QXmlStreamReader::EndElement && x.name() == QLatin1String("table-row"))
                break;
            if (t != QXmlStreamReader::StartElement)
                continue;
            // Only cell elements count; other children of the row are skipped whole.
            if (x.name() != QLatin1String("table-cell") && x.name() != QLatin1String("covered-table-cell")) {
                x.skipCurrentElement();
                continue;
            }
            const qint64 count = repeatCount(x.attributes(), u"number-columns-repeated");
            QVariant v = cellValue(x);
            // An empty cell is not kept but still advances the column by its repeat count.
            if (!v.isNull())
                runs.push_back({col, count, std::move(v)});
            col += count;
            // Repeat counts can push the column far out. Past 64 times the widest sheet, the row
            // is taken as Damaged rather than walked further.
            if (col > qint64(XlsxMaxColumns) * 64)
                damaged();
        }
        // A row with no values emits nothing however often it repeats, so a blank row repeated to
        // the sheet's end costs nothing. Values are emitted count × rows times, which the CellGrid
        // cap bounds.
        for (qint64 r = 0; !runs.isEmpty() && r < rows; ++r)
            for (const Run &run : runs)
                for (qint64 c = 0; c < run.count; ++c)
                    onCell(row + r, run.col + c, run.value);
        row += rows;
    }
    // This is checked after the whole content is walked, so read never returns a sheet from
    // malformed XML, even when the wanted table came earlier.
    if (x.hasError())
        damaged();
}

}  // namespace

OdsBook::OdsBook(QByteArray content) : content_(std::move(content))
{
    // The raw bytes are screened for over-long text runs before any XML is parsed.
    checkTextRuns(content_);
    // Only the names are wanted here: no table's rows are read.
    walk(
        content_,
        [&](const QString &name) {
            names_ << name;
            return false;
        },
        [](qint64, qint64, const QVariant &) {});
    // A workbook has at least one sheet.
    if (names_.isEmpty())
        damaged();
}

Sheet OdsBook::read(int index) const
{
    if (index < 0 || index >= names_.size())
        damaged();
    CellGrid grid(names_[index]);
    // The walk order is the same as the constructor's, so the index-th top-level table is the one
    // named names_[index].
    int seen = 0;
    walk(
        content_, [&](const QString &) { return seen++ == index; },
        [&](qint64 row, qint64 col, const QVariant &v) { grid.set(row, col, v); });
    return std::move(grid).finish();
}

}  // namespace qv::sheetread
