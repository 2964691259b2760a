// Settings the program keeps in the grade database beside the tables the
// teacher fills: table szinfo, one row per item (项目, 内容). They travel
// with the file, like every other setting of an examination; a file without
// the table (made by an earlier version) simply has none of them.
#pragma once

#include <QString>
#include <optional>

namespace qv {

class Database;

namespace tbl {
inline const QString szinfo = QStringLiteral("szinfo");
}

// The stored text of an item; nullopt when the table or the item is missing.
// Throws DbError.
std::optional<QString> readSavedSetting(Database &db, const QString &item);
// Stores the text of an item, creating the table when it is missing.
// Throws DbError.
void writeSavedSetting(Database &db, const QString &item, const QString &text);

}  // namespace qv
