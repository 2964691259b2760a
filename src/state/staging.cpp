#include "state/staging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv {

namespace {

const char *const engineSuffixes[] = {"-journal", "-wal", "-shm"};

QByteArray encoded(const QString &path) { return QFile::encodeName(path); }

// True when `fd` and the name `path` are the same regular file (the name was
// not replaced or removed in the meantime).
bool sameFile(int fd, const QString &path)
{
    struct stat a {};
    struct stat b {};
    return fstat(fd, &a) == 0 && lstat(encoded(path).constData(), &b) == 0 && S_ISREG(b.st_mode) &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void removeRegular(const QString &path)
{
    struct stat st {};
    if (lstat(encoded(path).constData(), &st) == 0 && S_ISREG(st.st_mode))
        ::unlink(encoded(path).constData());
}

void removeEngineFiles(const QString &path)
{
    for (const char *suffix : engineSuffixes)
        removeRegular(path + QLatin1String(suffix));
}

// Renames without replacing anything of that name, in one step where the
// file system can.
bool renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray f = encoded(from);
    const QByteArray t = encoded(to);
#ifdef __linux__
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
#endif
    // A hard link fails when the name is taken; the staging name goes after.
    if (::link(f.constData(), t.constData()) == 0) {
        ::unlink(f.constData());
        return true;
    }
    if (errno == EEXIST)
        return false;
    // File systems without links (FAT): look first, then rename.
    struct stat st {};
    if (lstat(t.constData(), &st) == 0 || errno != ENOENT)
        return false;
    return ::rename(f.constData(), t.constData()) == 0;
}

}  // namespace

bool isStagingName(const QString &fileName, const QString &targetName)
{
    const QString prefix = QLatin1Char('.') + targetName + QLatin1Char('.');
    if (targetName.isEmpty() || !fileName.startsWith(prefix))
        return false;
    QStringView rest = QStringView(fileName).mid(prefix.size());
    for (const char *suffix : engineSuffixes)
        if (rest.endsWith(QLatin1String(suffix))) {
            rest.chop(qsizetype(qstrlen(suffix)));
            break;
        }
    if (rest.size() != 12 || !rest.endsWith(QLatin1String(".tmp")))
        return false;
    for (int i = 0; i < 8; ++i) {
        const QChar c = rest[i];
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

std::unique_ptr<StagingFile> StagingFile::create(const QString &target, const QString &like)
{
    const QFileInfo info(target);
    const QDir folder(info.absolutePath());
    struct stat model {};
    const bool copyMode = !like.isEmpty() && ::stat(encoded(like).constData(), &model) == 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString digits = QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const QString name = QLatin1Char('.') + info.fileName() + QLatin1Char('.') + digits + QLatin1String(".tmp");
        const QString path = folder.filePath(name);
        // A copy of a protected file is private from its first byte; it gets
        // the model's permissions once it has the model's owner.
        const int fd = ::open(encoded(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                              copyMode ? 0600 : 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return nullptr;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !sameFile(fd, path)) {
            // Taken away by a cleaner in the instant between; try a new name.
            ::close(fd);
            continue;
        }
        if (copyMode) {
            if (::fchown(fd, model.st_uid, model.st_gid) != 0 && ::fchown(fd, uid_t(-1), model.st_gid) != 0) {
                // Only the owner's own user and groups can be given.
            }
            ::fchmod(fd, model.st_mode & 0777);
        }
        return std::unique_ptr<StagingFile>(new StagingFile(fd, path));
    }
    return nullptr;
}

StagingFile::~StagingFile()
{
    if (!moved_)
        removeRegular(path_);
    removeEngineFiles(path_);
    ::close(fd_);
}

bool StagingFile::moveTo(const QString &target, bool replace)
{
    const bool ok = replace ? ::rename(encoded(path_).constData(), encoded(target).constData()) == 0
                            : renameNoReplace(path_, target);
    if (ok)
        moved_ = true;
    return ok;
}

void removeLeftovers(const QString &target)
{
    const QFileInfo info(target);
    const QString name = info.fileName();
    if (name.isEmpty())
        return;
    const QDir folder(info.absolutePath());
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    QStringList bases;
    QStringList journals;
    for (const QString &n : names) {
        if (!isStagingName(n, name))
            continue;
        (n.endsWith(QLatin1String(".tmp")) ? bases : journals) << n;
    }
    for (const QString &b : std::as_const(bases)) {
        const QString path = folder.filePath(b);
        const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        // A writer that is alive holds its lock: its file stays.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && sameFile(fd, path)) {
            removeEngineFiles(path);
            ::unlink(encoded(path).constData());
        }
        ::close(fd);
    }
    // Journals whose database is gone (renamed into place or removed).
    for (const QString &j : std::as_const(journals)) {
        const QString base = j.left(j.lastIndexOf(QLatin1String(".tmp")) + 4);
        if (!QFileInfo::exists(folder.filePath(base)))
            removeRegular(folder.filePath(j));
    }
}

}  // namespace qv
