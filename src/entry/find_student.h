// Finding students in xscj by number or by name: the matches are copied
// into the working table tempfind.
#pragma once

#include <QString>
#include <QStringList>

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
    QString key;            // the text the rows were found by (the last one tried when none)
};

// Drops tempfind (a missing one is no error; one in use gives TableInUse).
// Returns false when the table is in use.
bool dropTempFind(Database &db);

// The numeric form of a typed number ("0012" -> "12", every digit kept), or
// the trimmed name.
QString findKey(FindBy by, const QString &typed);

// Copies the matching rows of xscj into a new tempfind, in table order:
// by number every row whose 学号 is the number as typed (trimmed) or, when
// no row has that, its numeric form; by name every row whose 姓名 is the
// trimmed name. tempfind must have been dropped before.
FindOutcome copyMatches(Database &db, FindBy by, const QString &typed);

// The students of a class for the 学号查询 lists: one entry "学号  姓名" (two
// blanks between) per row of xscj whose 班级 is that class by classOf, in
// table order, the values as stored ("007" stays "007").
QStringList lookupEntries(Database &db, int classNumber);

}  // namespace qv
