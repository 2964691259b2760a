/*
 * Checks a band setting as typed and keeps the fsdinfo table in step with it, where a band is
 * known by its band number (区间) together with its course. checkBand trims the fields, tests them
 * in a fixed order and returns at the first failure; add and modify then take its CheckedBand.
 * Adding, changing and deleting all find their rows through the same where-clause on band number
 * and course.
 */
#include "analysis/band_settings.h"

#include "state/all_choice.h"
#include "state/database.h"
#include "state/numbers.h"
#include "state/schema.h"

namespace qv {

namespace {
const QString BandColumn = QStringLiteral("区间");
const QString CourseColumn = QStringLiteral("课程");

// "where 区间=? and 课程=?" of one band.
QString bandWhere()
{
    return QStringLiteral("where %1=? and %2=?").arg(quoteName(BandColumn), quoteName(CourseColumn));
}
}  // namespace

CheckedBand checkBand(const BandEntry &entry, BandUse use)
{
    CheckedBand out;
    out.band = entry.band.trimmed();
    out.course = entry.course.trimmed();
    // The returned copy still carries the trimmed band and course, even on failure.
    auto fail = [&out](BandCheck why) {
        out.check = why;
        return out;
    };
    if (out.band.isEmpty())
        return fail(BandCheck::NoBand);
    // 全部 is refused along with an empty course, since a band belongs to one course.
    if (out.course.isEmpty() || isAllChoice(out.course))
        return fail(BandCheck::NoCourse);
    // Deleting needs no bounds, so low and high stay 0 here.
    if (use == BandUse::Delete)
        return out;
    if (use == BandUse::Add) {
        // A band number outside 0..30 or not a whole number cannot be counted.
        const double n = val(out.band);
        // For example "3" and "0" pass, while "3.5", "-1", "31" or a word fail.
        if (!isNumeric(out.band) || n != double(qint64(n)) || n < 0 || n > 30)
            return fail(BandCheck::BadBandNumber);
    }
    // Both bounds must be numbers: a blank or wordy bound cannot be counted.
    const QString low = entry.low.trimmed();
    const QString high = entry.high.trimmed();
    if (!isNumeric(low))
        return fail(low.isEmpty() ? BandCheck::LowMissing : BandCheck::LowNotNumber);
    if (!isNumeric(high))
        return fail(high.isEmpty() ? BandCheck::HighMissing : BandCheck::HighNotNumber);
    // The bounds are compared as stored, so low equal to high passes; bands.cpp counts such a band
    // as the single score.
    out.low = storeSingle(float(val(low)));
    out.high = storeSingle(float(val(high)));
    if (out.low > out.high)
        return fail(BandCheck::LowAboveHigh);
    return out;
}

TableQuery bandsQuery(const QString &course)
{
    TableQuery q(tbl::fsdinfo);
    // With no course filter the query yields every band.
    if (!course.isEmpty() && !isAllChoice(course))
        q.where(CourseColumn, TableQuery::Match::Equals, course);
    return q;
}

bool ensureBandTable(Database &db)
{
    if (db.tableExists(tbl::fsdinfo))
        return true;
    db.exec(fsdinfoCreateSql());
    return false;
}

BandWrite addBand(Database &db, const CheckedBand &band)
{
    // Its result is not needed; the call only makes sure the select below finds a table.
    ensureBandTable(db);
    // Any existing row with the same band number and course refuses the add, so a key is added at
    // most once this way.
    if (db.scalar(QStringLiteral("select 1 from %1 %2").arg(quoteName(tbl::fsdinfo), bandWhere()),
                  {band.band, band.course}))
        return BandWrite::AlreadyThere;
    // The values are positional, so they follow fsdinfo's column order: 区间, 课程, lower bound, upper
    // bound.
    db.exec(QStringLiteral("insert into %1 values(?,?,?,?)").arg(quoteName(tbl::fsdinfo)),
            {band.band, band.course, band.low, band.high});
    return BandWrite::Done;
}

BandWrite modifyBand(Database &db, const CheckedBand &band)
{
    // Ordered by rowid, the scalar is the earliest matching row; later rows with the same key stay
    // unchanged.
    const std::optional<QVariant> row =
        db.scalar(QStringLiteral("select rowid from %1 %2 order by rowid").arg(quoteName(tbl::fsdinfo), bandWhere()),
                  {band.band, band.course});
    if (!row)
        return BandWrite::NotThere;
    db.exec(QStringLiteral("update %1 set %2=?, %3=?, %4=?, %5=? where rowid=?")
                .arg(quoteName(tbl::fsdinfo), quoteName(BandColumn), quoteName(CourseColumn),
                     quoteName(QStringLiteral("最小 >=")), quoteName(QStringLiteral("最大 <"))),
            {band.band, band.course, band.low, band.high, *row});
    return BandWrite::Done;
}

int deleteBand(Database &db, const QString &band, const QString &course)
{
    // The inputs are trimmed as checkBand trims them, so a band typed with spaces still matches
    // its stored row.
    return db.exec(QStringLiteral("delete from %1 %2").arg(quoteName(tbl::fsdinfo), bandWhere()),
                   {band.trimmed(), course.trimmed()});
}

// The table itself stays; only its rows go.
void clearBands(Database &db) { db.exec(QStringLiteral("delete from %1").arg(quoteName(tbl::fsdinfo))); }

void restoreDefaultBands(Database &db) { resetBands(db); }

}  // namespace qv
