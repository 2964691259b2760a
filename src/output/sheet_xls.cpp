// The compound file (header, FAT through the header's and the DIFAT's
// sector lists, directory, mini stream) and the BIFF records of a workbook
// stream: the globals (BOF, CODEPAGE, DATEMODE, FORMAT, XF, BOUNDSHEET,
// SST + CONTINUE, FILEPASS, EOF) and the cell records of one sheet (NUMBER,
// RK, MULRK, LABELSST, LABEL, RSTRING, BOOLERR, FORMULA with the STRING
// record of a text result).
#include "output/sheet_xls.h"

#include "output/sheet_grid.h"

#include <utility>
#include <QBitArray>
#include <QDate>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace qv::sheetread {

namespace {

// Little-endian readers in which every access is bounds-checked. A read past the buffer throws
// Damaged, so the fixed-offset reads below need no checks of their own.
quint16 u16(QByteArrayView b, qsizetype at)
{
    if (at < 0 || at + 2 > b.size())
        damaged();
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}
quint32 u32(QByteArrayView b, qsizetype at)
{
    // Built from two checked u16 reads, so all four bytes are in range.
    return quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16;
}
quint8 u8(QByteArrayView b, qsizetype at)
{
    if (at < 0 || at >= b.size())
        damaged();
    return quint8(b[at]);
}
// n bytes of b from `at`, checked.
QByteArrayView part(QByteArrayView b, qsizetype at, qsizetype n)
{
    if (at < 0 || n < 0 || at + n > b.size())
        damaged();
    return b.sliced(at, n);
}
double f64(QByteArrayView b, qsizetype at)
{
    // The eight bytes form a double's bit pattern, low word first. memcpy moves them into the
    // double without a pointer cast.
    const quint64 bits = quint64(u32(b, at)) | quint64(u32(b, at + 4)) << 32;
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// ------------------------------------------------------------ compound file

constexpr quint32 EndOfChain = 0xFFFFFFFE, NoEntry = 0xFFFFFFFF;
constexpr int MiniSectorSize = 64;
// A stream shorter than this lives in the mini stream, and the header must declare exactly this
// value.
constexpr quint32 MiniStreamCutoff = 4096;

// Parses a compound file held in memory, in the order header, FAT, directory, mini stream and mini
// FAT. stream then reads a named child of the root. Every sector number is checked against the
// file, and every chain visits a sector at most once.
class Compound {
public:
    explicit Compound(const QByteArray &file)
    {
        if (file.size() < 512 || !file.startsWith(QByteArrayView("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
            damaged();
        // Only two layouts are taken: major version 3 with sector shift 9 (512-byte sectors) and
        // version 4 with shift 12 (4096-byte sectors). The fields at 28 and 32 must hold fixed
        // values, and the cutoff must equal MiniStreamCutoff.
        const quint16 major = u16(file, 26), shift = u16(file, 30);
        if (u16(file, 28) != 0xFFFE || !((major == 3 && shift == 9) || (major == 4 && shift == 12))
            || u16(file, 32) != 6 || u32(file, 56) != MiniStreamCutoff)
            damaged();
        ss_ = qsizetype(1) << shift;
        if (file.size() < ss_)
            damaged();
        // A short last sector is read as if padded with zeros: what a stream
        // needs beyond the file's end is caught by the stream's own checks.
        data_ = file;
        // For example, 512 header bytes plus 1000 more with 512-byte sectors give rest = 1000 %
        // 512 = 488. Then 24 zero bytes are added to make two whole sectors.
        const qsizetype rest = (data_.size() - ss_) % ss_;
        if (rest)
            data_.append(QByteArray(ss_ - rest, '\0'));
        Q_ASSERT(ss_ >= 512 && (data_.size() - ss_) % ss_ == 0);  // whole sectors after the header
        // The count is capped because QBitArray positions are ints.
        sectors_ = quint32(std::min<qsizetype>((data_.size() - ss_) / ss_, 0x7FFFFFFF));

        // The FAT: its sectors are listed in the header (109) and then in
        // the chain of DIFAT sectors.
        const quint32 fatCount = u32(file, 44);
        // Each FAT sector is a sector of the file, so claiming more of them than the file has is
        // Damaged. This check also bounds the reserve below.
        if (fatCount > sectors_)
            damaged();
        QVector<quint32> fatSectors;
        // Up to 109 FAT sector numbers sit in the header, starting at byte 76.
        for (quint32 i = 0; i < std::min<quint32>(fatCount, 109); ++i)
            fatSectors << u32(file, 76 + 4 * i);
        QBitArray seen(static_cast<qsizetype>(sectors_));
        const qsizetype perSector = ss_ / 4;
        // The DIFAT chain starts at the header field at 68. Each of its sectors holds perSector -
        // 1 FAT sector numbers and, in its last slot, the next DIFAT sector. The loop runs until
        // fatCount numbers are gathered, so a chain that ends early reaches EndOfChain, which is
        // never below sectors_, and throws. seen stops a loop.
        for (quint32 d = u32(file, 68); quint32(fatSectors.size()) < fatCount;) {
            if (d >= sectors_ || seen.testBit(int(d)))
                damaged();
            seen.setBit(int(d));
            const QByteArrayView s = sector(d);
            for (qsizetype k = 0; k < perSector - 1 && quint32(fatSectors.size()) < fatCount; ++k)
                fatSectors << u32(s, 4 * k);
            d = u32(s, 4 * (perSector - 1));
        }
        // Each FAT sector adds perSector entries, one per file sector: 128 with 512-byte sectors.
        fat_.reserve(qsizetype(fatCount) * perSector);
        for (quint32 f : fatSectors) {
            if (f >= sectors_)
                damaged();
            const QByteArrayView s = sector(f);
            for (qsizetype k = 0; k < perSector; ++k)
                fat_ << u32(s, 4 * k);
        }

        // The directory.
        const QByteArray dirBytes = readChain(u32(file, 48), -1);
        // Directory entries are 128 bytes each; a partial entry at the chain's end is ignored.
        for (qsizetype at = 0; at + 128 <= dirBytes.size(); at += 128) {
            const QByteArrayView e = part(dirBytes, at, 128);
            Entry d;
            d.type = u8(e, 66);
            const quint16 nameBytes = u16(e, 64);
            if (d.type != 0) {
                // The name length is in bytes and includes a terminating null: 18 bytes are 9
                // UTF-16 units, of which the loop keeps 8. A length under 2, over 64 or odd is
                // Damaged. Unused entries (type 0) are neither checked nor named.
                if (nameBytes < 2 || nameBytes > 64 || nameBytes % 2)
                    damaged();
                for (int k = 0; k + 1 < nameBytes / 2; ++k)
                    d.name += QChar(char16_t(u16(e, 2 * k)));
            }
            d.left = u32(e, 68);
            d.right = u32(e, 72);
            d.child = u32(e, 76);
            d.start = u32(e, 116);
            // Version 3 files keep only the low 32 bits of the size.
            d.size = major == 3 ? u32(e, 120) : quint64(u32(e, 120)) | quint64(u32(e, 124)) << 32;
            dir_ << d;
        }
        // Entry 0 must be the root (type 5), whose chain holds the mini stream.
        if (dir_.isEmpty() || dir_[0].type != 5)
            damaged();

        // The mini stream (in the root entry's chain) and its FAT.
        if (dir_[0].size > quint64(data_.size()))
            damaged();
        // The root's chain is the mini stream, from which small streams are cut in 64-byte mini
        // sectors.
        miniStream_ = readChain(dir_[0].start, qint64(dir_[0].size));
        const quint32 miniFatStart = u32(file, 60);
        // The mini FAT is read only when its start is set and the count at 64 is nonzero.
        // Otherwise miniFat_ stays empty, and every mini-stream read of a nonzero size throws.
        if (miniFatStart != EndOfChain && u32(file, 64) > 0) {
            const QByteArray mf = readChain(miniFatStart, -1);
            for (qsizetype at = 0; at + 4 <= mf.size(); at += 4)
                miniFat_ << u32(mf, at);
        }
    }

    // The stream with the given name among the root's children.
    std::optional<QByteArray> stream(const QString &name) const
    {
        const std::optional<Entry> e = child(name);
        // Only a stream (type 2) is returned; a storage of that name gives nullopt.
        if (!e || e->type != 2)
            return std::nullopt;
        if (e->size > quint64(data_.size()))
            damaged();
        // Size decides where the bytes live. Under MiniStreamCutoff they are in the mini stream,
        // where a 3000-byte stream takes 47 mini sectors; otherwise they are in ordinary sectors
        // through the FAT.
        if (e->size < MiniStreamCutoff)
            return readMini(e->start, qint64(e->size));
        return readChain(e->start, qint64(e->size));
    }

    std::optional<quint8> childType(const QString &name) const
    {
        const std::optional<Entry> e = child(name);
        return e ? std::optional<quint8>(e->type) : std::nullopt;
    }

private:
    struct Entry {
        QString name;
        quint8 type = 0;  // 0 unused, 1 storage, 2 stream, 5 root
        quint32 left = NoEntry, right = NoEntry, child = NoEntry, start = EndOfChain;
        quint64 size = 0;
    };

    // The header fills the first sector-sized slot, so sector s starts at (s + 1) × ss_, and
    // sector 0 of a 512-byte-sector file is at byte 512. part throws for a sector past the data.
    QByteArrayView sector(quint32 s) const { return part(data_, (qsizetype(s) + 1) * ss_, ss_); }

    // Follows a chain through a sector table; each sector at most once.
    static QVector<quint32> chain(quint32 start, const QVector<quint32> &table, quint32 limit)
    {
        QVector<quint32> out;
        QBitArray seen(static_cast<qsizetype>(limit));
        // s is checked against both the limit and the table before the loop step reads table[s]. A
        // repeated sector is Damaged, so a chain of at most limit sectors always ends.
        for (quint32 s = start; s != EndOfChain; s = table[s]) {
            if (s >= limit || s >= quint32(table.size()) || seen.testBit(int(s)))
                damaged();
            seen.setBit(int(s));
            out << s;
        }
        Q_ASSERT(out.size() <= qsizetype(limit));  // no sector twice: a chain ends
        return out;
    }

    // The bytes of a chain of sectors; size < 0: the whole chain.
    QByteArray readChain(quint32 start, qint64 size) const
    {
        // A zero size returns at once without following the chain, so an empty stream's start is
        // never checked.
        if (size == 0)
            return {};
        const QVector<quint32> c = chain(start, fat_, sectors_);
        // A declared size larger than the chain can hold is Damaged, and a longer chain is cut
        // down to the size. With size < 0, the last sector's padding is kept.
        if (size > qint64(c.size()) * ss_)
            damaged();
        QByteArray out;
        out.reserve(size < 0 ? c.size() * ss_ : size);
        for (quint32 s : c)
            out.append(sector(s));
        if (size >= 0)
            out.truncate(size);
        Q_ASSERT(size < 0 || out.size() == size);
        return out;
    }

    QByteArray readMini(quint32 start, qint64 size) const
    {
        if (size == 0)
            return {};
        // Mini sectors must lie within both the mini stream and its table. A 640-byte mini stream
        // with a 128-entry table gives a limit of 10.
        const quint32 limit = quint32(std::min<qsizetype>(miniStream_.size() / MiniSectorSize, miniFat_.size()));
        const QVector<quint32> c = chain(start, miniFat_, limit);
        if (size > qint64(c.size()) * MiniSectorSize)
            damaged();
        QByteArray out;
        out.reserve(size);
        for (quint32 s : c)
            out.append(part(miniStream_, qsizetype(s) * MiniSectorSize, MiniSectorSize));
        out.truncate(size);
        Q_ASSERT(out.size() == size);
        return out;
    }

    // The root's children form a tree through their left and right links.
    std::optional<Entry> child(const QString &name) const
    {
        // Walks the root's child and, through left and right links, its siblings, using an
        // explicit stack. A cycle or an unused entry linked in is Damaged. Children of storages
        // are not searched, and names match case-insensitively.
        QVector<quint32> todo{dir_[0].child};
        QBitArray seen(static_cast<qsizetype>(dir_.size()));
        while (!todo.isEmpty()) {
            const quint32 i = todo.takeLast();
            if (i == NoEntry)
                continue;
            if (i >= quint32(dir_.size()) || seen.testBit(int(i)) || dir_[i].type == 0)
                damaged();
            seen.setBit(int(i));
            if (dir_[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return dir_[i];
            todo << dir_[i].left << dir_[i].right;
        }
        return std::nullopt;
    }

    QByteArray data_;
    qsizetype ss_ = 512;
    quint32 sectors_ = 0;
    QVector<quint32> fat_;
    QVector<quint32> miniFat_;
    QByteArray miniStream_;
    QVector<Entry> dir_;
};

// ------------------------------------------------------------ BIFF records

namespace rec {
constexpr quint16 BOF = 0x0809, EOF_ = 0x000A, CODEPAGE = 0x0042, DATEMODE = 0x0022, FILEPASS = 0x002F,
                  FORMAT = 0x041E, XF = 0x00E0, BOUNDSHEET = 0x0085, SST = 0x00FC, CONTINUE = 0x003C,
                  NUMBER = 0x0203, RK = 0x027E, MULRK = 0x00BD, LABELSST = 0x00FD, LABEL = 0x0204,
                  RSTRING = 0x00D6, BOOLERR = 0x0205, FORMULA = 0x0006, STRING = 0x0207, DIMENSIONS = 0x0200;
constexpr quint16 OldBofs[] = {0x0009, 0x0209, 0x0409};
}  // namespace rec

// One record, read from a 2-byte type and a 2-byte length followed by the body. next is the offset
// of the record after it.
struct Record {
    quint16 type;
    QByteArrayView body;
    qsizetype next;
};

Record recordAt(const QByteArray &stream, qsizetype pos)
{
    const quint16 type = u16(stream, pos);
    const quint16 len = u16(stream, pos + 2);
    // A body is at most 65535 bytes, and a length reaching past the stream is Damaged.
    if (pos + 4 + len > stream.size())
        damaged();
    return {type, part(stream, pos + 4, len), pos + 4 + len};
}

// The body of a record and of the CONTINUE records after it; `next` is
// moved past them.
QVector<QByteArrayView> withContinues(const QByteArray &stream, const Record &first, qsizetype &next)
{
    // Gathers the CONTINUE records directly after first, for SST and STRING, whose data may
    // outgrow one record. next ends up after the last of them.
    QVector<QByteArrayView> parts{first.body};
    next = first.next;
    while (next + 4 <= stream.size() && u16(stream, next) == rec::CONTINUE) {
        const Record r = recordAt(stream, next);
        parts << r.body;
        next = r.next;
    }
    return parts;
}

// Reads through record bodies; a text's characters that go on in the next
// body start there with their own encoding flag.
class Cursor {
public:
    explicit Cursor(QVector<QByteArrayView> parts) : parts_(std::move(parts)) {}
    // from is clamped to the body, so a start past the body gives an empty cursor whose first read
    // throws.
    Cursor(QByteArrayView body, qsizetype from) : parts_{part(body, std::min(from, body.size()), body.size() - std::min(from, body.size()))} {}

    quint8 byte()
    {
        // settle steps over finished bodies, so a plain value may straddle two bodies; reading
        // past the last body throws.
        settle();
        if (part_ >= parts_.size())
            damaged();
        return quint8(parts_[part_][pos_++]);
    }
    quint16 word()
    {
        const quint16 lo = byte();
        return quint16(lo | byte() << 8);
    }
    quint32 dword()
    {
        const quint32 lo = word();
        return lo | quint32(word()) << 16;
    }
    void skip(qint64 n)
    {
        // Used for rich-text runs and phonetic blocks; running out before n bytes is Damaged.
        while (n > 0) {
            settle();
            if (part_ >= parts_.size())
                damaged();
            const qint64 step = std::min<qint64>(n, parts_[part_].size() - pos_);
            pos_ += step;
            n -= step;
        }
    }
    QByteArray bytes(qint64 n)
    {
        // Copies n bytes across bodies and steps over their boundaries with no flag bytes, unlike
        // chars.
        QByteArray out;
        while (n > 0) {
            settle();
            if (part_ >= parts_.size())
                damaged();
            const qint64 step = std::min<qint64>(n, parts_[part_].size() - pos_);
            out.append(parts_[part_].sliced(pos_, step));
            pos_ += step;
            n -= step;
        }
        return out;
    }
    // n characters, one byte each (Latin-1) or two (UTF-16LE).
    QString chars(qint64 n, bool high)
    {
        QString out;
        // The reservation is capped, so a damaged count cannot preallocate a huge string.
        out.reserve(qsizetype(std::min<qint64>(n, 32768)));
        while (n > 0) {
            // Inside a text, a body boundary is handled here rather than by settle. The next body
            // starts with a flag byte whose bit 0 gives the width of the characters that follow,
            // which may differ from the first body's width.
            if (part_ < parts_.size() && pos_ == parts_[part_].size()) {
                // The text goes on in the next body, after its encoding flag.
                ++part_;
                pos_ = 0;
                high = byte() & 1;
            }
            if (part_ >= parts_.size())
                damaged();
            const QByteArrayView p = parts_[part_];
            const qint64 avail = (p.size() - pos_) / (high ? 2 : 1);
            // Only a two-byte run can leave a single byte, so a character split across bodies is
            // Damaged.
            if (avail == 0)
                damaged();  // half a character
            const qint64 step = std::min(n, avail);
            if (high) {
                QString piece(qsizetype(step), Qt::Uninitialized);
                for (qint64 i = 0; i < step; ++i)
                    piece[qsizetype(i)] = QChar(char16_t(quint8(p[pos_ + 2 * i]) | quint8(p[pos_ + 2 * i + 1]) << 8));
                out += piece;
                pos_ += 2 * step;
            } else {
                out += QString::fromLatin1(p.sliced(pos_, step));
                pos_ += step;
            }
            n -= step;
        }
        return out;
    }

private:
    void settle()
    {
        while (part_ < parts_.size() && pos_ == parts_[part_].size()) {
            ++part_;
            pos_ = 0;
        }
    }
    QVector<QByteArrayView> parts_;
    qsizetype part_ = 0;
    qsizetype pos_ = 0;
};

// A BIFF8 text: character count (one or two bytes), flags, optional rich
// text runs and phonetic data, which are skipped.
QString unicodeText(Cursor &c, bool wideCount)
{
    // The count comes first, then the flags: bit 0 means two-byte characters, bit 3 a rich-text
    // run count, and bit 2 a phonetic block size. Runs take 4 bytes each and come after the
    // characters. So flags 0x09 with 2 runs read a word of run count, then the UTF-16 characters,
    // then skip 8 bytes.
    const quint16 n = wideCount ? c.word() : c.byte();
    const quint8 flags = c.byte();
    const quint16 runs = flags & 0x08 ? c.word() : 0;
    const quint32 phonetic = flags & 0x04 ? c.dword() : 0;
    QString s = c.chars(n, flags & 0x01);
    c.skip(qint64(runs) * 4);
    c.skip(phonetic);
    return s;
}

// An RK packs a number into 32 bits. With bit 1 set, the upper 30 bits are a signed integer;
// otherwise they are the top 30 bits of a double whose low half is zero. Bit 0 divides the result
// by 100, so 0x197 (bits 0 and 1 set) is 101 / 100 = 1.01.
double rkValue(quint32 rk)
{
    double d;
    if (rk & 2) {
        // The value is shifted as a signed integer, so negative integers keep their sign.
        d = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&d, &bits, 8);
    }
    return rk & 1 ? d / 100 : d;
}

// The encoding name of a Windows code page, for the 8-bit texts of Excel
// 5.0/95 files.
QByteArray codepageName(quint16 cp)
{
    // A code page without a case here is named windows-<number>. If Qt does not know that name,
    // bytesText falls back to the system decoder.
    switch (cp) {
    case 367:
    case 1252:
    case 32769:
        return "windows-1252";
    case 65001:
        return "UTF-8";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 10000:
    case 32768:
        return "macintosh";
    case 437:
    case 850:
        return "IBM" + QByteArray::number(cp);
    default:
        return "windows-" + QByteArray::number(cp);
    }
}

}  // namespace

QByteArray compoundStream(const QByteArray &file, const QString &name)
{
    // Returns an empty array when there is no such stream; damage throws ReadFailure.
    return Compound(file).stream(name).value_or(QByteArray());
}

XlsBook::XlsBook(const QByteArray &file)
{
    const Compound cf(file);
    // The workbook stream is taken under either of two names, whichever is found first.
    if (auto s = cf.stream(QStringLiteral("Workbook")))
        stream_ = *s;
    else if (auto b = cf.stream(QStringLiteral("Book")))
        stream_ = *b;
    else if (cf.childType(QStringLiteral("EncryptedPackage")))
        throw ReadFailure(ReadFailure::Encrypted);  // a password-protected .xlsx
    else
        throw ReadFailure(ReadFailure::NotSpreadsheet);
    // readGlobals fills everything read needs later: names, offsets, formats, shared texts, the
    // code page and the date system.
    readGlobals();
}

QString XlsBook::bytesText(QByteArrayView bytes) const
{
    // Pure ASCII bytes are read directly as Latin-1 without a decoder.
    bool ascii = true;
    for (char c : bytes)
        if (quint8(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return QString::fromLatin1(bytes);
    // codepage_ comes from the CODEPAGE record, when one was read.
    QStringDecoder d(codepageName(codepage_).constData());
    if (!d.isValid())
        d = QStringDecoder(QStringDecoder::System);  // the code page of the machine: 936 on a Chinese Windows
    return d.decode(bytes);
}

void XlsBook::readGlobals()
{
    // The stream must open with a BOF. One of the older BOF record types gives OldFormat rather
    // than Damaged.
    Record r = recordAt(stream_, 0);
    if (r.type != rec::BOF) {
        for (quint16 old : rec::OldBofs)
            if (r.type == old)
                throw ReadFailure(ReadFailure::OldFormat);
        damaged();
    }
    const quint16 version = u16(r.body, 0);
    // The BOF's second field must be 0x0005 for the first substream.
    if (u16(r.body, 2) != 0x0005)
        damaged();
    // Version 0x0500 turns biff8_ off, so texts go through bytesText and cell layouts use the
    // narrower fields.
    if (version == 0x0500)
        biff8_ = false;
    else if (version != 0x0600 && r.body.size() < 16)
        throw ReadFailure(ReadFailure::OldFormat);
    // codepage_ starts at 1200 here, and a CODEPAGE record in the globals replaces it.
    if (biff8_)
        codepage_ = 1200;

    QSet<quint32> allOffsets;
    // depth tracks BOF/EOF pairs nested in the globals. The loop stops at the EOF matching the
    // first BOF, and a stream that ends before it throws in recordAt.
    int depth = 1;
    qsizetype pos = r.next;
    while (depth > 0) {
        r = recordAt(stream_, pos);
        pos = r.next;
        switch (r.type) {
        case rec::BOF:
            ++depth;
            break;
        case rec::EOF_:
            --depth;
            break;
        case rec::FILEPASS:
            // A FILEPASS record means the workbook is encrypted, and nothing further is read.
            throw ReadFailure(ReadFailure::Encrypted);
        case rec::CODEPAGE:
            codepage_ = u16(r.body, 0);
            break;
        case rec::DATEMODE:
            date1904_ = u16(r.body, 0) == 1;
            break;
        case rec::FORMAT: {
            // Custom format codes are stored by number. BIFF8 codes are Unicode texts with a
            // two-byte count; older ones have a one-byte count followed by 8-bit bytes.
            const quint16 index = u16(r.body, 0);
            if (biff8_) {
                Cursor c(r.body, 2);
                formats_.insert(index, unicodeText(c, true));
            } else {
                const quint8 n = u8(r.body, 2);
                if (3 + n > r.body.size())
                    damaged();
                formats_.insert(index, bytesText(part(r.body, 3, n)));
            }
            break;
        }
        case rec::XF:
            // XF records are numbered by their order, so a cell's XF index is a position in
            // xfFormat_. Only the number format at offset 2 is kept.
            xfFormat_ << u16(r.body, 2);
            break;
        case rec::BOUNDSHEET: {
            // Each sheet entry gives its substream's offset at 0 and a type byte at 5.
            const quint32 at = u32(r.body, 0);
            const quint8 type = u8(r.body, 5);
            QString name;
            if (biff8_) {
                Cursor c(r.body, 6);
                name = unicodeText(c, false);
            } else {
                const quint8 n = u8(r.body, 6);
                if (7 + n > r.body.size())
                    damaged();
                name = bytesText(part(r.body, 7, n));
            }
            // Every sheet's records start at their own place after the
            // globals, with a BOF of the sheet's kind.
            if (at >= quint32(stream_.size()) || at == 0 || allOffsets.contains(at))
                damaged();
            // Every offset goes into allOffsets whatever its type, so read can tell where any
            // sheet's records must end.
            allOffsets.insert(at);
            const Record first = recordAt(stream_, at);
            const quint16 kind = first.type == rec::BOF ? u16(first.body, 2) : 0;
            // The entry's type must agree with the kind in the BOF found at its offset; any
            // mismatch is Damaged.
            const bool fits = (type == 0 && kind == 0x0010) || (type == 1 && kind == 0x0040)
                              || (type == 2 && kind == 0x0020) || (type == 6 && kind == 0x0006);
            if (!fits)
                damaged();
            // Only type 0 entries, whose BOF kind is 0x0010, become readable sheets, and read
            // checks that kind again.
            if (type == 0) {
                names_ << name;
                offsets_ << at;
            }
            break;
        }
        case rec::SST: {
            // withContinues moves pos past the CONTINUE records, so the main loop resumes after
            // the whole table.
            Cursor c(withContinues(stream_, r, pos));
            c.dword();  // texts in cells
            const quint32 unique = c.dword();
            // The reservation is bounded by the body size, so a damaged unique count cannot
            // preallocate far beyond the data. The loop still throws once the bytes run out.
            sst_.reserve(qsizetype(std::min<quint32>(unique, quint32(r.body.size()))));
            for (quint32 i = 0; i < unique; ++i)
                sst_ << unicodeText(c, true);
            break;
        }
        default:
            break;
        }
    }
    // A workbook has at least one sheet, and the sheets follow the globals.
    if (allOffsets.isEmpty())
        damaged();
    // starts_ holds every substream offset in order, and the first may not lie inside the globals.
    starts_ = allOffsets.values();
    std::sort(starts_.begin(), starts_.end());
    if (starts_.front() < quint32(pos))
        damaged();
}

// A number whose cell format is a date or time becomes dateText's string, and a custom code takes
// precedence over the built-in number. An XF index out of range, a format that is no date, or a
// serial dateText rejects keeps the double. For example, format 14, which builtInKind counts as
// Date, with value 61 gives "1900-03-01".
QVariant XlsBook::numberCell(double v, quint16 xf) const
{
    if (xf < xfFormat_.size()) {
        const quint16 format = xfFormat_[xf];
        const auto custom = formats_.constFind(format);
        const DateKind kind = custom != formats_.constEnd() ? kindOfCode(*custom) : builtInKind(format);
        if (kind != DateKind::None) {
            const QString t = dateText(v, kind, date1904_);
            if (!t.isEmpty())
                return t;
        }
    }
    return v;
}

Sheet XlsBook::read(int index) const
{
    if (index < 0 || index >= offsets_.size())
        damaged();
    CellGrid grid(names_[index]);
    Record r = recordAt(stream_, offsets_[index]);
    // The BOF was checked in readGlobals and is checked again before any cell is read.
    if (r.type != rec::BOF || u16(r.body, 2) != 0x0010)
        damaged();
    // The used area as the sheet declares it; a cell outside it is a
    // damaged row or column number.
    quint32 firstRow = 0, endRow = biff8_ ? 65536 : 16384, firstCol = 0, endCol = 256;
    // Every cell goes through this lambda. A row or column outside the bounds is Damaged, and then
    // CellGrid applies its own caps.
    auto set = [&](quint32 row, quint32 col, QVariant v) {
        if (row < firstRow || row >= endRow || col < firstCol || col >= endCol)
            damaged();
        grid.set(row, col, std::move(v));
    };
    std::optional<QPair<quint16, quint16>> textResult;  // the cell of a formula whose text comes next
    // Nested BOF/EOF pairs are counted, so their records are skipped (depth != 1) and the loop
    // stops at the sheet's own EOF.
    int depth = 1;
    qsizetype pos = r.next;
    while (depth > 0) {
        r = recordAt(stream_, pos);
        pos = r.next;
        if (r.type == rec::BOF) {
            ++depth;  // a chart inside the sheet
            continue;
        }
        if (r.type == rec::EOF_) {
            --depth;
            continue;
        }
        if (depth != 1)
            continue;
        const QByteArrayView b = r.body;
        switch (r.type) {
        case rec::DIMENSIONS: {
            // BIFF8 stores the rows as 32-bit and the columns as 16-bit values; the older format
            // uses 16 bits throughout. The second value of each pair is one past the last row or
            // column.
            const quint32 r0 = biff8_ ? u32(b, 0) : u16(b, 0), r1 = biff8_ ? u32(b, 4) : u16(b, 2);
            const quint32 c0 = u16(b, biff8_ ? 8 : 4), c1 = u16(b, biff8_ ? 10 : 6);
            // Some programs write zeros here; only a real area is used.
            if (r1 > r0 && c1 > c0) {
                // A declared area beyond the format's limits is Damaged. A valid one narrows the
                // bounds, so set refuses any cell outside it.
                if (r1 > endRow || c1 > endCol)
                    damaged();
                firstRow = r0;
                endRow = r1;
                firstCol = c0;
                endCol = c1;
            }
            break;
        }
        case rec::NUMBER:
            // The body holds the row, the column and the XF index, then an 8-byte double at 6; any
            // other length is Damaged.
            if (b.size() != 14)
                damaged();
            set(u16(b, 0), u16(b, 2), numberCell(f64(b, 6), u16(b, 4)));
            break;
        case rec::RK:
            // The body holds the row, the column, the XF index and a 4-byte RK value at 6.
            if (b.size() != 10)
                damaged();
            set(u16(b, 0), u16(b, 2), numberCell(rkValue(u32(b, 6)), u16(b, 4)));
            break;
        case rec::MULRK: {
            // The body holds the row and the first column, then n entries of XF index and RK (6
            // bytes each), then the last column. A 24-byte body has n = 3, and its last column
            // must be first + 2.
            if (b.size() < 6 || (b.size() - 6) % 6)
                damaged();
            const quint16 row = u16(b, 0), first = u16(b, 2);
            const qsizetype n = (b.size() - 6) / 6;
            if (u16(b, b.size() - 2) != first + n - 1)
                damaged();
            for (qsizetype i = 0; i < n; ++i)
                set(row, quint32(first + i), numberCell(rkValue(u32(b, 4 + 6 * i + 2)), u16(b, 4 + 6 * i)));
            break;
        }
        case rec::LABELSST: {
            if (b.size() != 10)
                damaged();
            // An index into the shared texts read from SST; an index at or past the table's size
            // is Damaged.
            const quint32 i = u32(b, 6);
            if (i >= quint32(sst_.size()))
                damaged();
            set(u16(b, 0), u16(b, 2), sst_[qsizetype(i)]);
            break;
        }
        case rec::LABEL:
        case rec::RSTRING:
            // BIFF8 holds a Unicode text from offset 6. The older format holds a two-byte length
            // at 6 and 8-bit bytes from 8. RSTRING is read the same way, with its formatting
            // ignored.
            if (biff8_) {
                Cursor c(b, 6);
                set(u16(b, 0), u16(b, 2), unicodeText(c, true));
            } else {
                const quint16 n = u16(b, 6);
                if (8 + n > b.size())
                    damaged();
                set(u16(b, 0), u16(b, 2), bytesText(part(b, 8, n)));
            }
            break;
        case rec::BOOLERR:
            if (b.size() != 8)
                damaged();
            if (u8(b, 7) == 0)  // not an error value
                set(u16(b, 0), u16(b, 2), u8(b, 6) ? 1.0 : 0.0);
            break;
        case rec::FORMULA: {
            if (b.size() < 20)
                damaged();
            const quint16 row = u16(b, 0), col = u16(b, 2);
            // Any formula clears a pending text result, so a STRING record fills only the formula
            // just before it.
            textResult.reset();
            // When the two bytes at 12 are not 0xFFFF, the 8 bytes at 6 are the numeric result;
            // otherwise byte 6 gives the result's kind.
            if (u16(b, 12) != 0xFFFF) {
                set(row, col, numberCell(f64(b, 6), u16(b, 4)));
                break;
            }
            switch (u8(b, 6)) {
            case 0:
                textResult = qMakePair(row, col);  // the text is in the STRING record that follows
                break;
            case 1:
                set(row, col, u8(b, 8) ? 1.0 : 0.0);
                break;
            default:
                break;  // an error value or an empty text
            }
            break;
        }
        case rec::STRING: {
            // A long text result may go on in CONTINUE records, and pos moves past them.
            Cursor c(withContinues(stream_, r, pos));
            QString text;
            if (biff8_) {
                text = unicodeText(c, true);
            } else {
                const quint16 n = c.word();
                text = bytesText(c.bytes(n));
            }
            // std::exchange clears the pending cell, so a second STRING record has no target and
            // is dropped.
            if (const auto target = std::exchange(textResult, std::nullopt))
                set(target->first, target->second, text);
            break;
        }
        default:
            break;
        }
    }
    // The sheet's records end where the next part of the stream begins (or
    // the stream ends, perhaps padded with zeros): a record length changed
    // by damage makes the reading lose step and end elsewhere.
    const auto next = std::upper_bound(starts_.cbegin(), starts_.cend(), offsets_[index]);
    // upper_bound finds the first substream start after this sheet's. For example, with sheets at
    // 2000 and 5000, the first sheet's EOF must leave pos at exactly 5000.
    if (next != starts_.cend()) {
        if (pos != qsizetype(*next))
            damaged();
    } else {
        for (qsizetype i = pos; i < stream_.size(); ++i)
            if (stream_[i] != 0)
                damaged();
    }
    return std::move(grid).finish();
}

}  // namespace qv::sheetread
