// Where backup copies of opened grade databases go and how they are named.
#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

namespace qv {

class Database;

// Where backups go: "bak" under the program folder when that folder can be
// written, otherwise "bak" under the user's application data folder.
QString backupFolder();
// "05-12-201114305_bak_成绩.mdb" for 成绩.mdb at 2011-05-12 14:30:05.
QString backupFileName(const QString &databaseFileName, const QDateTime &when);
// Number of files directly in a folder (0 when it does not exist).
int countFolderFiles(const QString &folder);

}  // namespace qv
