// Opening a grade database file in a window: the password loop and the
// warning for files that cannot be grade databases.
#pragma once

#include <QString>
#include <memory>

namespace qv {

class Database;

// Opens a database file, first with `password` (normally empty), then asking
// for the password while it is wrong ("密码错误！" after each wrong one).
// A file that cannot be a grade database (an Access, Office, zip, text or
// empty file), or that cannot be opened now (in use, damaged, no permission),
// is told in one warning and never asks for a password.
// `password` ends as the password that worked, or empty when the user gave
// up. Returns nullptr when the user gave up or another failure was reported.
std::unique_ptr<Database> openWithPasswordPrompt(const QString &path, QString &password);

}  // namespace qv
