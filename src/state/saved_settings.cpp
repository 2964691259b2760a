/*
 * Reads and writes single items of the szinfo table in the open database. Reading returns nullopt
 * when the table or the item is missing, and never creates anything. Writing creates the table on
 * first use, then replaces the item's row inside one transaction.
 */
#include "state/saved_settings.h"

#include "state/database.h"

namespace qv {

namespace {
QString col(const char *name) { return quoteName(QString::fromUtf8(name)); }
}  // namespace

std::optional<QString> readSavedSetting(Database &db, const QString &item)
{
    // Checking for the table first lets files without szinfo answer nullopt instead of failing on
    // the select.
    if (!db.tableExists(tbl::szinfo))
        return std::nullopt;
    // If an item has several rows, the newest row by rowid is used.
    const std::optional<QVariant> v =
        db.scalar(QStringLiteral("select %1 from %2 where %3 = ? order by rowid desc limit 1")
                      .arg(col("内容"), quoteName(tbl::szinfo), col("项目")),
                  {item});
    if (!v)
        return std::nullopt;
    return v->toString();
}

void writeSavedSetting(Database &db, const QString &item, const QString &text)
{
    Database::Transaction t(db);
    if (!db.tableExists(tbl::szinfo))
        db.exec(QStringLiteral("create table %1(%2text(40),%3text)").arg(quoteName(tbl::szinfo), col("项目"), col("内容")));
    // Deleting before inserting keeps one row per item. Both steps take effect only when the
    // transaction commits.
    db.exec(QStringLiteral("delete from %1 where %2 = ?").arg(quoteName(tbl::szinfo), col("项目")), {item});
    db.exec(QStringLiteral("insert into %1(%2, %3) values(?, ?)").arg(quoteName(tbl::szinfo), col("项目"), col("内容")),
            {item, text});
    t.commit();
}

}  // namespace qv
