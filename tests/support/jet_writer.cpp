/*
 * Writes small Jet 3 or Jet 4 database files from a list of tables, for tests to read back.
 * jetFile plans the pages: each table's rows are encoded by encodeRow, packed onto data pages by
 * dataPages and given a definition page by tableDefinition; a catalog table listing every table is
 * built after them, and page 1 holds the usage maps that record which pages each table owns. Long
 * values that do not fit in a row collect in a LongValues and go after all other pages, so the
 * outer jetFile runs the plan twice, first only to count the other pages. Format carries every
 * size and offset that differs between the two versions.
 */
#include "support/jet_writer.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QStringEncoder>
#include <QTime>
#include <QVector>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace qv::test {

namespace {

// What differs between the two versions written here.
struct Format {
    // The defaults are Jet 4's; jet3Format changes each field that differs.
    bool jet3 = false;
    int pageSize = 4096;
    int dataHeader = 14;  // page type, 1, free space, table page, (Jet 4: 4 unknown bytes), row count
    // Offset of the row count within a data page's header; the row offsets themselves start at
    // dataHeader.
    int rowCountAt = 12;
    int mapBytes = 64;    // bitmap bytes of a table's usage map
    QByteArray codec;     // Jet 3: the code page's encoding of texts
    int codePage = 0;
    QByteArray password;  // Jet 3: the database password, as Access 97 stores it
    quint32 version = 1;  // at 0x14 of the database page (Jet 4 files)
};

Format jet4Format() { return {}; }

Format jet3Format(int codePage, const QByteArray &codec, const QByteArray &password)
{
    Format f;
    f.jet3 = true;
    f.pageSize = 2048;
    f.dataHeader = 10;
    f.rowCountAt = 8;
    f.mapBytes = 128;
    f.codec = codec;
    f.codePage = codePage;
    // Only the first 20 bytes are kept, and databasePage copies exactly these into the page.
    f.password = password.left(20);
    return f;
}

// Little-endian writes into a buffer that must already span those bytes; the append forms grow the
// buffer instead.
void put16(QByteArray &b, int at, quint32 v)
{
    b[at] = char(v & 0xff);
    b[at + 1] = char((v >> 8) & 0xff);
}

void put32(QByteArray &b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}

void append16(QByteArray &b, quint32 v)
{
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}

void append32(QByteArray &b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

void append64(QByteArray &b, quint64 v)
{
    for (int i = 0; i < 8; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

// A double goes out as its bit pattern in memory, low byte first.
void appendDouble(QByteArray &b, double d)
{
    quint64 v;
    std::memcpy(&v, &d, 8);
    append64(b, v);
}

// Each UTF-16 code unit becomes two little-endian bytes, so a character outside the BMP takes its
// surrogate pair, four bytes.
QByteArray ucs2(const QString &s)
{
    QByteArray out;
    for (QChar c : s)
        append16(out, c.unicode());
    return out;
}

// A text as the file stores it: UCS-2 in Jet 4, the code page's bytes in Jet 3.
QByteArray textBytes(const Format &f, const QString &s)
{
    if (!f.jet3)
        return ucs2(s);
    // A character the code page cannot hold makes the encoder report an error, and the whole text
    // is refused rather than written with substitutes.
    QStringEncoder enc(f.codec.constData());
    QByteArray out = enc.encode(s);
    if (enc.hasError())
        throw std::invalid_argument("text not in the code page");
    return out;
}

// RC4, which scrambles part of the database page.
void rc4(const QByteArray &key, char *data, int size)
{
    // The 256-entry permutation is first shuffled by the key's bytes, cycling through the key;
    // then each data byte is XORed in place with the next keystream byte, so running it twice with
    // the same key restores the data.
    std::array<unsigned char, 256> s;
    for (int i = 0; i < 256; ++i)
        s[size_t(i)] = static_cast<unsigned char>(i);
    int j = 0;
    for (int i = 0; i < 256; ++i) {
        j = (j + s[size_t(i)] + static_cast<unsigned char>(key[i % key.size()])) & 0xff;
        std::swap(s[size_t(i)], s[size_t(j)]);
    }
    int a = 0, b = 0;
    for (int k = 0; k < size; ++k) {
        a = (a + 1) & 0xff;
        b = (b + s[size_t(a)]) & 0xff;
        std::swap(s[size_t(a)], s[size_t(b)]);
        data[k] = char(static_cast<unsigned char>(data[k]) ^ s[size_t((s[size_t(a)] + s[size_t(b)]) & 0xff)]);
    }
}

// Text, Memo and Ole go in the variable part of a row; every other type has a slot in the fixed
// part.
bool isFixed(JetColumn::Type t)
{
    return t != JetColumn::Text && t != JetColumn::Memo && t != JetColumn::Ole;
}

int fixedSize(JetColumn::Type t)
{
    switch (t) {
    case JetColumn::Bool: return 0;  // the value lives in the row's null mask
    case JetColumn::Byte: return 1;
    case JetColumn::Integer: return 2;
    case JetColumn::Long:
    case JetColumn::Single: return 4;
    case JetColumn::Currency:
    case JetColumn::Double:
    case JetColumn::Date: return 8;
    case JetColumn::DateTimeExtended: return 42;
    // Text, Memo and Ole have no fixed size.
    default: return 0;
    }
}

[[noreturn]] void bad(const QString &what)
{
    throw std::invalid_argument(what.toStdString());
}

// A date becomes days since 1899-12-30 plus the fraction of the day: 1900-01-01 at 06:00 gives
// 2.25.
double dateValue(const QVariant &v)
{
    QDateTime dt;
    // A QDate counts as midnight; anything else goes through toDateTime, and an invalid result is
    // refused.
    if (v.typeId() == QMetaType::QDate)
        dt = QDateTime(v.toDate(), QTime(0, 0));
    else
        dt = v.toDateTime();
    if (!dt.isValid())
        bad(QStringLiteral("not a date"));
    const qint64 days = QDate(1899, 12, 30).daysTo(dt.date());
    if (days < 0)
        bad(QStringLiteral("dates before 1899-12-30 are not written"));
    return double(days) + double(dt.time().msecsSinceStartOfDay()) / 86400000.0;
}

// One table laid out: where its columns sit in a row.
struct Layout {
    QList<JetColumn> columns;
    QVector<int> fixedOffset;  // per column, within the fixed part
    QVector<int> varIndex;     // per column, -1 for a fixed column
    int fixedBytes = 0;
    int varCount = 0;
};

// Fixed columns take consecutive offsets in column order and variable ones consecutive indexes:
// Long, Text, Bool, Double give fixed offsets 0, none, 4 and 4, Text as variable column 0, and 12
// fixed bytes in all; Bool shares an offset because it takes no bytes.
Layout layoutOf(const QList<JetColumn> &columns)
{
    Layout l;
    l.columns = columns;
    for (const JetColumn &c : columns) {
        if (isFixed(c.type)) {
            l.fixedOffset.append(l.fixedBytes);
            l.varIndex.append(-1);
            l.fixedBytes += fixedSize(c.type);
        } else {
            l.fixedOffset.append(0);
            l.varIndex.append(l.varCount++);
        }
    }
    return l;
}

// Long values too big for a row, on pages of their own ("LVAL" pages) at
// the end of the file: one value on one page, or a chain of pages.
struct LongValues {
    Format fmt;
    quint32 firstPage = 0;  // the page number of pages[0]
    QList<QByteArray> pages;

    // One record per page, placed flush with the page's end; the header gets a row count of 1, the
    // record's offset in the first slot, and the free space between that slot and the record.
    QByteArray page(const QByteArray &record) const
    {
        QByteArray p(fmt.pageSize, '\0');
        p[0] = 0x01;
        p[1] = 0x01;
        std::memcpy(p.data() + 4, "LVAL", 4);
        const int at = fmt.pageSize - int(record.size());
        std::memcpy(p.data() + at, record.constData(), size_t(record.size()));
        put16(p, fmt.rowCountAt, 1);
        put16(p, fmt.dataHeader, quint32(at));
        put16(p, 2, quint32(at - fmt.dataHeader - 2));
        return p;
    }

    // Stores the bytes; returns the flag of the value's header (0x40: one
    // page, 0x00: a chain) and the pointer to its first record.
    std::pair<quint32, quint32> store(const QByteArray &data)
    {
        // Room is what a page holds after its header and one slot: for Jet 4, 4096 - 14 - 2 = 4080
        // bytes.
        const int room = fmt.pageSize - fmt.dataHeader - 2;
        if (data.size() <= room) {
            const quint32 pg = firstPage + quint32(pages.size());
            pages.append(page(data));
            // The pointer is the page number shifted up 8 bits, with record number 0 in the low
            // byte.
            return {0x40, pg << 8};
        }
        // Each chained record starts with a 4-byte pointer to the next record (0 on the last), so
        // a page carries room - 4 bytes of data: 9000 bytes in Jet 4 take pages of 4076, 4076 and
        // 848.
        const int chunk = room - 4;
        const quint32 first = firstPage + quint32(pages.size());
        for (qsizetype at = 0; at < data.size(); at += chunk) {
            const bool last = at + chunk >= data.size();
            QByteArray record;
            // The next record sits on the page appended right after this one, because pages are
            // appended in order and this one takes firstPage + pages.size().
            append32(record, last ? 0 : (firstPage + quint32(pages.size()) + 1) << 8);
            record += data.mid(at, chunk);
            pages.append(page(record));
        }
        return {0x00, first << 8};
    }
};

constexpr int LongValueInRow = 1000;  // longer values go to pages of their own

QByteArray encodeRow(const Format &fmt, const Layout &l, const QVariantList &values, LongValues &longValues)
{
    const int n = int(l.columns.size());
    if (values.size() != n)
        bad(QStringLiteral("a row needs one value per column"));
    QByteArray fixed(l.fixedBytes, '\0');
    // One bit per column, set for a present value; for a Bool column the bit is the value itself.
    QByteArray nullMask((n + 7) / 8, '\0');
    QVector<QByteArray> var(l.varCount);
    QVector<bool> varPresent(l.varCount, false);
    for (int i = 0; i < n; ++i) {
        const JetColumn &c = l.columns[i];
        const QVariant &v = values[i];
        // An invalid QVariant and a null one both count as Null, and a Null Bool is written the
        // same as false.
        const bool isNull = !v.isValid() || v.isNull();
        if (c.type == JetColumn::Bool) {
            if (!isNull && v.toBool())
                nullMask[i / 8] = char(nullMask[i / 8] | (1 << (i % 8)));
            continue;
        }
        if (isNull)
            continue;
        nullMask[i / 8] = char(nullMask[i / 8] | (1 << (i % 8)));
        QByteArray bytes;
        switch (c.type) {
        case JetColumn::Byte: bytes.append(char(v.toInt() & 0xff)); break;
        case JetColumn::Integer: append16(bytes, quint32(v.toInt()) & 0xffff); break;
        case JetColumn::Long: append32(bytes, quint32(v.toInt())); break;
        // Currency is stored as a 64-bit count of ten-thousandths, rounded: 12.34567 becomes
        // 123457.
        case JetColumn::Currency: append64(bytes, quint64(qint64(std::llround(v.toDouble() * 10000)))); break;
        case JetColumn::Single: {
            const float f = v.toFloat();
            quint32 u;
            std::memcpy(&u, &f, 4);
            append32(bytes, u);
            break;
        }
        case JetColumn::Double: appendDouble(bytes, v.toDouble()); break;
        case JetColumn::Date: appendDouble(bytes, dateValue(v)); break;
        // The text's Latin-1 bytes are padded with zeros or cut to exactly 42 bytes.
        case JetColumn::DateTimeExtended: bytes = v.toString().toLatin1().leftJustified(42, '\0', true); break;
        case JetColumn::Text: {
            const QString s = v.toString();
            // The column length is checked against the text's UTF-16 length, before any encoding.
            if (s.size() > c.length)
                bad(QStringLiteral("text longer than its column"));
            bytes = textBytes(fmt, s);
            break;
        }
        case JetColumn::Memo:
        case JetColumn::Ole: {
            // A long value: its length and where it is (flag 0x80: the bytes
            // follow inside the row), then the bytes when they are short.
            const QByteArray data = c.type == JetColumn::Memo ? textBytes(fmt, v.toString()) : v.toByteArray();
            // The length shares its 32-bit field with the flag byte at the top, so it must stay
            // below 2^24.
            if (data.size() >= (1 << 24))
                bad(QStringLiteral("long value too long for this writer"));
            if (data.size() <= LongValueInRow) {
                // Inline: the length with the top bit set, two zero words where a page pointer
                // would be, then the bytes; a Jet 4 memo of 500 characters is 1000 bytes and still
                // fits here.
                append32(bytes, quint32(data.size()) | 0x80000000u);
                append32(bytes, 0);
                append32(bytes, 0);
                bytes += data;
            } else {
                const auto [flag, pointer] = longValues.store(data);
                // Out of the row: the flag from store in the top byte beside the length, then the
                // pointer to the first record; the bytes sit on the long-value pages.
                append32(bytes, quint32(data.size()) | (flag << 24));
                append32(bytes, pointer);
                append32(bytes, 0);
            }
            break;
        }
        case JetColumn::Bool: break;
        }
        // A fixed value is copied into its slot; a variable one is kept aside for the variable
        // part.
        if (l.varIndex[i] < 0) {
            std::memcpy(fixed.data() + l.fixedOffset[i], bytes.constData(), size_t(bytes.size()));
        } else {
            var[l.varIndex[i]] = bytes;
            varPresent[l.varIndex[i]] = true;
        }
    }
    // Jet 3 keeps counts and offsets in one byte (rows of 256 bytes or more
    // need a jump table, which this writer does not write), Jet 4 in two.
    auto appendN = [&](QByteArray &b, quint32 v) {
        if (fmt.jet3)
            b.append(char(v & 0xff));
        else
            append16(b, v);
    };
    // Row layout: column count, fixed part, variable values, end-of-data offset, the variable
    // offsets from last to first, the variable count, and last the null mask.
    QByteArray row;
    appendN(row, quint32(n));
    row += fixed;
    // With no variable columns the row has no offsets and no variable count, only the count, the
    // fixed part and the mask.
    if (l.varCount == 0) {
        row += nullMask;
        return row;
    }
    QVector<int> starts;
    for (int k = 0; k < l.varCount; ++k) {
        // An absent value still gets a start, equal to the next one's, so its length reads as
        // zero.
        starts.append(int(row.size()));
        if (varPresent[k])
            row += var[k];
    }
    // The end offset gives the length of the last variable value.
    const int eod = int(row.size());
    appendN(row, quint32(eod));
    for (int k = l.varCount - 1; k >= 0; --k)
        appendN(row, quint32(starts[k]));
    appendN(row, quint32(l.varCount));
    row += nullMask;
    if (fmt.jet3 && row.size() >= 256)
        bad(QStringLiteral("a Jet 3 row of 256 bytes or more needs a jump table"));
    return row;
}

// The free-space field starts at the whole page minus the header, the owning table's definition
// page goes at offset 4, and the row count stays 0.
QByteArray emptyDataPage(const Format &f, quint32 tablePage)
{
    QByteArray p(f.pageSize, '\0');
    p[0] = 0x01;
    p[1] = 0x01;
    put32(p, 4, tablePage);
    put16(p, 2, quint32(f.pageSize - f.dataHeader));
    return p;
}

// Packs rows onto data pages of one table, first row at the end of a page;
// `flags` (when given) go into the top bits of each row's offset.
QList<QByteArray> dataPages(const Format &f, const QList<QByteArray> &rows, quint32 tablePage,
                            const QList<quint32> &flags = {})
{
    QList<QByteArray> pages;
    QByteArray page = emptyDataPage(f, tablePage);
    // Rows fill downward from the page's end, top marking the lowest placed row, while their
    // 2-byte offsets grow upward from the header.
    int count = 0, top = f.pageSize;
    for (const QByteArray &r : rows) {
        if (r.size() + 2 + f.dataHeader > f.pageSize)
            bad(QStringLiteral("a row does not fit on a page"));
        // A new page starts when the row would reach into the offset table including its own new
        // slot: in Jet 4, a 100-byte row after 3 rows needs top - 100 >= 14 + 8.
        if (top - r.size() < f.dataHeader + 2 * (count + 1)) {
            pages.append(page);
            page = emptyDataPage(f, tablePage);
            count = 0;
            top = f.pageSize;
        }
        top -= int(r.size());
        std::memcpy(page.data() + top, r.constData(), size_t(r.size()));
        // r refers into rows, so its distance from rows.data() is the row's index, which picks its
        // flag; a missing flag is 0.
        put16(page, f.dataHeader + 2 * count, quint32(top) | flags.value(qsizetype(&r - rows.data()), 0));
        ++count;
        put16(page, f.rowCountAt, quint32(count));
        // The free space is what lies between the last slot and the lowest row.
        put16(page, 2, quint32(top - f.dataHeader - 2 * count));
    }
    // A table without rows still gets one empty page, and a last page is kept only when it holds
    // rows.
    if (count > 0 || pages.isEmpty())
        pages.append(page);
    return pages;
}

// The definition page: the row count, a byte that tells system tables from others, the column
// counts and the used and free usage-map pointers, then one entry per column, then the column
// names, closed by 0xffff.
QByteArray tableDefinition(const Format &f, const Layout &l, bool system, quint32 rowCount, quint32 usedMap,
                           quint32 freeMap)
{
    QByteArray b(f.pageSize, '\0');
    b[0] = 0x02;
    b[1] = 0x01;
    const int n = int(l.columns.size());
    // Where the fields of the definition block and of a column entry sit.
    const int rowsAt = f.jet3 ? 12 : 16, typeAt = f.jet3 ? 20 : 40, mapsAt = f.jet3 ? 35 : 55;
    const int columnsAt = f.jet3 ? 43 : 63, entry = f.jet3 ? 18 : 25;
    const int numAt = f.jet3 ? 1 : 5, varAt = f.jet3 ? 3 : 7, num2At = f.jet3 ? 5 : 9;
    const int flagsAt = f.jet3 ? 13 : 15, fixedAt = f.jet3 ? 14 : 21, lenAt = f.jet3 ? 16 : 23;
    if (f.jet3) {
        b[2] = 'V';
        b[3] = 'C';
    }
    put32(b, rowsAt, rowCount);
    b[typeAt] = char(system ? 0x53 : 0x4e);
    put16(b, typeAt + 1, quint32(n));
    put16(b, typeAt + 3, quint32(l.varCount));
    put16(b, typeAt + 5, quint32(n));
    put32(b, mapsAt, usedMap);
    put32(b, mapsAt + 4, freeMap);
    int at = columnsAt;
    for (int i = 0; i < n; ++i) {
        const JetColumn &c = l.columns[i];
        const bool text = c.type == JetColumn::Text || c.type == JetColumn::Memo;
        b[at] = char(c.type);
        put16(b, at + numAt, quint32(i));
        // A fixed column's variable index is written as 0.
        put16(b, at + varAt, quint32(l.varIndex[i] < 0 ? 0 : l.varIndex[i]));
        put16(b, at + num2At, quint32(i));
        // Text and Memo columns get the value 0x409, and in Jet 3 also the code page, at offsets
        // that differ between the versions.
        if (text && f.jet3) {
            put16(b, at + 7, 0x409);
            put16(b, at + 9, quint32(f.codePage));
        } else if (text) {
            put16(b, at + 11, 0x409);
        }
        // Flag 0x01 marks a fixed-length column; 0x02 is set on every column.
        b[at + flagsAt] = char((isFixed(c.type) ? 0x01 : 0x00) | 0x02);
        put16(b, at + fixedAt, quint32(l.fixedOffset[i]));
        int len = 0;
        if (c.type == JetColumn::Text)
            len = qMin(2 * c.length, f.jet3 ? 255 : 510);
        else if (c.type == JetColumn::Bool)
            len = 1;
        else if (isFixed(c.type))
            len = fixedSize(c.type);
        put16(b, at + lenAt, quint32(len));
        at += entry;
    }
    for (const JetColumn &c : l.columns) {
        const QByteArray name = textBytes(f, c.name);
        // The check counts a 2-byte length prefix in both versions, so a Jet 3 name is refused one
        // byte early.
        if (at + 2 + name.size() > f.pageSize)
            bad(QStringLiteral("too many columns for one definition page"));
        if (f.jet3) {
            b[at] = char(name.size());
            at += 1;
        } else {
            put16(b, at, quint32(name.size()));
            at += 2;
        }
        std::memcpy(b.data() + at, name.constData(), size_t(name.size()));
        at += int(name.size());
    }
    put16(b, at, 0xffff);
    at += 2;
    // Offset 8 gets the number of bytes from there to the end of the written definition.
    put32(b, 8, quint32(at - 8));
    // Only Jet 4 writes a free-space value at offset 2, since Jet 3 keeps the two letters there.
    if (!f.jet3)
        put16(b, 2, quint32(f.pageSize - at - 8));
    return b;
}

QByteArray databasePage(const Format &f)
{
    QByteArray p(f.pageSize, '\0');
    p[0] = 0x00;
    p[1] = 0x01;
    // sizeof counts the terminating NUL, so 16 bytes are copied, the same count as the ACE text
    // below.
    const char magic[] = "Standard Jet DB";
    std::memcpy(p.data() + 4, magic, sizeof magic);
    put32(p, 0x14, f.jet3 ? 0 : f.version);
    // A Jet 4 version whose low byte is 2 or more replaces the magic text with the ACE one.
    if (!f.jet3 && (f.version & 0xff) >= 2)
        std::memcpy(p.data() + 4, "Standard ACE DB", 16);
    // The scrambled part: sort order, code page, key 0 (pages not encoded), no password.
    put16(p, 0x3c, quint32(f.jet3 ? f.codePage : 1252));
    put32(p, 0x3e, 0);
    if (f.jet3) {
        put16(p, 0x3a, 0x409);
        std::memcpy(p.data() + 0x42, f.password.constData(), size_t(f.password.size()));
    }
    else
        put32(p, 0x6e, 0x409);
    // The fields are written in plain form and then scrambled in place with this fixed key: 126
    // bytes from 0x18 in Jet 3, 128 in Jet 4.
    QByteArray key;
    append32(key, 0x6b39dac7u);
    rc4(key, p.data() + 0x18, f.jet3 ? 126 : 128);
    return p;
}

// A usage map owning the given pages.
QByteArray usageMap(const Format &f, const QList<quint32> &pages)
{
    QByteArray m(1 + 4 + f.mapBytes, '\0');
    for (quint32 pg : pages) {
        if (pg >= quint32(f.mapBytes) * 8)
            bad(QStringLiteral("too many pages for this writer"));
        m[5 + int(pg / 8)] = char(m[5 + int(pg / 8)] | (1 << (pg % 8)));
    }
    return m;
}

// One table as planned: its layout, its encoded rows, its definition page number, and the numbers
// and bytes of its data pages in file order.
struct Planned {
    Layout layout;
    bool system = false;
    QString name;
    QList<QByteArray> rows;
    quint32 definitionPage = 0;
    QList<quint32> pages;
    QList<QByteArray> pageBytes;
};

}  // namespace

static QByteArray jetFile(const Format &fmt, const QList<JetTable> &tables, LongValues &longValues)
{
    // Pages: 0 database, 1 usage maps, 2 the catalog's definition, then each
    // table's definition and data pages, then the catalog's data pages.
    const QList<JetColumn> catalogColumns = {
        {QStringLiteral("Id"), JetColumn::Long, 0},
        {QStringLiteral("ParentId"), JetColumn::Long, 0},
        {QStringLiteral("Name"), JetColumn::Text, 128},
        {QStringLiteral("Type"), JetColumn::Integer, 0},
        {QStringLiteral("Flags"), JetColumn::Long, 0},
        {QStringLiteral("LvProp"), JetColumn::Ole, 0},
    };
    QList<Planned> plan;
    // Pages 0 to 2 are taken, so the first table's definition is page 3.
    quint32 next = 3;
    for (const JetTable &t : tables) {
        Planned p;
        p.layout = layoutOf(t.columns);
        p.system = t.system;
        p.name = t.name;
        for (const QVariantList &r : t.rows)
            p.rows.append(encodeRow(fmt, p.layout, r, longValues));
        p.definitionPage = next++;
        // A moved row leaves a pointer (row number, then page) flagged 0x4000
        // in its place; the row itself goes to a page after the table's
        // others, flagged 0x8000.
        QList<QByteArray> inPlace, moved;
        QList<quint32> inPlaceFlags, movedFlags;
        QList<int> movedAt;
        for (qsizetype i = 0; i < p.rows.size(); ++i) {
            // A moved row's slot gets a 4-byte placeholder at first, because the overflow page's
            // number depends on how many pages the rows left in place fill.
            if (t.movedRows.contains(int(i))) {
                movedAt.append(int(inPlace.size()));
                inPlace.append(QByteArray(4, '\0'));
                inPlaceFlags.append(0x4000);
                moved.append(p.rows[i]);
                movedFlags.append(0x8000);
            } else {
                inPlace.append(p.rows[i]);
                inPlaceFlags.append(0);
            }
        }
        // Placeholder and pointer are both 4 bytes, so swapping them cannot change how many pages
        // the in-place rows take; the moved rows' page follows those.
        const qsizetype normalPages = dataPages(fmt, inPlace, p.definitionPage, inPlaceFlags).size();
        const quint32 overflowPage = p.definitionPage + 1 + quint32(normalPages);
        for (qsizetype k = 0; k < movedAt.size(); ++k) {
            QByteArray pointer;
            // The overflow page goes in the upper bytes and the moved row's number in the low
            // byte: the third moved row of a table whose in-place rows fill pages 4 and 5 points
            // to (6 << 8) | 2.
            append32(pointer, (overflowPage << 8) | quint32(k));
            inPlace[movedAt[k]] = pointer;
        }
        p.pageBytes = dataPages(fmt, inPlace, p.definitionPage, inPlaceFlags);
        if (!moved.isEmpty())
            p.pageBytes += dataPages(fmt, moved, p.definitionPage, movedFlags);
        for (qsizetype i = 0; i < p.pageBytes.size(); ++i)
            p.pages.append(next++);
        plan.append(p);
    }
    Planned catalog;
    catalog.layout = layoutOf(catalogColumns);
    catalog.system = true;
    catalog.definitionPage = 2;
    QList<QVariantList> catalogRows;
    // The catalog lists itself first, at definition page 2, then one row per table with its
    // definition page; system tables carry the same flags value as the catalog's own row.
    catalogRows.append({2, 0, QStringLiteral("MSysObjects"), 1, qint64(0x80000002u), QVariant()});
    for (const Planned &p : plan)
        catalogRows.append({p.definitionPage, 0, p.name, 1, p.system ? qint64(0x80000002u) : 0, QVariant()});
    for (const QVariantList &r : catalogRows)
        catalog.rows.append(encodeRow(fmt, catalog.layout, r, longValues));
    // The catalog's rows are encoded after every table's, and its data pages take the numbers
    // after all of theirs.
    catalog.pageBytes = dataPages(fmt, catalog.rows, 2);
    for (qsizetype i = 0; i < catalog.pageBytes.size(); ++i)
        catalog.pages.append(next++);

    // Page 1 holds two usage maps per table: owned pages, pages with free space.
    QList<QByteArray> mapRows;
    QList<Planned *> all;
    all.append(&catalog);
    for (Planned &p : plan)
        all.append(&p);
    // Map rows go catalog first, then the tables in plan order, the same order in which definition
    // is called below, since each call takes the next two rows.
    for (Planned *p : all) {
        mapRows.append(usageMap(fmt, p->pages));
        mapRows.append(usageMap(fmt, {}));
    }
    const QList<QByteArray> mapPages = dataPages(fmt, mapRows, 0);
    // All map rows must fit on the single page 1.
    if (mapPages.size() != 1)
        bad(QStringLiteral("too many tables for this writer"));

    QByteArray file = databasePage(fmt);
    file += mapPages.first();
    int mapRow = 0;
    auto definition = [&](const Planned &p) {
        // A map pointer is page 1 shifted up 8 bits with the map's row number in the low byte: the
        // catalog gets rows 0 and 1, the first table 2 and 3.
        const quint32 used = (1u << 8) | quint32(mapRow);
        const quint32 free = (1u << 8) | quint32(mapRow + 1);
        mapRow += 2;
        return tableDefinition(fmt, p.layout, p.system, quint32(p.rows.size()), used, free);
    };
    // Pages are appended in the order their numbers were given out: catalog definition at 2, each
    // table's definition and data pages, then the catalog's data.
    file += definition(catalog);
    for (const Planned &p : plan) {
        file += definition(p);
        for (const QByteArray &page : p.pageBytes)
            file += page;
    }
    for (const QByteArray &page : catalog.pageBytes)
        file += page;
    return file;
}

// The file with its long-value pages after the others: planned once to
// count the other pages, then again with the long values' page numbers.
static QByteArray jetFile(const Format &fmt, const QList<JetTable> &tables)
{
    // The first pass places the long values as if they began at page 0 and keeps only its page
    // count; since long-value pointers have a fixed width, the second pass lays out the other
    // pages the same way with the real page numbers.
    LongValues counting{fmt, 0, {}};
    const qsizetype others = jetFile(fmt, tables, counting).size() / fmt.pageSize;
    LongValues longValues{fmt, quint32(others), {}};
    QByteArray file = jetFile(fmt, tables, longValues);
    for (const QByteArray &page : longValues.pages)
        file += page;
    return file;
}

QByteArray jet4File(const QList<JetTable> &tables) { return jetFile(jet4Format(), tables); }

QByteArray jet4File(const QList<JetTable> &tables, quint32 version)
{
    Format f = jet4Format();
    f.version = version;
    return jetFile(f, tables);
}

QByteArray jet3File(const QList<JetTable> &tables, int codePage, const QByteArray &codec, const QByteArray &password)
{
    return jetFile(jet3Format(codePage, codec, password), tables);
}

bool writeJet4(const QString &path, const QList<JetTable> &tables)
{
    return writeBytes(path, jet4File(tables));
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Success needs every byte written and the flush to succeed.
    return f.write(bytes) == bytes.size() && f.flush();
}

}  // namespace qv::test
