// Finding students in xscj by number or by name: the matches are copied
// into the working table tempfind.
#pragma once

#include <QString>

namespace qv {

class Database;

inline const QString TempFind = QStringLiteral("tempfind");

enum class FindBy { Number, Name };

struct FindOutcome {
    enum Kind {
        Found,      // tempfind holds the matches
        NotFound,   // no row matches; tempfind is gone
        TableInUse  // tempfind could not be dropped (3211)
    };
    Kind kind = NotFound;
    int count = 0;          // rows copied into tempfind
    qint64 firstRowid = 0;  // rowid in xscj of the first match (table order)
};

// Drops tempfind (a missing one is no error; one in use gives TableInUse).
// Returns false when the table is in use.
bool dropTempFind(Database &db);

// The text searched for: by number the numeric form of the typed number
// ("0012" -> "12"), by name the trimmed name.
QString findKey(FindBy by, const QString &typed);

// Copies every row of xscj whose 学号 (or 姓名) equals the key into a new
// tempfind, in table order. tempfind must have been dropped before.
FindOutcome copyMatches(Database &db, FindBy by, const QString &key);

}  // namespace qv
