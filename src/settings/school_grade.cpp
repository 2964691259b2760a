/*
 * Reads, checks and replaces the single school-and-grade record. Reading turns any DbError into
 * nullopt, checking compares textWidth against the two column limits, and writing drops, recreates
 * and fills the table inside one transaction.
 */
#include "settings/school_grade.h"

#include "state/database.h"
#include "state/numbers.h"

namespace qv {

std::optional<SchoolRecord> currentSchoolRecord(Database &db)
{
    try {
        return readSchoolRecord(db);
    } catch (const DbError &) {
        // A table without the two columns names nothing either.
        return std::nullopt;
    }
}

QString schoolGradeProblem(const QString &school, const QString &grade)
{
    // The school is checked first, so when both names are too long only the school is reported.
    // Example: a 41-wide name against SchoolNameWidth 40 gives the message with 40, the name and
    // 41.
    if (textWidth(school) > SchoolNameWidth)
        return QStringLiteral("学校名称最多只能有%1个字，你录入的“%2”有%3个字。请录入一个短一些的学校名称。")
            .arg(SchoolNameWidth)
            .arg(school)
            .arg(textWidth(school));
    if (textWidth(grade) > GradeNameWidth)
        return QStringLiteral("年级名称最多只能有%1个字，你录入的“%2”有%3个字。请录入一个短一些的年级名称。")
            .arg(GradeNameWidth)
            .arg(grade)
            .arg(textWidth(grade));
    return {};
}

void writeSchoolRecord(Database &db, const QString &school, const QString &grade)
{
    // Commit is the last step, so an exception from the drop, create or insert skips it.
    Database::Transaction t(db);
    db.dropTableIfExists(tbl::xxnjinfo);
    db.exec(xxnjinfoCreateSql());
    db.exec(QStringLiteral("insert into %1(%2, %3) values(?, ?)")
                .arg(quoteName(tbl::xxnjinfo), quoteName(QStringLiteral("学校")), quoteName(QStringLiteral("年级"))),
            {school, grade});
    t.commit();
}

}  // namespace qv
