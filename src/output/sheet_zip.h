// The zip container of .xlsx and .ods files, checked before anything parses
// it: the directory must fit the file, every part must be where the
// directory says, be stored or deflated, unpack to the size it declares
// (within what deflate can reach and what we take) and match its CRC-32.
// Orcus reads such a file without meeting a lie about sizes or offsets.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

namespace orcus {
class zip_archive;
class zip_archive_stream_blob;
}  // namespace orcus

namespace qv::sheetread {

// The largest part we unpack (a sheet of about 600,000 rows of 25 columns).
constexpr qint64 MaxZipPartSize = 512ll * 1024 * 1024;

class ZipFile {
public:
    struct Entry {
        QString name;
        QByteArray rawName;  // as stored
        quint16 method = 0;
        quint32 crc = 0;
        qint64 packedSize = 0;
        qint64 size = 0;
    };

    // Reads and checks the directory of a zip file's bytes. Throws ReadFailure.
    explicit ZipFile(const QByteArray &file);
    ~ZipFile();
    ZipFile(const ZipFile &) = delete;
    ZipFile &operator=(const ZipFile &) = delete;

    const QVector<Entry> &entries() const { return entries_; }
    bool contains(const QString &name) const;
    // Unpacks every part, checks its CRC-32 and hands it to `use` (may be
    // empty). Throws ReadFailure.
    void checkParts(const std::function<void(const Entry &, QByteArrayView)> &use) const;
    // One part, checked. Throws ReadFailure.
    QByteArray part(const QString &name) const;
    // One part, checked, handed to `use` without a copy; false when there
    // is no such part. Throws ReadFailure.
    bool withPart(const QString &name, const std::function<void(QByteArrayView)> &use) const;

private:
    std::vector<unsigned char> unpack(const Entry &e) const;

    QByteArray file_;
    QVector<Entry> entries_;
    std::unique_ptr<orcus::zip_archive_stream_blob> stream_;
    std::unique_ptr<orcus::zip_archive> archive_;
};

quint32 crc32(QByteArrayView data);

}  // namespace qv::sheetread
