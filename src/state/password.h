// The password of a whole grade database file: add, change, remove.
//
// Adding and removing write a copy of the file beside it (keyed, or plain)
// through the engine's export and then put the copy in the file's place in
// one rename: the file is never half encrypted, and on any failure it is left
// exactly as it was. Changing a password re-keys the file in place, in one
// transaction. The file must not be open elsewhere in the program. The file
// keeps its permissions and (where the user may set it) its owner; for a
// symbolic link, the file it points to is changed and the link stays.
#pragma once

#include <QString>

namespace qv {

// True when the file opens only with a password (the engine answers 3031
// when it is opened without one).
bool hasDatabasePassword(const QString &path);

enum class PasswordChange { Added, Changed, Removed };

// With `oldPassword` empty: adds `newPassword` to a file without one. With
// `oldPassword`: changes the password to `newPassword`, or removes it when
// `newPassword` is empty. The passwords are used as given (the callers trim
// what the user typed). Throws DbError: 3024 missing file, 3031 wrong or
// missing old password, 3343 not a grade database, 3045 file in use, and a
// clear message for an empty new password when adding or for removing the
// password of a file that has none; the file is unchanged then.
PasswordChange setDatabasePassword(const QString &path, const QString &oldPassword, const QString &newPassword);

}  // namespace qv
