// What every fuzz target shares: the readers take a file, so each input is
// written to one file in a private folder (removed at exit) and read from
// there, as the program reads what a teacher chose.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace qv::fuzzing {

inline QString inputFile(const uint8_t *data, size_t size, const char *suffix)
{
    static QTemporaryDir folder;
    if (!folder.isValid())
        std::abort();
    const QString path = folder.filePath(QStringLiteral("input") + QLatin1String(suffix));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        std::abort();
    return path;
}

}  // namespace qv::fuzzing
