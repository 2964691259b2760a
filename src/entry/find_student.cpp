#include "entry/find_student.h"

#include "state/database.h"
#include "state/numbers.h"
#include "state/schema.h"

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

FindOutcome copyMatches(Database &db, FindBy by, const QString &typed)
{
    // Text equality ignores trailing blanks, as the grade database always did.
    const QString where = by == FindBy::Number ? QStringLiteral("where rtrim(`学号`)=?")
                                               : QStringLiteral("where rtrim(`姓名`)=?");
    // A number is found as shown first ("0012" is its own student), then by
    // its numeric form.
    QStringList keys{chopTrailingBlanks(typed.trimmed())};
    if (by == FindBy::Number && findKey(by, typed) != keys.first())
        keys << findKey(by, typed);
    FindOutcome out;
    for (const QString &key : keys) {
        out.key = key;
        const QVariantList params{key};
        auto first = db.scalar(QStringLiteral("select rowid from %1 %2 order by rowid limit 1").arg(quoteName(tbl::xscj), where), params);
        if (!first)
            continue;
        out.firstRowid = first->toLongLong();
        out.count = db.selectInto(TempFind, QStringLiteral("select * from %1 %2 order by rowid").arg(quoteName(tbl::xscj), where), params);
        out.kind = FindOutcome::Found;
        return out;
    }
    out.kind = FindOutcome::NotFound;
    return out;
}

QStringList lookupEntries(Database &db, int classNumber)
{
    QStringList out;
    if (classNumber <= 0)
        return out;
    Statement st = db.prepare(QStringLiteral("select `学号`,`姓名`,`班级` from %1 order by rowid").arg(quoteName(tbl::xscj)));
    while (st.next()) {
        if (classOf(st.value(2)) != classNumber)
            continue;
        // Read as text: a number typed as "007" is shown as it was typed.
        out << st.columnText(0) + QStringLiteral("  ") + st.columnText(1);
    }
    return out;
}

}  // namespace qv
