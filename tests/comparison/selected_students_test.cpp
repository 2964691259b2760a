// Selected students: tempcjdb filled by number, the duplicate and missing
// students, deleting by the numeric form, a table of old courses made again,
// and the chart data.
#include "comparison/selected_students.h"
#include "analysis/rank_tables.h"
#include "positions/positions_support.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// Builds an analysed grade database with the given courses and three students of class 1, numbered
// "123", "007" and "A9". Student i scores 50 + 10·i + k in course k, so with two courses the
// totals are 101, 121 and 141, and 级名次 ranks them 3, 2 and 1.
std::unique_ptr<Database> analysed(Fixture &fx, const QStringList &courses)
{
    QList<CourseRow> rows;
    for (const QString &c : courses)
        rows << CourseRow{c};
    auto db = fx.gradeDb(QStringLiteral("g.mdb"), rows);
    const QStringList numbers{QStringLiteral("123"), QStringLiteral("007"), QStringLiteral("A9")};
    for (int i = 0; i < numbers.size(); ++i) {
        QVariantList scores;
        for (int k = 0; k < courses.size(); ++k)
            scores << 50 + 10 * i + k;
        double total = 0;
        for (const QVariant &v : scores)
            total += v.toDouble();
        // The total passed is the sum of that student's scores, e.g. 70 + 71 = 141 for the third
        // student with two courses.
        Fixture::addStudent(*db, numbers[i], QStringLiteral("学生%1").arg(i + 1), QStringLiteral("1"), scores, total);
    }
    // Every test here needs the 级名次 table this leaves behind; dropping it later gives
    // PickProblem::NoRankTable.
    analyseGrade(*db);
    return db;
}

const QStringList TwoCourses{QStringLiteral("语文"), QStringLiteral("数学")};

}  // namespace

TEST(SelectedStudents, PickedByTheNumericFormOnceOnly)
{
    Fixture fx;
    auto db = analysed(fx, TwoCourses);
    // The typed text is trimmed and matched by its numeric form, so " 00123 " finds the stored
    // 123.
    PickResult r = pickStudent(*db, TwoCourses, QStringLiteral(" 00123 "));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.number, QStringLiteral("123"));
    // A stored 007 is found by 7; a number that is no number by its text.
    EXPECT_TRUE(pickStudent(*db, TwoCourses, QStringLiteral("7")).ok());
    EXPECT_TRUE(pickStudent(*db, TwoCourses, QStringLiteral("A9")).ok());
    // Numeric numbers are written into the picked table in numeric form ("7", not "007"); "A9" is
    // kept as typed. Rows follow the order of picking.
    EXPECT_EQ(column(*db, picked::Table, QStringLiteral("学号")),
              (QStringList{QStringLiteral("123"), QStringLiteral("7"), QStringLiteral("A9")}));
    EXPECT_EQ(column(*db, picked::Table, QStringLiteral("姓名")),
              (QStringList{QStringLiteral("学生1"), QStringLiteral("学生2"), QStringLiteral("学生3")}));
    // The ranks come from 级名次: 学生1 has the lowest total (101), so it is third.
    EXPECT_EQ(column(*db, picked::Table, QStringLiteral("级名次")),
              (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}));

    // The duplicate check is made against the picked table, and nothing is added: the count stays
    // 3.
    r = pickStudent(*db, TwoCourses, QStringLiteral("123"));
    EXPECT_EQ(r.problem, PickProblem::Duplicate);
    EXPECT_EQ(pickProblemText(r),
              QStringLiteral("选定学生成绩对比表中已经有学号为123的这个学生！请不要重复输入，或确定是否学号搞错。"));
    EXPECT_EQ(db->rowCount(picked::Table), 3);

    // The message shows the numeric form, 456, not the typed 0456.
    r = pickStudent(*db, TwoCourses, QStringLiteral("0456"));
    EXPECT_EQ(r.problem, PickProblem::NotFound);
    EXPECT_EQ(pickProblemText(r), QStringLiteral("本次成绩中没有找到学号为 456 的学生！请确定学号是否正确。"));
    // Text that is only spaces is refused before any lookup.
    EXPECT_EQ(pickStudent(*db, TwoCourses, QStringLiteral("  ")).problem, PickProblem::EmptyNumber);

    // A statistic row of 级名次 is never a student.
    ASSERT_TRUE(db->scalar(QStringLiteral("select 1 from 级名次 where 学号='******'")));
    // The row numbered ****** is refused whether it is typed bare or padded with spaces, and no
    // row is added.
    for (const QString &typed : {QStringLiteral("******"), QStringLiteral(" ****** ")})
        EXPECT_EQ(pickStudent(*db, TwoCourses, typed).problem, PickProblem::NotFound) << typed.toStdString();
    EXPECT_EQ(db->rowCount(picked::Table), 3);
}

TEST(SelectedStudents, DeleteByTheNumericFormAndTellWhenNothingMatched)
{
    Fixture fx;
    auto db = analysed(fx, TwoCourses);
    ASSERT_TRUE(pickStudent(*db, TwoCourses, QStringLiteral("00123")).ok());
    ASSERT_TRUE(pickStudent(*db, TwoCourses, QStringLiteral("007")).ok());
    // removePicked returns how many rows it deleted and matches by numeric form; a second call
    // finds nothing and returns 0.
    EXPECT_EQ(removePicked(*db, QStringLiteral("00123")), 1);
    EXPECT_EQ(removePicked(*db, QStringLiteral("00123")), 0);
    // A quote in the number is a value like any other.
    EXPECT_EQ(removePicked(*db, QStringLiteral("7' or '1'='1")), 0);
    EXPECT_EQ(column(*db, picked::Table, QStringLiteral("学号")), QStringList{QStringLiteral("7")});
    clearPicked(*db);
    EXPECT_EQ(db->rowCount(picked::Table), 0);
}

TEST(SelectedStudents, MissingRankTableAndATableOfOtherCourses)
{
    Fixture fx;
    auto db = analysed(fx, TwoCourses);
    // This makes a tempcjdb whose columns (物理 instead of 语文 and 数学) are not
    // pickedColumns(TwoCourses), as left by an earlier course list.
    db->exec(QStringLiteral("create table tempcjdb(`学号` text(20),`姓名` text(10),`班级` text(12),`物理` single,"
                            "`总分` single,`级名次` single)"));
    db->exec(QStringLiteral("insert into tempcjdb(`学号`) values('123')"));
    // The course list changed since the table was made: the chart asks for
    // 选定 again instead of failing on a missing column, and 选定 makes the
    // table again, empty.
    PickedChartProblem stale = PickedChartProblem::None;
    EXPECT_TRUE(pickedChart(*db, TwoCourses, true, true, &stale).rowLabels.isEmpty());
    EXPECT_EQ(stale, PickedChartProblem::Stale);
    EXPECT_TRUE(pickedChartProblemText(stale).startsWith(QStringLiteral("科目设置已经改变")));
    // Picking drops the old table with its row and makes it again with the current columns, so
    // only the newly picked student remains.
    ASSERT_TRUE(pickStudent(*db, TwoCourses, QStringLiteral("123")).ok());
    EXPECT_EQ(db->columnNames(picked::Table), pickedColumns(TwoCourses));
    EXPECT_EQ(db->rowCount(picked::Table), 1);
    // False once the table already has the expected columns.
    EXPECT_FALSE(ensurePickedTable(*db, TwoCourses));

    // The rank table is checked even when the picked table is sound.
    db->dropTable(analysis::GradeRankTable);
    const PickResult r = pickStudent(*db, TwoCourses, QStringLiteral("7"));
    EXPECT_EQ(r.problem, PickProblem::NoRankTable);
    EXPECT_EQ(pickProblemText(r), QStringLiteral("成绩库中没有“级名次”表！请确定成绩是否进行过分析。如果没有分析过，就请使用"
                                                 "“成绩分析页面”的“生成统计表”功能后，再行使用本功能。"));
}

TEST(SelectedStudents, ChartWithTotalAndGradeRank)
{
    Fixture fx;
    QStringList nine;
    for (int i = 1; i <= 9; ++i)
        nine << QStringLiteral("课%1").arg(i);
    // With nine courses, the chart has 9 course columns plus 总分 and 级名次 when both flags are set,
    // which gives 11 columns.
    auto db = analysed(fx, nine);
    PickedChartProblem p = PickedChartProblem::None;
    // With no picked table at all, the problem is Missing. Once the table exists but is empty, it
    // is Empty.
    pickedChart(*db, nine, true, true, &p);
    EXPECT_EQ(p, PickedChartProblem::Missing);
    ensurePickedTable(*db, nine);
    pickedChart(*db, nine, true, true, &p);
    EXPECT_EQ(p, PickedChartProblem::Empty);

    ASSERT_TRUE(pickStudent(*db, nine, QStringLiteral("A9")).ok());
    ASSERT_TRUE(pickStudent(*db, nine, QStringLiteral("123")).ok());
    const ChartData d = pickedChart(*db, nine, true, true, &p);
    EXPECT_EQ(p, PickedChartProblem::None);
    // The title counts the picked rows and ends with two spaces.
    EXPECT_EQ(d.title, QStringLiteral("2个学生的成绩对比图  "));
    EXPECT_EQ(d.rowLabels, (QStringList{QStringLiteral("学生3"), QStringLiteral("学生1")}));
    ASSERT_EQ(d.columnCount(), 11);
    EXPECT_EQ(d.columnLabels.mid(9), (QStringList{QStringLiteral("总分"), QStringLiteral("级名次")}));
    // Row 0 is 学生3 (i = 2), so course 0 scores 50 + 20 + 0 = 70. Row 1 is 学生1, whose course 8 is
    // 50 + 8 = 58 and whose total is 50 + 51 + … + 58 = 486.
    EXPECT_EQ(d.value(0, 0), 70);
    EXPECT_EQ(d.value(1, 8), 58);
    EXPECT_EQ(d.value(1, 9), 9 * 50 + 36);
    EXPECT_EQ(d.value(1, 10), 3);
    // With both flags false, only the course columns are charted.
    EXPECT_EQ(pickedChart(*db, nine, false, false).columnLabels, nine);
}
