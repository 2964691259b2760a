#include "positions/positions.h"

#include "state/all_choice.h"
#include "state/database.h"
#include "state/numbers.h"

namespace qv {

using namespace positions;

QString classPositionTableName(int classNumber) { return QString::number(classNumber) + QStringLiteral("班位置分"); }

QStringList positionTablesToDrop()
{
    QStringList out = {ConversionTable, PositionTable, RankedTable};
    for (int n = 1; n <= MaxClasses; ++n)
        out << classPositionTableName(n);
    out << ComparisonTable;
    return out;
}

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
    const QString all = QStringLiteral("select * from ");
    const QString shown = QStringLiteral("班名次");
    if (!view.sql.startsWith(all) || !db.tableExists(view.table))
        return view;
    const QStringList columns = db.columnNames(view.table);
    if (!columns.contains(ClassRankColumn) || columns.contains(shown))
        return view;
    QStringList list;
    for (const QString &c : columns)
        list << (c == ClassRankColumn ? quoteName(c) + QStringLiteral(" as ") + quoteName(shown) : quoteName(c));
    view.sql = QStringLiteral("select ") + list.join(QStringLiteral(", ")) + QStringLiteral(" from ") +
               view.sql.mid(all.size());
    return view;
}

PositionView positionView(const PositionViewChoice &choice)
{
    PositionView v;
    const bool all = isAllChoice(choice.klass) || choice.klass.trimmed().isEmpty();
    const int m = all ? 0 : classOf(choice.klass.trimmed());
    const bool scoreOrder = choice.order == PositionViewChoice::ScoreDesc || choice.order == PositionViewChoice::ScoreAsc;
    QString where;
    if (choice.classTable && !all && !scoreOrder) {
        v.table = classPositionTableName(m);
        v.caption = QString::number(m) + QStringLiteral("班位置分统计表");
    } else {
        v.table = choice.positionsOnly ? PositionTable : ConversionTable;
        const QString word = choice.positionsOnly ? QStringLiteral("位置分表") : QStringLiteral("位置分换算表");
        if (all) {
            v.caption = QStringLiteral("全年级") + word;
        } else {
            where = QStringLiteral(" where classno(%1)=?").arg(quoteName(QStringLiteral("班级")));
            v.params << m;
            v.caption = QString::number(m) + QStringLiteral("班") + word;
        }
    }
    QString order;
    switch (choice.order) {
    case PositionViewChoice::Number:
        order = quoteName(QStringLiteral("学号")) + QStringLiteral(" asc");
        break;
    case PositionViewChoice::TotalDesc:
        order = quoteName(TotalColumn) + QStringLiteral(" desc");
        break;
    case PositionViewChoice::TotalAsc:
        order = quoteName(TotalColumn) + QStringLiteral(" asc");
        break;
    case PositionViewChoice::CourseDesc:
        order = QStringLiteral("val(%1) desc").arg(quoteName(choice.course));
        break;
    case PositionViewChoice::ScoreDesc:
        order = quoteName(QStringLiteral("总分")) + QStringLiteral(" desc");
        break;
    case PositionViewChoice::ScoreAsc:
        order = quoteName(QStringLiteral("总分")) + QStringLiteral(" asc");
        break;
    }
    v.sql = QStringLiteral("select * from %1%2 order by %3, rowid").arg(quoteName(v.table), where, order);
    return v;
}

}  // namespace qv
