#include "state/password.h"

#include "state/database.h"
#include "state/staging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace qv {

namespace {

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

// Writes the whole database of `db` into the empty file `copy` with the key
// `key` (empty: a plain file), keeping its user_version.
void exportTo(Database &db, const QString &copy, const QString &key)
{
    const qint64 version = db.scalar(QStringLiteral("pragma user_version")).value_or(QVariant(0)).toLongLong();
    // The engine takes the empty file for a new, empty database.
    db.exec(QStringLiteral("attach database ? as qv_copy key ?"), {copy, key});
    try {
        db.scalar(QStringLiteral("select sqlcipher_export('qv_copy')"));
        db.exec(QStringLiteral("pragma qv_copy.user_version = %1").arg(version));
    } catch (...) {
        try {
            db.exec(QStringLiteral("detach database qv_copy"));
        } catch (const DbError &) {
        }
        throw;
    }
    db.exec(QStringLiteral("detach database qv_copy"));
}

[[noreturn]] void cannotReplace(const QString &path)
{
    throw DbError(dberr::CannotOpen,
                  QStringLiteral("无法替换文件“%1”：它可能正被其他程序使用，或者它所在的文件夹是只读的。"
                                 "文件没有改变。")
                      .arg(shown(path)));
}

// Takes the file's exclusive lock and keeps it until the connection closes:
// no other program may read or write the file from now on. A program that
// holds a read or write transaction on it makes this fail with 3045 after
// the busy wait, and the file stays as it was. Without the lock, another
// program's commit made while the copy is written would land in the file
// that the copy then replaces, and be lost.
void holdExclusively(Database &db)
{
    db.exec(QStringLiteral("pragma main.locking_mode = exclusive"));
    // An exclusive transaction takes the lock at its start; in this locking
    // mode the commit keeps it.
    db.exec(QStringLiteral("begin exclusive"));
    db.exec(QStringLiteral("commit"));
}

// Opens `path` with `key`, exports it into a copy beside it with `newKey`,
// and puts the copy in its place. The file stays locked from before the copy
// is written until after it has replaced the file. The copy is a staging
// file (state/staging.h) with the file's permissions and owner from its
// start: a copy left by a kill is private to whom the file was, and the next
// open of the file removes it.
void rewrite(const QString &path, const QString &key, const QString &newKey)
{
    std::unique_ptr<Database> db = Database::open(path, key);
    holdExclusively(*db);
    const std::unique_ptr<StagingFile> copy = StagingFile::create(path, path);
    if (!copy)
        throw DbError(dberr::CannotOpen,
                      QStringLiteral("无法在“%1”所在的文件夹里写入文件，文件没有改变。请检查文件夹的权限后再试。")
                          .arg(shown(path)));
    exportTo(*db, copy->path(), newKey);
    // Where a file may be replaced while it is open, the lock is held
    // across the rename. Where it may not (Windows), the rename succeeds
    // only when no program has the file open, this one included: close,
    // then try once more.
    if (!copy->moveTo(path, true)) {
        db.reset();
        if (!copy->moveTo(path, true))
            cannotReplace(path);
    }
}

}  // namespace

bool hasDatabasePassword(const QString &path)
{
    try {
        Database::open(path);
    } catch (const DbError &e) {
        return e.number() == dberr::WrongPassword;
    }
    return false;
}

PasswordChange setDatabasePassword(const QString &given, const QString &oldPassword, const QString &newPassword)
{
    if (!QFileInfo::exists(given))
        throw DbError(dberr::FileNotFound, QStringLiteral("找不到文件“%1”。").arg(shown(given)));
    // A symbolic link keeps pointing at the file it names: the file it points
    // to is the one rewritten, beside itself.
    const QString path = QFileInfo(given).canonicalFilePath();
    const bool plain = fileKind(path) == FileKind::Plain;
    if (!plain && oldPassword.isEmpty()) {
        // Opening without a password gives the engine's own answer (3031
        // for a protected file, 3343 for another kind of file).
        Database::open(path);
    }
    if (plain || oldPassword.isEmpty()) {
        if (newPassword.isEmpty())
            throw DbError(dberr::WrongPassword,
                          plain ? QStringLiteral("“%1”没有密码，不需要解除；要加密码，请输入新密码。").arg(shown(path))
                                : QStringLiteral("新密码不能为空，请输入新密码。"));
        rewrite(path, QString(), newPassword);
        return PasswordChange::Added;
    }
    if (newPassword.isEmpty()) {
        rewrite(path, oldPassword, QString());
        return PasswordChange::Removed;
    }
    {
        // The engine's rekey answers success even when it could not write
        // (a file another program holds, a full disk) and leaves the file as
        // it was. With the lock taken first, a busy file is refused here;
        // the open with the new password below tells whether it was written.
        std::unique_ptr<Database> db = Database::open(path, oldPassword);
        holdExclusively(*db);
        db->rekey(newPassword);
    }
    try {
        Database::open(path, newPassword);
    } catch (const DbError &e) {
        if (e.number() != dberr::WrongPassword)
            throw;
        throw DbError(dberr::IoError, QStringLiteral("没能更改“%1”的密码：写入文件时出错。请检查磁盘空间和文件权限后再试。")
                                          .arg(shown(path)));
    }
    return PasswordChange::Changed;
}

}  // namespace qv
