/*
 * Keeps the teacher table, one column per course. columnOf maps each requested course to its
 * stored column ignoring case, giving one entry per course (empty when the column is missing).
 * readRow, add and modify all pair course i, name i and column i through that list. Every write
 * runs inside a transaction, and the duplicate check of add runs inside the same transaction as
 * its insert.
 */
#include "settings/teachers.h"

#include "state/database.h"
#include "state/numbers.h"

namespace qv {

namespace {

// Name of the class column; it is quoted wherever it is used.
const QString ClassColumn = QStringLiteral("班级");

// The courses of the list that have a column in the table, with the column's
// name as stored (a column is found whatever the case of its letters).
QStringList columnOf(Database &db, const QStringList &courses)
{
    // The column list is read once, and every course is compared against this one snapshot.
    const QStringList stored = db.columnNames(tbl::teacher);
    QStringList out;
    for (const QString &c : courses) {
        QString found;
        for (const QString &s : stored)
            if (s.compare(c, Qt::CaseInsensitive) == 0) {
                found = s;
                break;
            }
        // Appended even when empty, so the result keeps the length and order of courses. Example:
        // courses {语文, Math} with columns {班级, 语文, MATH} give {语文, MATH}.
        out << found;
    }
    return out;
}

std::optional<TeacherRow> readRow(Database &db, const QString &where, const QVariantList &params,
                                  const QStringList &courses)
{
    const QStringList cols = columnOf(db, courses);
    // rowid and class sit at indexes 0 and 1; the course columns that exist follow from index 2.
    QString select = QStringLiteral("select rowid, ") + quoteName(ClassColumn);
    for (const QString &c : cols)
        if (!c.isEmpty())
            select += QStringLiteral(", ") + quoteName(c);
    // When several rows match, the one with the lowest rowid is returned.
    select += QStringLiteral(" from ") + quoteName(tbl::teacher) + where + QStringLiteral(" order by rowid limit 1");
    const QueryResult r = db.query(select, params);
    if (r.rows.isEmpty())
        return std::nullopt;
    const auto &row = r.rows.first();
    TeacherRow out;
    out.rowid = row[0].toLongLong();
    out.cls = row[1].toString();
    // k advances only for courses with a column. Example: cols {语文, "", 数学} map row[2] to
    // names[0], leave names[1] empty, and map row[3] to names[2].
    int k = 2;
    for (const QString &c : cols)
        out.names << (c.isEmpty() ? QString() : row[k++].toString());
    return out;
}

}  // namespace

QString teacherCreateSql(const QStringList &courses)
{
    QString sql = QStringLiteral("create table ") + quoteName(tbl::teacher) + QStringLiteral("(") +
                  quoteName(ClassColumn) + QStringLiteral("text(12) ");
    for (const QString &c : courses)
        sql += QStringLiteral(",") + quoteName(c) + QStringLiteral("text(8)");
    return sql + QStringLiteral(" )");
}

TeacherTableReady prepareTeacherTable(Database &db, const QStringList &courses)
{
    TeacherTableReady out;
    Database::Transaction t(db);
    if (!db.tableExists(tbl::teacher)) {
        // A new table gets a column for each given course, so no additions are needed.
        db.exec(teacherCreateSql(courses));
        out.created = true;
    } else {
        const QStringList cols = columnOf(db, courses);
        for (int i = 0; i < courses.size(); ++i) {
            // cols was read before any column was added, so a course repeated with different
            // letter case would otherwise be added twice; the added list catches it.
            if (!cols[i].isEmpty() || out.added.contains(courses[i], Qt::CaseInsensitive))
                continue;
            db.exec(QStringLiteral("alter table ") + quoteName(tbl::teacher) + QStringLiteral(" add column ") +
                    quoteName(courses[i]) + QStringLiteral(" text(8)"));
            out.added << courses[i];
        }
    }
    // The creation, or all column additions, are committed together.
    t.commit();
    return out;
}

QVector<qint64> teacherRowids(Database &db)
{
    QVector<qint64> out;
    // A missing table gives an empty list instead of a query error.
    if (!db.tableExists(tbl::teacher))
        return out;
    for (const auto &row : db.query(QStringLiteral("select rowid from ") + quoteName(tbl::teacher) +
                                    QStringLiteral(" order by rowid"))
                               .rows)
        out << row[0].toLongLong();
    return out;
}

std::optional<TeacherRow> readTeacherRow(Database &db, qint64 rowid, const QStringList &courses)
{
    if (!db.tableExists(tbl::teacher))
        return std::nullopt;
    return readRow(db, QStringLiteral(" where rowid = ?"), {rowid}, courses);
}

std::optional<TeacherRow> findTeacherRow(Database &db, const QString &cls, const QStringList &courses)
{
    if (!db.tableExists(tbl::teacher))
        return std::nullopt;
    return readRow(db, QStringLiteral(" where ") + quoteName(ClassColumn) + QStringLiteral(" = ?"), {cls}, courses);
}

QString teacherInputProblem(const QString &cls, const QStringList &courses, const QStringList &names)
{
    if (textWidth(cls.trimmed()) > TeacherClassWidth)
        return QStringLiteral("班级“%1”太长了，最多只能有%2个字。").arg(cls.trimmed()).arg(TeacherClassWidth);
    // Stops at the shorter list; the class is checked first, and only the first name that is too
    // long is reported.
    for (int i = 0; i < courses.size() && i < names.size(); ++i) {
        const QString n = names[i].trimmed();
        if (textWidth(n) > TeacherNameWidth)
            return QStringLiteral("“%1”的任课教师姓名“%2”太长了，最多只能有%3个字。")
                .arg(courses[i], n)
                .arg(TeacherNameWidth);
    }
    return {};
}

bool addTeacherRow(Database &db, const QString &cls, const QStringList &courses, const QStringList &names)
{
    const QString c = cls.trimmed();
    Database::Transaction t(db);
    // When the class already exists it returns before commit, so nothing is written.
    if (findTeacherRow(db, c, courses))
        return false;
    const QStringList cols = columnOf(db, courses);
    QString names_ = quoteName(ClassColumn), marks = QStringLiteral("?");
    QVariantList values{c};
    // The names are indexed by course position, not by column count, so a course without a column
    // drops its name rather than shifting the later names. A missing name is stored as an empty
    // text.
    for (int i = 0; i < cols.size(); ++i) {
        if (cols[i].isEmpty())
            continue;
        names_ += QStringLiteral(", ") + quoteName(cols[i]);
        marks += QStringLiteral(", ?");
        values << (i < names.size() ? names[i].trimmed() : QString());
    }
    db.exec(QStringLiteral("insert into ") + quoteName(tbl::teacher) + QStringLiteral("(") + names_ +
                QStringLiteral(") values(") + marks + QStringLiteral(")"),
            values);
    t.commit();
    return true;
}

TeacherModifyResult modifyTeacherRow(Database &db, const QString &cls, const QStringList &courses,
                                     const QStringList &names)
{
    const QString c = cls.trimmed();
    // Checked before the transaction so a missing table is reported as an outcome, not as a query
    // error.
    if (!db.tableExists(tbl::teacher))
        return {TeacherModify::NoTable, {}};
    Database::Transaction t(db);
    const std::optional<TeacherRow> row = findTeacherRow(db, c, courses);
    if (!row)
        return {TeacherModify::NoRow, {}};
    const QStringList cols = columnOf(db, courses);
    // Any course without a column refuses the whole change and reports the first one. Add skips
    // such courses instead.
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].isEmpty())
            return {TeacherModify::NoColumn, courses[i]};
    QString set = quoteName(ClassColumn) + QStringLiteral(" = ?");
    QVariantList values{c};
    for (int i = 0; i < cols.size(); ++i) {
        set += QStringLiteral(", ") + quoteName(cols[i]) + QStringLiteral(" = ?");
        values << (i < names.size() ? names[i].trimmed() : QString());
    }
    // The rowid is bound last to match the where placeholder, which follows every set placeholder.
    values << row->rowid;
    // Only the row found above is updated, even when other rows share the class.
    db.exec(QStringLiteral("update ") + quoteName(tbl::teacher) + QStringLiteral(" set ") + set +
                QStringLiteral(" where rowid = ?"),
            values);
    t.commit();
    return {};
}

int deleteTeacherRows(Database &db, const QString &cls)
{
    if (!db.tableExists(tbl::teacher))
        return 0;
    Database::Transaction t(db);
    // Removes every row with the trimmed class; exec's result is the count returned.
    const int n = db.exec(QStringLiteral("delete from ") + quoteName(tbl::teacher) + QStringLiteral(" where ") +
                              quoteName(ClassColumn) + QStringLiteral(" = ?"),
                          {cls.trimmed()});
    t.commit();
    return n;
}

}  // namespace qv
