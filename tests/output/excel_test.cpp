// Workbooks written by the program, read back by the program's reader and,
// for .xls, by FreeXL as a reader that is not ours; and the .xls file walked
// record by record.
#include "output/excel_workbook.h"
#include "output/excel_xls.h"
#include "output/sheet_reader.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <freexl.h>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Stands for an empty cell in the sample rows: an invalid QVariant, which expectSame expects to
// read back as null.
QVariant null() { return QVariant(); }

// Two sheets with Chinese names and texts, numbers, nulls (inside a row, at
// the end of a row, a whole row) and a text that only looks like a number.
Workbook sampleBook()
{
    // Exercises each kind of cell the writers handle, so the round-trip tests compare every kind
    // in both formats.
    Workbook book;
    // The space inside "语 文" checks that a header with a blank comes back unchanged.
    Sheet &a = book.addSheet(QStringLiteral("成绩表"), {QStringLiteral("学号"), QStringLiteral("姓名"),
                                                       QStringLiteral("语 文"), QStringLiteral("总分")});
    // Row 1 holds texts like "1001" that only look like numbers and must come back as QString. Row
    // 2 has a Latin name and a null in the middle. Row 3 is all nulls. Row 4 has the integer 0 and
    // a trailing null.
    a.rows = {
        {QStringLiteral("1001"), QStringLiteral("张三"), 98.5, 250.0},
        {QStringLiteral("1002"), QStringLiteral("Li Si"), null(), -3.25},
        {null(), null(), null(), null()},
        {QStringLiteral("1004"), QStringLiteral("欧阳小明"), qlonglong(0), null()},
    };
    // The second sheet has a Latin name, and its texts "数学" and "英语" appear only in this sheet.
    Sheet &b = book.addSheet(QStringLiteral("sheet1"), {QStringLiteral("课程"), QStringLiteral("总分")});
    // 150 is an int and 120.0 a double; expectSame wants both back as Double.
    b.rows = {{QStringLiteral("数学"), 150}, {QStringLiteral("英语"), 120.0}};
    return book;
}

// The kind of the expected cell decides the check. Empty needs a null, Number needs a Double of
// equal value, and Text needs a QString with equal text. So "1001" read back as a number fails.
void expectSame(const Sheet &want, const Sheet &got)
{
    EXPECT_EQ(want.name, got.name);
    EXPECT_EQ(want.columns, got.columns);
    // Stops here on a row-count mismatch, so the loop below never indexes past got.rows.
    ASSERT_EQ(want.rows.size(), got.rows.size()) << got.name.toStdString();
    for (int r = 0; r < want.rows.size(); ++r)
        for (int c = 0; c < want.columns.size(); ++c) {
            // Cells past the end of a row on either side count as null, so a row written short
            // equals the same row padded with nulls.
            const QVariant w = c < want.rows[r].size() ? want.rows[r][c] : QVariant();
            const QVariant g = c < got.rows[r].size() ? got.rows[r][c] : QVariant();
            // Names the row and column in every failure message raised inside this iteration.
            SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(r).arg(c).toStdString());
            switch (cellKind(w)) {
            case CellKind::Empty:
                EXPECT_TRUE(g.isNull()) << g.toString().toStdString();
                break;
            case CellKind::Number:
                // An ASSERT here returns from expectSame, so the remaining cells of the sheet go
                // unchecked after the first type mismatch.
                ASSERT_EQ(g.typeId(), QMetaType::Double) << g.toString().toStdString();
                EXPECT_DOUBLE_EQ(w.toDouble(), g.toDouble());
                break;
            case CellKind::Text:
                ASSERT_EQ(g.typeId(), QMetaType::QString);
                EXPECT_EQ(w.toString(), g.toString());
                break;
            }
        }
}

// Sheet `index` of an .xls file as FreeXL reads it (numbers as doubles,
// texts as QString), for comparing with what we wrote.
Sheet freexlSheet(const QString &path, int index)
{
    // If freexl_open fails, h stays null. The EXPECT records the failure and an empty Sheet is
    // returned, which makes the caller's comparison fail too.
    const void *h = nullptr;
    // FreeXL takes a C path, so the name is encoded with Qt's file-name encoding to keep Chinese
    // folders usable.
    const QByteArray p = QFile::encodeName(path);
    EXPECT_EQ(freexl_open(p.constData(), &h), FREEXL_OK);
    Sheet s;
    if (!h)
        return s;
    const char *name = nullptr;
    unsigned int rows = 0;
    unsigned short cols = 0;
    // A sheet whose name FreeXL cannot give keeps an empty name, and the name comparison in
    // expectSame then reports it.
    if (freexl_get_worksheet_name(h, quint16(index), &name) == FREEXL_OK && name)
        s.name = QString::fromUtf8(name);
    if (freexl_select_active_worksheet(h, quint16(index)) == FREEXL_OK
        && freexl_worksheet_dimensions(h, &rows, &cols) == FREEXL_OK) {
        for (unsigned int r = 0; r < rows; ++r) {
            // Sized to the sheet's width so cells FreeXL skips or cannot type stay null.
            QVector<QVariant> row(cols);
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                // A cell FreeXL cannot read is left null rather than stopping the sheet.
                if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK)
                    continue;
                // Integer cells become doubles, because expectSame wants every number as Double,
                // whatever FreeXL chose to report.
                if (v.type == FREEXL_CELL_INT)
                    row[c] = double(v.value.int_value);
                else if (v.type == FREEXL_CELL_DOUBLE)
                    row[c] = v.value.double_value;
                else if (v.type == FREEXL_CELL_TEXT || v.type == FREEXL_CELL_SST_TEXT)
                    row[c] = QString::fromUtf8(v.value.text_value);
            }
            // The first row is the header and becomes the column names; only the rows after it are
            // data.
            if (r == 0) {
                for (const QVariant &v : row)
                    s.columns << v.toString();
            } else {
                s.rows << row;
            }
        }
    }
    // Closes the handle on every path after a successful open, before the trailing empty rows are
    // trimmed.
    freexl_close(h);
    // Trailing rows without cells are not part of the sheet.
    while (!s.rows.isEmpty() && std::all_of(s.rows.back().cbegin(), s.rows.back().cend(), [](const QVariant &v) { return v.isNull(); }))
        s.rows.removeLast();
    return s;
}

// Each test gets its own temporary folder. file() adds the parameter's extension, so every test
// runs once for .xls and once for .xlsx.
class RoundTrip : public ::testing::TestWithParam<const char *> {
protected:
    QTemporaryDir dir;
    QString file(const QString &base) const { return dir.filePath(base + QLatin1String(GetParam())); }
};

// Reads the first sheet by index and the second by name, so both ways of choosing a sheet are
// covered.
TEST_P(RoundTrip, SheetsReadBackWithNumbersTextsAndNulls)
{
    const Workbook book = sampleBook();
    const QString path = file(QStringLiteral("导出"));
    book.save(path);
    EXPECT_EQ(SheetReader::sheetNames(path), (QStringList{QStringLiteral("成绩表"), QStringLiteral("sheet1")}));
    expectSame(book.sheets()[0], SheetReader::read(path, 0));
    expectSame(book.sheets()[1], SheetReader::read(path, QStringLiteral("sheet1")));
    // FreeXL reads only .xls, so the outside check is done only for that format.
    if (Workbook::formatOf(path) == ExcelFormat::Xls) {
        expectSame(book.sheets()[0], freexlSheet(path, 0));
        expectSame(book.sheets()[1], freexlSheet(path, 1));
    }
}

// Row i holds Chinese text repeated 1 + i % 4 times when i % 3 is nonzero, otherwise Latin text
// repeated 1 + i % 5 times. For example, i = 3 gives the Latin sentence four times and i = 4 gives
// the Chinese sentence once.
TEST_P(RoundTrip, ManyAndLongTextsReadBack)
{
    // Enough text to spread the shared string table over many records, with
    // strings of both encodings crossing record boundaries.
    Workbook book;
    Sheet &s = book.addSheet(QStringLiteral("长文本"), {QStringLiteral("编号"), QStringLiteral("内容")});
    for (int i = 0; i < 3000; ++i) {
        const QString text = i % 3 ? QStringLiteral("第%1行的说明文字，用于检查共享字符串表的分段。").arg(i).repeated(1 + i % 4)
                                   : QStringLiteral("plain latin text number %1 ").arg(i).repeated(1 + i % 5);
        s.rows.push_back({i, text});
    }
    // FreeXL reads a text spread over at most two records (4,000 Chinese
    // characters always fit); the layout test below checks the longest
    // texts in .xls.
    s.rows.push_back({-1, QStringLiteral("很长").repeated(2000)});
    // The 40000-character row is added only for .xlsx.
    const bool xlsx = QLatin1String(GetParam()) == QLatin1String(".xlsx");
    if (xlsx)
        s.rows.push_back({-2, QString(40000, QLatin1Char('x'))});  // cut to the longest cell text
    const QString path = file(QStringLiteral("long"));
    book.save(path);
    const Sheet got = SheetReader::read(path);
    ASSERT_EQ(got.rows.size(), s.rows.size());
    // Rows 0 to 3000 are the generated texts plus the 4000-character one, each compared whole.
    for (int r = 0; r < 3001; ++r)
        ASSERT_EQ(got.rows[r][1].toString(), s.rows[r][1].toString()) << r;
    if (xlsx) {
        // The 40000-character text comes back as exactly MaxCellText characters.
        EXPECT_EQ(got.rows.back()[1].toString(), QString(MaxCellText, QLatin1Char('x')));
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip, ::testing::Values(".xls", ".xlsx"));

// A header row counts toward the limit, so 65535 data rows make 65536 rows and fit .xls while
// 65536 data rows do not. 256 columns fit, 257 do not. .xlsx takes all four cases.
TEST(Workbook, RefusesOldFormatForTooBigSheetsBeforeWriting)
{
    QTemporaryDir dir;
    struct Case {
        int rows, columns;
        bool fitsXls;
    };
    const Case cases[] = {{65535, 2, true}, {65536, 2, false}, {3, 256, true}, {3, 257, false}};
    for (const Case &c : cases) {
        Workbook book;
        QStringList cols;
        for (int i = 0; i < c.columns; ++i)
            cols << QStringLiteral("c%1").arg(i);
        Sheet &s = book.addSheet(QStringLiteral("sheet1"), cols);
        // The rows are left empty apart from one cell in the first row, so the limits depend on
        // the counts alone, not on the contents.
        s.rows.resize(c.rows);
        s.rows[0] = {1.0};
        const QString why = book.tooBigFor(ExcelFormat::Xls);
        EXPECT_EQ(why.isEmpty(), c.fitsXls) << c.rows << "x" << c.columns;
        EXPECT_TRUE(book.tooBigFor(ExcelFormat::Xlsx).isEmpty());
        // For a refused case, the message points to *.xlsx, save throws ExcelError, and no .xls
        // file is left.
        if (!c.fitsXls) {
            EXPECT_TRUE(why.contains(QStringLiteral("*.xlsx"))) << why.toStdString();
            const QString path = dir.filePath(QStringLiteral("big.xls"));
            EXPECT_THROW(book.save(path), ExcelError);
            EXPECT_FALSE(QFile::exists(path));
        }
    }
}

// The names are made acceptable as follows. Forbidden characters / : [ ] * ? each become _. A
// repeated name gets " (2)". A 40-character name is cut to 31 characters. An empty name becomes
// "sheet5" here, the fifth sheet added.
TEST(Workbook, SheetNamesAreMadeAcceptable)
{
    Workbook book;
    EXPECT_EQ(book.addSheet(QStringLiteral("3"), {}).name, QStringLiteral("3"));
    EXPECT_EQ(book.addSheet(QStringLiteral("a/b:c[d]*?"), {}).name, QStringLiteral("a_b_c_d___"));
    EXPECT_EQ(book.addSheet(QStringLiteral("3"), {}).name, QStringLiteral("3 (2)"));
    EXPECT_EQ(book.addSheet(QString(40, QChar(0x73ed)), {}).name.size(), 31);
    EXPECT_EQ(book.addSheet(QString(), {}).name, QStringLiteral("sheet5"));
}

// 30 'a' plus an emoji is 32 units, and the emoji would straddle unit 31, so it is dropped whole.
// 29 'b' plus an emoji is exactly 31, so only the trailing "c" is cut. A lone high surrogate is
// replaced like a forbidden character.
TEST(Workbook, SheetNamesAndTextsAreNeverCutInsideACharacter)
{
    // Excel allows 31 UTF-16 units; an emoji takes two. Cut between them, a
    // name held half a character and no reader could read the file back.
    const QString emoji = QStringLiteral("\U0001F600");
    struct Case {
        QString name, want;
    };
    const Case cases[] = {
        {QString(30, QLatin1Char('a')) + emoji, QString(30, QLatin1Char('a'))},
        {QString(29, QLatin1Char('b')) + emoji + QStringLiteral("c"), QString(29, QLatin1Char('b')) + emoji},
        {QStringLiteral("成绩") + emoji, QStringLiteral("成绩") + emoji},
        {QStringLiteral("半个") + emoji.left(1) + QStringLiteral("字"), QStringLiteral("半个_字")},
    };
    QTemporaryDir dir;
    for (const char *ext : {".xls", ".xlsx"}) {
        Workbook book;
        for (const Case &c : cases)
            EXPECT_EQ(book.addSheet(c.name, {QStringLiteral("列")}).name, c.want);
        // The " (2)" of a second sheet of the same name does not split one either.
        const QString again = book.addSheet(cases[1].name, {QStringLiteral("列")}).name;
        // " (2)" takes 4 units and leaves 27. 27 'b' plus the two-unit emoji would need 29, so the
        // emoji goes too and the name is 31 units.
        EXPECT_EQ(again, QString(27, QLatin1Char('b')) + QStringLiteral(" (2)"));
        const QString path = dir.filePath(QStringLiteral("表名") + QLatin1String(ext));
        book.save(path);
        const QStringList want{cases[0].want, cases[1].want, cases[2].want, cases[3].want, again};
        EXPECT_EQ(SheetReader::sheetNames(path), want) << ext;
        // FreeXL must read back the name ending in the emoji, showing the surrogate pair was
        // written whole.
        if (QLatin1String(ext) == QLatin1String(".xls")) {
            EXPECT_EQ(freexlSheet(path, 1).name, cases[1].want);
        }
    }
    // MaxCellText - 1 units plus an emoji is one unit over the limit, so cellText drops the whole
    // emoji, not half of it.
    const QString text = QString(MaxCellText - 1, QLatin1Char('x')) + emoji;
    EXPECT_EQ(cellText(text), QString(MaxCellText - 1, QLatin1Char('x')));
    EXPECT_EQ(cellText(QStringLiteral("语文") + emoji), QStringLiteral("语文") + emoji);
}

// ------------------------------------------------------------ file layout

quint16 u16(const QByteArray &b, qsizetype at) { return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8); }
// Little-endian, as every BIFF8 and compound-file field read here is.
quint32 u32(const QByteArray &b, qsizetype at) { return quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16; }

// One BIFF record as stored: a 4-byte header of type and body length, then the body.
struct Record {
    quint16 type;
    qsizetype pos;  // of the record header in the stream
    QByteArray body;
};

// Walks records from `from` and includes the EOF record it stops at. Started at a sheet's BOF, it
// therefore covers that sheet's substream only.
QVector<Record> records(const QByteArray &stream, qsizetype from = 0)
{
    QVector<Record> out;
    qsizetype p = from;
    // Stops once no full 4-byte header remains. A truncated last record gets a body shorter than
    // its stated length through mid().
    while (p + 4 <= stream.size()) {
        const quint16 type = u16(stream, p), len = u16(stream, p + 2);
        out.push_back({type, p, stream.mid(p + 4, len)});
        p += 4 + len;
        if (type == xls::rec::EOF_)
            break;
    }
    return out;
}

// The "Workbook" stream read back through the compound file's own tables.
QByteArray streamFromCompoundFile(const QByteArray &file)
{
    // The fixed signature that starts every compound file.
    EXPECT_EQ(file.left(8), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    EXPECT_EQ(u16(file, 26), 3);       // version 3
    EXPECT_EQ(u16(file, 30), 9);       // 512-byte sectors
    EXPECT_EQ(u32(file, 56), 4096u);   // mini stream cutoff
    // The file is the 512-byte header followed by whole 512-byte sectors.
    EXPECT_EQ((file.size() - 512) % 512, 0);
    // Sector numbers count from the end of the header, so for example sector 3 starts at byte
    // 2048.
    auto sector = [&](quint32 s) { return file.mid(512 + qsizetype(s) * 512, 512); };
    const quint32 fatCount = u32(file, 44);
    QVector<quint32> fatSectors;
    // The header itself lists at most 109 FAT sectors, from byte 76. Further ones are in DIFAT
    // sectors, whose first number and count are at bytes 68 and 72.
    for (quint32 i = 0; i < std::min<quint32>(fatCount, 109); ++i)
        fatSectors << u32(file, 76 + 4 * i);
    quint32 difat = u32(file, 68);
    for (quint32 d = 0; d < u32(file, 72); ++d) {
        const QByteArray s = sector(difat);
        // A DIFAT sector holds 127 FAT sector numbers; its last 4 bytes give the next DIFAT
        // sector.
        for (int k = 0; k < 127 && fatSectors.size() < qsizetype(fatCount); ++k)
            fatSectors << u32(s, 4 * k);
        difat = u32(s, 508);
    }
    // The DIFAT chain must end with the end-of-chain mark.
    EXPECT_EQ(difat, 0xFFFFFFFEu);
    EXPECT_EQ(fatSectors.size(), qsizetype(fatCount));
    QVector<quint32> fat;
    for (quint32 f : fatSectors) {
        const QByteArray s = sector(f);
        // Each FAT sector maps 128 sectors.
        for (int k = 0; k < 128; ++k)
            fat << u32(s, 4 * k);
    }
    // Sectors that hold the FAT must be marked as FAT sectors in the FAT itself.
    for (quint32 f : fatSectors)
        EXPECT_EQ(fat[f], 0xFFFFFFFDu);
    // Directory: root entry, then the stream named Workbook.
    const QByteArray dir = sector(u32(file, 48));
    // Entry 0 of the directory (first sector number at header byte 48) must be the root (type 5),
    // whose child is entry 1.
    EXPECT_EQ(dir[66], char(5));
    EXPECT_EQ(u32(dir, 76), 1u);
    const QByteArray entry = dir.mid(128, 128);
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(entry.constData()), 8), QStringLiteral("Workbook"));
    // Entry 1 must be a stream (type 2); bytes 116 and 120 give its first sector and size.
    EXPECT_EQ(entry[66], char(2));
    const quint32 size = u32(entry, 120);
    // A stream of at least 4096 bytes lives in ordinary sectors rather than the mini stream, which
    // is why following the FAT is enough.
    EXPECT_GE(size, 4096u);
    QByteArray stream;
    for (quint32 s = u32(entry, 116); s != 0xFFFFFFFEu; s = fat[s])
        stream += sector(s);
    EXPECT_GE(stream.size(), qsizetype(size));
    // Cuts the padding of the last sector off the stream.
    return stream.left(size);
}

TEST(XlsLayout, GlobalsAndSheetsFollowBiff8)
{
    Workbook book = sampleBook();
    // A second sheet with more than one block of 32 rows.
    for (int i = 0; i < 70; ++i)
        book.sheet(1).rows.push_back({QStringLiteral("课程%1").arg(i), i});
    // The stream is wrapped into a compound file and unwrapped again, so both the container and
    // the records are checked.
    const QByteArray stream = streamFromCompoundFile(xls::compoundFile(xls::workbookStream(book)));
    const QVector<Record> globals = records(stream);
    ASSERT_FALSE(globals.isEmpty());
    EXPECT_EQ(globals.front().type, xls::rec::BOF);
    // BIFF8 version 0x0600 with type 0x0005, the workbook globals; sheet BOFs carry 0x0010
    // instead.
    EXPECT_EQ(u16(globals.front().body, 0), 0x0600);
    EXPECT_EQ(u16(globals.front().body, 2), 0x0005);
    EXPECT_EQ(globals.back().type, xls::rec::EOF_);

    int fonts = 0, xfs = 0, window1 = 0, codepage = 0;
    QVector<quint32> sheetStarts;
    QStringList sheetNames;
    int sstAt = -1, extsstAt = -1;
    for (int i = 0; i < globals.size(); ++i) {
        const Record &r = globals[i];
        // No record body may exceed MaxRecordData; longer data has to go on in CONTINUE records.
        EXPECT_LE(r.body.size(), xls::MaxRecordData);
        switch (r.type) {
        case xls::rec::FONT:
            ++fonts;
            break;
        case xls::rec::XF: {
            // Bit 2 of the word at offset 4 marks a style XF.
            const bool style = u16(r.body, 4) & 0x0004;
            // 0-14 style records, 15 the default cell record.
            if (xfs < 15) {
                EXPECT_TRUE(style) << xfs;
            }
            if (xfs == 15) {
                EXPECT_FALSE(style);
            }
            ++xfs;
            break;
        }
        case xls::rec::WINDOW1:
            ++window1;
            EXPECT_EQ(r.body.size(), 18);
            break;
        case xls::rec::CODEPAGE:
            ++codepage;
            // 1200 is the code page of UTF-16LE.
            EXPECT_EQ(u16(r.body, 0), 1200);
            break;
        case xls::rec::BOUNDSHEET: {
            // Offset 0 is the stream position of the sheet's BOF, byte 6 the character count and
            // byte 7 the encoding flag.
            sheetStarts << u32(r.body, 0);
            const int n = quint8(r.body[6]);
            if (r.body[7] == char(1))  // UTF-16, or one byte a character
                sheetNames << QString::fromUtf16(reinterpret_cast<const char16_t *>(r.body.constData() + 8), n);
            else
                sheetNames << QString::fromLatin1(r.body.constData() + 8, n);
            break;
        }
        case xls::rec::SST:
            sstAt = i;
            break;
        case xls::rec::EXTSST:
            extsstAt = i;
            break;
        }
    }
    EXPECT_EQ(fonts, 5);
    EXPECT_GE(xfs, 21);
    EXPECT_EQ(window1, 1);
    EXPECT_EQ(codepage, 1);
    EXPECT_EQ(sheetNames, (QStringList{QStringLiteral("成绩表"), QStringLiteral("sheet1")}));
    ASSERT_GE(sstAt, 0);
    EXPECT_GT(extsstAt, sstAt);
    // Unique strings: every EXTSST bucket points at a string's first byte.
    const quint32 unique = u32(globals[sstAt].body, 4);
    // The count of 84 text cells breaks down as follows. Sheet 1 has 4 headers and 6 text cells.
    // Sheet 2 has 2 headers, 2 course names and 70 added course names. "总分" is a header in both
    // sheets, which leaves 83 unique strings.
    EXPECT_EQ(u32(globals[sstAt].body, 0), 84u);  // every text cell
    EXPECT_EQ(unique, 83u);
    // After a 2-byte field come 8 bytes per bucket of 8 strings, so 83 strings need (83 + 7) / 8 =
    // 11 buckets.
    EXPECT_EQ(globals[extsstAt].body.size(), 2 + 8 * qsizetype((unique + 7) / 8));
    // The first bucket points at the SST header plus 4 and 8 bytes, which is the first string. Its
    // in-record offset is that 12.
    EXPECT_EQ(u32(globals[extsstAt].body, 2), quint32(globals[sstAt].pos + 4 + 8));
    EXPECT_EQ(u16(globals[extsstAt].body, 6), 12);

    ASSERT_EQ(sheetStarts.size(), 2);
    for (int s = 0; s < 2; ++s) {
        const Sheet &sheet = book.sheets()[s];
        const QVector<Record> recs = records(stream, sheetStarts[s]);
        ASSERT_FALSE(recs.isEmpty());
        EXPECT_EQ(recs.front().type, xls::rec::BOF);
        EXPECT_EQ(u16(recs.front().body, 2), 0x0010);
        EXPECT_EQ(recs.back().type, xls::rec::EOF_);
        // Maps each record's start to its type, so the offsets in INDEX and DBCELL can be checked
        // as landing on real records.
        QHash<qsizetype, quint16> typeAt;
        for (const Record &r : recs)
            typeAt.insert(r.pos, r.type);
        int window2 = 0, dimensions = 0;
        QVector<quint32> dbcellsFromIndex;
        for (const Record &r : recs) {
            EXPECT_LE(r.body.size(), xls::MaxRecordData);
            if (r.type == xls::rec::INDEX) {
                // Byte 12 of INDEX points at DEFCOLWIDTH, and the DBCELL positions follow from
                // byte 16.
                EXPECT_EQ(typeAt.value(u32(r.body, 12)), xls::rec::DEFCOLWIDTH);
                for (qsizetype k = 16; k < r.body.size(); k += 4)
                    dbcellsFromIndex << u32(r.body, k);
            }
            if (r.type == xls::rec::DIMENSIONS) {
                ++dimensions;
                EXPECT_EQ(u32(r.body, 0), 0u);
                // The header counts as a row: the first sheet's 4 data rows give 5.
                EXPECT_EQ(u32(r.body, 4), quint32(sheet.rows.size() + 1));
                EXPECT_EQ(u16(r.body, 10), sheet.columns.size());
            }
            if (r.type == xls::rec::WINDOW2) {
                ++window2;
                EXPECT_EQ(r.body.size(), 18);
                EXPECT_EQ(bool(u16(r.body, 0) & 0x0200), s == 0);  // only the first sheet selected
            }
            if (r.type == xls::rec::DBCELL) {
                // Offset 0 of a DBCELL is the distance back to the first ROW record of its block.
                const qsizetype firstRow = r.pos - u32(r.body, 0);
                EXPECT_EQ(typeAt.value(firstRow), xls::rec::ROW);
                // Starts 20 bytes on, past a ROW record's 4-byte header and 16-byte body. Each
                // 16-bit offset is then added to the last position, and every position reached
                // must be a cell record.
                qsizetype cell = firstRow + 20;
                for (qsizetype k = 4; k < r.body.size(); k += 2) {
                    cell += u16(r.body, k);
                    const quint16 t = typeAt.value(cell);
                    EXPECT_TRUE(t == xls::rec::NUMBER || t == xls::rec::LABELSST) << std::hex << t;
                }
            }
        }
        EXPECT_EQ(dimensions, 1);
        EXPECT_EQ(window2, 1);
        // One DBCELL per block of 32 rows, header included. The second sheet has 2 + 70 rows plus
        // the header, 73 in all, so (73 + 31) / 32 = 3 blocks.
        EXPECT_EQ(dbcellsFromIndex.size(), (sheet.rows.size() + 1 + 31) / 32);
        for (quint32 p : dbcellsFromIndex)
            EXPECT_EQ(typeAt.value(p), xls::rec::DBCELL);
    }
}

// The shared string table read back by the published rules: a string's
// characters may go on in the next CONTINUE record, which then starts with
// the encoding flag of the rest of the string.
QStringList decodeSst(const QVector<Record> &recs)
{
    int i = 0;
    while (i < recs.size() && recs[i].type != xls::rec::SST)
        ++i;
    QVector<QByteArray> bodies{recs[i].body};
    for (++i; i < recs.size() && recs[i].type == xls::rec::CONTINUE; ++i)
        bodies << recs[i].body;
    // Byte 4 holds the unique count; the strings start at byte 8.
    const quint32 unique = u32(bodies[0], 4);
    QStringList out;
    int b = 0;
    qsizetype p = 8;
    for (quint32 n = 0; n < unique; ++n) {
        // A string's header is read from one body: a body used up exactly moves the reading to the
        // start of the next.
        if (p >= bodies[b].size())
            ++b, p = 0;
        const quint16 cch = u16(bodies[b], p);
        // Bit 0 of the flag byte means two bytes a character.
        bool high = bodies[b][p + 2] & 1;
        EXPECT_LE(p + 3, bodies[b].size());
        p += 3;
        QString s;
        while (s.size() < cch) {
            // When the characters run on, the next CONTINUE starts with a flag for the rest of the
            // string, and the characters follow at byte 1.
            if (p >= bodies[b].size()) {
                ++b;
                high = bodies[b][0] & 1;
                p = 1;
            }
            if (high) {
                s += QChar(u16(bodies[b], p));
                p += 2;
            } else {
                s += QChar(quint8(bodies[b][p]));
                p += 1;
            }
        }
        out << s;
    }
    return out;
}

TEST(XlsLayout, LongSharedStringTableGoesOnInContinueRecords)
{
    Workbook book;
    Sheet &s = book.addSheet(QStringLiteral("sheet1"), {QStringLiteral("内容")});
    QStringList want{QStringLiteral("内容")};
    for (int i = 0; i < 400; ++i)
        want << QStringLiteral("字符串%1 text").arg(i).repeated(1 + i % 7);
    // Two strings of the longest cell text, one two bytes a character and one a byte a character,
    // make both encodings cross record boundaries.
    want << QString(MaxCellText, QChar(0x957f)) << QString(MaxCellText, QLatin1Char('y'));
    for (int i = 1; i < want.size(); ++i)
        s.rows.push_back({want[i]});
    const QVector<Record> recs = records(xls::workbookStream(book));
    int continues = 0;
    for (int i = 0; i < recs.size(); ++i) {
        EXPECT_LE(recs[i].body.size(), xls::MaxRecordData);
        if (recs[i].type == xls::rec::CONTINUE) {
            // A CONTINUE here may only follow the SST or another CONTINUE.
            EXPECT_TRUE(recs[i - 1].type == xls::rec::SST || recs[i - 1].type == xls::rec::CONTINUE);
            ++continues;
        }
    }
    EXPECT_GE(continues, 12);
    // The table must hold the header and then every row's text, unchanged and in the order
    // written.
    EXPECT_EQ(decodeSst(recs), want);
}

TEST(XlsLayout, LargeFileUsesMoreFatSectorsThanTheHeaderHolds)
{
    // 30,000 rows of 15 numbers: about 8 MB, more than 109 FAT sectors map.
    Workbook book;
    QStringList cols;
    for (int c = 0; c < 15; ++c)
        cols << QStringLiteral("第%1列").arg(c + 1);
    Sheet &s = book.addSheet(QStringLiteral("大表"), cols);
    s.rows.resize(30000);
    for (int r = 0; r < s.rows.size(); ++r) {
        s.rows[r].resize(15);
        for (int c = 0; c < 15; ++c)
            s.rows[r][c] = r * 100.0 + c + 0.5;
    }
    const QByteArray file = xls::compoundFile(xls::workbookStream(book));
    // Byte 44 counts FAT sectors; more than 109 forces at least one DIFAT sector (byte 72).
    EXPECT_GT(u32(file, 44), 109u);
    EXPECT_GE(u32(file, 72), 1u);
    // Walking the FAT through the DIFAT checks the chain is complete.
    streamFromCompoundFile(file);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.xls"));
    book.save(path);
    const Sheet got = SheetReader::read(path);
    ASSERT_EQ(got.rows.size(), 30000);
    EXPECT_EQ(got.columns.last(), QStringLiteral("第15列"));
    // Row 29999, column 14: 29999 × 100 + 14 + 0.5 = 2999914.5.
    EXPECT_DOUBLE_EQ(got.rows[29999][14].toDouble(), 2999914.5);
    // Row 12345, column 3: 1234503.5.
    EXPECT_DOUBLE_EQ(got.rows[12345][3].toDouble(), 1234503.5);
}

TEST(SheetReader, RefusesFilesThatAreNoSpreadsheets)
{
    QTemporaryDir dir;
    // A plain text file named .xls must be refused by content, not accepted for its extension.
    const QString path = dir.filePath(QStringLiteral("a.xls"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("just some text");
    f.close();
    try {
        SheetReader::read(path);
        ADD_FAILURE() << "a text file was read";
    } catch (const ExcelError &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("不是EXCEL文件"))) << e.text().toStdString();
    }
    // A file that does not exist fails with its own message.
    try {
        SheetReader::read(dir.filePath(QStringLiteral("missing.xlsx")));
        ADD_FAILURE() << "a missing file was read";
    } catch (const ExcelError &e) {
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("找不到文件"))) << e.text().toStdString();
    }
}

}  // namespace
