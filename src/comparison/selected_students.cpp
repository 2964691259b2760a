/*
 * Collects a few students of the current examination into tempcjdb and charts them side by side.
 * pickStudent checks the typed number and that 级名次 exists, then has ensurePickedTable fit tempcjdb
 * to the course list. It finds the student's row with rankRowOf, refuses a number already kept,
 * and copies the row across column by column. removePicked and clearPicked delete by the kept
 * number or delete everything. pickedChart reads the table back in rowid order and refuses it when
 * its columns no longer equal pickedColumns.
 */
#include "comparison/selected_students.h"

#include "analysis/rank_tables.h"
#include "state/database.h"
#include "state/numbers.h"
#include "state/schema.h"

namespace qv {

using picked::Table;

namespace {

const QString Number = QStringLiteral("学号");
const QString Name = QStringLiteral("姓名");
const QString Klass = QStringLiteral("班级");
const QString Total = QStringLiteral("总分");

// The rowid of the student's row of 级名次: the number as typed first, then
// its numeric form, then a stored number whose numeric form it is ("007"
// for 7). 0 when none. A statistic row (学号 ******) is never a student.
qint64 rankRowOf(Database &db, const QString &typed)
{
    const QString shown = typed.trimmed();
    const QString rank = quoteName(analysis::GradeRankTable);
    // Only the first matching row in rowid order counts; the trim test keeps a statistic row out
    // even when the typed text is StatMark itself.
    auto first = [&](const QString &number) -> qint64 {
        const auto id = db.scalar(QStringLiteral("select rowid from %1 where %2=? and trim(%2)<>? order by rowid limit 1")
                                      .arg(rank, quoteName(Number)),
                                  {number, StatMark});
        return id ? id->toLongLong() : 0;
    };
    // The trimmed text as typed is tried first, so typing "007" finds a stored "007" before any
    // numeric matching.
    if (const qint64 id = first(shown))
        return id;
    if (!isNumeric(shown))
        return 0;
    // The second lookup uses the numeric form ("007" gives "7") and is skipped when that form is
    // the text already tried.
    const QString numeric = studentNumberText(shown);
    if (numeric != shown)
        if (const qint64 id = first(numeric))
            return id;
    // The last resort scans every row and compares numeric forms, which catches a stored "007" for
    // a typed "7" that no SQL equality would match.
    Statement s = db.prepare(QStringLiteral("select rowid,%1 from %2 order by rowid").arg(quoteName(Number), rank));
    while (s.next()) {
        const QString stored = s.columnText(1).trimmed();
        if (stored != StatMark && isNumeric(stored) && studentNumberText(stored) == numeric)
            return s.columnInt64(0);
    }
    return 0;
}

}  // namespace

// The order matters: ensurePickedTable and pickedChart compare this list to the table's columns
// with ==, so it must follow pickedTableSql column for column.
QStringList pickedColumns(const QStringList &courses)
{
    QStringList out{Number, Name, Klass};
    out << courses;
    out << Total << analysis::GradeRankColumn;
    return out;
}

QString pickedTableSql(const QStringList &courses)
{
    QString sql = QStringLiteral("create table %1(%2 text(20),%3 text(10),%4 text(12),")
                      .arg(quoteName(Table), quoteName(Number), quoteName(Name), quoteName(Klass));
    for (const QString &c : courses)
        sql += quoteName(c) + QStringLiteral(" single,");
    return sql + quoteName(Total) + QStringLiteral(" single,") + quoteName(analysis::GradeRankColumn) +
           QStringLiteral(" single)");
}

// Returns false only when the table already has exactly these columns in this order. Any other
// layout is dropped and made again inside a transaction, which loses the students picked before.
bool ensurePickedTable(Database &db, const QStringList &courses)
{
    if (db.tableExists(Table)) {
        if (db.columnNames(Table) == pickedColumns(courses))
            return false;
        Database::Transaction t(db);
        db.dropTable(Table);
        db.exec(pickedTableSql(courses));
        t.commit();
        return true;
    }
    db.exec(pickedTableSql(courses));
    return true;
}

// For example, "  00123 " gives "123" and "A12" stays "A12". pickStudent stores this form and
// removePicked deletes by it, so both find the same row.
QString pickedNumber(const QString &typed)
{
    const QString t = typed.trimmed();
    return isNumeric(t) ? studentNumberText(t) : t;
}

PickResult pickStudent(Database &db, const QStringList &courses, const QString &typed)
{
    PickResult r;
    // The number is set before the checks because the NotFound and Duplicate messages show it.
    r.number = pickedNumber(typed);
    if (typed.trimmed().isEmpty()) {
        r.problem = PickProblem::EmptyNumber;
        return r;
    }
    try {
        if (!db.tableExists(analysis::GradeRankTable)) {
            r.problem = PickProblem::NoRankTable;
            return r;
        }
        // This runs on every pick, so a changed course list empties tempcjdb before this student
        // goes in.
        ensurePickedTable(db, courses);
        const qint64 row = rankRowOf(db, typed);
        if (!row) {
            r.problem = PickProblem::NotFound;
            return r;
        }
        if (db.scalar(QStringLiteral("select 1 from %1 where %2=? limit 1").arg(quoteName(Table), quoteName(Number)),
                      {r.number})) {
            r.problem = PickProblem::Duplicate;
            return r;
        }
        // The student's values by column name; a course the analysis did not
        // rank yet stays blank.
        const QStringList have = db.columnNames(analysis::GradeRankTable);
        QStringList targets, sources;
        // mid(1) skips 学号, which is bound as the kept number rather than copied, so tempcjdb holds
        // the numeric form and not the text stored in 级名次.
        for (const QString &c : pickedColumns(courses).mid(1)) {
            targets << quoteName(c);
            sources << (have.contains(c) ? quoteName(c) : QStringLiteral("null"));
        }
        db.exec(QStringLiteral("insert into %1(%2,%3) select ?,%4 from %5 where rowid=?")
                    .arg(quoteName(Table), quoteName(Number), targets.join(QLatin1Char(',')), sources.join(QLatin1Char(',')),
                         quoteName(analysis::GradeRankTable)),
                {r.number, row});
    } catch (const DbError &e) {
        r.problem = PickProblem::Database;
        r.error = e.text();
    }
    return r;
}

QString pickProblemText(const PickResult &r)
{
    switch (r.problem) {
    case PickProblem::None:
        return {};
    case PickProblem::EmptyNumber:
        return QStringLiteral("学号都没有，怎么查？！");
    case PickProblem::NoRankTable:
        return QStringLiteral("成绩库中没有“级名次”表！请确定成绩是否进行过分析。如果没有分析过，就请使用“成绩分析页面”的"
                              "“生成统计表”功能后，再行使用本功能。");
    case PickProblem::NotFound:
        return QStringLiteral("本次成绩中没有找到学号为 ") + r.number + QStringLiteral(" 的学生！请确定学号是否正确。");
    case PickProblem::Duplicate:
        return QStringLiteral("选定学生成绩对比表中已经有学号为") + r.number +
               QStringLiteral("的这个学生！请不要重复输入，或确定是否学号搞错。");
    case PickProblem::Database:
        return r.error;
    }
    return {};
}

int removePicked(Database &db, const QString &typed)
{
    if (!db.tableExists(Table))
        return 0;
    // Returns exec's count of deleted rows; a missing table counts as zero.
    return db.exec(QStringLiteral("delete from %1 where %2=?").arg(quoteName(Table), quoteName(Number)),
                   {pickedNumber(typed)});
}

void clearPicked(Database &db)
{
    if (db.tableExists(Table))
        db.exec(QStringLiteral("delete from %1").arg(quoteName(Table)));
}

ChartData pickedChart(Database &db, const QStringList &courses, bool total, bool gradeRank, PickedChartProblem *problem)
{
    ChartData chart;
    auto tell = [&](PickedChartProblem p) {
        if (problem)
            *problem = p;
    };
    // The caller's problem is reset first, so an old value never survives a successful call.
    tell(PickedChartProblem::None);
    if (!db.tableExists(Table)) {
        tell(PickedChartProblem::Missing);
        return chart;
    }
    if (db.columnNames(Table) != pickedColumns(courses)) {
        tell(PickedChartProblem::Stale);
        return chart;
    }
    // The labels are the courses, then 总分 and 级名次 when asked for. The select puts 姓名 first, so
    // value i of a row is read from column 1 + i.
    chart.columnLabels = courses;
    if (total)
        chart.columnLabels << Total;
    if (gradeRank)
        chart.columnLabels << analysis::GradeRankColumn;
    QString columns = quoteName(Name);
    for (const QString &c : chart.columnLabels)
        columns += QLatin1Char(',') + quoteName(c);
    Statement s = db.prepare(QStringLiteral("select %1 from %2 order by rowid").arg(columns, quoteName(Table)));
    while (s.next()) {
        chart.rowLabels << s.columnText(0);
        QVector<double> row;
        for (int i = 0; i < chart.columnLabels.size(); ++i)
            row << s.columnDouble(1 + i);
        chart.values << row;
    }
    // Empty is told only after reading, so the column labels are already set in the returned
    // chart.
    if (chart.rowLabels.isEmpty()) {
        tell(PickedChartProblem::Empty);
        return chart;
    }
    // For example, three rows give the title "3个学生的成绩对比图".
    chart.title = QString::number(chart.rowLabels.size()) + QStringLiteral("个学生的成绩对比图  ");
    return chart;
}

QString pickedChartProblemText(PickedChartProblem problem)
{
    switch (problem) {
    case PickedChartProblem::None:
        return {};
    case PickedChartProblem::Missing:
        return QStringLiteral("选定学生的成绩对比表不存在，请先点击上边的“选定学生”，确认无误后再“生成对比图”！");
    case PickedChartProblem::Empty:
        return QStringLiteral("选定学生的成绩对比表中，还没选定学生，请先点击上边的“选定”，确认无误后再“生成对比图”！");
    case PickedChartProblem::Stale:
        return QStringLiteral("科目设置已经改变，选定学生的成绩对比表还是按原来的科目生成的！\n"
                              "请重新“选定”要对比的学生，确认无误后再“生成对比图”！");
    }
    return {};
}

}  // namespace qv
