// Opening an existing grade database from the start window: the password
// loop, the check that it is a grade database, and the backup copy.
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

// Opens a database file, first with `password` (normally empty), then asking
// for the password while it is wrong ("密码错误！" after each wrong one).
// A file that cannot be a grade database (an Access, Office, zip, text or
// empty file), or that cannot be opened now (in use, damaged, no permission),
// is told in one warning and never asks for a password.
// `password` ends as the password that worked, or empty when the user gave
// up. Returns nullptr when the user gave up or another failure was reported.
std::unique_ptr<Database> openWithPasswordPrompt(const QString &path, QString &password);

// Runs the whole 打开原有数据 command after the file was chosen; true when
// the main window should now take over. `when` names the backup copy.
bool openExistingGradeDatabase(const QString &path, class BusyBanner *banner,
                               const QDateTime &when = QDateTime::currentDateTime());

// The backup step: asks about clearing a full backup folder, copies the
// file under the name for `when` and reports the outcome. The connection must
// be closed before.
void backupDatabase(const QString &path, class BusyBanner *banner,
                    const QDateTime &when = QDateTime::currentDateTime());

}  // namespace qv
