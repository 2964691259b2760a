#include "state/access_reader.h"

#include "state/database.h"

// First cut: the reader through libmdb replaces these bodies.

namespace qv {

bool isAccessFile(const QString &)
{
    return false;
}

QStringList accessTableNames(const QString &)
{
    throw DbError(dberr::CannotOpen, QStringLiteral("这个版本还不能读取Access文件。"));
}

ForeignTable readAccessTable(const QString &, const QString &)
{
    throw DbError(dberr::CannotOpen, QStringLiteral("这个版本还不能读取Access文件。"));
}

}  // namespace qv
