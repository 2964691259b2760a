/*
 * Builds the 临界生 table. buildBorderline reads the course table and every row of 级名次, skipping rows
 * marked StatMark. For each student it keeps the shown total, whether a rank is present, the class
 * and the two courses with the lowest score ÷ full marks. The line is either the given score or
 * the total at the asked place in rank order, and lineRank is one more than the number of totals
 * above it. Students ranked within band places of lineRank become rows and are counted above or
 * below per class and for the grade. The table is then replaced in one transaction.
 */
#include "comparison/borderline.h"

#include "analysis/rank_tables.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/numbers.h"
#include "state/schema.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace qv::borderline {

namespace {

// Column names read from 级名次 and written to 临界生. The rank column uses the rank table's own name.
const QString NumberColumn = QStringLiteral("学号");
const QString NameColumn = QStringLiteral("姓名");
const QString ClassColumn = QStringLiteral("班级");
const QString TotalColumn = QStringLiteral("总分");
const QString RankColumn = analysis::GradeRankColumn;

// A stored score or total as the decimal it is shown as (471.6, not the
// single 471.600006); blank is 0.
double decimalOf(const QVariant &v) { return val(shownText(v)); }

// One student row of 级名次. klass 0 means the row counts only toward the grade. A row with ranked
// false, from a blank 级名次, never becomes a table row and is never a place for the line.
struct Read {
    Student s;
    int klass = 0;    // by the class rule, 0 outside 1 .. 30
    double total = 0; // decimal
    bool ranked = false;
};

// The two courses of lowest rate; equal rates keep the course order.
QStringList weakestOf(const QVector<QPair<QString, double>> &rates)
{
    QVector<int> order(rates.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    // Rates computed from decimals may differ in the last bit only: those count as equal.
    const auto less = [&](int a, int b) {
        const double x = rates[a].second, y = rates[b].second;
        return x < y && std::fabs(x - y) > 1e-12 * std::max(1.0, std::fabs(y));
    };
    std::stable_sort(order.begin(), order.end(), less);
    QStringList out;
    for (int i = 0; i < order.size() && i < 2; ++i)
        out << rates[order[i]].first;
    return out;
}

}  // namespace

QStringList columns()
{
    return {NumberColumn, NameColumn, ClassColumn, TotalColumn, RankColumn, DistanceColumn, WeakColumn};
}

QString weakText(const QStringList &courses) { return courses.join(QStringLiteral("、")); }

Result buildBorderline(Database &db, const Line &line)
{
    Result r;
    if (line.band < 0) {
        r.problem = Problem::BadBand;
        return r;
    }
    try {
        if (!db.tableExists(analysis::GradeRankTable)) {
            r.problem = Problem::NoRankTable;
            return r;
        }
        const QVector<CourseRecord> courses = readCourseTable(db);
        // The rows are read in rowid order, which is the order the students are written in.
        const QueryResult q =
            db.query(QStringLiteral("select * from %1 order by rowid").arg(quoteName(analysis::GradeRankTable)));
        const int xh = q.columnIndex(NumberColumn), xm = q.columnIndex(NameColumn), bj = q.columnIndex(ClassColumn);
        const int zf = q.columnIndex(TotalColumn), mc = q.columnIndex(RankColumn);
        // 学号, 总分 and 级名次 are required, while 姓名 and 班级 fall back to blank. The throw is caught
        // below and reported as Problem::Database.
        if (xh < 0 || zf < 0 || mc < 0)
            throw DbError(dberr::FieldMissing, QStringLiteral("“级名次”表缺少学号、总分或级名次栏。"));
        // The courses with full marks that 级名次 holds, and their columns.
        QVector<QPair<int, const CourseRecord *>> rated;
        for (const CourseRecord &c : courses) {
            const int at = q.columnIndex(c.name);
            // A course absent from 级名次, or with no positive full marks, gets no rate. This also
            // avoids dividing by zero.
            if (at >= 0 && c.full > 0)
                rated.push_back({at, &c});
        }

        QVector<Read> students;
        std::map<int, Count> classes;
        for (const QVector<QVariant> &row : q.rows) {
            Read x;
            x.s.number = shownText(row[xh]).trimmed();
            if (x.s.number == StatMark)
                continue;
            x.s.name = xm >= 0 ? shownText(row[xm]).trimmed() : QString();
            x.s.klass = bj >= 0 ? row[bj] : QVariant();
            x.s.total = row[zf];
            x.total = decimalOf(row[zf]);
            const QString rankText = shownText(row[mc]).trimmed();
            x.ranked = !rankText.isEmpty();
            x.s.rank = val(rankText);
            const int k = classOf(x.s.klass);
            // A class number outside 1..MaxClasses becomes 0. Every class seen here gets a map
            // entry, so it appears in counts even with no student near the line.
            x.klass = k >= 1 && k <= MaxClasses ? k : 0;
            if (x.klass > 0)
                classes[x.klass].klass = x.klass;
            QVector<QPair<QString, double>> rates;
            for (const auto &[at, c] : rated)
                rates.push_back({c->name, decimalOf(row[at]) / c->full});
            x.s.weak = weakestOf(rates);
            students.push_back(x);
        }
        r.students = int(students.size());
        if (students.isEmpty()) {
            r.problem = Problem::NoStudents;
            return r;
        }

        if (line.byRank) {
            QVector<int> byRank;
            for (int i = 0; i < students.size(); ++i)
                if (students[i].ranked)
                    byRank << i;
            // Only ranked students are sorted by rank, and ties keep table order. Place N is index
            // N-1. With ranks 1, 2, 2, 4 and N = 3, the second student ranked 2 supplies the line.
            std::stable_sort(byRank.begin(), byRank.end(),
                             [&](int a, int b) { return students[a].s.rank < students[b].s.rank; });
            if (line.rank < 1 || line.rank > byRank.size()) {
                r.problem = Problem::RankBeyond;
                return r;
            }
            r.line = students[byRank[line.rank - 1]].total;
        } else {
            r.line = line.score;
        }
        // With totals 600, 580, 580, 550 and a line of 580, lineRank is 2.
        r.lineRank = 1;
        for (const Read &x : students)
            if (x.total > r.line)
                ++r.lineRank;

        Count grade;
        for (const Read &x : students) {
            // The band is inclusive. With lineRank 2 and band 10, ranks up to 12 are kept.
            if (!x.ranked || std::fabs(x.s.rank - r.lineRank) > line.band)
                continue;
            Student s = x.s;
            s.distance = round2(x.total - r.line);
            r.rows << s;
            // A total equal to the line counts as above, with distance 0.
            const bool above = x.total >= r.line;
            // The grade is always counted, and the class only when klass > 0.
            for (Count *c : {&grade, x.klass > 0 ? &classes[x.klass] : nullptr}) {
                if (!c)
                    continue;
                ++(above ? c->above : c->below);
            }
        }
        // std::map iterates in ascending class order, and the grade's count goes last.
        for (const auto &[k, c] : classes)
            r.counts << c;
        r.counts << grade;

        // The drop, create and inserts commit only at t.commit(). An exception skips the commit,
        // so the old table is not replaced.
        Database::Transaction t(db);
        db.dropTableIfExists(Table);
        db.exec(QStringLiteral("create table %1(%2 text(20),%3 text(10),%4 text(12),%5 single,%6 single,%7 single,"
                               "%8 text(60))")
                    .arg(quoteName(Table), quoteName(NumberColumn), quoteName(NameColumn), quoteName(ClassColumn),
                         quoteName(TotalColumn), quoteName(RankColumn), quoteName(DistanceColumn),
                         quoteName(WeakColumn)));
        Statement insert = db.prepare(QStringLiteral("insert into %1 values(?,?,?,?,?,?,?)").arg(quoteName(Table)));
        for (const Student &s : r.rows)
            insert.run({s.number, s.name, s.klass, s.total, s.rank, s.distance, weakText(s.weak)});
        for (const Count &c : r.counts) {
            const QString scope = c.klass > 0 ? QString::number(c.klass) : GradeScope;
            // Each count becomes two rows with StatMark as 学号 and the class number or 全年级 as 班级.
            // The count is stored in 总分.
            insert.run({StatMark, AboveRow, scope, c.above, QVariant(), QVariant(), QVariant()});
            insert.run({StatMark, BelowRow, scope, c.below, QVariant(), QVariant(), QVariant()});
        }
        t.commit();
    } catch (const DbError &e) {
        r.problem = Problem::Database;
        r.error = e.text();
        r.errorNumber = e.number();
        // After a database error, no partial rows or counts are returned.
        r.rows.clear();
        r.counts.clear();
    }
    return r;
}

// Messages exist only for problems the user can correct. None and Database give an empty string.
QString problemText(const Result &result, const Line &line)
{
    switch (result.problem) {
    case Problem::NoRankTable:
        return QStringLiteral("成绩库中没有“级名次”表！请确定成绩是否进行过分析。如果没有分析过，"
                              "就请使用“成绩分析页面”的“生成统计表”功能后，再行使用本功能。");
    case Problem::NoStudents:
        return QStringLiteral("“级名次”表中没有学生，请先录入成绩并“生成统计表”。");
    case Problem::RankBeyond:
        return QStringLiteral("全年级只有 %1 名学生，没有第 %2 名。请输入 1 到 %1 之间的名次。")
            .arg(QString::number(result.students), QString::number(line.rank));
    case Problem::BadBand:
        return QStringLiteral("上下的名次数不能是负数。");
    default:
        return {};
    }
}

TableQuery view(int klass)
{
    TableQuery q(Table);
    // A klass of 0 applies no filter, so the whole table is shown.
    if (klass > 0)
        q.where(ClassColumn, TableQuery::Match::Class, klass);
    return q;
}

}  // namespace qv::borderline
