/*
 * Builds two comparison tables of texts from the rank tables and reads chart data back out of one
 * of them. The statistic rows of 级名次 come first. Band description rows follow when those grade
 * rows carry the band-count note. Then comes one section per class table, optionally closed by a
 * teacher row. The by-item table regroups those same rows under the items of the first class
 * section. Everything is read before a single transaction drops or empties the two tables,
 * recreates any that are missing, and inserts rows of one fixed width: 班级, 项目, 备注, the courses,
 * 总分.
 */
#include "comparison/class_compare.h"

#include "analysis/rank_tables.h"
#include "settings/teachers.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/numbers.h"
#include "state/schema.h"

#include <QHash>
#include <QSet>

#include <map>

namespace qv::compare {

namespace {

// A 备注 value of the grade's statistic rows. When any grade row carries it, the band description
// rows are added after the grade section.
const QString BandCountNote = QStringLiteral("人数");
// The by-item table copies only the first by-class row with this item instead of one row per
// class.
const QString EffectiveItem = QStringLiteral("有效分");
const QString Total = QStringLiteral("总分");

using Row = QVector<QVariant>;

// A stored value as the text the comparison tables keep; Null stays Null.
QVariant asText(const QVariant &v)
{
    // Invalid and Null values both become a default QVariant, which the insert binds as a null
    // cell; anything else is stored as its shown text.
    return v.isNull() || !v.isValid() ? QVariant() : QVariant(shownText(v));
}

// The statistic rows (学号 "******") of a rank table, in table order, as rows
// of the comparison tables: 班级 `cls`, 项目 the row's 姓名, 备注 its 班级,
// then the courses and 总分.
QVector<Row> statisticRows(Database &db, const QString &table, const QString &cls, const QStringList &courses)
{
    // Only rows whose 学号 equals StatMark are read, which leaves out the student rows. Ordering by
    // rowid keeps the statistic rows in the order the rank table stores them.
    const QueryResult r = db.query(QStringLiteral("select * from %1 where %2 = ? order by rowid")
                                       .arg(quoteName(table), quoteName(QStringLiteral("学号"))),
                                   {StatMark});
    // A negative index means the column is missing; every cell read from such a column becomes
    // null.
    const int name = r.columnIndex(QStringLiteral("姓名"));
    const int note = r.columnIndex(QStringLiteral("班级"));
    QVector<int> columns;
    for (const QString &c : courses)
        columns.push_back(r.columnIndex(c));
    // 总分 goes last so that each row matches createTable's layout, giving 3 + courses + 1 cells per
    // row.
    columns.push_back(r.columnIndex(Total));
    QVector<Row> out;
    for (const auto &src : r.rows) {
        // For example, a grade row whose 姓名 is 平均分 and whose 班级 is 人数 becomes {全年级, 平均分, 人数, …},
        // and that 人数 in 备注 is what enables the band rows.
        Row row{cls, name >= 0 ? asText(src[name]) : QVariant(), note >= 0 ? asText(src[note]) : QVariant()};
        for (int c : columns)
            row.push_back(c >= 0 ? asText(src[c]) : QVariant());
        out.push_back(row);
    }
    return out;
}

// A row of nulls whose 班级 is Separator. Because its 班级 is not 全年级, chartItems stops at the first
// one. Because its 项目 is null, it never matches an item.
Row separatorRow(int width)
{
    Row row(width);
    row[0] = Separator;
    return row;
}

// The classes of the students of 级名次, by the class rule.
QVector<int> gradeClasses(Database &db)
{
    // The 班级 of every student row of 级名次; the statistic rows are excluded by 学号.
    const QueryResult r = db.query(QStringLiteral("select %1 from %2 where %3 <> ?")
                                       .arg(quoteName(QStringLiteral("班级")), quoteName(analysis::GradeRankTable),
                                            quoteName(QStringLiteral("学号"))),
                                   {StatMark});
    QSet<int> seen;
    for (const auto &row : r.rows)
        if (const int c = classOf(row[0]); c >= 1 && c <= MaxClasses)
            seen.insert(c);
    QVector<int> classes;
    // Counting up from 1 yields each class once and in ascending order. A class is kept only when
    // a table named by its number exists. For example, students in classes 3, 1 and 3 with only
    // table "3" present give {3}.
    for (int c = 1; c <= MaxClasses; ++c)
        if (seen.contains(c) && db.tableExists(QString::number(c)))
            classes.push_back(c);
    return classes;
}

// The teacher names of every class (the first row of each class, by the
// class rule), one per course; a course without a column gets no name.
std::map<int, QStringList> teacherNames(Database &db, const QStringList &courses)
{
    // Rows are read in rowid order so that "first row of a class" is well defined.
    const QueryResult r = db.query(QStringLiteral("select * from %1 order by rowid").arg(quoteName(tbl::teacher)));
    const int cls = r.columnIndex(QStringLiteral("班级"));
    std::map<int, QStringList> names;
    // With no 班级 column the map stays empty, so every class later lands in withoutTeacher.
    if (cls < 0)
        return names;
    for (const auto &row : r.rows) {
        const int c = classOf(row[cls]);
        // Only the first row of each class counts; later rows for the same class are skipped.
        if (c < 1 || c > MaxClasses || names.count(c))
            continue;
        QStringList list;
        for (const QString &course : courses) {
            const int i = r.columnIndex(course);
            // The names are kept in course order, and a course with no column gives an empty name.
            // This is how buildClassComparison can place name i under course i.
            list.push_back(i >= 0 ? row[i].toString() : QString());
        }
        names.emplace(c, list);
    }
    return names;
}

// The score band description rows: one per band number 1 to 30 that has
// settings, the bounds "最小-最大" in the column of each band's course.
QVector<Row> bandDescriptionRows(Database &db, const QStringList &courses)
{
    QVector<Row> out;
    // Without the settings table there are no band rows, though the separator before them is still
    // added.
    if (!db.tableExists(tbl::fsdinfo))
        return out;
    const QueryResult r = db.query(QStringLiteral("select %1, %2, %3, %4 from fsdinfo order by rowid")
                                       .arg(quoteName(QStringLiteral("区间")), quoteName(QStringLiteral("课程")),
                                            quoteName(QStringLiteral("最小 >=")), quoteName(QStringLiteral("最大 <"))));
    QStringList columns = courses;
    columns.push_back(Total);
    // Bands are emitted in number order, 1 to 30, whatever order the settings rows are stored in.
    for (int band = 1; band <= 30; ++band) {
        Row row;
        for (const auto &s : r.rows) {
            // The setting's 区间 text is turned into a number by val and compared with the band;
            // null band numbers are skipped.
            if (s[0].isNull() || val(s[0].toString()) != band)
                continue;
            // The row is created on the first setting of the band, so a band with no settings
            // produces no row.
            if (row.isEmpty()) {
                // Same width as every other row: three lead cells, the courses, and 总分.
                row = Row(3 + columns.size());
                row[0] = BandNote;
                row[1] = QStringLiteral("分数段") + QString::number(band);
                row[2] = QStringLiteral("=<,<");
            }
            // A setting whose 课程 is neither a course nor 总分 is ignored. For example, band 2 for 数学
            // with bounds 90 and 100 puts numberText(90) + "-" + numberText(100) in the 数学 cell of
            // the 分数段2 row.
            const int c = columns.indexOf(s[1].toString());
            if (c >= 0)
                row[3 + c] = numberText(valueOf(s[2])) + QLatin1Char('-') + numberText(valueOf(s[3]));
        }
        if (!row.isEmpty())
            out.push_back(row);
    }
    return out;
}

// Drops a table; one that cannot be dropped is emptied.
void dropOrEmpty(Database &db, const QString &table)
{
    // If dropping throws DbError, the rows are deleted instead. The table then still exists, so
    // buildClassComparison skips createTable and the old columns stay.
    try {
        db.dropTableIfExists(table);
    } catch (const DbError &) {
        db.exec(QStringLiteral("delete from %1").arg(quoteName(table)));
    }
}

void createTable(Database &db, const QString &table, const QStringList &courses)
{
    // All columns are text, laid out 班级, 项目, 备注, the courses in list order, then 总分, which is the
    // cell order of every built row.
    QString sql = QStringLiteral("create table %1(%2 text(12), %3 text(16), %4 text(16)")
                      .arg(quoteName(table), quoteName(QStringLiteral("班级")), quoteName(QStringLiteral("项目")),
                           quoteName(QStringLiteral("备注")));
    for (const QString &c : courses)
        sql += QStringLiteral(", %1 text(12)").arg(quoteName(c));
    sql += QStringLiteral(", %1 text(16))").arg(quoteName(Total));
    db.exec(sql);
}

void insertRows(Database &db, const QString &table, const QVector<Row> &rows, int width)
{
    QStringList marks;
    // One placeholder per column, so every row must hold exactly `width` cells.
    for (int i = 0; i < width; ++i)
        marks.push_back(QStringLiteral("?"));
    Statement s = db.prepare(QStringLiteral("insert into %1 values(%2)").arg(quoteName(table), marks.join(QLatin1Char(','))));
    for (const Row &row : rows) {
        // The single prepared statement is reset and its bindings cleared before each row so that
        // it can be reused for all rows.
        s.reset();
        s.clearBindings();
        s.run(QVariantList(row.begin(), row.end()));
    }
}

}  // namespace

BuildResult buildClassComparison(Database &db, const BuildOptions &options)
{
    BuildResult result;
    // Returns before any read or write, leaving both tables as they were.
    if (!db.tableExists(analysis::GradeRankTable)) {
        result.noGradeTable = true;
        return result;
    }
    result.courses = loadCourses(db);
    const QStringList &courses = result.courses;
    // Five courses, for example, give 3 + 5 + 1 = 9 cells per row.
    const int width = 3 + int(courses.size()) + 1;

    // Everything is read first; the tables are replaced in one unit of work.
    QVector<Row> byClass = statisticRows(db, analysis::GradeRankTable, GradeRow, courses);
    bool bands = false;
    for (const Row &row : byClass)
        bands = bands || row[2].toString() == BandCountNote;
    if (bands) {
        byClass.push_back(separatorRow(width));
        byClass += bandDescriptionRows(db, courses);
    }

    std::map<int, QStringList> teachers;
    // The teacher table is read only when teacher rows are asked for. A missing table sets
    // noTeacherTable, which turns off teacher rows for every class.
    if (options.teacherRows) {
        if (db.tableExists(tbl::teacher))
            teachers = teacherNames(db, courses);
        else
            result.noTeacherTable = true;
    }

    result.classes = gradeClasses(db);
    // These items, in this order, become the groups of the by-item table.
    QVector<QString> firstSectionItems;
    for (int c : result.classes) {
        const QString cls = QString::number(c);
        // Every class section, the first included, is preceded by a separator.
        byClass.push_back(separatorRow(width));
        // The class table named by the number is read, and its number is used as 班级 for each row.
        const QVector<Row> section = statisticRows(db, cls, cls, courses);
        byClass += section;
        // Class numbers are unique, so exactly one section counts as first.
        const bool first = c == result.classes.first();
        if (first)
            for (const Row &row : section)
                firstSectionItems.push_back(row[1].toString());
        if (options.teacherRows && !result.noTeacherTable) {
            const auto t = teachers.find(c);
            if (t == teachers.end()) {
                // The class is recorded in withoutTeacher. Because the teacher row is the last
                // step of the loop body, continue skips only that row.
                result.withoutTeacher.push_back(c);
                continue;
            }
            Row row(width);
            row[0] = cls;
            row[1] = TeacherItem;
            for (int i = 0; i < courses.size(); ++i)
                row[3 + i] = t->second.value(i);
            byClass.push_back(row);
            if (first)
                firstSectionItems.push_back(TeacherItem);
        }
    }

    // By item: the items of the first class section, each with its rows of
    // the by-class table (有效分 only once), separated from the next item.
    QVector<Row> byItem;
    for (const QString &item : firstSectionItems) {
        // Separators go between groups, never before the first one.
        if (!byItem.isEmpty())
            byItem.push_back(separatorRow(width));
        for (const Row &row : byClass)
            if (row[1].toString() == item && !row[1].isNull()) {
                byItem.push_back(row);
                // Rows are scanned in by-class order, so the single 有效分 row taken is the first
                // one, which is the grade's row whenever the grade section has one.
                if (item == EffectiveItem)
                    break;
            }
    }

    // Both drops, any creates and both inserts happen inside this unit; commit is reached only if
    // every step returned.
    Database::Transaction unit(db);
    dropOrEmpty(db, ByClass);
    dropOrEmpty(db, ByItem);
    if (!db.tableExists(ByClass))
        createTable(db, ByClass, courses);
    if (!db.tableExists(ByItem))
        createTable(db, ByItem, courses);
    insertRows(db, ByClass, byClass, width);
    insertRows(db, ByItem, byItem, width);
    unit.commit();
    // The counts include separator, band and teacher rows.
    result.byClassRows = int(byClass.size());
    result.byItemRows = int(byItem.size());
    return result;
}

QString noGradeTableText()
{
    return QStringLiteral("数据库中没有“全年级的成绩分析表”，\n你是不是从没在“成绩分析”页面进行过有效的分析呀？！");
}

QString noGradeTableTitle() { return QStringLiteral("操作提示:对比分析失败"); }

QString noTeacherRowText(int classNumber)
{
    return QString::number(classNumber) +
           QStringLiteral("班任课教师情况表不存在，请先点击左边的“任课教师设置”查看后，再录入正确的任课教师信息！");
}

QString noTeacherTableText()
{
    return QStringLiteral("任课教师情况表不存在，对比表中没有加上任课教师姓名。请先点击左边的“任课教师设置”，"
                          "录入各班的任课教师信息后，再生成各班对比表！");
}

QString noComparisonTableText()
{
    return QStringLiteral("各班情况对比一览表不存在，请先点击左边的“生成各班对比表”，然后再查看！");
}

// ------------------------------------------------------------------ chart

QStringList chartItems(Database &db)
{
    QStringList items;
    if (!db.tableExists(ByClass))
        return items;
    // Rows are read in rowid order, so the grade section, which is written first, comes first.
    const QueryResult r = db.query(QStringLiteral("select %1, %2 from %3 order by rowid")
                                       .arg(quoteName(QStringLiteral("班级")), quoteName(QStringLiteral("项目")),
                                            quoteName(ByClass)));
    for (const auto &row : r.rows) {
        // The items are the 项目 values of the leading 全年级 rows, up to the separator that follows
        // them. The result is empty if the first row is anything else.
        if (row[0].toString() != GradeRow)
            break;
        items.push_back(row[1].toString());
    }
    return items;
}

QStringList chartCourses(Database &db)
{
    QStringList courses;
    if (db.tableExists(ByClass)) {
        // Every column outside these four is treated as a course, in the table's column order.
        const QStringList fixed{QStringLiteral("班级"), QStringLiteral("项目"), QStringLiteral("备注"), Total};
        for (const QString &c : db.columnNames(ByClass))
            if (!fixed.contains(c))
                courses.push_back(c);
    } else {
        // Without the table, the course list is loaded from the database instead.
        courses = loadCourses(db);
    }
    // 总分 is added last in both branches. It was filtered out above, so it appears only once.
    courses.push_back(Total);
    return courses;
}

QString chartTitle(const QString &school, const QString &grade, const QString &course, const QString &item)
{
    return school + grade + QStringLiteral("各班成绩对比图  ") + course + QLatin1Char(' ') + item;
}

ChartData classChart(Database &db, const QString &item, const QString &course, const QString &title)
{
    QStringList labels;
    QVector<double> values;
    if (db.tableExists(ByClass)) {
        // When the course has no column, the literal null is selected instead, so the query still
        // runs and every value is valueOf(null).
        const bool hasColumn = db.hasColumn(ByClass, course);
        // Rows are matched by 项目, and 班级 <> 设置说明 drops the band description rows. Separator rows
        // fall away because their null 项目 never equals the item.
        const QueryResult r = db.query(
            QStringLiteral("select %1, %2, %3 from %4 where %2 = ? and %1 <> ? order by rowid")
                .arg(quoteName(QStringLiteral("班级")), quoteName(QStringLiteral("项目")),
                     hasColumn ? quoteName(course) : QStringLiteral("null"), quoteName(ByClass)),
            {item, BandNote});
        for (const auto &row : r.rows) {
            labels.push_back(row[0].toString());
            values.push_back(valueOf(row[2]));
        }
    }
    // Labels and values stay in rowid order: 全年级 first, then the classes in ascending order.
    return ChartData::singleSeries(title, labels, values, ChartData::Bar, course);
}

}  // namespace qv::compare
