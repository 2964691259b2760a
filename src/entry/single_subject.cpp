/*
 * Reads and writes xscj rows for single-subject entry. readStudent builds one select for the first
 * row after a rowid, and firstStudent and studentAfter walk the table through it. findScoreRow
 * turns a shown number into a target row in up to three lookups, and storeScoreAt then writes the
 * score to that rowid. 学号 comparisons use rtrim in SQL and chopTrailingBlanks in C++, so a stored
 * "12 " and a typed "12" are the same number.
 */
#include "entry/single_subject.h"

#include "state/database.h"
#include "state/numbers.h"
#include "state/schema.h"

namespace qv::single {

namespace {
const QString ExamNumber = QStringLiteral("考号");
const QString Number = QStringLiteral("学号");

// Text equality as the grade database has always compared: trailing blanks ignored.
QString chopTrailingBlanks(QString s)
{
    // Only trailing whitespace is chopped, one character at a time; " 12  " becomes " 12", because
    // leading blanks are kept.
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

std::optional<Student> readStudent(Database &db, const QString &where, const QVariantList &params,
                                   const QString &course)
{
    // A missing 考号 or course column is selected as null, so every row keeps six columns and the
    // Student fields at indices 0 to 5 line up in any database.
    const QString kh = hasExamNumber(db) ? quoteName(ExamNumber) : QStringLiteral("null");
    const QString score = !course.isEmpty() && db.hasColumn(tbl::xscj, course) ? quoteName(course)
                                                                               : QStringLiteral("null");
    // `where` is either empty or "where rowid>?"; ordering by rowid with limit 1 gives the next
    // row in table order, or no row past the end.
    const QString sql = QStringLiteral("select rowid, %1, `学号`, `姓名`, `班级`, %2 from %3 %4 "
                                       "order by rowid limit 1")
                            .arg(kh, score, quoteName(tbl::xscj), where);
    QueryResult r = db.query(sql, params);
    if (r.rows.isEmpty())
        return std::nullopt;
    const auto &row = r.rows.first();
    // The field order follows the select list: rowid, 考号, 学号, 姓名, 班级, score.
    return Student{row[0].toLongLong(), row[1], row[2], row[3], row[4], row[5]};
}

std::optional<qint64> firstRowWithNumber(Database &db, const QString &number)
{
    // Trimming both sides of the comparison lets a stored "12 " match "12"; the first row in rowid
    // order wins among duplicates.
    auto v = db.scalar(QStringLiteral("select rowid from %1 where rtrim(`学号`)=? order by rowid limit 1").arg(quoteName(tbl::xscj)),
                       {chopTrailingBlanks(number)});
    if (!v)
        return std::nullopt;
    return v->toLongLong();
}
}  // namespace

bool hasExamNumber(Database &db) { return db.hasColumn(tbl::xscj, ExamNumber); }

QStringList gridColumns(bool withExamNumber, const QString &course)
{
    QStringList cols;
    if (withExamNumber)
        cols << ExamNumber;
    cols << Number << QStringLiteral("姓名") << QStringLiteral("班级") << course;
    return cols;
}

TableQuery gridQuery(const QString &classText)
{
    TableQuery q(tbl::xscj);
    if (classText != QLatin1String("All"))
        q.where(QStringLiteral("班级"), TableQuery::Match::Class, classOf(classText));
    return q;
}

std::optional<Student> firstStudent(Database &db, const QString &course)
{
    return readStudent(db, QString(), {}, course);
}

std::optional<Student> studentAfter(Database &db, qint64 rowid, const QString &course)
{
    return readStudent(db, QStringLiteral("where rowid>?"), {rowid}, course);
}

ScoreTarget findScoreRow(Database &db, const QString &shownNumber, qint64 shownRowid)
{
    const QString shown = chopTrailingBlanks(shownNumber.trimmed());
    ScoreTarget out;
    out.numericForm = studentNumberText(shown);
    // The row on screen, as long as it still carries the number: students who
    // share a number each get their own score.
    if (shownRowid > 0 && db.scalar(QStringLiteral("select 1 from %1 where rowid=? and rtrim(`学号`)=?").arg(quoteName(tbl::xscj)),
                                    {shownRowid, shown})) {
        out.kind = ScoreTarget::Row;
        out.rowid = shownRowid;
        return out;
    }
    // The number as stored first, so that "012" never lands on "12".
    if (const std::optional<qint64> row = firstRowWithNumber(db, shown)) {
        out.kind = ScoreTarget::Row;
        out.rowid = *row;
        return out;
    }
    // When the numeric form equals the shown text, the lookup just made already tried it, so the
    // result stays NoRow; for example, a shown "12" has the numeric form "12".
    if (out.numericForm == shown)
        return out;
    // Only a row that the numeric form names alone.
    const QueryResult r = db.query(QStringLiteral("select rowid from %1 where rtrim(`学号`)=? order by rowid limit 2").arg(quoteName(tbl::xscj)),
                                   {out.numericForm});
    // Two rows are enough to tell one match from several; with "0012" shown and rows "12" at
    // rowids 5 and 9, the kind becomes SeveralRows and rowid stays 0.
    if (r.rows.size() == 1) {
        out.kind = ScoreTarget::Row;
        out.rowid = r.rows.first().first().toLongLong();
    } else if (r.rows.size() > 1) {
        out.kind = ScoreTarget::SeveralRows;
    }
    return out;
}

void storeScoreAt(Database &db, const QString &course, qint64 rowid, const QString &scoreText)
{
    // The column check comes before the score is parsed, so a missing course throws and nothing is
    // written.
    if (!db.hasColumn(tbl::xscj, course))
        throw DbError(dberr::FieldMissing, QStringLiteral("在此集合中找不到项目“%1”。").arg(course));
    // The value is narrowed to float before storeSingle, so the stored double is the
    // single-precision score.
    const double score = storeSingle(static_cast<float>(val(scoreText.trimmed())));
    db.exec(QStringLiteral("update %1 set %2=? where rowid=?").arg(quoteName(tbl::xscj), quoteName(course)), {score, rowid});
}

int tableRowOfRowid(Database &db, qint64 rowid)
{
    // The number of rows with a smaller rowid is the 0-based position; with rowids 3, 7 and 9,
    // rowid 9 gives 2. count(*) always returns one row, so the dereference holds.
    return int(db.scalar(QStringLiteral("select count(*) from %1 where rowid<?").arg(quoteName(tbl::xscj)), {rowid})->toLongLong());
}

// Whitespace-only text counts as no number, as Null does.
bool hasNoNumber(const Student &s) { return s.number.isNull() || s.number.toString().trimmed().isEmpty(); }

}  // namespace qv::single
