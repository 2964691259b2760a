// The spreadsheet reader on files the program did not write: BIFF records our
// writer never uses (RK, MULRK, BOOLERR, FORMULA with its STRING, LABEL,
// dates, phonetic and rich texts, texts going on in CONTINUE records), an
// Excel 5.0 workbook with texts in a code page, a small workbook in the
// compound file's mini stream, files with passwords or of other kinds, every
// cut of our own exports, and the corpus of damaged files in damaged/.
#include "output/excel_workbook.h"
#include "output/excel_xls.h"
#include "output/sheet_reader.h"
#include "output/sheet_zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <xlsxwriter.h>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <unistd.h>
#endif

using namespace qv;

namespace {

const QString Damaged = QStringLiteral("文件已损坏，无法读取");
const QString TooBig = QStringLiteral("数据区域太大");

// The book sound.xls and sound.xlsx of damaged/ were written from.
Workbook soundBook()
{
    Workbook book;
    Sheet &a = book.addSheet(QStringLiteral("成绩表"), {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("班级"),
                                                       QStringLiteral("语文"), QStringLiteral("数学")});
    // Forty data rows: 学号 runs 1001 to 1040 as text, 班级 cycles through 1班, 2班 and 3班, 语文 is 60.5 +
    // i, and 数学 is null when i % 7 == 3 (i = 3, 10, 17, 24, 31, 38). The sound files must
    // therefore give back empty cells as "-".
    for (int i = 0; i < 40; ++i)
        a.rows.push_back({QString::number(1001 + i), QStringLiteral("学生%1").arg(i), QStringLiteral("%1班").arg(1 + i % 3),
                          60.5 + i, i % 7 == 3 ? QVariant() : QVariant(double(90 - i))});
    // The lowercase name "sheet1" is what the corpus loop below reaches through "SHEET1", which
    // matches only when case is ignored.
    Sheet &b = book.addSheet(QStringLiteral("sheet1"), {QStringLiteral("课程"), QStringLiteral("满分")});
    b.rows = {{QStringLiteral("语文"), 150.0}, {QStringLiteral("数学"), 150.0}};
    return book;
}

// A sheet as lines of text: numbers as "n:<value>", empty cells as "-".
QStringList lines(const Sheet &s)
{
    // The first line is name|columns, then one comma-joined line per row. Doubles print with 15
    // significant digits, so 1001.0 gives "n:1001" and 2.5 gives "n:2.5", while the text "1001"
    // stays "1001". A number can therefore never pass for a text cell. Other types print through
    // toString().
    QStringList out{s.name + QLatin1Char('|') + s.columns.join(QLatin1Char(','))};
    for (const auto &row : s.rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << (v.isNull() ? QStringLiteral("-")
                      : v.typeId() == QMetaType::Double ? QStringLiteral("n:") + QString::number(v.toDouble(), 'g', 15)
                                                         : v.toString());
        out << cells.join(QLatin1Char(','));
    }
    return out;
}

// Reads every sheet; the error text when it cannot.
QString readAll(const QString &path, QVector<Sheet> *sheets = nullptr)
{
    // The names are read first and then each sheet by position. A file that lists its sheets but
    // cannot give one of them still ends in an ExcelError, and its text is returned.
    try {
        const QStringList names = SheetReader::sheetNames(path);
        for (int i = 0; i < names.size(); ++i) {
            const Sheet s = SheetReader::read(path, i);
            for (const auto &row : s.rows)
                EXPECT_LE(row.size(), s.columns.size());
            if (sheets)
                sheets->push_back(s);
        }
        // An empty result means every sheet read. Callers compare it with QString() to assert a
        // clean read.
        return {};
    } catch (const ExcelError &e) {
        // Only ExcelError is caught, so any other exception, or a crash, fails the whole test run.
        return e.text();
    }
}

// ASSERT_ in a void helper returns from the helper only. The calling test goes on, and its later
// read then fails on the missing or short file.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// ------------------------------------------------------------ BIFF by hand

void put8(QByteArray &b, quint8 v) { b.append(char(v)); }
// Little-endian, low byte first, as BIFF records, compound files and zip headers all store their
// integers. For example, 0x0809 is written as the bytes 09 08.
void put16(QByteArray &b, quint16 v)
{
    put8(b, quint8(v));
    put8(b, quint8(v >> 8));
}
void put32(QByteArray &b, quint32 v)
{
    put16(b, quint16(v));
    put16(b, quint16(v >> 16));
}
// The IEEE bits of d are copied out with memcpy rather than through a pointer cast, then written
// low word first. The double 1.0 gives 00 00 00 00 00 00 F0 3F.
void putDouble(QByteArray &b, double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, 8);
    put32(b, quint32(bits));
    put32(b, quint32(bits >> 32));
}
// The body length is cast to 16 bits. Callers keep every body within 8,224 bytes and move the rest
// of a text into a CONTINUE record.
QByteArray rec(quint16 type, const QByteArray &body)
{
    QByteArray r;
    put16(r, type);
    put16(r, quint16(body.size()));
    return r + body;
}
// The version word is 0x0600 for BIFF8 or 0x0500 for BIFF5, followed by the substream kind.
// workbookStream passes 0x0005 for the globals and 0x0010 for the worksheet. BIFF8 adds eight more
// bytes, so the body is 16 bytes against 8.
QByteArray bof(bool biff8, quint16 kind)
{
    QByteArray b;
    put16(b, biff8 ? 0x0600 : 0x0500);
    put16(b, kind);
    put16(b, 0x0DBB);
    put16(b, 0x07CC);
    if (biff8) {
        put32(b, 0);
        put32(b, 6);
    }
    return rec(0x0809, b);
}
// A BIFF8 text with a 16-bit count in UTF-16.
QByteArray text16(const QString &s)
{
    QByteArray b;
    put16(b, quint16(s.size()));
    put8(b, 1);
    for (QChar c : s)
        put16(b, c.unicode());
    return b;
}
// Every cell record begins with these six bytes. Plain cells here use XF 15, and the formatted
// numbers use XF 16 to 19.
QByteArray cellHead(quint16 row, quint16 col, quint16 xf)
{
    QByteArray b;
    put16(b, row);
    put16(b, col);
    put16(b, xf);
    return b;
}
// A 20-byte XF body: font 0, the number format index, then 16 zero bytes. Only the format index
// differs between the XFs these tests build.
QByteArray xfRecord(quint16 format)
{
    QByteArray b;
    put16(b, 0);
    put16(b, format);
    b.append(QByteArray(16, '\0'));
    return rec(0x00E0, b);
}

// Globals (the given records, one BOUNDSHEET, EOF) and one worksheet.
QByteArray workbookStream(bool biff8, const QByteArray &globals, const QByteArray &sheetName, const QByteArray &cells)
{
    // The BOUNDSHEET must hold the absolute stream offset of the worksheet's BOF. That offset is
    // known only once the globals are complete, so it is written as zero here and patched below.
    QByteArray g = bof(biff8, 0x0005) + globals;
    // The offset field sits right after the four-byte record header of the BOUNDSHEET about to be
    // appended.
    const qsizetype at = g.size() + 4;
    QByteArray bs;
    // The zero offset placeholder, then two zero flag bytes. sheetName arrives already encoded
    // with its own length prefix, in the form BIFF8 or BIFF5 needs.
    put32(bs, 0);
    put16(bs, 0);
    g += rec(0x0085, bs + sheetName) + rec(0x000A, {});
    // The offset equals the size of the globals including their EOF, which is where the
    // worksheet's BOF will start.
    const quint32 offset = quint32(g.size());
    for (int i = 0; i < 4; ++i)
        g[at + i] = char(offset >> (8 * i));
    // The worksheet substream is the BOF, the given cell records and EOF, with no index or other
    // records.
    return g + bof(biff8, 0x0010) + cells + rec(0x000A, {});
}

QByteArray dimensions(bool biff8, quint32 rows, quint16 cols)
{
    // The fields are first row, last row plus one, first column, last column plus one, and a
    // reserved word. Rows take 32 bits in BIFF8 and 16 bits in BIFF5, so the body is 14 or 10
    // bytes.
    QByteArray d;
    if (biff8) {
        put32(d, 0);
        put32(d, rows);
    } else {
        put16(d, 0);
        put16(d, quint16(rows));
    }
    put16(d, 0);
    put16(d, cols);
    put16(d, 0);
    return rec(0x0200, d);
}

// A compound file of 512-byte sectors whose "Workbook" stream, shorter than
// 4,096 bytes, lives in the mini stream: sector 0 the FAT, 1 the directory,
// 2 the mini FAT, then the mini stream's sectors.
QByteArray miniCompoundFile(const QByteArray &stream)
{
    // In the FAT and mini FAT, End closes a chain and Free marks an unused slot. In the directory,
    // Free also means "no entry".
    constexpr quint32 End = 0xFFFFFFFE, Free = 0xFFFFFFFF;
    // The number of 64-byte mini sectors, then the 512-byte sectors that hold them. A 700-byte
    // stream takes (700 + 63) / 64 = 11 minis, or 704 bytes, in (704 + 511) / 512 = 2 sectors.
    const quint32 minis = quint32((stream.size() + 63) / 64);
    const quint32 sectors = (minis * 64 + 511) / 512;
    // The compound file signature, followed by a 16-byte zero class id.
    QByteArray h("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    h.append(QByteArray(16, '\0'));
    // Minor version, then major version 3, the byte-order mark, sector shift 9 (2^9 = 512 bytes)
    // and mini sector shift 6 (2^6 = 64 bytes). These match the divisions by 512 and 64 above.
    put16(h, 0x3E);
    put16(h, 3);
    put16(h, 0xFFFE);
    put16(h, 9);
    put16(h, 6);
    // Six reserved bytes, then a directory sector count of zero, as major version 3 has it.
    h.append(QByteArray(6, '\0'));
    put32(h, 0);
    put32(h, 1);     // FAT sectors
    put32(h, 1);     // directory
    put32(h, 0);
    put32(h, 4096);  // mini stream cutoff
    put32(h, 2);     // mini FAT
    // One mini FAT sector holds 128 entries, or 128 × 64 = 8,192 bytes of mini stream. That is
    // more than any stream under the 4,096-byte cutoff needs.
    put32(h, 1);
    put32(h, End);   // no DIFAT sectors
    put32(h, 0);
    // The header's first DIFAT slot names sector 0 as the only FAT sector. The other 108 of its
    // 109 slots are Free, which brings the header to exactly 512 bytes.
    put32(h, 0);
    for (int i = 1; i < 109; ++i)
        put32(h, Free);
    QByteArray fat;
    // Sector 0 is marked as a FAT sector. The directory (sector 1) and the mini FAT (sector 2) are
    // each one-sector chains that end at once.
    put32(fat, 0xFFFFFFFD);
    put32(fat, End);
    put32(fat, End);
    // The mini stream's sectors chain 3 → 4 → … with the last one ending: the entry for sector 3 +
    // i holds 4 + i.
    for (quint32 i = 0; i < sectors; ++i)
        put32(fat, i + 1 < sectors ? 4 + i : End);
    while (fat.size() < 512)
        put32(fat, Free);
    // A 128-byte directory entry. It holds the UTF-16 name, the name's length in bytes including
    // the terminating zero ("Root Entry" gives (10 + 1) × 2 = 22), and the type. Then come the
    // left, right and child ids, first set to none, and finally the start sector and size.
    auto entry = [](const QString &name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e(128, '\0');
        for (int i = 0; i < name.size(); ++i) {
            e[2 * i] = char(name[i].unicode());
            e[2 * i + 1] = char(name[i].unicode() >> 8);
        }
        const quint16 len = name.isEmpty() ? 0 : quint16((name.size() + 1) * 2);
        e[64] = char(len);
        e[66] = char(type);
        for (int at : {68, 72, 76})
            for (int i = 0; i < 4; ++i)
                e[at + i] = char(0xFF);
        // When child is Free the 0xFF bytes stay, meaning "no child". The start sector and the
        // size are written for every entry.
        for (int i = 0; i < 4; ++i) {
            if (child != Free)
                e[76 + i] = char(child >> (8 * i));
            e[116 + i] = char(start >> (8 * i));
            e[120 + i] = char(size >> (8 * i));
        }
        return e;
    };
    // The root (type 5) owns the mini stream: it starts at sector 3 and is minis × 64 bytes long,
    // and its child is entry 1. Entry 1 is the Workbook stream (type 2), starting at mini sector
    // 0. Two empty entries fill out the 512-byte directory sector, 4 × 128 bytes.
    QByteArray dir = entry(QStringLiteral("Root Entry"), 5, 1, 3, minis * 64)
                     + entry(QStringLiteral("Workbook"), 2, Free, 0, quint32(stream.size())) + entry({}, 0, Free, 0, 0)
                     + entry({}, 0, Free, 0, 0);
    QByteArray miniFat;
    // Mini sector i chains to i + 1, and the last one ends. The stream's size in the directory
    // tells where its data stops inside the final mini sector.
    for (quint32 i = 0; i < minis; ++i)
        put32(miniFat, i + 1 < minis ? i + 1 : End);
    while (miniFat.size() < 512)
        put32(miniFat, Free);
    QByteArray data = stream;
    // Zero padding up to whole 512-byte sectors, so the file ends on a sector boundary just as the
    // FAT describes.
    data.append(QByteArray(qsizetype(sectors) * 512 - data.size(), '\0'));
    // The order in the file is header, sector 0 FAT, sector 1 directory, sector 2 mini FAT, then
    // the mini stream from sector 3.
    return h + fat + dir + miniFat + data;
}

// Gives the compound file's stream (directory entry 1) another name.
QByteArray renameStream(QByteArray file, const QString &name)
{
    // The first directory sector's number sits at header offset 48, and only its low 16 bits are
    // read. The header fills the first 512 bytes, so sector n begins at 512 × (n + 1), and the
    // extra 128 skips the root entry to reach entry 1.
    const quint32 dirSector = quint8(file[48]) | quint8(file[49]) << 8;
    const qsizetype at = 512 * (qsizetype(dirSector) + 1) + 128;
    // The whole 64-byte name field is cleared first, so no character of a longer old name
    // survives. Only the low byte of each UTF-16 unit is set, which is enough for the ASCII names
    // the callers pass. The length byte counts the terminator.
    for (int i = 0; i < 32; ++i)
        file[at + 2 * i] = file[at + 2 * i + 1] = 0;
    for (int i = 0; i < name.size(); ++i)
        file[at + 2 * i] = char(name[i].unicode());
    file[at + 64] = char((name.size() + 1) * 2);
    return file;
}

TEST(SheetReader, ReadsTheRecordsOtherProgramsWrite)
{
    // Shared strings: a plain one, a rich one (formatting runs), one with
    // phonetic data, and a long one that goes on in a CONTINUE record.
    const QString longText = QStringLiteral("长").repeated(5000);
    QByteArray sst;
    // Total string count 5 and unique count 4, and exactly four strings follow.
    put32(sst, 5);
    put32(sst, 4);
    sst += text16(QStringLiteral("学号"));
    // The rich string has count 2 and flags 0x09, meaning uncompressed plus rich text. The run
    // count comes before the characters, and the four-byte run that follows the text must be
    // skipped, not read as the next string.
    put16(sst, 2);
    put8(sst, 0x09);
    put16(sst, 1);
    for (QChar c : QStringLiteral("姓名"))
        put16(sst, c.unicode());
    // The run says that character 0 uses font 1.
    put32(sst, 0x00010000);  // one run
    put16(sst, 2);
    // Flags 0x05 mean uncompressed plus extended data. The extended size, 6, precedes the text,
    // and the six 'p' bytes written after the characters are that data.
    put8(sst, 0x05);
    put32(sst, 6);
    for (QChar c : QStringLiteral("拼音"))
        put16(sst, c.unicode());
    sst.append(QByteArray(6, 'p'));
    put16(sst, quint16(longText.size()));
    put8(sst, 1);
    // These are the characters that still fit before the record reaches 8,224 bytes. 48 bytes
    // precede them (8 header, 7 plain, 13 rich, 17 phonetic, 3 long header), so (8224 − 48) / 2 =
    // 4,088 characters stay in the SST and the other 912 go on in the CONTINUE record.
    const int first = (8224 - int(sst.size())) / 2;
    for (int i = 0; i < first; ++i)
        put16(sst, longText[i].unicode());
    QByteArray more;
    // A text continued in a CONTINUE record starts again with its own flags byte, here 1 for
    // UTF-16. The reader has to take the flags afresh at that point.
    put8(more, 1);
    for (int i = first; i < longText.size(); ++i)
        put16(more, longText[i].unicode());

    QByteArray globals;
    QByteArray cp;
    // The CODEPAGE record with 1200, the UTF-16 value used by BIFF8 workbooks. Each BIFF8 text
    // still carries its own flags byte.
    put16(cp, 1200);
    globals += rec(0x0042, cp);
    QByteArray fmt;
    // Format id 164 holds a date pattern with quoted Chinese text between the year, month and day.
    put16(fmt, 164);
    fmt += text16(QStringLiteral("yyyy\"年\"m\"月\"d\"日\""));
    globals += rec(0x041E, fmt);
    // Sixteen filler XFs with format 0, so that plain cells use XF 15 and the formatted ones land
    // at indexes 16 to 19.
    for (int i = 0; i < 16; ++i)
        globals += xfRecord(0);
    // Built-in formats 14 and 20, the custom 164 above, and built-in 4. These decide how row 2's
    // numbers read: as a date, a date, a time and a plain number.
    globals += xfRecord(14) + xfRecord(164) + xfRecord(20) + xfRecord(4);  // XF 16-19
    // The SST is followed directly by its CONTINUE record, which carries the last 912 characters
    // of the long string.
    globals += rec(0x00FC, sst) + rec(0x003C, more);

    // Rows 0 to 3 and columns A to F. The reader's result still drops column F, which holds only
    // an empty formula result.
    QByteArray cells = dimensions(true, 4, 6);
    // LABELSST is the cell head plus a 32-bit index into the SST above.
    auto labelSst = [](quint16 row, quint16 col, quint32 i) {
        QByteArray b = cellHead(row, col, 15);
        put32(b, i);
        return rec(0x00FD, b);
    };
    auto number = [](quint16 row, quint16 col, quint16 xf, double v) {
        QByteArray b = cellHead(row, col, xf);
        putDouble(b, v);
        return rec(0x0203, b);
    };
    // FORMULA is the cell head and eight result bytes, then flags, a 32-bit field and a token
    // array of length zero. With no tokens, only the cached result can give the cell its value.
    auto formula = [](quint16 row, quint16 col, const QByteArray &result) {
        QByteArray b = cellHead(row, col, 15) + result;
        put16(b, 0);
        put32(b, 0);
        put16(b, 0);
        return rec(0x0006, b);
    };
    // A result that is not a number. The kind byte (0 text, 1 boolean, 3 empty) and the value byte
    // are followed by 0xFFFF in the top two bytes, which no double in these tests has there.
    auto special = [](quint8 kind, quint8 value) {
        QByteArray r;
        put8(r, kind);
        put8(r, 0);
        put8(r, value);
        r.append(QByteArray(3, '\0'));
        put16(r, 0xFFFF);
        return r;
    };
    // The header mixes three forms: SST 0, the rich SST 1, a LABEL 数 stored in the cell record,
    // and the phonetic SST 2. Column E has no header cell but holds a boolean further down, so the
    // expected header line ends with an empty name.
    cells += labelSst(0, 0, 0) + labelSst(0, 1, 1) + rec(0x0204, cellHead(0, 2, 15) + text16(QStringLiteral("数")))
             + labelSst(0, 3, 2);
    QByteArray rk = cellHead(1, 0, 15);
    // RK 1001 as a 30-bit integer: shifted left by two, with bit 1 set for "integer" and bit 0
    // clear for "not divided by 100". That gives (1001 << 2) | 2 = 4006.
    put32(rk, (1001u << 2) | 2);
    cells += rec(0x027E, rk);
    QByteArray mulrk;
    // MULRK covers row 1 from column 1. Each value is an XF and an RK, and the closing word is the
    // last column, 3. Column E of row 1 is therefore empty and reads "-".
    put16(mulrk, 1);
    put16(mulrk, 1);
    // The values are −7 as an integer (−28 | 2); 250 with both flag bits, an integer divided by
    // 100, giving 2.5; and 0x3FE00000, the top 30 bits of the double 0.5 with neither flag bit.
    for (quint32 v : {quint32(-7 * 4) | 2u, (250u << 2) | 3u, 0x3FE00000u}) {
        put16(mulrk, 15);
        put32(mulrk, v);
    }
    put16(mulrk, 3);
    cells += rec(0x00BD, mulrk);
    // Row 2 shows serial 45000 as 2023-03-15 through format 14, and 45000.75 as the same day
    // through format 164, with the time left out. 0.5 reads as 12:00:00 through format 20, and
    // 3.25 stays a number under format 4.
    cells += number(2, 0, 16, 45000) + number(2, 1, 17, 45000.75) + number(2, 2, 18, 0.5) + number(2, 3, 19, 3.25);
    // BOOLERR holds a value byte, then 0 for a boolean or 1 for an error. The expected line reads
    // TRUE as n:1 and the error as an empty cell.
    QByteArray boolTrue = cellHead(3, 0, 15), error = cellHead(3, 1, 15);
    put8(boolTrue, 1);
    put8(boolTrue, 0);
    put8(error, 0x07);
    put8(error, 1);
    cells += rec(0x0205, boolTrue) + rec(0x0205, error);
    QByteArray cached;
    // The cached double 42 is the only source of that cell's value, since the formula has no
    // tokens.
    putDouble(cached, 42);
    cells += formula(3, 2, cached);
    // A text result: its STRING record goes on in a CONTINUE record.
    cells += formula(3, 3, special(0, 0));
    // The STRING record follows its FORMULA and holds the text result. (8224 − 3) / 2 = 4,110
    // characters fit after the three-byte header, and the other 890 go on in a CONTINUE record
    // that again starts with its own flags byte.
    QByteArray str;
    put16(str, quint16(longText.size()));
    put8(str, 1);
    const int inString = (8224 - 3) / 2;
    for (int i = 0; i < inString; ++i)
        put16(str, longText[i].unicode());
    QByteArray strMore;
    put8(strMore, 1);
    for (int i = inString; i < longText.size(); ++i)
        put16(strMore, longText[i].unicode());
    cells += rec(0x0207, str) + rec(0x003C, strMore);
    // The cell at row 3, column 4 is a boolean result TRUE, read as n:1. The cell at row 3, column
    // 5 is an empty-text result, which leaves column F out of the sheet.
    cells += formula(3, 4, special(1, 1)) + formula(3, 5, special(3, 0));

    QByteArray name;
    // The BIFF8 sheet name is an 8-bit character count of 2 and flags 1 for UTF-16, then 数据.
    put8(name, 2);
    put8(name, 1);
    for (QChar c : QStringLiteral("数据"))
        put16(name, c.unicode());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("别处.xls"));
    writeFile(path, xls::compoundFile(workbookStream(true, globals, name, cells)));
    QVector<Sheet> sheets;
    ASSERT_EQ(readAll(path, &sheets), QString());
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(lines(sheets[0]), (QStringList{
                                    QStringLiteral("数据|学号,姓名,数,拼音,"),
                                    QStringLiteral("n:1001,n:-7,n:2.5,n:0.5,-"),
                                    QStringLiteral("2023-03-15,2023-03-15,12:00:00,n:3.25,-"),
                                    QStringLiteral("n:1,-,n:42,") + longText + QStringLiteral(",n:1"),
                                }));
}

TEST(SheetReader, ReadsExcel5TextsInTheirCodePage)
{
    // The test stops here if this Qt build has no GBK codec, rather than writing labels it cannot
    // encode.
    QStringEncoder gbk("GBK");
    ASSERT_TRUE(gbk.isValid());
    // A BIFF5 LABEL is a 16-bit byte count and the bytes in the workbook's code page, with no
    // flags byte. The reader can decode them only through the CODEPAGE record.
    auto label = [&](quint16 row, quint16 col, const QString &text) {
        const QByteArray bytes = gbk(text);
        QByteArray b = cellHead(row, col, 15);
        put16(b, quint16(bytes.size()));
        return rec(0x0204, b + bytes);
    };
    QByteArray globals;
    QByteArray cp;
    // 936 is the code page whose bytes GBK produces. It is the only record that tells the label
    // and sheet name bytes apart from another single- or double-byte encoding.
    put16(cp, 936);
    globals += rec(0x0042, cp);
    for (int i = 0; i < 16; ++i)
        globals += xfRecord(0);
    // A BIFF5 sheet name is an 8-bit byte count and the encoded bytes, which for 成绩表 is 6 GBK
    // bytes.
    const QByteArray nameBytes = gbk(QStringLiteral("成绩表"));
    QByteArray name;
    put8(name, quint8(nameBytes.size()));
    name += nameBytes;
    // Two rows and two columns, with the row numbers in 16 bits as BIFF5 stores them.
    QByteArray cells = dimensions(false, 2, 2) + label(0, 0, QStringLiteral("姓名")) + label(0, 1, QStringLiteral("分数"))
                       + label(1, 0, QStringLiteral("张三"));
    QByteArray value = cellHead(1, 1, 15);
    putDouble(value, 98.5);
    cells += rec(0x0203, value);
    const QByteArray stream = workbookStream(false, globals, name, cells);

    QTemporaryDir dir;
    // Excel 5.0 names its stream "Book"; a small workbook may sit in the mini stream.
    const struct {
        const char *file;
        QByteArray bytes;
    } files[] = {
        {"book.xls", renameStream(xls::compoundFile(stream), QStringLiteral("Book"))},
        {"mini.xls", miniCompoundFile(stream)},
    };
    // One BIFF5 stream sits in two containers: a regular compound file with the stream renamed to
    // Book, and the hand-built file holding it in the mini stream. Both must give the same sheet.
    for (const auto &f : files) {
        const QString path = dir.filePath(QLatin1String(f.file));
        writeFile(path, f.bytes);
        QVector<Sheet> sheets;
        ASSERT_EQ(readAll(path, &sheets), QString()) << f.file;
        ASSERT_EQ(sheets.size(), 1);
        EXPECT_EQ(lines(sheets[0]), (QStringList{QStringLiteral("成绩表|姓名,分数"), QStringLiteral("张三,n:98.5")})) << f.file;
    }
}

TEST(SheetReader, SaysWhatKindOfFileItCannotRead)
{
    QByteArray filepass;
    // A FILEPASS record sits in the globals with 1 in its first field. The sheet name is one
    // compressed character 's': a count of 1, flags 0, then the byte.
    put16(filepass, 1);
    const QByteArray encrypted = xls::compoundFile(workbookStream(true, rec(0x002F, filepass), QByteArray("\x01\x00s", 3), {}));
    QByteArray excel4;
    // A BOF of type 0x0409 with a six-byte length, plus 300 zero bytes, written as a bare file
    // rather than a compound file.
    put16(excel4, 0x0409);
    put16(excel4, 6);
    excel4 += QByteArray(300, '\0');
    // Compound files whose stream is renamed WordDocument or EncryptedPackage; the repeated bytes
    // are filler. The reader is expected to tell them apart by the stream name alone.
    const QByteArray word = renameStream(xls::compoundFile(QByteArray(5000, 'w')), QStringLiteral("WordDocument"));
    const QByteArray protectedXlsx = renameStream(xls::compoundFile(QByteArray(5000, 'e')), QStringLiteral("EncryptedPackage"));
    const struct {
        const char *file;
        QByteArray bytes;
        QString says;
    } cases[] = {
        {"password.xls", encrypted, QStringLiteral("设有打开密码")},
        {"password.xlsx", protectedXlsx, QStringLiteral("设有打开密码")},
        {"old.xls", excel4, QStringLiteral("EXCEL 4.0或更早的格式")},
        {"letter.xls", word, QStringLiteral("不是EXCEL文件")},
        {"empty.xlsx", QByteArray(), QStringLiteral("不是EXCEL文件")},
    };
    QTemporaryDir dir;
    // Each file only needs a message that contains its phrase. An empty file named .xlsx is
    // expected to be called "not an Excel file" (不是EXCEL文件) rather than damaged.
    for (const auto &c : cases) {
        const QString path = dir.filePath(QLatin1String(c.file));
        writeFile(path, c.bytes);
        const QString text = readAll(path);
        EXPECT_TRUE(text.contains(c.says)) << c.file << ": " << text.toStdString();
    }
}

TEST(SheetReader, OwnExportsCutShortAreNeverReadInPart)
{
    QTemporaryDir dir;
    int refused = 0;
    for (const char *ext : {".xls", ".xlsx"}) {
        const QString whole = dir.filePath(QStringLiteral("whole") + QLatin1String(ext));
        // Both formats are written from soundBook, and the whole file must read cleanly before it
        // is cut.
        soundBook().save(whole);
        QVector<Sheet> full;
        ASSERT_EQ(readAll(whole, &full), QString());
        QFile f(whole);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The cuts fall at 8, 69, 130 and onward in steps of 61 bytes to the end. 61 divides
        // neither 512 nor 64, so the cuts fall at varying offsets within sectors, records and zip
        // headers.
        for (qsizetype at = 8; at < bytes.size(); at += 61) {
            const QString path = dir.filePath(QStringLiteral("cut%1%2").arg(QString::number(at), QLatin1String(ext)));
            writeFile(path, bytes.left(at));
            QVector<Sheet> got;
            const QString text = readAll(path, &got);
            // A cut file may read only if it gives exactly what the whole file gives. Any other
            // outcome must be refused with the damaged-file message.
            if (text.isEmpty()) {
                // Only the zeros that pad an .xls stream may be missing.
                ASSERT_EQ(got.size(), full.size()) << ext << " cut at " << at;
                for (int i = 0; i < got.size(); ++i)
                    EXPECT_EQ(lines(got[i]), lines(full[i])) << ext << " cut at " << at;
            } else {
                EXPECT_TRUE(text.contains(Damaged)) << ext << " cut at " << at << ": " << text.toStdString();
                ++refused;
            }
        }
    }
    // More than 200 refusals across both formats. This shows that most cuts really damage the data
    // rather than being read whole.
    EXPECT_GT(refused, 200);
}

// ------------------------------------------------------- inline strings

// A zip of stored parts, as small tools write their .xlsx files.
QByteArray storedZip(const QVector<QPair<QByteArray, QByteArray>> &parts)
{
    // out collects each local header with its data. dir collects the central directory entries,
    // which are appended after all the data.
    QByteArray out, dir;
    for (const auto &[name, data] : parts) {
        const quint32 crc = sheetread::crc32(data);
        const quint32 at = quint32(out.size());
        // head serves both the local header and the central entry: version needed 20, no flags,
        // method 0 (stored), zero time and date, the CRC, equal compressed and uncompressed sizes,
        // the name length and no extra field.
        QByteArray head;
        put16(head, 20);
        put16(head, 0);  // flags
        put16(head, 0);  // stored
        put32(head, 0);  // time, date
        put32(head, crc);
        put32(head, quint32(data.size()));
        put32(head, quint32(data.size()));
        put16(head, quint16(name.size()));
        put16(head, 0);
        put32(out, 0x04034b50);
        out += head + name + data;
        // A central entry is the signature, version made by 20, the same head, then comment
        // length, disk, internal and external attributes, and the local header's offset, at.
        put32(dir, 0x02014b50);
        put16(dir, 20);
        dir += head;
        put16(dir, 0);  // comment
        put16(dir, 0);  // disk
        put16(dir, 0);
        put32(dir, 0);
        put32(dir, at);
        dir += name;
    }
    const quint32 dirAt = quint32(out.size());
    out += dir;
    // End of central directory: zero disk numbers, the entry count on this disk and in all, the
    // directory size and offset, and no comment. Counts and sizes must stay within 16 and 32 bits,
    // since no zip64 records are written.
    put32(out, 0x06054b50);
    put32(out, 0);
    put16(out, quint16(parts.size()));
    put16(out, quint16(parts.size()));
    put32(out, quint32(dir.size()));
    put32(out, dirAt);
    put16(out, 0);
    return out;
}

// An .xlsx workbook of two sheets, "封面" (a.xml) and "Sheet1" (the given
// sheetData, in the part `target` names), listed in the other order than
// their relationship ids.
QByteArray inlineBook(const QByteArray &sheetData, const QByteArray &target = "worksheets/../worksheets/b.xml")
{
    const QByteArray head = R"(<?xml version="1.0" encoding="UTF-8"?>)";
    const QByteArray main = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray types =
        head + R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        + R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        + R"(<Default Extension="xml" ContentType="application/xml"/>)"
        + R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
        + R"(<Override PartName="/xl/worksheets/a.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
        + R"(<Override PartName="/xl/worksheets/b.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
        + "</Types>";
    const QByteArray rels = head + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                            + R"(<Relationship Id="rId1" Type=")" + rel + R"(/officeDocument" Target="xl/workbook.xml"/>)"
                            + "</Relationships>";
    // workbook.xml lists 封面 first with rId2 and Sheet1 second with rId1. Sheets matched to parts
    // by list order instead of by id would come out swapped.
    const QByteArray workbook = head + "<workbook " + main + R"( xmlns:r=")" + rel + R"("><sheets>)"
                                + R"(<sheet name="封面" sheetId="1" r:id="rId2"/><sheet name="Sheet1" sheetId="2" r:id="rId1"/>)"
                                + "</sheets></workbook>";
    // rId1 targets by default goes down into worksheets, up through .. and down again. The reader
    // must resolve it against xl/ to reach xl/worksheets/b.xml.
    const QByteArray bookRels = head + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                                + R"(<Relationship Id="rId1" Type=")" + rel + R"(/worksheet" Target=")" + target + R"("/>)"
                                + R"(<Relationship Id="rId2" Type=")" + rel + R"(/worksheet" Target="worksheets/a.xml"/>)"
                                + "</Relationships>";
    const auto sheet = [&](const QByteArray &data) { return head + "<worksheet " + main + "><sheetData>" + data + "</sheetData></worksheet>"; };
    return storedZip({{"[Content_Types].xml", types},
                      {"_rels/.rels", rels},
                      {"xl/workbook.xml", workbook},
                      {"xl/_rels/workbook.xml.rels", bookRels},
                      {"xl/worksheets/a.xml", sheet(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>封面</t></is></c></row>)")},
                      {"xl/worksheets/b.xml", sheet(sheetData)}});
}

// Texts written as inline strings, as libxlsxwriter writes them in its
// constant-memory mode: every one reads back (orcus alone leaves them empty).
TEST(SheetReader, ReadsTextsWrittenAsInlineStrings)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("stream.xlsx"));
    // In constant-memory mode libxlsxwriter streams rows to temporary files and writes strings
    // inline instead of through a shared strings table. tmpdir puts those temporary files in this
    // test's directory.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray tmp = QFile::encodeName(dir.path());
    options.tmpdir = const_cast<char *>(tmp.constData());
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    ASSERT_NE(book, nullptr);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "成绩");
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    const char *header[] = {"学号", "姓名", "班级", "语文"};
    for (int c = 0; c < 4; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), header[c], nullptr);
    // 00123 is a text with leading zeros, and the padded " 3班 " checks that spaces at both ends
    // are kept.
    worksheet_write_string(sheet, 1, 0, "00123", nullptr);
    worksheet_write_string(sheet, 1, 1, "张三", nullptr);
    worksheet_write_string(sheet, 1, 2, "abc", nullptr);
    worksheet_write_number(sheet, 1, 3, 88.5, nullptr);
    worksheet_write_string(sheet, 2, 0, "00124", nullptr);
    // The rich string has two runs, 李 in bold and 四 plain, with nullptr ending the list. The
    // expected row reads them as the joined text 李四.
    lxw_rich_string_tuple li{bold, const_cast<char *>("李")}, si{nullptr, const_cast<char *>("四")};
    lxw_rich_string_tuple *rich[] = {&li, &si, nullptr};
    ASSERT_EQ(worksheet_write_rich_string(sheet, 2, 1, rich, nullptr), LXW_NO_ERROR);
    worksheet_write_string(sheet, 2, 2, " 3班 ", nullptr);
    worksheet_write_number(sheet, 2, 3, 90, nullptr);
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Before reading, the test checks that the file really holds inline strings with runs
    // (<is><r>). A shared-strings file could not stand in for what this test covers.
    const QByteArray xml = sheetread::ZipFile(f.readAll()).part(QStringLiteral("xl/worksheets/sheet1.xml"));
    ASSERT_TRUE(xml.contains(R"(t="inlineStr")")) << xml.toStdString();
    ASSERT_TRUE(xml.contains("<is><r>")) << xml.toStdString();

    QVector<Sheet> sheets;
    ASSERT_EQ(readAll(path, &sheets), QString());
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(lines(sheets[0]), QStringList({QStringLiteral("成绩|学号,姓名,班级,语文"), QStringLiteral("00123,张三,abc,n:88.5"),
                                             QStringLiteral("00124,李四, 3班 ,n:90")}));
}

// Inline strings in files written by hand: the sheet's part found through
// the workbook's relationships, cells and rows without their address, runs
// joined without their phonetic reading. A part that cannot be read whole is
// refused, never read with its texts left out.
TEST(SheetReader, ReadsInlineStringsOfHandWrittenSheetsOrRefusesThem)
{
    const struct {
        const char *name;
        QByteArray data;
        const char *expected;  // "" for the damaged-file message
        // This is the same dotted default path inlineBook uses; only the "absolute" case replaces
        // it.
        QByteArray target = "worksheets/../worksheets/b.xml";
    } cases[] = {
        {"addressed",
         R"(<row r="1"><c r="A1" t="inlineStr"><is><t>学号</t></is></c><c r="$b$1" t="inlineStr"><is><t>姓名</t></is></c></row>)"
         R"(<row r="3"><c r="A3" t="inlineStr"><is><t>00123</t></is></c><c r="B3" t="inlineStr"><is><r><t>王</t></r>)"
         R"(<r><rPr><b/></rPr><t xml:space="preserve">五 </t></r><rPh sb="0" eb="1"><t>ワン</t></rPh></is></c></row>)",
         "Sheet1|学号,姓名\n-,-\n00123,王五 "},
        {"unaddressed",
         R"(<row><c t="inlineStr"><is><t>学号</t></is></c><c><v>7</v></c><c t="inlineStr"><is><t>备注</t></is></c></row>)"
         R"(<row><c t="inlineStr"><is><t>00123</t></is></c><c t="inlineStr"><is><t></t></is></c><c t="inlineStr"><is><t>abc</t></is></c></row>)",
         "Sheet1|学号,7,备注\n00123,,abc"},
        {"cut", R"(<row r="1"><c r="A1" t="inlineStr"><is><t>学号</t></is></c></row><row r="2"><c r="A2" t="inlineStr"><is><t>001)", ""},
        {"badAddress", R"(<row r="1"><c r="A1" t="inlineStr"><is><t>学号</t></is></c><c r="1B" t="inlineStr"><is><t>x</t></is></c></row>)", ""},
        {"markupInText", R"(<row r="1"><c r="A1" t="inlineStr"><is><t>学<b/>号</t></is></c></row>)", "Sheet1|学号"},
        // A part named from the package's root, as openpyxl names them.
        {"absolute", R"(<row r="1"><c r="A1"><v>1</v></c></row>)", "Sheet1|1", "/xl/worksheets/b.xml"},
    };
    // "addressed": $b$1 reads as B1, the missing row 2 reads as an empty row, runs join, and the
    // phonetic ワン is dropped. "unaddressed": each cell and row takes the next position, a number
    // becomes the header 7, and an empty <t> gives an empty text. "cut" and "badAddress" (1B) must
    // be refused. "markupInText" drops the stray <b/>.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name) + QStringLiteral(".xlsx"));
        writeFile(path, inlineBook(c.data, c.target));
        try {
            EXPECT_EQ(SheetReader::sheetNames(path), QStringList({QStringLiteral("封面"), QStringLiteral("Sheet1")}));
            // No sheet is named exactly "sheet1", so finding it depends on matching Sheet1 while
            // ignoring case.
            const std::optional<Sheet> s = SheetReader::find(path, QStringLiteral("sheet1"));
            ASSERT_TRUE(s.has_value());
            EXPECT_EQ(lines(*s).join(QLatin1Char('\n')), QString::fromUtf8(c.expected));
            // Position 0 is 封面, the first sheet in workbook.xml, even though its relationship id
            // is rId2.
            EXPECT_EQ(lines(SheetReader::read(path, 0)), QStringList({QStringLiteral("封面|封面")}));
        } catch (const ExcelError &e) {
            // An exception is the right outcome only for cases whose expected text is empty, and
            // then its message must be the damaged-file one.
            EXPECT_EQ(*c.expected, '\0') << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(Damaged)) << e.text().toStdString();
        }
    }
}

// ------------------------------------------------------------ the corpus

QString corpusDir() { return QStringLiteral(QV_OUTPUT_TEST_DIR "/damaged"); }

TEST(SheetReader, SoundFilesOfTheCorpusReadAsWritten)
{
    // sound.ods is written as LibreOffice writes: automatic styles, styled
    // columns, the empty rest of the sheet as repeated rows.
    const Workbook book = soundBook();
    // Each sound file must give exactly soundBook's two sheets, line for line, so the three
    // formats give the same values.
    for (const char *name : {"sound.xls", "sound.xlsx", "sound.ods"}) {
        QVector<Sheet> sheets;
        ASSERT_EQ(readAll(corpusDir() + QLatin1Char('/') + QLatin1String(name), &sheets), QString()) << name;
        ASSERT_EQ(sheets.size(), 2) << name;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(lines(sheets[i]), lines(book.sheets()[i])) << name;
    }
}

#ifdef Q_OS_LINUX
// Caps the address space of this process at what it uses now plus `extra`
// while it lives: reading that needs more memory than that fails.
class MemoryCap {
public:
    explicit MemoryCap(rlim_t extra)
    {
        // The old limits are kept for the destructor. Used memory is the first field of
        // /proc/self/statm, a page count, times the page size. If statm cannot be opened, no cap
        // is set and ok_ stays false.
        getrlimit(RLIMIT_AS, &old_);
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return;
        // For example, 50,000 pages of 4,096 bytes are 204,800,000 bytes. With extra = 768 << 20 =
        // 805,306,368, the soft cap becomes 1,010,106,368 bytes.
        const rlim_t used = statm.readAll().split(' ').value(0).toULongLong() * rlim_t(sysconf(_SC_PAGESIZE));
        // Only the soft limit changes. setrlimit fails, leaving ok_ false, if the new soft limit
        // exceeds the hard one. Because the hard limit is untouched, the destructor can raise the
        // soft limit back.
        rlimit cap = old_;
        cap.rlim_cur = used + extra;
        ok_ = setrlimit(RLIMIT_AS, &cap) == 0;
    }
    ~MemoryCap() { setrlimit(RLIMIT_AS, &old_); }
    bool ok() const { return ok_; }

private:
    rlimit old_{};
    bool ok_ = false;
};
#endif

TEST(SheetReader, DamagedFilesGiveASoundSheetOrAMessageNeverACrash)
{
    // What sound files give, to compare the damaged ones' shapes with.
    QHash<QString, QVector<QPair<qsizetype, qsizetype>>> shapes;
    // The (rows, columns) of each sheet of the sound file for each extension. A damaged file that
    // still reads must match the sound file of its own format.
    for (const char *ext : {"xls", "xlsx", "ods"}) {
        QVector<Sheet> sheets;
        ASSERT_EQ(readAll(corpusDir() + QStringLiteral("/sound.") + QLatin1String(ext), &sheets), QString());
        for (const Sheet &s : sheets)
            shapes[QLatin1String(ext)] << qMakePair(s.rows.size(), s.columns.size());
    }
    // The files are listed by name, so the traces and the order of failures are the same on every
    // run.
    const QFileInfoList files = QDir(corpusDir()).entryInfoList({"*.xls", "*.xlsx", "*.ods"}, QDir::Files, QDir::Name);
    QHash<QString, int> seen;
#ifdef Q_OS_LINUX
    // A sheet with one cell in the last column once needed 1.5 GB here.
    MemoryCap cap(rlim_t(768) << 20);
    // The cap stays until the end of the test and covers every read in the loop below.
    ASSERT_TRUE(cap.ok());
#endif
    for (const QFileInfo &file : files) {
        const QString name = file.fileName();
        if (name.startsWith(QLatin1String("sound.")))
            continue;
        SCOPED_TRACE(name.toStdString());
        QVector<Sheet> sheets;
        const QString text = readAll(file.filePath(), &sheets);
        // The name prefix decides the expectation. damaged- files must be refused as damaged and
        // toobig- files as too big. Any other file may read with the sound shape or be refused as
        // damaged, but nothing in between.
        if (name.startsWith(QLatin1String("damaged-"))) {
            EXPECT_TRUE(text.contains(Damaged)) << text.toStdString();
        } else if (name.startsWith(QLatin1String("toobig-"))) {
            EXPECT_TRUE(text.contains(TooBig)) << text.toStdString();
        } else if (text.isEmpty()) {
            // Read whole: a changed byte may change a value, never the shape.
            QVector<QPair<qsizetype, qsizetype>> got;
            for (const Sheet &s : sheets)
                got << qMakePair(s.rows.size(), s.columns.size());
            // shapes.value takes the sound shape of the file's own suffix. An extension with no
            // sound file gives an empty list, which no readable file can match.
            EXPECT_EQ(got, shapes.value(file.suffix()));
            ++seen[QStringLiteral("sound")];
        } else {
            EXPECT_TRUE(text.contains(Damaged)) << text.toStdString();
            ++seen[QStringLiteral("refused")];
        }
        // The count is made per suffix and covers damaged- and toobig- files too.
        ++seen[file.suffix()];
    }
    // These minimums require every format in the corpus and both outcomes, read and refused, to
    // occur. An empty or misplaced corpus folder therefore fails the test instead of passing with
    // nothing checked.
    EXPECT_GE(seen.value(QStringLiteral("xls")), 20);
    EXPECT_GE(seen.value(QStringLiteral("xlsx")), 15);
    EXPECT_GE(seen.value(QStringLiteral("ods")), 15);
    EXPECT_GE(seen.value(QStringLiteral("sound")), 3);
    EXPECT_GE(seen.value(QStringLiteral("refused")), 30);
}


// A sheet found by name in one reading: the first of exactly that name, else
// the first that differs in case only. The cells of the other sheets are not
// kept, so a sheet too big to read stands in the way only when it is the one
// asked for. Found or not, the answer is the one a look at the names and a
// read by position give, for every file of the corpus too.
TEST(SheetReader, FindsASheetByNameExactlyThenIgnoringCaseInOneReading)
{
    // The reference answer first tries the exact name, then the first name that differs only in
    // case (the loop stops once i is set), then reads that sheet by position. Errors come back as
    // their text, so messages are compared too.
    const auto oldWay = [](const QString &path, const QString &name) -> QString {
        try {
            const QStringList names = SheetReader::sheetNames(path);
            qsizetype i = names.indexOf(name);
            for (qsizetype k = 0; i < 0 && k < names.size(); ++k)
                if (names[k].compare(name, Qt::CaseInsensitive) == 0)
                    i = k;
            return i < 0 ? QStringLiteral("none") : lines(SheetReader::read(path, int(i))).join(QLatin1Char('\n'));
        } catch (const ExcelError &e) {
            return e.text();
        }
    };
    // find does the same search in one reading and returns no value when no sheet matches.
    const auto found = [](const QString &path, const QString &name) -> QString {
        try {
            const std::optional<Sheet> s = SheetReader::find(path, name);
            return s ? lines(*s).join(QLatin1Char('\n')) : QStringLiteral("none");
        } catch (const ExcelError &e) {
            return e.text();
        }
    };

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *ext : {"xls", "xlsx"}) {
        SCOPED_TRACE(ext);
        // "高一" comes first and is too big to read.
        const int width = QLatin1String(ext) == QLatin1String("xls") ? 256 : 16384;
        Workbook book;
        QStringList wide(width);
        wide.first() = QStringLiteral("学号");
        wide.last() = QStringLiteral("末");
        // MaxSheetCells / width + 2 rows of one value each. Rows times width is then above
        // MaxSheetCells while the sheet holds few values, so its area alone makes it too big.
        book.addSheet(QStringLiteral("高一"), wide).rows.fill({1.0}, int(MaxSheetCells / width) + 2);
        book.addSheet(QStringLiteral("Sheet1"), {QStringLiteral("学号")}).rows = {{1001.0}, {1002.0}};
        const QString path = dir.filePath(QStringLiteral("book.") + QLatin1String(ext));
        book.save(path);

        const struct {
            const char *name;
            const char *expected;  // "" for a failure saying the sheet is too big
        } cases[] = {{"Sheet1", "Sheet1|学号\nn:1001\nn:1002"}, {"sHEET1", "Sheet1|学号\nn:1001\nn:1002"},
                     {"高一", ""}, {"Sheet2", "none"}};
        // Sheet1 and sHEET1 must be found even though 高一 comes first and would fail if read.
        // Asking for 高一 itself must fail as too big, and Sheet2 must give "none".
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            const QString got = found(path, QString::fromUtf8(c.name));
            if (*c.expected)
                EXPECT_EQ(got, QString::fromUtf8(c.expected)) << got.toStdString();
            else
                EXPECT_TRUE(got.contains(TooBig)) << got.toStdString();
            // find must agree with the reference for every case, including the exact text of the
            // too-big message.
            EXPECT_EQ(got, oldWay(path, QString::fromUtf8(c.name)));
        }
    }

    const QFileInfoList files = QDir(corpusDir()).entryInfoList({"*.xls", "*.xlsx", "*.ods"}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 50);
#ifdef Q_OS_LINUX
    // The same cap as for the damaged corpus, since find reads the same files.
    MemoryCap cap(rlim_t(768) << 20);
    ASSERT_TRUE(cap.ok());
#endif
    int sheets = 0;
    for (const QFileInfo &file : files) {
        SCOPED_TRACE(file.fileName().toStdString());
        for (const QString name : {"成绩表", "SHEET1", "Sheet2"}) {
            const QString got = found(file.filePath(), name);
            EXPECT_EQ(got, oldWay(file.filePath(), name));
            // A found sheet's lines begin with its name. Error texts and "none" do not, so only
            // hits are counted, SHEET1 included through its case-insensitive match with sheet1.
            sheets += got.startsWith(name, Qt::CaseInsensitive) ? 1 : 0;
        }
    }
    // The three sound files alone give 成绩表 and sheet1 each, 3 × 2 = 6 hits. Readable damaged files
    // can add more.
    EXPECT_GE(sheets, 6);
}

}  // namespace

// ---------------------------------------------- files of other programs

// openpyxl (and pandas' to_excel, which uses it) names its parts from the
// package's root, writes dates as numbers with a date format (quoted text in
// it, or ISO), booleans as t="b", and a hyperlink as an external relationship.
TEST(SheetReader, ReadsWorkbooksWrittenByOpenpyxl)
{
    QVector<Sheet> sheets;
    ASSERT_EQ(readAll(QStringLiteral(QV_OUTPUT_TEST_DIR "/files/openpyxl.xlsx"), &sheets), QString());
    ASSERT_EQ(sheets.size(), 1);
    // The sheet is compared as one joined string, so a failure prints the whole expected and
    // actual sheet. Booleans read as n:1 and n:0, dates as text, the hyperlink cell as its text
    // 链接, and empty cells as "-".
    EXPECT_EQ(lines(sheets[0]).join(QLatin1Char('\n')).toStdString(), QStringList({
                                    QStringLiteral("名单|学号,姓名,班级,出生日期,住校,语文,入学,主页"),
                                    QStringLiteral("2024001,张三,n:1,2010-03-15,n:1,n:88.5,2024-09-01 08:30:00,链接"),
                                    QStringLiteral("2024002,李四,n:2,2009-12-01,n:0,n:92,2024-09-01 00:00:00,-"),
                                    QStringLiteral("2024003,王五,-,-,n:1,-,-,-"),
                                }).join(QLatin1Char('\n')).toStdString());
}

namespace {

QByteArray xmlHead() { return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"; }

// A package of the fewest parts Excel opens: content types, the package's
// relationships, the workbook with its relationships and one sheet; shared
// strings and styles only when given. `strict`: the namespaces of Excel's
// "Strict Open XML" save type.
QByteArray minimalBook(const QByteArray &sheetData, bool strict, const QByteArray &sharedStrings = {},
                       const QByteArray &styles = {})
{
    // Strict files use these namespaces for both the workbook's elements and its relationship
    // types. The package's own relationships and content types keep their usual namespaces.
    const QByteArray main = strict ? "http://purl.oclc.org/ooxml/spreadsheetml/main"
                                   : "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = strict ? "http://purl.oclc.org/ooxml/officeDocument/relationships"
                                  : "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray pkg = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    // Besides the sheet there is an external hyperlink relationship whose target contains a space
    // and names no part of the zip. The file still has to read.
    QByteArray bookRels = xmlHead() + pkg + R"(<Relationship Id="rId1" Type=")" + rel + R"(/worksheet" Target="worksheets/sheet1.xml"/>)"
                          + R"(<Relationship Id="rId9" Type=")" + rel
                          + R"(/hyperlink" Target="http://example.com/a b" TargetMode="External"/>)";
    // The package points at /xl/workbook.xml from the root, and the workbook's elements use an x:
    // prefix. The reader has to go by namespace URI, not by prefix.
    QVector<QPair<QByteArray, QByteArray>> parts = {
        {"[Content_Types].xml", xmlHead() + R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                                    + R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                                    + R"(<Default Extension="xml" ContentType="application/xml"/></Types>)"},
        {"_rels/.rels", xmlHead() + pkg + R"(<Relationship Id="rId1" Type=")" + rel
                            + R"(/officeDocument" Target="/xl/workbook.xml"/></Relationships>)"},
        {"xl/workbook.xml", xmlHead() + R"(<x:workbook xmlns:x=")" + main + R"(" xmlns:r=")" + rel
                                + R"("><x:sheets><x:sheet name="学生" sheetId="1" r:id="rId1"/></x:sheets></x:workbook>)"},
        {"xl/worksheets/sheet1.xml", xmlHead() + R"(<worksheet xmlns=")" + main + R"("><sheetData>)" + sheetData
                                         + "</sheetData></worksheet>"},
    };
    if (!sharedStrings.isEmpty()) {
        // Shared strings get an absolute target. Styles below get one relative to xl/, so both
        // forms of target are read.
        bookRels += R"(<Relationship Id="rId2" Type=")" + rel + R"(/sharedStrings" Target="/xl/sharedStrings.xml"/>)";
        parts.push_back({"xl/sharedStrings.xml", xmlHead() + R"(<sst xmlns=")" + main + R"(">)" + sharedStrings + "</sst>"});
    }
    if (!styles.isEmpty()) {
        bookRels += R"(<Relationship Id="rId3" Type=")" + rel + R"(/styles" Target="styles.xml"/>)";
        parts.push_back({"xl/styles.xml", xmlHead() + R"(<styleSheet xmlns=")" + main + R"(">)" + styles + "</styleSheet>"});
    }
    // workbook.xml.rels is closed and added last, after the optional relationships have been
    // appended to it.
    parts.push_back({"xl/_rels/workbook.xml.rels", bookRels + "</Relationships>"});
    return storedZip(parts);
}

}  // namespace

// Valid packages that are not the way Excel itself saves them: strict
// namespaces, no styles or document properties, shared strings with runs,
// booleans, ISO dates (t="d"), dates by quoted or ISO custom formats and
// by Excel's built-in date format, formula results of every kind.
TEST(SheetReader, ReadsValidPackagesOfEveryShape)
{
    // String 1 is two runs read as 姓名. String 3 is 张三 with a phonetic reading, zhang, that must
    // not appear in the text.
    const QByteArray strings = R"(<si><t>学号</t></si><si><r><t>姓</t></r><r><rPr><b/></rPr><t>名</t></r></si>)"
                               R"(<si><t>日期</t></si><si><t>张三</t><rPh sb="0" eb="1"><t>zhang</t></rPh></si>)";
    // XF 1 uses format 164, with quoted text between the date parts. XF 2 uses 165, with a locale
    // prefix and escaped dashes. XF 3 uses built-in 14. The cellStyleXfs entry belongs to no cell.
    const QByteArray styles = R"(<numFmts count="2"><numFmt numFmtId="164" formatCode="yyyy&quot;年&quot;m&quot;月&quot;d&quot;日&quot;"/>)"
                              R"(<numFmt numFmtId="165" formatCode="[$-804]yyyy\-mm\-dd"/></numFmts>)"
                              R"(<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>)"
                              R"(<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="14"/></cellXfs>)";
    // Serial 40252 under XF 1 and 40252.5 under XF 2 both read as 2010-03-15. 45536 under XF 3
    // reads as 2024-09-01. The text formula keeps its cached 李四, #N/A stays a text, and the
    // missing D4 reads as "-".
    const QByteArray withStrings =
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c><c r="D1" t="inlineStr"><is><t>在校</t></is></c></row>)"
        R"(<row r="2"><c r="A2"><v>2024001</v></c><c r="B2" t="s"><v>3</v></c><c r="C2" s="1"><v>40252</v></c><c r="D2" t="b"><v>1</v></c></row>)"
        R"(<row r="3"><c r="A3"><v>2024002</v></c><c r="B3" t="str"><f>"李"&amp;"四"</f><v>李四</v></c><c r="C3" s="2"><v>40252.5</v></c><c r="D3" t="b"><f>FALSE()</f><v>0</v></c></row>)"
        R"(<row r="4"><c r="A4"><f>A3+1</f><v>2024003</v></c><c r="B4" t="e"><v>#N/A</v></c><c r="C4" s="3"><v>45536</v></c></row>)";
    // No shared strings and no styles. t="d" holds ISO date-times: midnight, with or without Z,
    // gives the date alone, and 08:30 keeps its time. Booleans are written both as "true" and as
    // "0".
    const QByteArray plain =
        R"(<row r="1"><c r="A1" t="inlineStr"><is><t>学号</t></is></c><c r="B1" t="inlineStr"><is><t>日期</t></is></c><c r="C1" t="inlineStr"><is><t>在校</t></is></c></row>)"
        R"(<row r="2"><c r="A2"><v>1</v></c><c r="B2" t="d"><v>2024-09-01T00:00:00Z</v></c><c r="C2" t="b"><v>true</v></c></row>)"
        R"(<row r="3"><c r="A3"><v>2</v></c><c r="B3" t="d"><v>2024-09-01T08:30:00</v></c><c r="C3" t="b"><v>0</v></c></row>)";
    const QStringList full{QStringLiteral("学生|学号,姓名,日期,在校"), QStringLiteral("n:2024001,张三,2010-03-15,n:1"),
                           QStringLiteral("n:2024002,李四,2010-03-15,n:0"), QStringLiteral("n:2024003,#N/A,2024-09-01,-")};
    const QStringList bare{QStringLiteral("学生|学号,日期,在校"), QStringLiteral("n:1,2024-09-01,n:1"),
                           QStringLiteral("n:2,2024-09-01 08:30:00,n:0")};
    const struct {
        const char *name;
        QByteArray file;
        QStringList expected;
    } cases[] = {
        {"transitional", minimalBook(withStrings, false, strings, styles), full},
        {"strict", minimalBook(withStrings, true, strings, styles), full},
        {"noStylesNoStrings", minimalBook(plain, false), bare},
        {"strictNoStyles", minimalBook(plain, true), bare},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name) + QStringLiteral(".xlsx"));
        writeFile(path, c.file);
        QVector<Sheet> sheets;
        ASSERT_EQ(readAll(path, &sheets), QString());
        ASSERT_EQ(sheets.size(), 1);
        EXPECT_EQ(lines(sheets[0]), c.expected);
    }
}

namespace {

// An .ods of one content part, as LibreOffice writes its sheets.
QByteArray odsBook(const QByteArray &tables)
{
    // Only content.xml and the mimetype part are written. There is no manifest, styles or meta
    // part.
    const QByteArray content =
        xmlHead()
        + R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0")"
          R"( xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0")"
          R"( xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.3"><office:body><office:spreadsheet>)"
        + tables + "</office:spreadsheet></office:body></office:document-content>";
    return storedZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}});
}

}  // namespace

// LibreOffice writes identical neighbouring rows once with a repeat count,
// texts with spans, formula results that are texts as office:string-value.
TEST(SheetReader, ReadsOdsRowsRepeatedSpansAndTextResults)
{
    // The header row is inside table-header-rows. The first data row, repeated twice, gives two
    // equal lines, and its formula reads its text from office:string-value. text:s c="2" gives two
    // spaces, and the annotation's 注 is left out. The last row is repeated 1,048,572 times, so 1 +
    // 2 + 1 + 1,048,572 = 1,048,576 rows, and it must add nothing.
    const QByteArray sheet =
        R"(<table:table table:name="封面"><table:table-row><table:table-cell office:value-type="string"><text:p>x</text:p></table:table-cell></table:table-row></table:table>)"
        R"(<table:table table:name="成绩"><table:table-column table:number-columns-repeated="4"/>)"
        R"(<table:table-header-rows><table:table-row><table:table-cell office:value-type="string"><text:p>学号</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="string"><text:p><text:span text:style-name="T1">姓</text:span>名</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="string"><text:p>班级</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="string"><text:p>备注</text:p></table:table-cell></table:table-row></table:table-header-rows>)"
        R"(<table:table-row table:number-rows-repeated="2"><table:table-cell office:value-type="float" office:value="0"/>)"
        R"(<table:table-cell table:formula="of:=&quot;无&quot;&amp;&quot;名&quot;" office:value-type="string" office:string-value="无名"><text:p>无名</text:p></table:table-cell>)"
        R"(<table:table-cell table:number-columns-repeated="2" office:value-type="float" office:value="3"><text:p>3</text:p></table:table-cell></table:table-row>)"
        R"(<table:table-row><table:table-cell office:value-type="float" office:value="2024001"><text:p>2024001</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="string"><text:p>张<text:s text:c="2"/>三<office:annotation><text:p>注</text:p></office:annotation></text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="boolean" office:boolean-value="true"><text:p>TRUE</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="date" office:date-value="2010-03-15"><text:p>2010年3月15日</text:p></table:table-cell></table:table-row>)"
        R"(<table:table-row table:number-rows-repeated="1048572"><table:table-cell table:number-columns-repeated="1024"/></table:table-row></table:table>)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("lo.ods"));
    writeFile(path, odsBook(sheet));
    QVector<Sheet> sheets;
    ASSERT_EQ(readAll(path, &sheets), QString());
    ASSERT_EQ(sheets.size(), 2);
    // sheets[1] is 成绩, because 封面 comes first in the content.
    EXPECT_EQ(lines(sheets[1]), (QStringList{
                                    QStringLiteral("成绩|学号,姓名,班级,备注"),
                                    QStringLiteral("n:0,无名,n:3,n:3"),
                                    QStringLiteral("n:0,无名,n:3,n:3"),
                                    QStringLiteral("n:2024001,张  三,n:1,2010-03-15"),
                                }));
}

// A cell holds at most 32,767 characters, as in Excel: a longer text is
// refused at once and names where it is; a run far longer than any cell is
// refused before it is made a string.
TEST(SheetReader, RefusesACellTextBeyondExcelsLimit)
{
    // MaxCellText characters exactly must still read. One more character must be refused.
    const QByteArray atLimit(MaxCellText, 'a');
    const QByteArray over(MaxCellText + 1, 'b');
    // 4 MiB is 4,194,304 characters, far beyond any cell. The refusal must come before a string of
    // that size is built.
    const QByteArray huge(4 * 1024 * 1024, 'c');
    const auto row = [](const QByteArray &text) {
        // The long text is in A2 under a short header, so the message for over.xlsx must name row
        // 2, column 1 (第2行第1列).
        return R"(<row r="1"><c r="A1" t="inlineStr"><is><t>学号</t></is></c></row><row r="2"><c r="A2" t="inlineStr"><is><t>)" + text
               + "</t></is></c></row>";
    };
    const auto odsRow = [](const QByteArray &text) {
        // In the .ods cases the text is an attribute value, office:string-value, not element text.
        // The limit has to hold there too.
        return R"(<table:table table:name="表"><table:table-row><table:table-cell office:value-type="string" office:string-value=")" + text
               + R"("/></table:table-row></table:table>)";
    };
    const struct {
        const char *name;
        QByteArray file;
        const char *message;  // "" when the file reads
    } cases[] = {
        {"atLimit.xlsx", minimalBook(row(atLimit), false), ""},
        {"over.xlsx", minimalBook(row(over), false), "第2行第1列的文字超过32767个字符"},
        {"huge.xlsx", minimalBook(row(huge), false), "文字超过32767个字符"},
        {"over.ods", odsBook(odsRow(over)), "文字超过32767个字符"},
        {"huge.ods", odsBook(odsRow(huge)), "文字超过32767个字符"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        writeFile(path, c.file);
        const QString error = readAll(path);
        // Files that should read must give no error at all. The others must give a message
        // containing the listed phrase.
        if (*c.message == '\0')
            EXPECT_EQ(error, QString());
        else
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << error.toStdString();
    }
}
