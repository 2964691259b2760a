/*
 * Handles student entry on xscj. scoreProblem and scoresProblem check score texts against the full
 * marks in the course table. storedScores turns the texts into single-precision values and a
 * total. addStudent inserts and updateStudent updates by rowid. Both writers build parallel column
 * and value lists: courseColumns adds only the courses xscj has, each once, and 总分 comes from the
 * same float sum. Lookups by 学号 use rtrim, and findStudentByNumber tries the number as shown
 * before its numeric form.
 */
#include "entry/students.h"

#include "state/database.h"
#include "state/decimal.h"
#include "state/numbers.h"
#include "state/schema.h"

#include <QRegularExpression>
#include <cmath>

namespace qv {

namespace {
const QString Number = QStringLiteral("学号");
const QString Name = QStringLiteral("姓名");
const QString Class = QStringLiteral("班级");
const QString Total = QStringLiteral("总分");

// The first row of xscj in table order with this number (trailing blanks
// ignored), 0 when none.
qint64 firstWithNumber(Database &db, const QString &number)
{
    // The parameter is compared as passed; callers trim it before the call.
    const auto id = db.scalar(QStringLiteral("select rowid from %1 where rtrim(%2)=? order by rowid limit 1")
                                  .arg(quoteName(tbl::xscj), quoteName(Number)),
                              {number});
    // An empty result maps to 0, which callers read as "no row".
    return id ? id->toLongLong() : 0;
}

// The courses xscj has a column for, each once, with their stored scores;
// `skip` are the columns already written.
void courseColumns(const QStringList &have, const QStringList &courses, const QVariantList &scores,
                   QStringList skip, QStringList &columns, QVariantList &values)
{
    // Both lists bound the loop, so courses without a score text are left out.
    for (int i = 0; i < courses.size() && i < scores.size(); ++i) {
        const QString &c = courses[i];
        // `skip` is a copy, and each written course joins it; courses 语文, 数学, 语文 write 语文 once,
        // with its first score.
        if (have.contains(c) && !skip.contains(c)) {
            skip << c;
            columns << c;
            values << scores[i];
        }
    }
}
}  // namespace

std::optional<QString> scoreProblem(const QString &text, const CourseRecord &course)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Accepts digits with an optional leading plus and fraction, or a leading point: "7", "+7.",
    // ".5". A minus sign, an exponent or letters never match.
    static const QRegularExpression plain(QStringLiteral("^\\+?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    bool ok = false;
    const double v = plain.match(t).hasMatch() ? t.toDouble(&ok) : 0;
    // Full marks of 0 or less leave the score without an upper bound.
    const bool bounded = course.full > 0;
    // isfinite also refuses a digit string too large for a double.
    if (ok && std::isfinite(v) && v >= 0 && (!bounded || v <= course.full))
        return std::nullopt;
    const QString range = bounded ? QStringLiteral("0到%1之间的数").arg(course.full) : QStringLiteral("不小于0的数");
    return QStringLiteral("“%1”的成绩“%2”不对：成绩必须是%3，没有成绩时请留空。").arg(course.name, t, range);
}

std::optional<QString> scoresProblem(const QStringList &texts, const QStringList &courses,
                                     const QVector<CourseRecord> &table)
{
    for (int i = 0; i < texts.size() && i < courses.size(); ++i) {
        // A course missing from the table keeps only its name, and its other members take their
        // defaults.
        CourseRecord course{courses[i]};
        for (const CourseRecord &r : table) {
            if (r.name.trimmed() == courses[i].trimmed()) {
                course = r;
                // The listed name replaces the table's name, so the message quotes the course as
                // the caller wrote it.
                course.name = courses[i];
                break;
            }
        }
        if (auto problem = scoreProblem(texts[i], course))
            return problem;
    }
    return std::nullopt;
}

std::optional<QString> scoreProblem(Database &db, const QString &course, const QString &text)
{
    // A blank returns before the course table is read, so it needs no database access.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return scoresProblem({text}, {course}, readCourseTable(db));
}

NewStudentCheck checkNewStudent(const StudentEntry &entry)
{
    // The order of these checks decides which problem is reported when several fields are wrong.
    if (entry.klass.trimmed().isEmpty())
        return NewStudentCheck::NoClass;
    const QString number = entry.number.trimmed();
    if (number.isEmpty())
        return NewStudentCheck::NoNumber;
    if (!isNumeric(number))
        return NewStudentCheck::NumberNotNumeric;
    if (entry.name.trimmed().isEmpty())
        return NewStudentCheck::NoName;
    return NewStudentCheck::Ok;
}

StudentMatch findStudentByNumber(Database &db, const QString &typed)
{
    const QString shown = typed.trimmed();
    if (const qint64 id = firstWithNumber(db, shown))
        return {id, shown};
    const QString numeric = studentNumberText(shown);
    // When the numeric form equals the shown text, a second lookup would repeat the first, so
    // rowid 0 is returned directly.
    return {numeric == shown ? 0 : firstWithNumber(db, numeric), numeric};
}

QVariantList storedScores(const QStringList &texts, double *total)
{
    QVariantList out;
    ScoreSum sum;
    for (const QString &t : texts) {
        // This is the same conversion as a single-subject store, so both entry paths write
        // identical values.
        const double v = storeSingle(float(val(t.trimmed())));
        sum.add(v);
        out << v;
    }
    if (total)
        *total = sum.single();
    return out;
}

AddedStudent addStudent(Database &db, const StudentEntry &entry, const QStringList &courses)
{
    AddedStudent out;
    // Plain digits are kept as typed ("06051" stays 06051); anything else
    // numeric is stored by its numeric form ("+7" -> 7, "12.0" -> 12).
    static const QRegularExpression plainDigits(QStringLiteral("^[0-9]+$"));
    const QString typed = entry.number.trimmed();
    // "06051" matches and is kept as typed; "+7" does not match and is stored by its numeric form.
    out.number = plainDigits.match(typed).hasMatch() ? typed : studentNumberText(typed);
    // The lookup takes the raw entry number and finds it either as shown or by its numeric form.
    if (const StudentMatch found = findStudentByNumber(db, entry.number); found.rowid) {
        out.kind = AddedStudent::NumberExists;
        out.rowid = found.rowid;
        return out;
    }
    const QStringList have = db.columnNames(tbl::xscj);
    double total = 0;
    const QVariantList scores = storedScores(entry.scores, &total);
    QStringList columns{Class, Number, Name};
    QVariantList values{entry.klass.trimmed(), out.number, entry.name.trimmed()};
    // The fixed columns are passed as `skip`, so a course named 班级, 学号 or 姓名 cannot be written a
    // second time.
    courseColumns(have, courses, scores, columns, columns, values);
    if (have.contains(Total)) {
        columns << Total;
        values << total;
    }
    QStringList quoted, marks;
    for (const QString &c : columns) {
        quoted << quoteName(c);
        marks << QStringLiteral("?");
    }
    // One "?" per column binds `values` in the same order as `columns`.
    db.exec(QStringLiteral("insert into %1(%2) values(%3)")
                .arg(quoteName(tbl::xscj), quoted.join(u','), marks.join(u',')),
            values);
    // last_insert_rowid on this connection is the row just inserted.
    out.rowid = db.scalar(QStringLiteral("select last_insert_rowid()"))->toLongLong();
    return out;
}

void updateStudent(Database &db, qint64 rowid, const QString &number, const StudentEntry &entry,
                   const QStringList &courses)
{
    const QStringList have = db.columnNames(tbl::xscj);
    double total = 0;
    const QVariantList scores = storedScores(entry.scores, &total);
    QStringList columns{Number, Name, Class};
    QVariantList values{number, entry.name.trimmed(), entry.klass.trimmed()};
    courseColumns(have, courses, scores, {}, columns, values);
    if (have.contains(Total)) {
        columns << Total;
        values << total;
    }
    QStringList sets;
    for (const QString &c : columns)
        sets << quoteName(c) + QStringLiteral("=?");
    // The rowid goes last, because its "?" follows all the set placeholders.
    values << rowid;
    db.exec(QStringLiteral("update %1 set %2 where rowid=?").arg(quoteName(tbl::xscj), sets.join(u',')), values);
}

int deleteStudent(Database &db, const QString &number, const QString &name)
{
    return db.exec(QStringLiteral("delete from %1 where rtrim(%2)=? and rtrim(%3)=?")
                       .arg(quoteName(tbl::xscj), quoteName(Number), quoteName(Name)),
                   {number.trimmed(), name.trimmed()});
}

QVector<qint64> studentRowids(Database &db)
{
    QVector<qint64> out;
    // The statement is stepped one row at a time, in rowid order.
    Statement s = db.prepare(QStringLiteral("select rowid from %1 order by rowid").arg(quoteName(tbl::xscj)));
    while (s.next())
        out << s.value(0).toLongLong();
    return out;
}

QHash<QString, QVariant> readStudentRow(Database &db, qint64 rowid)
{
    QHash<QString, QVariant> out;
    const QueryResult r =
        db.query(QStringLiteral("select * from %1 where rowid=?").arg(quoteName(tbl::xscj)), {rowid});
    if (r.rows.isEmpty())
        return out;
    for (int i = r.columns.size() - 1; i >= 0; --i)  // the first of two same-named columns wins
        out.insert(r.columns[i], r.rows[0][i]);
    return out;
}

}  // namespace qv
