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
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

std::optional<Student> readStudent(Database &db, const QString &where, const QVariantList &params,
                                   const QString &course)
{
    const QString kh = hasExamNumber(db) ? quoteName(ExamNumber) : QStringLiteral("null");
    const QString score = !course.isEmpty() && db.hasColumn(tbl::xscj, course) ? quoteName(course)
                                                                               : QStringLiteral("null");
    const QString sql = QStringLiteral("select rowid, %1, `学号`, `姓名`, `班级`, %2 from xscj %3 "
                                       "order by rowid limit 1")
                            .arg(kh, score, where);
    QueryResult r = db.query(sql, params);
    if (r.rows.isEmpty())
        return std::nullopt;
    const auto &row = r.rows.first();
    return Student{row[0].toLongLong(), row[1], row[2], row[3], row[4], row[5]};
}

std::optional<qint64> firstRowWithNumber(Database &db, const QString &number)
{
    auto v = db.scalar(QStringLiteral("select rowid from xscj where rtrim(`学号`)=? order by rowid limit 1"),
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

GridFilter gridFilter(const QString &classText)
{
    if (classText == QLatin1String("All"))
        return {QStringLiteral("order by rowid"), {}};
    return {QStringLiteral("where rtrim(`班级`)=? order by rowid"), {chopTrailingBlanks(classText)}};
}

std::optional<Student> firstStudent(Database &db, const QString &course)
{
    return readStudent(db, QString(), {}, course);
}

std::optional<Student> studentAfter(Database &db, qint64 rowid, const QString &course)
{
    return readStudent(db, QStringLiteral("where rowid>?"), {rowid}, course);
}

std::optional<qint64> storeScore(Database &db, const QString &course, const QString &shownNumber,
                                 const QString &scoreText)
{
    const QString shown = shownNumber.trimmed();
    // The number shown came from a row of the table: find that row as stored
    // first, so that "012" never lands on the student numbered "12".
    std::optional<qint64> row = firstRowWithNumber(db, shown);
    if (!row)
        row = firstRowWithNumber(db, studentNumberText(shown));
    if (!row)
        return std::nullopt;
    if (!db.hasColumn(tbl::xscj, course))
        throw DbError(dberr::FieldMissing, QStringLiteral("在此集合中找不到项目“%1”。").arg(course));
    const double score = storeSingle(static_cast<float>(val(scoreText.trimmed())));
    db.exec(QStringLiteral("update xscj set %1=? where rowid=?").arg(quoteName(course)), {score, *row});
    return row;
}

int tableRowOfNumber(Database &db, const QString &number)
{
    auto first = db.scalar(QStringLiteral("select rowid from xscj where `学号`=? order by rowid limit 1"), {number});
    if (!first)
        return -1;
    return int(db.scalar(QStringLiteral("select count(*) from xscj where rowid<?"), {*first})->toLongLong());
}

bool hasNoNumber(const Student &s) { return s.number.isNull() || s.number.toString().trimmed().isEmpty(); }

}  // namespace qv::single
