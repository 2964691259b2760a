/*
 * Reads an .xlsx package, given as a ZipFile, into one Sheet per worksheet. The constructor
 * follows relationships from the package root to the workbook part. It collects sheet names
 * together with their relationship ids, resolves each id to a worksheet part, and notes the
 * shared-strings and styles parts. read then parses the shared strings and the date kind of each
 * cellXfs entry afresh on every call. It walks the chosen sheet's sheetData, turns each cell into
 * a value by its t and s attributes, and fills a CellGrid. Any malformed part makes the whole read
 * fail through damaged(), which throws ReadFailure.
 */
#include "output/sheet_xlsx.h"

#include "output/sheet_grid.h"
#include "output/sheet_zip.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QXmlStreamReader>

#include <cmath>

namespace qv::sheetread {

namespace {

// Reads an XML part; the reader's error makes the file damaged.
template <typename F>
void walkXml(QByteArrayView xml, F &&onStart)
{
    checkTextRuns(xml);
    // fromRawData wraps the view's bytes without copying them, which holds because the reader is
    // local and the bytes outlive it.
    QXmlStreamReader x(QByteArray::fromRawData(xml.data(), xml.size()));
    while (!x.atEnd()) {
        if (x.readNext() == QXmlStreamReader::StartElement)
            onStart(x);
    }
    // A malformed or truncated part ends the loop through atEnd with an error set, so the caller
    // never keeps a partly walked part.
    if (x.hasError())
        damaged();
}

// The attribute of that local name in any namespace (relationship ids are
// r:id, with a prefix whose namespace differs between the transitional and
// the strict format).
QString namespacedAttribute(const QXmlStreamReader &x, QStringView name)
{
    // Attributes without a namespace are skipped, so an unprefixed id never matches; the first
    // match in attribute order wins.
    for (const QXmlStreamAttribute &a : x.attributes())
        if (a.name() == name && !a.namespaceUri().isEmpty())
            return a.value().toString();
    return {};
}

// The part's name as stored: part names ignore case.
QString storedName(const ZipFile &zip, const QString &name)
{
    // The exact name is tried first; the fallback returns the first entry, in entry order, that
    // matches ignoring case, and an empty string when none does.
    if (zip.contains(name))
        return name;
    for (const auto &e : zip.entries())
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return e.name;
    return {};
}

// A part's name from a relationship's target: relative to the part that has
// the relationships, or absolute from the package's root (a leading "/").
QString partName(const QString &fromPart, const QString &target)
{
    // "worksheets/sheet1.xml" from "xl/workbook.xml" gives "xl/worksheets/sheet1.xml".
    // "/xl/styles.xml" gives "xl/styles.xml". For the package's own part "" the lastIndexOf is -1,
    // so left(0) adds nothing.
    QString name = target.startsWith(QLatin1Char('/'))
                       ? target.mid(1)
                       : fromPart.left(fromPart.lastIndexOf(QLatin1Char('/')) + 1) + target;
    // cleanPath folds "." and "..", so "xl/../../x" becomes "../x", which the next check rejects
    // along with empty and absolute results.
    name = QDir::cleanPath(name);
    if (target.isEmpty() || name.isEmpty() || name.startsWith(QLatin1String("..")) || name.startsWith(QLatin1Char('/')))
        damaged();
    return name;
}

// part is the resolved package name as partName made it; its case may still differ from the stored
// entry.
struct Relationship {
    QString id, type, part;
};

// The relationships of a part ("" for the package's own) to other parts of
// the package (links to the outside, such as hyperlinks, are left out);
// none when the part has no relationships.
QVector<Relationship> relationships(const ZipFile &zip, const QString &part)
{
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; for "" slash is -1, giving
    // "_rels/.rels".
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    const QString rels =
        storedName(zip, part.left(slash + 1) + QLatin1String("_rels/") + part.mid(slash + 1) + QLatin1String(".rels"));
    QVector<Relationship> out;
    if (rels.isEmpty())
        return out;
    zip.withPart(rels, [&](QByteArrayView xml) {
        walkXml(xml, [&](QXmlStreamReader &x) {
            if (x.name() != QLatin1String("Relationship"))
                return;
            const QXmlStreamAttributes a = x.attributes();
            if (a.value(QLatin1String("TargetMode")).compare(QLatin1String("External"), Qt::CaseInsensitive) == 0)
                return;
            const QString target = a.value(QLatin1String("Target")).toString();
            // A target outside the package or malformed is of no use to us;
            // the part that needs it fails when it is looked for.
            QString name;
            // A failure here drops only this relationship instead of failing every caller that
            // lists the relationships.
            try {
                name = partName(part, target);
            } catch (const ReadFailure &) {
                return;
            }
            out.push_back({a.value(QLatin1String("Id")).toString(), a.value(QLatin1String("Type")).toString(), name});
        });
    });
    return out;
}

// The first relationship whose type ends with the suffix wins; matching only the end lets type
// URIs with different prefixes match alike.
QString related(const QVector<Relationship> &rels, QLatin1String typeEnd)
{
    for (const Relationship &r : rels)
        if (r.type.endsWith(typeEnd))
            return r.part;
    return {};
}

// "B3" (or "$B$3", "b3") as 0-based row 2, column 1.
void cellAddress(QStringView ref, qint64 &row, qint64 &col)
{
    // "$B$3": the dollar is skipped, B gives c=2, the second dollar is skipped, 3 gives r=3, so
    // the result is row 2, column 1.
    qsizetype i = 0;
    const auto dollar = [&] {
        if (i < ref.size() && ref[i] == QLatin1Char('$'))
            ++i;
    };
    dollar();
    const qsizetype first = i;
    qint64 c = 0;
    // At most three letters, so "XFD" gives 24*676+6*26+4 = 16384, column 16383. A fourth letter
    // stays unread, and the checks below then fail.
    for (; i < ref.size() && i - first < 3; ++i) {
        const char16_t ch = ref[i].unicode();
        if (ch >= 'A' && ch <= 'Z')
            c = c * 26 + (ch - 'A' + 1);
        else if (ch >= 'a' && ch <= 'z')
            c = c * 26 + (ch - 'a' + 1);
        else
            break;
    }
    const qsizetype letters = i - first;
    dollar();
    const qsizetype digitsFrom = i;
    qint64 r = 0;
    // At most eight digits, so r stays below 10^8 and cannot overflow.
    for (; i < ref.size() && i - digitsFrom < 8 && ref[i] >= QLatin1Char('0') && ref[i] <= QLatin1Char('9'); ++i)
        r = r * 10 + (ref[i].unicode() - '0');
    // The address fails with no letters, no digits, anything left over, or row 0.
    if (letters == 0 || i == digitsFrom || i != ref.size() || r == 0)
        damaged();
    row = r - 1;
    col = c - 1;
}

// The text of a rich-text element (<si> of the shared strings, <is> of an
// inline string): its own <t>, or its runs' <t> joined; the phonetic runs
// (<rPh>) are a reading aid, not the text. Reads on to the element's end.
QString richText(QXmlStreamReader &x)
{
    // Starts empty rather than null, so an element without any <t> still yields an empty string.
    QString text(QLatin1String(""));
    // depth counts elements opened inside the element; an end tag at depth 0 is the element's own
    // end, where reading stops.
    int depth = 0;
    int phonetic = 0;  // depth of an open <rPh>, 0 when none
    while (!x.atEnd()) {
        const auto token = x.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (depth == 0)
                break;
            if (depth == phonetic)
                phonetic = 0;
            --depth;
        } else if (token == QXmlStreamReader::StartElement) {
            ++depth;
            // Only the outermost <rPh> is recorded, so a nested one cannot clear phonetic early;
            // <t> inside it is read but not kept.
            if (x.name() == QLatin1String("rPh") && phonetic == 0) {
                phonetic = depth;
            } else if (x.name() == QLatin1String("t")) {
                // readElementText consumes through </t>, so the loop never sees that end tag; the
                // decrement balances the increment above.
                const QString t = x.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth;
                if (phonetic == 0)
                    text += t;
            }
        }
    }
    return text;
}

}  // namespace

XlsxBook::XlsxBook(const ZipFile &zip) : zip_(zip)
{
    // With no officeDocument relationship, the usual "xl/workbook.xml" is tried; an empty name
    // after storedName means no such part.
    QString workbook = related(relationships(zip, QString()), QLatin1String("/officeDocument"));
    workbook = storedName(zip, workbook.isEmpty() ? QStringLiteral("xl/workbook.xml") : workbook);
    if (workbook.isEmpty())
        damaged();
    QStringList ids;
    zip.withPart(workbook, [&](QByteArrayView xml) {
        walkXml(xml, [&](QXmlStreamReader &x) {
            // Names and ids are appended together, so ids[i] belongs to names_[i]; a sheet without
            // a namespaced id gets an empty id.
            if (x.name() == QLatin1String("sheet")) {
                names_ << x.attributes().value(QLatin1String("name")).toString();
                ids << namespacedAttribute(x, u"id");
            } else if (x.name() == QLatin1String("workbookPr")) {
                const QStringView v = x.attributes().value(QLatin1String("date1904"));
                // Only "1" or "true" turn on the 1904 date system; an absent attribute leaves it
                // off.
                date1904_ = v == QLatin1String("1") || v == QLatin1String("true");
            }
        });
    });
    // A workbook has at least one sheet.
    if (names_.isEmpty())
        damaged();
    const QVector<Relationship> rels = relationships(zip, workbook);
    // parts_ gets exactly one entry per sheet, left empty when no relationship has its id, and
    // read then fails for that index; with several matches the last wins.
    for (const QString &id : ids) {
        QString part;
        for (const Relationship &r : rels)
            if (!id.isEmpty() && r.id == id)
                part = storedName(zip, r.part);
        parts_ << part;
    }
    // A missing relationship or part leaves the name empty, and read then skips that part.
    sharedStrings_ = storedName(zip, related(rels, QLatin1String("/sharedStrings")));
    styles_ = storedName(zip, related(rels, QLatin1String("/styles")));
}

Sheet XlsxBook::read(int index) const
{
    if (index < 0 || index >= parts_.size() || parts_[index].isEmpty())
        damaged();

    QStringList strings;
    // Shared strings are indexed by the order of their <si> elements.
    if (!sharedStrings_.isEmpty())
        zip_.withPart(sharedStrings_, [&](QByteArrayView xml) {
            walkXml(xml, [&](QXmlStreamReader &x) {
                if (x.name() == QLatin1String("si"))
                    strings << richText(x);
            });
        });

    // The date kind of each cell format (cellXfs), by its number format.
    QVector<DateKind> xfKinds;
    if (!styles_.isEmpty())
        zip_.withPart(styles_, [&](QByteArrayView xml) {
            QHash<int, QString> codes;
            bool inCellXfs = false;
            QXmlStreamReader x(QByteArray::fromRawData(xml.data(), xml.size()));
            checkTextRuns(xml);
            while (!x.atEnd()) {
                const auto token = x.readNext();
                // The end of cellXfs is checked before start elements, so xf entries of other
                // lists such as cellStyleXfs are not counted.
                if (token == QXmlStreamReader::EndElement && x.name() == QLatin1String("cellXfs"))
                    inCellXfs = false;
                if (token != QXmlStreamReader::StartElement)
                    continue;
                const QXmlStreamAttributes a = x.attributes();
                if (x.name() == QLatin1String("numFmt")) {
                    codes.insert(a.value(QLatin1String("numFmtId")).toInt(),
                                 a.value(QLatin1String("formatCode")).toString());
                } else if (x.name() == QLatin1String("cellXfs")) {
                    inCellXfs = true;
                } else if (inCellXfs && x.name() == QLatin1String("xf")) {
                    const int id = a.value(QLatin1String("numFmtId")).toInt();
                    const auto custom = codes.constFind(id);
                    // A custom code overrides the built-in id. Only numFmt elements met before
                    // this xf are known. A missing numFmtId reads as 0.
                    xfKinds << (custom != codes.constEnd() ? kindOfCode(*custom)
                                                            : (id >= 0 && id < 65536 ? builtInKind(quint16(id))
                                                                                     : DateKind::None));
                }
            }
            if (x.hasError())
                damaged();
        });

    CellGrid grid(names_[index]);
    // A failure reported by withPart fails the read as well.
    if (!zip_.withPart(parts_[index], [&](QByteArrayView xml) {
            checkTextRuns(xml);
            bool inData = false;
            // Starting at -1 puts a first row or cell without an address at 0.
            qint64 row = -1;
            qint64 col = -1;
            QXmlStreamReader x(QByteArray::fromRawData(xml.data(), xml.size()));
            while (!x.atEnd()) {
                const auto token = x.readNext();
                if (token == QXmlStreamReader::EndElement && x.name() == QLatin1String("sheetData"))
                    inData = false;
                if (token != QXmlStreamReader::StartElement)
                    continue;
                if (x.name() == QLatin1String("sheetData")) {
                    inData = true;
                    continue;
                }
                if (!inData)
                    continue;
                const QXmlStreamAttributes a = x.attributes();
                if (x.name() == QLatin1String("row")) {
                    // Rows and cells without their address follow the one before.
                    const QStringView r = a.value(QLatin1String("r"));
                    if (r.isEmpty()) {
                        // After r="5", a row without r becomes 0-based row 5.
                        ++row;
                    } else {
                        bool ok = false;
                        row = r.toLongLong(&ok) - 1;
                        if (!ok || row < 0)
                            damaged();
                    }
                    // Reset so the first unaddressed cell of each row is column 0.
                    col = -1;
                    continue;
                }
                if (x.name() != QLatin1String("c"))
                    continue;
                const QStringView r = a.value(QLatin1String("r"));
                // An addressed cell sets both row and col through cellAddress, overriding the row
                // taken from the enclosing row element.
                if (r.isEmpty())
                    ++col;
                else
                    cellAddress(r, row, col);
                const QString type = a.value(QLatin1String("t")).toString();
                // A missing or non-numeric s reads as 0, the first cellXfs entry.
                const int style = a.value(QLatin1String("s")).toInt();
                QString value;
                bool hasValue = false;
                QString inlineText;
                bool hasInline = false;
                // The cell's children, to its end.
                while (!x.atEnd()) {
                    const auto t = x.readNext();
                    if (t == QXmlStreamReader::EndElement && x.name() == QLatin1String("c"))
                        break;
                    if (t != QXmlStreamReader::StartElement)
                        continue;
                    if (x.name() == QLatin1String("v")) {
                        value = x.readElementText();
                        hasValue = true;
                    } else if (x.name() == QLatin1String("is")) {
                        inlineText = richText(x);
                        hasInline = true;
                    } else {
                        x.skipCurrentElement();
                    }
                }
                QVariant v;
                if (type == QLatin1String("inlineStr")) {
                    // <is> text is preferred, then <v>; with neither, v stays null and no cell is
                    // set.
                    if (hasInline)
                        v = inlineText;
                    else if (hasValue)
                        v = value;
                } else if (!hasValue) {
                    // Cells of any other type without <v> are left out of the grid.
                    continue;
                } else if (type == QLatin1String("s")) {
                    bool ok = false;
                    const int i = value.trimmed().toInt(&ok);
                    // An index outside the shared strings fails the whole read.
                    if (!ok || i < 0 || i >= strings.size())
                        damaged();
                    v = strings[i];
                } else if (type == QLatin1String("b")) {
                    const QString b = value.trimmed();
                    // Booleans are stored as the numbers 1.0 and 0.0.
                    v = (b == QLatin1String("1") || b.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) ? 1.0
                                                                                                                : 0.0;
                } else if (type == QLatin1String("d")) {
                    v = isoDateText(value);
                } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
                    v = value;
                } else {
                    // Type n, an absent t or an unknown t is parsed as a number; text that does
                    // not parse, and infinities or NaN, are kept as the raw text.
                    bool ok = false;
                    const double d = value.trimmed().toDouble(&ok);
                    if (!ok || !std::isfinite(d)) {
                        v = value;
                    } else {
                        v = d;
                        // A date-kind style turns the number into date text; an empty result from
                        // dateText keeps the number.
                        if (style >= 0 && style < xfKinds.size() && xfKinds[style] != DateKind::None) {
                            const QString t = dateText(d, xfKinds[style], date1904_);
                            if (!t.isEmpty())
                                v = t;
                        }
                    }
                }
                if (!v.isNull())
                    grid.set(row, col, std::move(v));
            }
            if (x.hasError())
                damaged();
        }))
        damaged();
    // finish is called only after the whole part was walked without error.
    return std::move(grid).finish();
}

}  // namespace qv::sheetread
