/*
 * Walks the zip's central directory by hand and checks each entry against its local header and the
 * file's bounds. Only after that does it give the same bytes to orcus for unpacking. The
 * constructor does all structural checks and fills entries_. part, withPart and checkParts find
 * entries by name and go through unpack, which takes the data from orcus, cuts it to the declared
 * size and compares its CRC-32 with the directory's. The orcus stream points into file_, and
 * members are destroyed in reverse order, so archive_ and stream_ go before the bytes they read.
 */
#include "output/sheet_zip.h"

#include "output/sheet_grid.h"

#include <QSet>
#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

#include <array>
#include <vector>

namespace qv::sheetread {

namespace {

// Record signatures of the zip format, compared with little-endian u32 reads.
constexpr quint32 EndOfDirectory = 0x06054b50, DirectoryEntry = 0x02014b50, LocalHeader = 0x04034b50;
// Deflate cannot pack better than about 1032:1.
constexpr qint64 MaxPackRatio = 1032;

// Little-endian reads with no bounds check of their own: callers first make sure at + 1 (or at +
// 3) lies inside b.
quint16 u16(const QByteArray &b, qsizetype at)
{
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}
quint32 u32(const QByteArray &b, qsizetype at)
{
    return quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16;
}

// A bounds-checked slice of the file. A negative offset or length, or a range past the end, counts
// as a damaged file instead of returning a short QByteArray.
QByteArray readAt(const QByteArray &f, qint64 at, qint64 n)
{
    if (at < 0 || n < 0 || at + n > f.size())
        damaged();
    return f.mid(qsizetype(at), qsizetype(n));
}

}  // namespace

// Standard reflected CRC-32 with an initial and final XOR of all ones, computed a byte at a time
// through a 256-entry table built once on the first call. unpack uses it to check each part
// against the directory's value.
quint32 crc32(QByteArrayView data)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (char ch : data)
        c = table[(c ^ quint8(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

ZipFile::ZipFile(const QByteArray &file) : file_(file)
{
    const QByteArray &f = file_;
    const qint64 size = f.size();
    // 22 bytes is the fixed size of the end-of-directory record, so nothing shorter can be a zip.
    if (size < 22)
        damaged();

    // The end-of-directory record sits in the last 22 + 65,535 bytes.
    const qint64 tailAt = std::max<qint64>(0, size - (22 + 0xFFFF));
    const QByteArray tail = readAt(f, tailAt, size - tailAt);
    qsizetype end = -1;
    // Searches backwards from the last place a record could start. A candidate counts only if its
    // comment length (at +20) keeps it inside the file. For example, a 1,000-byte file gives
    // tailAt 0 and a first try at i = 978.
    for (qsizetype i = tail.size() - 22; i >= 0; --i)
        if (u32(tail, i) == EndOfDirectory && i + 22 + u16(tail, i + 20) <= tail.size()) {
            end = i;
            break;
        }
    if (end < 0)
        damaged();
    const quint16 disk = u16(tail, end + 4), dirDisk = u16(tail, end + 6);
    const quint16 onDisk = u16(tail, end + 8), count = u16(tail, end + 10);
    const qint64 dirSize = u32(tail, end + 12), dirAt = u32(tail, end + 16);
    // The record's offset in the whole file; the directory must end at or before it.
    const qint64 endAt = tailAt + end;
    // One disk, no zip64 (our formats never need it, and orcus does not read it).
    if (disk != 0 || dirDisk != 0 || onDisk != count || count == 0xFFFF || dirAt == 0xFFFFFFFF
        || dirAt + dirSize > endAt)
        damaged();

    // dirAt + dirSize was checked against endAt, so this read stays inside the file. Each entry is
    // then 46 fixed bytes plus its name, extra field and comment.
    const QByteArray dir = readAt(f, dirAt, dirSize);
    QSet<QByteArray> names;
    qsizetype at = 0;
    entries_.reserve(count);
    for (int i = 0; i < count; ++i) {
        if (at + 46 > dir.size() || u32(dir, at) != DirectoryEntry)
            damaged();
        const quint16 flags = u16(dir, at + 8);
        Entry e;
        e.method = u16(dir, at + 10);
        e.crc = u32(dir, at + 16);
        e.packedSize = u32(dir, at + 20);
        e.size = u32(dir, at + 24);
        const qsizetype nameLen = u16(dir, at + 28), extraLen = u16(dir, at + 30), commentLen = u16(dir, at + 32);
        const quint16 startDisk = u16(dir, at + 34);
        const qint64 localAt = u32(dir, at + 42);
        if (at + 46 + nameLen + extraLen + commentLen > dir.size() || nameLen == 0)
            damaged();
        const QByteArray rawName = dir.mid(at + 46, nameLen);
        // at moves past the variable parts before the checks below, so the next turn of the loop
        // starts at the next header.
        at += 46 + nameLen + extraLen + commentLen;

        // Encrypted parts, other packing methods, zip64 sizes.
        if ((flags & 1) || (e.method != 0 && e.method != 8) || startDisk != 0 || e.packedSize == 0xFFFFFFFF
            || e.size == 0xFFFFFFFF || localAt == 0xFFFFFFFF)
            damaged();
        // A stored part must unpack to exactly its packed size. A deflated one may claim at most
        // MaxPackRatio times its packed bytes plus 1,024: 100 packed bytes allow 104,224.
        if (e.method == 0 ? e.size != e.packedSize : e.size > e.packedSize * MaxPackRatio + 1024)
            damaged();
        // Comes after the ratio test, so only a part whose ratio is plausible but whose size is
        // too large reports TooBig instead of damage.
        if (e.size > MaxZipPartSize)
            throw ReadFailure(ReadFailure::TooBig);
        // Repeated stored names are refused, since part and withPart always take the first entry
        // with a given name.
        if (names.contains(rawName))
            damaged();
        names.insert(rawName);

        // The part's own header must agree with the directory, and its
        // data must lie before the directory.
        const QByteArray local = readAt(f, localAt, 30);
        if (u32(local, 0) != LocalHeader || u16(local, 8) != e.method || u16(local, 26) != nameLen)
            damaged();
        if (readAt(f, localAt + 30, nameLen) != rawName)
            damaged();
        if (!(u16(local, 6) & 8)) {
            // Sizes and CRC are in the header unless a data descriptor follows the data.
            if (u32(local, 14) != e.crc || u32(local, 18) != quint32(e.packedSize) || u32(local, 22) != quint32(e.size))
                damaged();
        }
        // The local extra field's length is read from the local header, because it can differ from
        // the directory's extraLen.
        const qint64 dataAt = localAt + 30 + nameLen + u16(local, 28);
        if (dataAt + e.packedSize > dirAt)
            damaged();
        e.name = QString::fromUtf8(rawName);
        e.rawName = rawName;
        entries_.push_back(e);
    }
    try {
        // The stream reads file_ in place, so file_ must not change after this point.
        stream_ = std::make_unique<orcus::zip_archive_stream_blob>(reinterpret_cast<const uint8_t *>(file_.constData()),
                                                                   size_t(file_.size()));
        archive_ = std::make_unique<orcus::zip_archive>(stream_.get());
        archive_->load();
    } catch (const std::exception &) {
        damaged();
    }
    // If orcus counts a different number of entries, it has read a different directory from the
    // one checked above.
    if (archive_->get_file_entry_count() != size_t(entries_.size()))
        damaged();
}

// Defined here, where the orcus types are complete, so the unique_ptr members can delete them.
ZipFile::~ZipFile() = default;

bool ZipFile::contains(const QString &name) const
{
    for (const Entry &e : entries_)
        if (e.name == name)
            return true;
    return false;
}

// Finds the entry in orcus by rawName, the bytes as stored, not by the decoded name. Output
// shorter than the declared size is damage. Longer output is cut to e.size before the CRC, so the
// CRC covers exactly the declared bytes.
std::vector<unsigned char> ZipFile::unpack(const Entry &e) const
{
    std::vector<unsigned char> buf;
    bool ok = false;
    try {
        ok = archive_->read_file_entry(std::string_view(e.rawName.constData(), size_t(e.rawName.size())), buf);
    } catch (const std::exception &) {
        ok = false;
    }
    if (!ok || qint64(buf.size()) < e.size)
        damaged();
    buf.resize(size_t(e.size));
    Q_ASSERT(e.size <= MaxZipPartSize);  // the directory's check let no bigger part through
    if (crc32(QByteArrayView(reinterpret_cast<const char *>(buf.data()), qsizetype(buf.size()))) != e.crc)
        damaged();
    return buf;
}

// Every part except empty folder entries is unpacked even when use is empty, so a call with no
// callback still checks all CRCs.
void ZipFile::checkParts(const std::function<void(const Entry &, QByteArrayView)> &use) const
{
    for (const Entry &e : entries_) {
        if (e.name.endsWith(QLatin1Char('/')) && e.size == 0)
            continue;  // a folder
        const std::vector<unsigned char> data = unpack(e);
        if (use)
            use(e, QByteArrayView(reinterpret_cast<const char *>(data.data()), qsizetype(data.size())));
    }
}

// Ends in damaged() when no part has this name, where withPart returns false.
QByteArray ZipFile::part(const QString &name) const
{
    for (const Entry &e : entries_)
        if (e.name == name) {
            const std::vector<unsigned char> data = unpack(e);
            return QByteArray(reinterpret_cast<const char *>(data.data()), qsizetype(data.size()));
        }
    damaged();
}

// The view passed to use points into a local buffer that is freed on return, so use must copy
// anything it keeps.
bool ZipFile::withPart(const QString &name, const std::function<void(QByteArrayView)> &use) const
{
    for (const Entry &e : entries_)
        if (e.name == name) {
            const std::vector<unsigned char> data = unpack(e);
            use(QByteArrayView(reinterpret_cast<const char *>(data.data()), qsizetype(data.size())));
            return true;
        }
    return false;
}

}  // namespace qv::sheetread
