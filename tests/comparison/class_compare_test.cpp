// 各班情况对比 and 各班情况对比2 built from the analysis tables, and the
// class comparison chart's data read from them.
#include "analysis/analysis_engine.h"
#include "comparison/class_compare.h"
#include "state/database.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// Separator rows show up in keys() as "***|": their 班级 is this text and their 项目 is empty.
const QString Sep = QStringLiteral("***");

// Two courses (语文, 数学), students in classes 1 to 3 and one without a
// class; analysed with the given rows and bands.
std::unique_ptr<Database> compareGrade(Fixture &fx, const StatOptions &rows = {}, bool bands = false)
{
    // The comparison table gets one column per course row given here, in this order, followed by
    // 总分, as the column check in the first test shows.
    auto db = fx.gradeDb(QStringLiteral("c.mdb"), {CourseRow{QStringLiteral("语文")}, CourseRow{QStringLiteral("数学")}});
    struct S { const char *xh, *bj; double yw, sx; };
    // Worked values the tests use: class 1 语文 (90+70)/2 = 80, totals (170+130)/2 = 150, 数学
    // averages 70 for both class 1 and class 2, and class 3 has one student. The 语文 maximum is 95
    // whichever rows 全年级 covers. Student 9001's class "外" never shows up among the classes 1 to 3.
    const S students[] = {{"1001", "1", 90, 80}, {"1002", "1", 70, 60}, {"2001", "2", 95, 100},
                          {"2002", "2", 50, 40}, {"3001", "3", 85, 82}, {"9001", "外", 60, 60}};
    for (const S &s : students)
        Fixture::addStudent(*db, QString::fromUtf8(s.xh), QStringLiteral("某") + QString::fromUtf8(s.xh),
                            QString::fromUtf8(s.bj), {s.yw, s.sx}, s.yw + s.sx);
    AnalysisOptions o;
    o.rows = rows;
    o.bands = bands;
    // The classes present are read from the students just added, so the analysis sees classes 1 to
    // 3 and "外".
    o.classPresent = classesPresent(*db);
    // EXPECT rather than ASSERT, because this helper returns a value: a failed analysis is
    // recorded, but the database still comes back to the caller.
    EXPECT_TRUE(generateStatistics(*db, o).ok);
    return db;
}

// (班级, 项目) of every row of a table, in table order.
QStringList keys(Database &db, const QString &table)
{
    QStringList out;
    // Ordering by rowid keeps the order the rows were inserted in, which is the layout under test.
    // A null 项目 (a separator row) turns into the empty text after the "|".
    for (const auto &r : db.query(QStringLiteral("select 班级, 项目 from %1 order by rowid").arg(quoteName(table))).rows)
        out << r[0].toString() + QLatin1Char('|') + r[1].toString();
    return out;
}

QString cell(Database &db, const QString &cls, const QString &item, const QString &column)
{
    // The column name is passed through quoteName because it is a course name placed straight into
    // the SQL, while the row keys are bound as parameters.
    const auto v = db.scalar(QStringLiteral("select %1 from 各班情况对比 where 班级 = ? and 项目 = ? order by rowid")
                                 .arg(quoteName(column)),
                             {cls, item});
    return v ? v->toString() : QStringLiteral("<none>");
}

}  // namespace

TEST(ClassCompare, GradeRowsThenOneSectionPerClass)
{
    Fixture fx;
    auto db = compareGrade(fx);
    const compare::BuildResult r = compare::buildClassComparison(*db, {});
    ASSERT_FALSE(r.noGradeTable);
    // Only classes 1, 2 and 3 are reported, in ascending order. The "外" student is not one of
    // them.
    EXPECT_EQ(r.classes, (QVector<int>{1, 2, 3}));
    EXPECT_EQ(db->columnNames(compare::ByClass),
              (QStringList{"班级", "项目", "备注", "语文", "数学", "总分"}));
    // These four items are the statistic rows that the default StatOptions give.
    const QStringList items{"科人平分", "科最高分", "及格率 %", "优生率 %"};
    QStringList expected;
    for (const QString &i : items)
        expected << QStringLiteral("全年级|") + i;
    // Expected layout: the four grade rows, then for each class a separator row followed by its
    // four rows, 4 + 3 × 5 = 19 keys in all.
    for (const QString c : {"1", "2", "3"}) {
        expected << Sep + QLatin1Char('|');
        for (const QString &i : items)
            expected << c + QLatin1Char('|') + i;
    }
    EXPECT_EQ(keys(*db, compare::ByClass), expected);
    // Values are the statistic rows' values as text.
    EXPECT_EQ(cell(*db, "1", "科人平分", "语文"), "80");
    EXPECT_EQ(cell(*db, "2", "科最高分", "数学"), "100");
    // The 总分 column averages the totals: class 1 has (90+80) and (70+60), so (170+130)/2 = 150.
    EXPECT_EQ(cell(*db, "1", "科人平分", "总分"), "150");
    EXPECT_EQ(cell(*db, "全年级", "科最高分", "语文"), "95");

    // By item: each item's grade row and class rows, separated.
    const QStringList byItem = keys(*db, compare::ByItem);
    // Four item groups of one grade row and three class rows each make 16. A separator goes
    // between groups only, so there are 3 of them, not 4.
    ASSERT_EQ(byItem.size(), 4 * 4 + 3);
    EXPECT_EQ(byItem.mid(0, 5), (QStringList{"全年级|科人平分", "1|科人平分", "2|科人平分", "3|科人平分", "***|"}));
    EXPECT_EQ(byItem.last(), "3|优生率 %");
}

TEST(ClassCompare, BandDescriptionRowsForTheBandsSet)
{
    Fixture fx;
    // No statistic rows, only the band rows, so the band block is easy to pick out.
    auto db = compareGrade(fx, StatOptions::none(), true);
    db->exec("delete from fsdinfo");
    // fsdinfo columns in order: band level, course, low, high. Two levels give two description
    // rows. The 外语 row names no course of the grade and adds no column.
    db->exec("insert into fsdinfo values('1','语文',90,100),('2','语文',80,90),('1','总分',180,200),('2','外语',1,2)");
    ASSERT_FALSE(compare::buildClassComparison(*db, {}).noGradeTable);
    const auto rows = db->query("select 班级, 项目, 备注, 语文, 数学, 总分 from 各班情况对比 where 班级 = '设置说明' "
                                "order by rowid").rows;
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][1].toString(), "分数段1");
    EXPECT_EQ(rows[0][2].toString(), "=<,<");
    EXPECT_EQ(rows[0][3].toString(), "90-100");
    // 数学 has no band here, so its description cell is null instead of empty text.
    EXPECT_TRUE(rows[0][4].isNull());
    EXPECT_EQ(rows[0][5].toString(), "180-200");
    EXPECT_EQ(rows[1][1].toString(), "分数段2");
    // The block follows the grade rows after its own separator.
    const QStringList k = keys(*db, compare::ByClass);
    // indexOf returns -1 when the row is missing; the ASSERT_GT also makes sure there are two
    // earlier rows to look at below.
    const int first = int(k.indexOf("设置说明|分数段1"));
    ASSERT_GT(first, 0);
    EXPECT_EQ(k[first - 1], "***|");
    EXPECT_TRUE(k[first - 2].startsWith("全年级|分数段"));
}

TEST(ClassCompare, ByItemListsEffectiveScoreOnceAndHasNoCapOnItems)
{
    Fixture fx;
    StatOptions all = StatOptions::all();
    // Every statistic and bands turned on, so the per-class item count is as large as it gets.
    auto db = compareGrade(fx, all, true);
    // Twenty bands of the total: with every statistic that is more than 30 items.
    db->exec("delete from fsdinfo");
    // Band l of 总分 runs from 200-10l to 210-10l: band 1 is 190-200 and band 20 is 0-10.
    for (int l = 1; l <= 20; ++l)
        db->exec("insert into fsdinfo values(?, '总分', ?, ?)", {QString::number(l), 200 - 10 * l, 210 - 10 * l});
    AnalysisOptions o;
    o.rows = all;
    o.classPresent = classesPresent(*db);
    // The analysis runs again so that the twenty new bands are counted before the comparison is
    // built.
    ASSERT_TRUE(generateStatistics(*db, o).ok);
    compare::buildClassComparison(*db, {});

    const QStringList byItem = keys(*db, compare::ByItem);
    const int effective = int(byItem.indexOf("全年级|有效分"));
    ASSERT_GE(effective, 0);
    // 有效分 appears once across the grade row and the class 1 and class 2 rows, and that single row
    // is the grade one.
    EXPECT_EQ(byItem.count("全年级|有效分") + byItem.count("1|有效分") + byItem.count("2|有效分"), 1);
    EXPECT_EQ(byItem[effective + 1], "***|");
    EXPECT_TRUE(byItem[effective + 2].startsWith("全年级|"));  // the next item keeps its grade row
    // Every item of class 1's section is there, the 20th band included.
    const auto items = db->query("select distinct 项目 from 各班情况对比 where 班级 = '1'").rows;
    EXPECT_GT(items.size(), 30);
    // The last band is present for the last class and in the description block, so no limit drops
    // late items.
    EXPECT_TRUE(byItem.contains("3|分数段20"));
    EXPECT_TRUE(byItem.contains("设置说明|分数段20"));
}

TEST(ClassCompare, TeacherRows)
{
    Fixture fx;
    // No statistic rows and no bands, so any rows left are teacher rows and separators.
    auto db = compareGrade(fx, StatOptions::none());
    compare::BuildOptions withTeachers;
    withTeachers.teacherRows = true;

    // No teacher table: said once, no teacher rows.
    compare::BuildResult r = compare::buildClassComparison(*db, withTeachers);
    // With teacher rows asked for but no teacher table, the result says so, and no class is
    // reported as lacking a teacher.
    EXPECT_TRUE(r.noTeacherTable);
    EXPECT_TRUE(r.withoutTeacher.isEmpty());
    EXPECT_EQ(db->scalar("select count(*) from 各班情况对比 where 项目 = '任课教师'")->toInt(), 0);

    db->exec("create table teacher(班级 text(12), 语文 text(8), 数学 text(8))");
    // Class "03" is matched to class 3. Its null 数学 teacher is still fine for 语文.
    db->exec("insert into teacher values('2', '王老师', '李老师'), ('03', '赵老师', null)");
    r = compare::buildClassComparison(*db, withTeachers);
    EXPECT_FALSE(r.noTeacherTable);
    // Class 1 is the only class with no row in the teacher table.
    EXPECT_EQ(r.withoutTeacher, QVector<int>{1});
    EXPECT_EQ(keys(*db, compare::ByClass),
              (QStringList{"***|", "***|", "2|任课教师", "***|", "3|任课教师"}));
    EXPECT_EQ(cell(*db, "2", "任课教师", "数学"), "李老师");
    EXPECT_EQ(cell(*db, "3", "任课教师", "语文"), "赵老师");
    // Class 1 (the first section) has no teacher row: no 任课教师 group by item.
    EXPECT_EQ(db->rowCount(compare::ByItem), 0);

    // Not asked for: no teacher rows.
    compare::buildClassComparison(*db, {});
    // Building again without teacherRows rewrites the table, and the teacher rows from the earlier
    // build are gone.
    EXPECT_EQ(db->scalar("select count(*) from 各班情况对比 where 项目 = '任课教师'")->toInt(), 0);
}

TEST(ClassCompare, MissingAnalysisChangesNothingAndNoClassesGivesEmptyByItem)
{
    Fixture fx;
    auto db = fx.gradeDb(QStringLiteral("e.mdb"), {CourseRow{QStringLiteral("语文")}});
    db->exec("create table 各班情况对比(班级 text(12), 项目 text(16))");
    // A comparison table left from an earlier run, with one row, used to check that a build
    // without analysis leaves it alone.
    db->exec("insert into 各班情况对比 values('全年级', '旧的')");
    const compare::BuildResult r = compare::buildClassComparison(*db, {});
    EXPECT_TRUE(r.noGradeTable);
    EXPECT_EQ(db->rowCount(compare::ByClass), 1);
    // Without the analysis tables, nothing is made or replaced: the old row stays and no by-item
    // table is created.
    EXPECT_FALSE(db->tableExists(compare::ByItem));

    // Students without a class: the grade rows only, and nothing by item.
    Fixture::addStudent(*db, "1", "甲", "", {80.0}, 80.0);
    AnalysisOptions o;
    o.bands = false;
    o.classPresent = classesPresent(*db);
    ASSERT_TRUE(generateStatistics(*db, o).ok);
    const compare::BuildResult built = compare::buildClassComparison(*db, {});
    EXPECT_TRUE(built.classes.isEmpty());
    // Only the four default grade rows. With no class there is no section and no separator.
    EXPECT_EQ(keys(*db, compare::ByClass).size(), 4);
    EXPECT_TRUE(db->tableExists(compare::ByItem));
    // The by-item table is still created, but it stays empty when there are no classes.
    EXPECT_EQ(db->rowCount(compare::ByItem), 0);
}

TEST(ClassChart, OneBarPerRowOfTheItem)
{
    Fixture fx;
    auto db = compareGrade(fx, {}, true);
    compare::buildClassComparison(*db, {});
    // Chart items follow the 项目 order of the table, and the band items are among them.
    EXPECT_EQ(compare::chartItems(*db).mid(0, 2), (QStringList{"科人平分", "科最高分"}));
    EXPECT_TRUE(compare::chartItems(*db).contains("分数段1"));
    // Chart courses are the columns after 班级, 项目 and 备注.
    EXPECT_EQ(compare::chartCourses(*db), (QStringList{"语文", "数学", "总分"}));

    const ChartData avg = compare::classChart(*db, "科人平分", "数学", "t");
    EXPECT_EQ(avg.kind, ChartData::Bar);
    // One bar per row of the item: the grade first, then each class in table order.
    EXPECT_EQ(avg.rowLabels, (QStringList{"全年级", "1", "2", "3"}));
    ASSERT_EQ(avg.columnCount(), 1);
    // Row 1 is class 1: 数学 (80+60)/2 = 70. Row 2 is class 2: (100+40)/2 = 70. Row 3 is class 3's
    // single 82.
    EXPECT_EQ(avg.value(1, 0), 70);
    EXPECT_EQ(avg.value(2, 0), 70);
    EXPECT_EQ(avg.value(3, 0), 82);

    // A band: the counts of the grade and the classes, not the description row.
    const ChartData band = compare::classChart(*db, "分数段1", "总分", "t");
    // The 设置说明 row of the same item is not among the bars.
    EXPECT_EQ(band.rowLabels, (QStringList{"全年级", "1", "2", "3"}));

    // The title joins school and grade, "各班成绩对比图", two spaces, then course and item with one space
    // between them.
    EXPECT_EQ(compare::chartTitle("一中", "初三", "数学", "科人平分"), "一中初三各班成绩对比图  数学 科人平分");
}

TEST(ClassChart, EmptyTableGivesNoItemsAndAnEmptyChart)
{
    Fixture fx;
    auto db = fx.gradeDb(QStringLiteral("e.mdb"), {CourseRow{QStringLiteral("语文")}});
    // With no comparison table there are no items. An existing table with no rows gives none
    // either.
    EXPECT_TRUE(compare::chartItems(*db).isEmpty());
    db->exec("create table 各班情况对比(班级 text(12), 项目 text(16), 备注 text(16), 语文 text(12), 总分 text(16))");
    EXPECT_TRUE(compare::chartItems(*db).isEmpty());
    EXPECT_TRUE(compare::classChart(*db, "", "语文", "t").isEmpty());
}
