/*
 * Names the position tables, lists every one of them for dropping, checks the course names against
 * the columns these tables already have, and turns the window's class, table and order choice into
 * a table query with a caption. positionView picks the table, the class filter and the sort.
 * showingClassRank can then be applied to a view that reads a whole table, so that its class rank
 * column shows under the heading 班名次.
 */
#include "positions/positions.h"

#include "state/all_choice.h"
#include "state/database.h"
#include "state/numbers.h"

namespace qv {

using namespace positions;

// For example, class 3 gives "3班位置分".
QString classPositionTableName(int classNumber) { return QString::number(classNumber) + QStringLiteral("班位置分"); }

QStringList positionTablesToDrop()
{
    // The order is the conversion table, the position table and the ranked table, then class
    // tables 1 to MaxClasses, then the comparison table.
    QStringList out = {ConversionTable, PositionTable, RankedTable};
    for (int n = 1; n <= MaxClasses; ++n)
        out << classPositionTableName(n);
    out << ComparisonTable;
    return out;
}

// Returns an empty string when nothing clashes, otherwise the message for the first clash found.
// Names are compared without regard to case. The second check catches a course whose name equals
// another course's name plus PositionSuffix, which would give the position table two columns with
// the same name.
QString positionCourseProblem(const QStringList &courses)
{
    // The columns the position tables have besides the courses.
    const QStringList own = {QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("班级"),
                             QStringLiteral("总分"), TotalColumn,         GradeRankColumn,
                             RankColumn,             ClassRankColumn,     ItemColumn};
    for (const QString &c : courses) {
        for (const QString &o : own)
            if (c.compare(o, Qt::CaseInsensitive) == 0)
                return QStringLiteral("课程“%1”与位置分表自带的“%2”一栏同名，无法生成位置分表。"
                                      "请先在“课程设置”中给这门课程换一个名称。")
                    .arg(c, o);
        for (const QString &d : courses)
            if (c.compare(d + PositionSuffix, Qt::CaseInsensitive) == 0)
                return QStringLiteral("课程“%1”与课程“%2”的位置分一栏“%3”同名，无法生成位置分表。"
                                      "请先在“课程设置”中给其中一门课程换一个名称。")
                    .arg(c, d, d + PositionSuffix);
    }
    return {};
}

PositionView showingClassRank(Database &db, PositionView view)
{
    const QString shown = QStringLiteral("班名次");
    TableQuery &q = view.query;
    // The view comes back unchanged when the query is empty, already lists its columns, or reads a
    // table that does not exist.
    if (q.empty() || !q.columns.isEmpty() || !db.tableExists(q.table))
        return view;
    const QStringList columns = db.columnNames(q.table);
    // The renaming happens only when a class rank column exists and no column is already called
    // 班名次, so the grid never shows two columns under one heading.
    if (!columns.contains(ClassRankColumn) || columns.contains(shown))
        return view;
    // Every column is listed so that shownAs can give one of them a display name.
    q.columns = columns;
    q.shownAs.insert(ClassRankColumn, shown);
    return view;
}

PositionView positionView(const PositionViewChoice &choice)
{
    PositionView v;
    TableQuery &q = v.query;
    // The "all" choice or a blank class means the whole grade, and m stays 0.
    const bool all = isAllChoice(choice.klass) || choice.klass.trimmed().isEmpty();
    const int m = all ? 0 : classOf(choice.klass.trimmed());
    const bool scoreOrder = choice.order == PositionViewChoice::ScoreDesc || choice.order == PositionViewChoice::ScoreAsc;
    // A class table is used only for a single class and an order that is not by 总分. Score orders
    // and the whole grade read the conversion table or the position table instead.
    if (choice.classTable && !all && !scoreOrder) {
        q.table = classPositionTableName(m);
        v.caption = QString::number(m) + QStringLiteral("班位置分统计表");
    } else {
        q.table = choice.positionsOnly ? PositionTable : ConversionTable;
        const QString word = choice.positionsOnly ? QStringLiteral("位置分表") : QStringLiteral("位置分换算表");
        if (all) {
            v.caption = QStringLiteral("全年级") + word;
        } else {
            // For class 3 this keeps the rows whose 班级 matches class 3, and the caption becomes
            // "3班位置分表" or "3班位置分换算表".
            q.where(QStringLiteral("班级"), TableQuery::Match::Class, m);
            v.caption = QString::number(m) + QStringLiteral("班") + word;
        }
    }
    switch (choice.order) {
    case PositionViewChoice::Number: q.orderBy(QStringLiteral("学号")); break;
    case PositionViewChoice::TotalDesc: q.orderBy(TotalColumn, true); break;
    case PositionViewChoice::TotalAsc: q.orderBy(TotalColumn); break;
    // A course order sorts the course column by number, largest first.
    case PositionViewChoice::CourseDesc: q.orderByNumber(choice.course, true); break;
    case PositionViewChoice::ScoreDesc: q.orderBy(QStringLiteral("总分"), true); break;
    case PositionViewChoice::ScoreAsc: q.orderBy(QStringLiteral("总分")); break;
    }
    return v;
}

}  // namespace qv
