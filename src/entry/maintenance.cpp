/*
 * Each command reads the xscj rows it needs in rowid order and finishes that read before its first
 * update, all inside one transaction. gradeCourseColumns narrows the course list to the columns
 * xscj really has for refreshTotals and clearGrades. classFromNumber serves refreshClasses, and
 * derivedTables names what dropDerivedTables removes.
 */
#include "entry/maintenance.h"

#include "analysis/grade_checks.h"

#include "state/database.h"
#include "state/global_state.h"
#include "state/decimal.h"
#include "state/numbers.h"
#include "state/schema.h"

#include <cmath>

namespace qv {

namespace {
const QString Total = QStringLiteral("总分");

}  // namespace

// Every row is checked and collected before any update, so a refused score in the last row leaves
// all rows unwritten. Example: 80, Null, 75.5 are written as 80, 0, 75.5 with 总分 155.5. With
// blanksStay the Null stays Null and 总分 is still 155.5.
int refreshTotals(Database &db, const QStringList &courses, bool blanksStay)
{
    // A course list that disagrees with xscj (a course twice, one named 总分,
    // one without its column) would write wrong totals: refused first.
    checkCourseList(db, courses);
    // Duplicates and courses without a column drop out here, so the select, the set list and the
    // bound values all follow this one list.
    const QStringList cols = gradeCourseColumns(db, courses);
    const bool hasTotal = db.hasColumn(tbl::xscj, Total);
    constexpr int First = 3;  // rowid, 学号, 姓名, then the courses
    QStringList select{QStringLiteral("rowid"), quoteName(QStringLiteral("学号")), quoteName(QStringLiteral("姓名"))};
    QStringList sets;
    for (const QString &c : cols) {
        select << quoteName(c);
        sets << quoteName(c) + QStringLiteral("=?");
    }
    // 总分 comes after the courses, matching the total appended after the course values in each row;
    // rowid is bound after both.
    if (hasTotal)
        sets << quoteName(Total) + QStringLiteral("=?");

    Database::Transaction t(db);
    QVector<qint64> ids;
    QVector<QVariantList> values;
    {
        Statement read = db.prepare(QStringLiteral("select %1 from `xscj` order by rowid").arg(select.join(u',')));
        while (read.next()) {
            ids << read.value(0).toLongLong();
            QVariantList row;
            ScoreSum total;
            for (int i = 0; i < cols.size(); ++i) {
                const QVariant stored = read.value(First + i);
                QVariant v = stored;
                if (v.isNull())
                    v = 0.0;
                // A text score is also tested on its text by valOverflows; either test failing
                // throws, naming 学号, 姓名, the course and the value.
                const bool text = v.typeId() == QMetaType::QString;
                if ((text && valOverflows(v.toString())) || !fitsSingle(valueOf(v)))
                    throw text ? DbError(0, unfitScoreText(read.value(1).toString(), read.value(2).toString(),
                                                           cols[i], v.toString()))
                               : DbError(0, unfitScoreText(read.value(1).toString(), read.value(2).toString(),
                                                           cols[i], valueOf(v)));
                total.add(valueOf(v));
                row << (blanksStay && stored.isNull() ? stored : v);
            }
            // Each score can fit single precision while their sum does not; such a sum refuses the
            // whole run.
            if (!std::isfinite(total.single()))
                throw DbError(0, unfitTotalText(read.value(1).toString(), read.value(2).toString()));
            if (hasTotal)
                row << total.single();
            values << row;
        }
    }
    if (!sets.isEmpty()) {
        Statement write = db.prepare(QStringLiteral("update `xscj` set %1 where rowid=?").arg(sets.join(u',')));
        for (int r = 0; r < ids.size(); ++r) {
            QVariantList p = values[r];
            p << ids[r];
            write.run(p);
        }
    }
    t.commit();
    return int(ids.size());
}

QStringList gradeCourseColumns(Database &db, const QStringList &courses)
{
    const QStringList have = db.columnNames(tbl::xscj);
    QStringList out;
    for (const QString &c : courses)
        if (have.contains(c) && !out.contains(c))
            out << c;
    return out;
}


// Example: number 1205031 with start 3 and width 2 takes "05", read as 5. A start or width below 1
// gives 0 without reading the number.
qint64 classFromNumber(const QString &number, int width, int start)
{
    if (start < 1 || width < 1)
        return 0;
    const QString s = number.mid(start - 1, width);  // empty when start lies beyond the end
    return roundHalfEven(val(s));
}

// A missing xscj throws before the transaction begins. Because the commit follows the loop, the
// rows written before a Null 学号 break are kept.
ClassRefresh refreshClasses(Database &db, int width, int start)
{
    ClassRefresh out;
    if (!db.tableExists(tbl::xscj))
        throw DbError(dberr::TableMissing, QStringLiteral("找不到输入表或查询“xscj”。请确定它存在并且名称拼写正确。"));
    Database::Transaction t(db);
    QVector<qint64> ids;
    QVector<QVariant> numbers;
    {
        Statement read = db.prepare(QStringLiteral("select rowid, %1 from `xscj` order by rowid").arg(quoteName(QStringLiteral("学号"))));
        while (read.next()) {
            ids << read.value(0).toLongLong();
            numbers << read.value(1);
        }
    }
    Statement write = db.prepare(QStringLiteral("update `xscj` set %1=? where rowid=?").arg(quoteName(QStringLiteral("班级"))));
    for (int r = 0; r < ids.size(); ++r) {
        if (numbers[r].isNull()) {
            out.stoppedAtNullNumber = true;
            break;
        }
        // A 学号 stored as a number is turned into text by numberText; a text one is trimmed before
        // characters are counted from start.
        const QString number = numbers[r].typeId() == QMetaType::Double ? numberText(numbers[r].toDouble())
                                                                         : numbers[r].toString().trimmed();
        write.run({QString::number(classFromNumber(number, width, start)), ids[r]});
        ++out.rowsChanged;
    }
    t.commit();
    return out;
}

QStringList derivedTables(const QStringList &courses)
{
    QStringList out{QStringLiteral("级名次"), QStringLiteral("各班情况对比"), QStringLiteral("各班情况对比2")};
    for (const QString &c : courses)
        out << c + QStringLiteral("单科成绩排名");
    for (int n = 1; n <= MaxClasses; ++n)
        out << QString::number(n) << QString::number(n) + QStringLiteral("班位置分");
    out << QStringLiteral("tempfind") << QStringLiteral("tempxscj") << QStringLiteral("tempcjdb")
        << QStringLiteral("tempmcddb") << QStringLiteral("位置分") << QStringLiteral("位置分2")
        << QStringLiteral("位置分3") << QStringLiteral("位置分对比") << QStringLiteral("空成绩单")
        << QStringLiteral("考场考号信息") << QStringLiteral("tempkcjd");
    return out;
}

// Each table is tried on its own: a DbError is caught and the loop goes on, so one table in use
// does not keep the others.
QStringList dropDerivedTables(Database &db, const QStringList &courses, QStringList *left)
{
    QStringList dropped;
    for (const QString &name : derivedTables(courses)) {
        try {
            if (db.dropTableIfExists(name))
                dropped << name;
        } catch (const DbError &) {
            // In use: left where it is.
            if (left)
                *left << name;
        }
    }
    return dropped;
}

// The derived tables are dropped in the same transaction with no left list, so a table that cannot
// be dropped stays unreported. With no score column and no 总分 the count is 0, but the tables are
// still dropped.
int clearGrades(Database &db, const QStringList &courses)
{
    QStringList sets;
    for (const QString &c : gradeCourseColumns(db, courses))
        sets << quoteName(c) + QStringLiteral("=null");
    if (db.hasColumn(tbl::xscj, Total))
        sets << quoteName(Total) + QStringLiteral("=null");
    Database::Transaction t(db);
    int rows = 0;
    if (!sets.isEmpty())
        rows = db.exec(QStringLiteral("update `xscj` set %1").arg(sets.join(u',')));
    dropDerivedTables(db, courses);
    t.commit();
    return rows;
}

}  // namespace qv
