/*
 * Chooses where backup copies go, names each backup from a timestamp, and counts the files in a
 * folder. backupFolder uses the program folder from the global state when folderWritable accepts
 * it, and otherwise the user's application data folder.
 */
#include "state/open_database.h"

#include "state/database.h"
#include "state/global_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace qv {

namespace {
bool folderWritable(const QString &folder)
{
    // An empty path is refused at once.
    if (folder.isEmpty())
        return false;
    QFileInfo fi(folder);
    return fi.isDir() && fi.isWritable();
}
}  // namespace

QString backupFolder()
{
    const QString program = gs().ProgramFolder;
    if (folderWritable(program))
        return QDir(program).filePath(QStringLiteral("bak"));
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("bak"));
}

QString backupFileName(const QString &databaseFileName, const QDateTime &when)
{
    const QTime t = when.time();
    // Hour, minute and second are not zero-padded: 14:30:05 adds "14305", and 14:03:05 adds
    // "1435".
    return when.date().toString(QStringLiteral("MM-dd-yyyy")) + QString::number(t.hour()) +
           QString::number(t.minute()) + QString::number(t.second()) + QStringLiteral("_bak_") + databaseFileName;
}

int countFolderFiles(const QString &folder)
{
    // Hidden and system files count as well, but subfolders do not.
    return int(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size());
}

}  // namespace qv
