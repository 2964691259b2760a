#pragma once

// Read-only access to legacy Access/Jet files (.mdb, .accdb) through
// mdbtools. Used by the import of another database and by the trend over
// earlier exams. Never writes the file; a Jet password is not needed to
// read (libmdb cannot check one); an encrypted .accdb is reported unreadable.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qv {

// One column of a table read from another file. `type` is the declared type
// this program gives the column when it copies it: "text" (text, memo, date
// as text), "long" (byte, integer, long integer, yes/no as -1/0) or
// "double" (single, double, currency, numeric).
struct ForeignColumn {
    QString name;
    QString type;
};

// A whole table: its columns in file order and its rows, each row holding
// one QVariant per column: QString, qint64, double, or a null QVariant.
struct ForeignTable {
    QString name;  // the name as stored in the file
    QList<ForeignColumn> columns;
    QList<QVariantList> rows;
    QStringList skipped;  // columns of a type that is not read (OLE, binary, attachments, extended date/time …)
};

// True when the file starts like a Jet 3/4 or ACE database.
bool isAccessFile(const QString &path);

// The user tables of the file, in file order (system tables left out).
// Throws DbError: 3024 missing file, 3343 not an Access file, 3051 cannot be
// opened or read (including an encrypted .accdb).
QStringList accessTableNames(const QString &path);

// Reads the table whose name equals `table` (exact first, then ignoring
// case). Columns of a type that cannot be read (OLE, binary, attachments,
// Access 2016's extended date/time) are skipped and named in `skipped`. Throws DbError 3078 when no table
// matches, and the errors of accessTableNames.
ForeignTable readAccessTable(const QString &path, const QString &table);

}  // namespace qv

namespace qv::fuzzing {

// For the fuzz target of the Access reader only: opens the file and walks the
// rows of every user table in this process, as the reading child does. The
// program itself always reads through accessTableNames/readAccessTable.
void walkAccessFile(const QString &path);

}  // namespace qv::fuzzing
