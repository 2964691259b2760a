// Excel 97-2003 workbooks: BIFF8 records in a compound file.
//
// Layout of the workbook stream:
//   globals: BOF, code page 1200 (UTF-16), window and protection records,
//            fonts, number formats, the 21 default XF records and their
//            styles, one BOUNDSHEET per sheet (with the stream position of
//            the sheet's BOF), the shared string table (SST + CONTINUE) and
//            its index (EXTSST), EOF;
//   per sheet: BOF, INDEX, calculation and print settings, column widths,
//            DIMENSIONS, blocks of up to 32 rows (ROW records, their NUMBER /
//            LABELSST cells, DBCELL), WINDOW2, EOF.
#include "output/excel_xls.h"

#include "output/excel_file.h"
#include "output/excel_workbook.h"

#include <QHash>
#include <cstring>

namespace qv {
namespace xls {

namespace {

void put8(QByteArray &b, quint8 v) { b.append(char(v)); }
void put16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}
void put32(QByteArray &b, quint32 v)
{
    put16(b, quint16(v & 0xFFFF));
    put16(b, quint16(v >> 16));
}
void putDouble(QByteArray &b, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, 8);
    put32(b, quint32(bits & 0xFFFFFFFFu));
    put32(b, quint32(bits >> 32));
}
void set32(QByteArray &b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

bool needsHighBytes(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() > 0xFF)
            return true;
    return false;
}

// Characters of a string, one byte each (Latin-1) or two (UTF-16LE).
void putChars(QByteArray &b, const QString &s, qsizetype from, qsizetype count, bool high)
{
    for (qsizetype i = from; i < from + count; ++i) {
        const ushort u = s.at(i).unicode();
        if (high)
            put16(b, u);
        else
            put8(b, quint8(u));
    }
}

// A short string (8-bit length) as used in FONT and BOUNDSHEET.
void putShortString(QByteArray &b, const QString &s)
{
    const bool high = needsHighBytes(s);
    put8(b, quint8(s.size()));
    put8(b, high ? 1 : 0);
    putChars(b, s, 0, s.size(), high);
}

// A string with a 16-bit length, as used in FORMAT.
void putLongString(QByteArray &b, const QString &s)
{
    const bool high = needsHighBytes(s);
    put16(b, quint16(s.size()));
    put8(b, high ? 1 : 0);
    putChars(b, s, 0, s.size(), high);
}

class Stream {
public:
    explicit Stream(qint64 base = 0) : base_(base) {}
    // Absolute position in the workbook stream of the next record.
    qint64 pos() const { return base_ + data.size(); }
    void record(quint16 type, const QByteArray &body)
    {
        Q_ASSERT(body.size() <= MaxRecordData);
        put16(data, type);
        put16(data, quint16(body.size()));
        data.append(body);
    }
    void record16(quint16 type, quint16 v)
    {
        QByteArray b;
        put16(b, v);
        record(type, b);
    }
    QByteArray data;

private:
    qint64 base_;
};

QByteArray bof(quint16 kind)
{
    QByteArray b;
    put16(b, 0x0600);  // BIFF8
    put16(b, kind);    // 0x0005 globals, 0x0010 worksheet
    put16(b, 0x0DBB);  // build
    put16(b, 0x07CC);  // year
    put32(b, 0);       // file history
    put32(b, 0x06);    // lowest version that can read all records
    return b;
}

// One XF record (20 bytes).
QByteArray xf(quint16 font, quint16 format, quint16 flags, quint8 used)
{
    QByteArray b;
    put16(b, font);
    put16(b, format);
    put16(b, flags);  // locked, style flag, parent
    put8(b, 0x20);    // general horizontal, bottom vertical
    put8(b, 0);       // rotation
    put8(b, 0);       // indent, shrink, reading order
    put8(b, used);    // attribute groups
    put32(b, 0);      // borders
    put32(b, 0);      // borders and fill
    put16(b, 0x20C0); // pattern colours: automatic
    return b;
}

struct SharedStrings {
    QHash<QString, quint32> index;
    QStringList list;
    quint32 total = 0;

    void add(const QString &s)
    {
        ++total;
        if (!index.contains(s)) {
            index.insert(s, quint32(list.size()));
            list << s;
        }
    }
};

// Writes SST (+ CONTINUE) and EXTSST into the globals stream.
void writeSst(Stream &out, const SharedStrings &sst)
{
    const int unique = int(sst.list.size());
    const int perBucket = std::max(8, (unique + 127) / 128);

    QVector<QByteArray> bodies(1);
    {
        QByteArray &first = bodies[0];
        put32(first, sst.total);
        put32(first, quint32(unique));
    }
    struct Bucket {
        quint32 streamPos;
        quint16 offset;
    };
    QVector<Bucket> buckets;
    qint64 currentStart = out.pos();  // absolute start of the record being filled

    for (int i = 0; i < unique; ++i) {
        const QString &s = sst.list[i];
        const bool high = needsHighBytes(s);
        const int charSize = high ? 2 : 1;
        // The string's header and its first character stay in one record.
        if (MaxRecordData - bodies.back().size() < 3 + charSize) {
            currentStart += 4 + bodies.back().size();
            bodies.push_back({});
        }
        if (i % perBucket == 0) {
            const qsizetype inRecord = 4 + bodies.back().size();
            buckets.push_back({quint32(currentStart + inRecord), quint16(inRecord)});
        }
        QByteArray *cur = &bodies.back();
        put16(*cur, quint16(s.size()));
        put8(*cur, high ? 1 : 0);
        qsizetype done = 0;
        while (true) {
            const qsizetype room = (MaxRecordData - cur->size()) / charSize;
            const qsizetype n = std::min(room, s.size() - done);
            putChars(*cur, s, done, n, high);
            done += n;
            if (done >= s.size())
                break;
            // The rest goes on in a CONTINUE record that starts with the
            // string's encoding flag.
            currentStart += 4 + cur->size();
            bodies.push_back({});
            cur = &bodies.back();
            put8(*cur, high ? 1 : 0);
        }
    }
    out.record(rec::SST, bodies[0]);
    for (int i = 1; i < bodies.size(); ++i)
        out.record(rec::CONTINUE, bodies[i]);

    QByteArray ext;
    put16(ext, quint16(perBucket));
    for (const Bucket &b : buckets) {
        put32(ext, b.streamPos);
        put16(ext, b.offset);
        put16(ext, 0);
    }
    out.record(rec::EXTSST, ext);
}

struct Globals {
    QByteArray data;
    QVector<qsizetype> sheetOffsetAt;  // where each BOUNDSHEET's stream position goes
};

Globals writeGlobals(const Workbook &book, const SharedStrings &sst)
{
    Stream s;
    s.record(rec::BOF, bof(0x0005));
    s.record16(0x00E1, 1200);  // INTERFACEHDR: code page
    s.record16(0x00C1, 0);     // MMS
    s.record(0x00E2, {});      // INTERFACEEND
    s.record16(rec::CODEPAGE, 1200);
    s.record16(0x0161, 0);  // DSF
    {
        QByteArray tabs;  // TABID
        for (int i = 0; i < book.sheetCount(); ++i)
            put16(tabs, quint16(i + 1));
        s.record(0x013D, tabs);
    }
    s.record16(0x0019, 0);  // WINDOWPROTECT
    s.record16(0x0012, 0);  // PROTECT
    s.record16(0x0013, 0);  // PASSWORD
    s.record16(0x01AF, 0);  // PROT4REV
    s.record16(0x01BC, 0);  // PROT4REVPASS
    {
        QByteArray w;
        put16(w, 0x0168);  // x, y of the window (twips)
        put16(w, 0x001E);
        put16(w, 0x3A98);  // width, height
        put16(w, 0x2328);
        put16(w, 0x0038);  // horizontal and vertical scroll bars, sheet tabs
        put16(w, 0);       // active sheet
        put16(w, 0);       // first visible tab
        put16(w, 1);       // selected sheets
        put16(w, 0x0258);  // tab bar width ratio
        s.record(rec::WINDOW1, w);
    }
    s.record16(0x0040, 0);  // BACKUP
    s.record16(0x008D, 0);  // HIDEOBJ
    s.record16(0x0022, 0);  // DATEMODE: 1900
    s.record16(0x000E, 1);  // PRECISION: as displayed off
    s.record16(0x01B7, 0);  // REFRESHALL
    s.record16(0x00DA, 0);  // BOOKBOOL

    // Five FONT records: indexes 0-3 and 5 (index 4 does not exist).
    for (int i = 0; i < 5; ++i) {
        QByteArray f;
        put16(f, 240);     // 12 point, in twips
        put16(f, 0);       // no italic, no strikeout
        put16(f, 0x7FFF);  // automatic colour
        put16(f, 400);     // normal weight
        put16(f, 0);       // no super/subscript
        put8(f, 0);        // no underline
        put8(f, 0);        // family
        put8(f, 134);      // character set GB2312
        put8(f, 0);
        putShortString(f, QStringLiteral("宋体"));
        s.record(rec::FONT, f);
    }

    // The locale-dependent built-in number formats.
    const QVector<QPair<int, QString>> formats = {
        {5, QStringLiteral("\"￥\"#,##0;\"￥\"\\-#,##0")},
        {6, QStringLiteral("\"￥\"#,##0;[Red]\"￥\"\\-#,##0")},
        {7, QStringLiteral("\"￥\"#,##0.00;\"￥\"\\-#,##0.00")},
        {8, QStringLiteral("\"￥\"#,##0.00;[Red]\"￥\"\\-#,##0.00")},
        {41, QStringLiteral("_ * #,##0_ ;_ * \\-#,##0_ ;_ * \"-\"_ ;_ @_ ")},
        {42, QStringLiteral("_ \"￥\"* #,##0_ ;_ \"￥\"* \\-#,##0_ ;_ \"￥\"* \"-\"_ ;_ @_ ")},
        {43, QStringLiteral("_ * #,##0.00_ ;_ * \\-#,##0.00_ ;_ * \"-\"??_ ;_ @_ ")},
        {44, QStringLiteral("_ \"￥\"* #,##0.00_ ;_ \"￥\"* \\-#,##0.00_ ;_ \"￥\"* \"-\"??_ ;_ @_ ")},
    };
    for (const auto &f : formats) {
        QByteArray b;
        put16(b, quint16(f.first));
        putLongString(b, f.second);
        s.record(rec::FORMAT, b);
    }

    // The default XF records: 0 Normal style, 1-14 outline styles, 15 the
    // default cell format, 16-20 the built-in number styles.
    s.record(rec::XF, xf(0, 0, 0xFFF5, 0x00));
    const quint16 outlineFonts[14] = {1, 1, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (quint16 f : outlineFonts)
        s.record(rec::XF, xf(f, 0, 0xFFF5, 0xF4));
    s.record(rec::XF, xf(0, 0, 0x0001, 0x00));
    for (quint16 fmt : {43, 41, 44, 42, 9})
        s.record(rec::XF, xf(1, fmt, 0xFFF5, 0xF8));

    // Built-in styles: Comma, Comma [0], Currency, Currency [0], Normal, Percent.
    const QVector<QPair<quint16, quint8>> styles = {{0x8010, 3}, {0x8011, 6}, {0x8012, 4},
                                                     {0x8013, 7}, {0x8000, 0}, {0x8014, 5}};
    for (const auto &st : styles) {
        QByteArray b;
        put16(b, st.first);
        put8(b, st.second);
        put8(b, 0xFF);
        s.record(rec::STYLE, b);
    }
    s.record16(0x0160, 1);  // USESELFS

    Globals g;
    for (const Sheet &sh : book.sheets()) {
        QByteArray b;
        put32(b, 0);  // stream position of the sheet's BOF, set later
        put8(b, 0);   // visible
        put8(b, 0);   // worksheet
        putShortString(b, sh.name);
        g.sheetOffsetAt << s.data.size() + 4;
        s.record(rec::BOUNDSHEET, b);
    }
    {
        QByteArray c;  // COUNTRY
        put16(c, 86);
        put16(c, 86);
        s.record(0x008C, c);
    }
    writeSst(s, sst);
    s.record(rec::EOF_, {});
    g.data = s.data;
    return g;
}

constexpr quint16 CellXf = 15;
constexpr quint16 RowHeight = 285;  // twips: 14.25 point, fits 12-point 宋体

// The sheet as rows of cells: row 0 is the column names.
struct Grid {
    const Sheet &sheet;
    int rows() const { return int(sheet.rows.size()) + 1; }
    int width(int r) const { return r == 0 ? int(sheet.columns.size()) : int(sheet.rows[r - 1].size()); }
    QVariant at(int r, int c) const
    {
        if (r == 0)
            return sheet.columns[c];
        return sheet.rows[r - 1][c];
    }
};

bool isCell(const QVariant &v)
{
    const CellKind k = cellKind(v);
    return k == CellKind::Number || (k == CellKind::Text && !v.toString().isEmpty());
}

QByteArray writeSheet(const Sheet &sheet, const SharedStrings &sst, qint64 base, bool first)
{
    const Grid grid{sheet};
    // First and last+1 used column of each row (first == last: no cells).
    const int nrows = grid.rows();
    QVector<QPair<int, int>> span(nrows, {0, 0});
    int firstRow = -1, lastRow = -1, maxCol = 0;
    for (int r = 0; r < nrows; ++r) {
        int lo = -1, hi = -1;
        for (int c = 0; c < grid.width(r); ++c)
            if (isCell(grid.at(r, c))) {
                if (lo < 0)
                    lo = c;
                hi = c + 1;
            }
        if (lo >= 0) {
            span[r] = {lo, hi};
            if (firstRow < 0)
                firstRow = r;
            lastRow = r;
            maxCol = std::max(maxCol, hi);
        }
    }
    // Row blocks of 32 row numbers that hold at least one row with cells.
    QVector<int> blocks;
    for (int r = 0; r < nrows; ++r)
        if (span[r].first != span[r].second && (blocks.isEmpty() || blocks.back() != r / 32))
            blocks << r / 32;

    Stream s(base);
    s.record(rec::BOF, bof(0x0010));
    const qsizetype indexAt = s.data.size() + 4;
    {
        QByteArray idx;
        put32(idx, 0);
        put32(idx, quint32(firstRow < 0 ? 0 : firstRow));
        put32(idx, quint32(lastRow < 0 ? 0 : lastRow + 1));
        put32(idx, 0);  // position of DEFCOLWIDTH, set below
        for (int i = 0; i < blocks.size(); ++i)
            put32(idx, 0);  // positions of the DBCELL records, set below
        s.record(rec::INDEX, idx);
    }
    s.record16(0x000D, 1);    // CALCMODE: automatic
    s.record16(0x000C, 100);  // CALCCOUNT
    s.record16(0x000F, 1);    // REFMODE: A1
    s.record16(0x0011, 0);    // ITERATION
    {
        QByteArray d;
        putDouble(d, 0.001);
        s.record(0x0010, d);  // DELTA
    }
    s.record16(0x005F, 1);  // SAVERECALC
    s.record16(0x002A, 0);  // PRINTHEADERS
    s.record16(0x002B, 0);  // PRINTGRIDLINES
    s.record16(0x0082, 1);  // GRIDSET
    {
        QByteArray g;
        put32(g, 0);
        put32(g, 0);
        s.record(0x0080, g);  // GUTS
    }
    {
        QByteArray h;
        put16(h, 0);
        put16(h, RowHeight);
        s.record(0x0225, h);  // DEFAULTROWHEIGHT
    }
    s.record16(0x0081, 0x04C1);  // WSBOOL
    s.record(0x0014, {});        // HEADER: none
    s.record(0x0015, {});        // FOOTER: none
    s.record16(0x0083, 0);       // HCENTER
    s.record16(0x0084, 0);       // VCENTER
    {
        QByteArray p;  // SETUP: A4 portrait
        put16(p, 9);
        put16(p, 100);
        put16(p, 1);
        put16(p, 1);
        put16(p, 1);
        put16(p, 0x0002);
        put16(p, 600);
        put16(p, 600);
        putDouble(p, 0.5);
        putDouble(p, 0.5);
        put16(p, 1);
        s.record(0x00A1, p);
    }
    set32(s.data, indexAt + 12, quint32(s.pos()));
    s.record16(rec::DEFCOLWIDTH, 8);
    const QVector<int> widths = suggestedWidths(sheet);
    for (int c = 0; c < widths.size() && c < XlsMaxColumns; ++c) {
        QByteArray ci;
        put16(ci, quint16(c));
        put16(ci, quint16(c));
        put16(ci, quint16(widths[c] * 256));
        put16(ci, CellXf);
        put16(ci, 0);
        put16(ci, 0);
        s.record(rec::COLINFO, ci);
    }
    {
        QByteArray d;
        put32(d, quint32(firstRow < 0 ? 0 : firstRow));
        put32(d, quint32(lastRow < 0 ? 0 : lastRow + 1));
        put16(d, 0);
        put16(d, quint16(maxCol));
        put16(d, 0);
        s.record(rec::DIMENSIONS, d);
    }

    for (int b = 0; b < blocks.size(); ++b) {
        const int from = blocks[b] * 32;
        const int to = std::min(nrows, from + 32);
        QVector<int> used;
        for (int r = from; r < to; ++r)
            if (span[r].first != span[r].second)
                used << r;
        const qint64 firstRowRecord = s.pos();
        for (int r : used) {
            QByteArray row;
            put16(row, quint16(r));
            put16(row, quint16(span[r].first));
            put16(row, quint16(span[r].second));
            put16(row, RowHeight);
            put16(row, 0);
            put16(row, 0);
            put32(row, 0x000F0100);  // default cell XF 15, reserved bit
            s.record(rec::ROW, row);
        }
        QVector<qint64> firstCell;
        for (int r : used) {
            firstCell << s.pos();
            for (int c = span[r].first; c < span[r].second; ++c) {
                const QVariant v = grid.at(r, c);
                if (!isCell(v))
                    continue;
                QByteArray cell;
                put16(cell, quint16(r));
                put16(cell, quint16(c));
                put16(cell, CellXf);
                if (cellKind(v) == CellKind::Number) {
                    putDouble(cell, v.toDouble());
                    s.record(rec::NUMBER, cell);
                } else {
                    put32(cell, sst.index.value(cellText(v)));
                    s.record(rec::LABELSST, cell);
                }
            }
        }
        const qint64 dbcell = s.pos();
        QByteArray d;
        put32(d, quint32(dbcell - firstRowRecord));
        for (int i = 0; i < firstCell.size(); ++i) {
            const qint64 from = i == 0 ? firstRowRecord + 20 : firstCell[i - 1];
            put16(d, quint16(firstCell[i] - from));
        }
        set32(s.data, indexAt + 16 + 4 * b, quint32(dbcell));
        s.record(rec::DBCELL, d);
    }

    {
        QByteArray w;
        // Grid lines, headers, zeros, default grid colour, outline symbols;
        // the first sheet is the selected, shown one.
        put16(w, first ? 0x06B6 : 0x00B6);
        put16(w, 0);
        put16(w, 0);
        put32(w, 0x40);
        put16(w, 0);
        put16(w, 0);
        put32(w, 0);
        s.record(rec::WINDOW2, w);
    }
    s.record(rec::EOF_, {});
    return s.data;
}

}  // namespace

QByteArray workbookStream(const Workbook &book)
{
    SharedStrings sst;
    for (const Sheet &sh : book.sheets()) {
        const Grid g{sh};
        for (int r = 0; r < g.rows(); ++r)
            for (int c = 0; c < g.width(r); ++c) {
                const QVariant v = g.at(r, c);
                if (isCell(v) && cellKind(v) == CellKind::Text)
                    sst.add(cellText(v));
            }
    }
    Globals globals = writeGlobals(book, sst);
    QByteArray out = globals.data;
    for (int i = 0; i < book.sheetCount(); ++i) {
        set32(out, globals.sheetOffsetAt[i], quint32(out.size()));
        out += writeSheet(book.sheets()[i], sst, out.size(), i == 0);
    }
    return out;
}

namespace {
constexpr quint32 FreeSect = 0xFFFFFFFF, EndOfChain = 0xFFFFFFFE, FatSect = 0xFFFFFFFD, DifSect = 0xFFFFFFFC,
                  NoStream = 0xFFFFFFFF;
constexpr int SectorSize = 512;
constexpr int HeaderDifat = 109;
constexpr int EntriesPerSector = SectorSize / 4;

QByteArray dirEntry(const QString &name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    QByteArray e(128, '\0');
    if (type == 0) {
        set32(e, 68, NoStream);
        set32(e, 72, NoStream);
        set32(e, 76, NoStream);
        return e;
    }
    for (int i = 0; i < name.size(); ++i) {
        e[2 * i] = char(name.at(i).unicode() & 0xFF);
        e[2 * i + 1] = char(name.at(i).unicode() >> 8);
    }
    const quint16 nameBytes = quint16((name.size() + 1) * 2);
    e[64] = char(nameBytes & 0xFF);
    e[65] = char(nameBytes >> 8);
    e[66] = char(type);
    e[67] = 1;  // black
    set32(e, 68, NoStream);
    set32(e, 72, NoStream);
    set32(e, 76, child);
    set32(e, 116, start);
    set32(e, 120, size);
    return e;
}
}  // namespace

QByteArray compoundFile(const QByteArray &workbook)
{
    QByteArray stream = workbook;
    if (stream.size() < MinStreamSize)
        stream.append(QByteArray(MinStreamSize - stream.size(), '\0'));
    const quint32 streamSize = quint32(stream.size());
    const quint32 streamSectors = (streamSize + SectorSize - 1) / SectorSize;
    stream.append(QByteArray(qsizetype(streamSectors) * SectorSize - stream.size(), '\0'));

    const quint32 dirSector = streamSectors;
    // FAT sectors (and, past 109 of them, DIFAT sectors) to map every sector.
    quint32 fatSectors = 1, difatSectors = 0;
    while (true) {
        difatSectors = fatSectors > HeaderDifat ? (fatSectors - HeaderDifat + 126) / 127 : 0;
        const quint32 total = streamSectors + 1 + fatSectors + difatSectors;
        if (quint64(fatSectors) * EntriesPerSector >= total)
            break;
        ++fatSectors;
    }
    const quint32 firstFat = dirSector + 1;
    const quint32 firstDifat = firstFat + fatSectors;

    QVector<quint32> fat(qsizetype(fatSectors) * EntriesPerSector, FreeSect);
    for (quint32 i = 0; i < streamSectors; ++i)
        fat[i] = i + 1 < streamSectors ? i + 1 : EndOfChain;
    fat[dirSector] = EndOfChain;
    for (quint32 i = 0; i < fatSectors; ++i)
        fat[firstFat + i] = FatSect;
    for (quint32 i = 0; i < difatSectors; ++i)
        fat[firstDifat + i] = DifSect;

    QByteArray header;
    header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(QByteArray(16, '\0'));  // class id
    put16(header, 0x003E);                // minor version
    put16(header, 0x0003);                // major version 3
    put16(header, 0xFFFE);                // little-endian
    put16(header, 9);                     // 512-byte sectors
    put16(header, 6);                     // 64-byte mini sectors
    header.append(QByteArray(6, '\0'));
    put32(header, 0);  // directory sectors (always 0 in version 3)
    put32(header, fatSectors);
    put32(header, dirSector);
    put32(header, 0);  // transaction signature
    put32(header, MinStreamSize);
    put32(header, EndOfChain);  // no mini FAT
    put32(header, 0);
    put32(header, difatSectors ? firstDifat : EndOfChain);
    put32(header, difatSectors);
    for (quint32 i = 0; i < HeaderDifat; ++i)
        put32(header, i < fatSectors ? firstFat + i : FreeSect);
    Q_ASSERT(header.size() == SectorSize);

    QByteArray dir;
    dir += dirEntry(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    dir += dirEntry(QStringLiteral("Workbook"), 2, NoStream, 0, streamSize);
    dir += dirEntry({}, 0, 0, 0, 0);
    dir += dirEntry({}, 0, 0, 0, 0);

    QByteArray fatBytes;
    fatBytes.reserve(fat.size() * 4);
    for (quint32 v : fat)
        put32(fatBytes, v);

    QByteArray difat;
    for (quint32 d = 0; d < difatSectors; ++d) {
        for (quint32 k = 0; k < 127; ++k) {
            const quint32 n = HeaderDifat + d * 127 + k;
            put32(difat, n < fatSectors ? firstFat + n : FreeSect);
        }
        put32(difat, d + 1 < difatSectors ? firstDifat + d + 1 : EndOfChain);
    }

    QByteArray file;
    file.reserve(header.size() + stream.size() + dir.size() + fatBytes.size() + difat.size());
    file += header;
    file += stream;
    file += dir;
    file += fatBytes;
    file += difat;
    return file;
}

}  // namespace xls

void Workbook::saveXls(const QString &path) const
{
    const QString why = tooBigFor(ExcelFormat::Xls);
    if (!why.isEmpty())
        throw ExcelError(why);
    StagedFile staged(path);
    staged.write(xls::compoundFile(xls::workbookStream(*this)));
    staged.commit();
}

}  // namespace qv
