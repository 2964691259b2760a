// 打开原有数据 from the start window: the checks that the file is a grade
// database and the backup copy.
#pragma once

#include <QDateTime>
#include <QString>

namespace qv {

class BusyBanner;

// Runs the whole 打开原有数据 command after the file was chosen; true when
// the main window should now take over. `when` names the backup copy.
bool openExistingGradeDatabase(const QString &path, BusyBanner *banner,
                               const QDateTime &when = QDateTime::currentDateTime());

// The backup step: asks about clearing a full backup folder, copies the
// file under the name for `when` and reports the outcome. The connection must
// be closed before.
void backupDatabase(const QString &path, BusyBanner *banner,
                    const QDateTime &when = QDateTime::currentDateTime());

}  // namespace qv
