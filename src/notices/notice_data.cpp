// What the notices of a class hold: the rows of the class analysis table
// and/or the per-class position table, as the texts printed.
#include "notices/notices.h"

#include "analysis/rank_tables.h"
#include "positions/positions.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/numbers.h"
#include "state/schema.h"

#include <QMetaType>
#include <QVariant>

#include <vector>

namespace qv::notices {

namespace {

using positions::ClassRankColumn;
using positions::RankColumn;
using positions::TotalColumn;


// The rows of a table in table order, up to its first statistic row.
struct TableRows {
    // q holds every row of the table; students counts the leading rows that are students.
    QueryResult q;
    int students = 0;  // rows before the first statistic row

    // A column the table lacks gives an empty text, so that item prints blank instead of failing.
    QString text(int row, const QString &column) const
    {
        const int c = q.columnIndex(column);
        return c < 0 ? QString() : shownText(q.rows[row].value(c));
    }
};

// Counts rows in rowid order until the first whose 学号 shows as StatMark; a table without a 学号
// column counts every row as a student. Example: 40 students followed by statistic rows give
// students = 40.
TableRows readRows(Database &db, const QString &table)
{
    TableRows t;
    t.q = db.query(QStringLiteral("select * from %1 order by rowid").arg(quoteName(table)));
    const int number = t.q.columnIndex(QStringLiteral("学号"));
    while (t.students < t.q.size() && !(number >= 0 && shownText(t.q.rows[t.students].value(number)) == StatMark))
        ++t.students;
    return t;
}

const QString Number = QStringLiteral("学号");
const QString Name = QStringLiteral("姓名");
const QString Klass = QStringLiteral("班级");

void identity(NoticeStudent &s, const TableRows &t, int row)
{
    s.number = t.text(row, Number);
    s.name = t.text(row, Name);
    s.klass = t.text(row, Klass);
}

// The course columns of a per-class position table: every column but the
// student's identity, the total and the ranks.
QStringList positionCourses(const QStringList &columns)
{
    // Anything not in this list is taken as a course, in the table's column order.
    static const QStringList other{Number, Name, Klass, TotalColumn, RankColumn, ClassRankColumn};
    QStringList out;
    for (const QString &c : columns)
        if (!other.contains(c))
            out << c;
    return out;
}

}  // namespace

// An empty choice, or a class outside 1..MaxClasses, gives 0, which callers treat as no class
// chosen.
int noticeClass(const QString &choice)
{
    const QString t = choice.trimmed();
    if (t.isEmpty())
        return 0;
    const int c = classOf(t);
    return c >= 1 && c <= MaxClasses ? c : 0;
}

LoadResult loadNotices(Database &db, int classNumber, Content content)
{
    LoadResult r;
    r.data.classNumber = classNumber;
    r.data.content = content;
    if (classNumber < 1 || classNumber > MaxClasses) {
        r.problem = Problem::NoClass;
        return r;
    }
    const QString classTable = classTableName(classNumber);
    const QString positionTable = classPositionTableName(classNumber);
    try {
        // Each content needs its own tables; both content kinds that use positions report
        // PositionMissing, even when the class table is the one missing.
        switch (content) {
        case Content::Real:
            if (!db.tableExists(classTable)) {
                r.problem = Problem::RealMissing;
                return r;
            }
            break;
        case Content::RealAndPosition:
            if (!db.tableExists(classTable) || !db.tableExists(positionTable)) {
                r.problem = Problem::PositionMissing;
                return r;
            }
            break;
        case Content::Position:
            if (!db.tableExists(positionTable)) {
                r.problem = Problem::PositionMissing;
                return r;
            }
            break;
        }

        // Position-only notices are built entirely from the position table: identity, ranks,
        // course scores and total.
        if (content == Content::Position) {
            const TableRows p = readRows(db, positionTable);
            r.data.courses = positionCourses(p.q.columns);
            for (int i = 0; i < p.students; ++i) {
                NoticeStudent s;
                identity(s, p, i);
                s.classRank = p.text(i, ClassRankColumn);
                s.gradeRank = p.text(i, RankColumn);
                for (const QString &c : r.data.courses)
                    s.scores << p.text(i, c);
                s.total = p.text(i, TotalColumn);
                r.data.students << s;
            }
            return r;
        }

        r.data.courses = readCourseNames(db);
        const TableRows t = readRows(db, classTable);
        TableRows p;
        std::vector<bool> used;
        if (content == Content::RealAndPosition) {
            p = readRows(db, positionTable);
            used.assign(size_t(p.students), false);
        }
        for (int i = 0; i < t.students; ++i) {
            NoticeStudent s;
            identity(s, t, i);
            for (const QString &c : r.data.courses)
                s.scores << t.text(i, c);
            s.total = t.text(i, QStringLiteral("总分"));
            // With real content the ranks come from the class table; otherwise they come from the
            // matched position row, so an unmatched student keeps empty ranks and hasPositionRow
            // false.
            if (content == Content::Real) {
                s.classRank = t.text(i, QStringLiteral("班名次"));
                s.gradeRank = t.text(i, QStringLiteral("级名次"));
            } else {
                // Students sharing a 学号 each keep their own row: the first
                // unused row with the same 学号 and 姓名, else the same 学号.
                int match = -1;
                // Example: two position rows share 学号 05 for A and B; student B takes B's row in
                // pass 0. If B's name was changed, pass 1 takes the first unused row with 05.
                for (int pass = 0; pass < 2 && match < 0; ++pass)
                    for (int k = 0; k < p.students; ++k)
                        if (!used[size_t(k)] && p.text(k, Number) == s.number &&
                            (pass == 1 || p.text(k, Name) == s.name)) {
                            match = k;
                            break;
                        }
                if (match >= 0) {
                    used[size_t(match)] = true;
                    s.hasPositionRow = true;
                    for (const QString &c : r.data.courses)
                        s.positionScores << p.text(match, c);
                    s.positionTotal = p.text(match, TotalColumn);
                    s.classRank = p.text(match, ClassRankColumn);
                    s.gradeRank = p.text(match, RankColumn);
                }
            }
            r.data.students << s;
        }
    } catch (const DbError &e) {
        // The whole result is reset, so no partly read students reach the caller.
        r = LoadResult{};
        r.data.classNumber = classNumber;
        r.data.content = content;
        r.problem = Problem::Database;
        r.error = e.description();
    }
    return r;
}

// An exact match of the trimmed text wins; only when none matches is a numeric entry compared with
// numeric 学号 through studentNumberText. Empty input gives -1.
int findStudent(const NoticeClass &data, const QString &typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return -1;
    for (int i = 0; i < data.students.size(); ++i)
        if (data.students[i].number == t)
            return i;
    if (!isNumeric(t))
        return -1;
    const QString n = studentNumberText(t);
    for (int i = 0; i < data.students.size(); ++i)
        if (isNumeric(data.students[i].number) && studentNumberText(data.students[i].number) == n)
            return i;
    return -1;
}

QString problemText(Problem problem)
{
    switch (problem) {
    case Problem::None:
        return {};
    case Problem::NoClass:
        return QStringLiteral("请选定正确的班级。");
    case Problem::RealMissing:
        return QStringLiteral("我需要的表不存在，无法打印！请先在“成绩分析”页面点击“生成统计表”，便可自动生成我要的表格！");
    case Problem::PositionMissing:
        return QStringLiteral("我需要的位置分分析表不存在，无法打印！请先在“成绩分析”--->点击“生成统计表”；\n"
                              "然后再进入“位置分分析”--->点击“生成统计表”，便可自动生成我要的表格！");
    case Problem::Database:
        return QStringLiteral("无法读取成绩通知单需要的表。");
    }
    // Reached only for a value outside the enum; it gives an empty text, like Problem::None.
    return {};
}

QString problemTitle(Problem problem)
{
    switch (problem) {
    case Problem::None:
        return {};
    case Problem::NoClass:
        return QStringLiteral("班级选定错误");
    case Problem::RealMissing:
    case Problem::PositionMissing:
        return QStringLiteral("统计表不全");
    case Problem::Database:
        return QStringLiteral("错误提示");
    }
    return {};
}

QString tooManyCoursesText()
{
    return QStringLiteral("你的课程数目太多了，A4的纸打印不下所有内容，请减少课程数目到9门以内！或使用别的功能来打印。");
}

QString tooManyCoursesTitle() { return QStringLiteral("无法完整打印"); }

}  // namespace qv::notices
