#include "entry/find_student.h"

#include "state/database.h"
#include "state/numbers.h"

namespace qv {

namespace {
QString chopTrailingBlanks(QString s)
{
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}
}  // namespace

bool dropTempFind(Database &db)
{
    try {
        db.dropTableIfExists(TempFind);
    } catch (const DbError &e) {
        if (e.number() == dberr::TableInUse)
            return false;
        throw;
    }
    return true;
}

QString findKey(FindBy by, const QString &typed)
{
    return by == FindBy::Number ? studentNumberText(typed.trimmed()) : typed.trimmed();
}

FindOutcome copyMatches(Database &db, FindBy by, const QString &key)
{
    // Text equality ignores trailing blanks, as the grade database always did.
    const QString where = by == FindBy::Number ? QStringLiteral("where rtrim(`学号`)=?")
                                               : QStringLiteral("where rtrim(`姓名`)=?");
    const QVariantList params{chopTrailingBlanks(key)};
    FindOutcome out;
    auto first = db.scalar(QStringLiteral("select rowid from xscj %1 order by rowid limit 1").arg(where), params);
    if (!first) {
        out.kind = FindOutcome::NotFound;
        return out;
    }
    out.firstRowid = first->toLongLong();
    out.count = db.selectInto(TempFind, QStringLiteral("select * from xscj %1 order by rowid").arg(where), params);
    out.kind = FindOutcome::Found;
    return out;
}

}  // namespace qv
