// The maintenance of xscj: totals, classes from student numbers, clearing.
#include "analysis/analysis_engine.h"
#include "entry/maintenance.h"
#include "state/database.h"
#include "state/numbers.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace qv;
using qv::test::Fixture;

namespace {

// Each test gets its own grade database with the courses 语文 and 数学, and the same course list to
// pass to the maintenance calls.
struct Maintenance : ::testing::Test {
    Fixture f;
    // f must stay declared before db, because members are initialised in declaration order and
    // db's initialiser calls f.gradeDb.
    std::unique_ptr<Database> db = f.gradeDb(QStringLiteral("g.mdb"), {{QStringLiteral("语文")}, {QStringLiteral("数学")}});
    const QStringList courses{QStringLiteral("语文"), QStringLiteral("数学")};

    // Returns the chosen columns of xscj in insertion order, with each row as a QVariantList so
    // that whole tables compare with ==. cols goes into the SQL unquoted, so callers quote the
    // Chinese column names themselves.
    QVector<QVariantList> rows(const QString &cols)
    {
        QVector<QVariantList> out;
        for (const auto &r : db->query(QStringLiteral("select %1 from xscj order by rowid").arg(cols)).rows)
            out << QVariantList(r.begin(), r.end());
        return out;
    }
    // Makes every update of the row with this 学号 fail, as a failure part-way through a run.
    void failOnUpdateOf(const QString &number)
    {
        // The trigger fires before every update of xscj but aborts only when the row's old 学号
        // equals the given number. The number is pasted into the SQL text, so it must hold no
        // single quote.
        db->exec(QStringLiteral("create trigger stop before update on xscj when old.\"学号\"='%1' "
                                "begin select raise(abort, 'stopped'); end")
                     .arg(number));
    }
};

// Row 1 gets 72.3 and 80.1 summed as floats. In row 2 the Null 语文 becomes 0.0 and the total is
// 66.5. Row 3 has both scores Null, so it gets 0 for each, and its old 总分 of 99 is overwritten.
// The return of 3 matches the three rows.
TEST_F(Maintenance, RefreshTotalsTurnsBlanksIntoZeroAndSumsInSinglePrecision)
{
    Fixture::addStudent(*db, "1", "甲", "1", {72.3, 80.1}, 1);
    Fixture::addStudent(*db, "2", "乙", "1", {QVariant(), 66.5});
    Fixture::addStudent(*db, "3", "丙", "2", {QVariant(), QVariant()}, 99);
    EXPECT_EQ(refreshTotals(*db, courses), 3);
    const auto r = rows(QStringLiteral("\"语文\", \"数学\", \"总分\""));
    // The expected total is added in float and then passed through storeSingle, so it need not
    // equal the double sum 152.4.
    EXPECT_EQ(r[0], (QVariantList{72.3, 80.1, storeSingle(72.3f + 80.1f)}));
    EXPECT_EQ(r[1], (QVariantList{0.0, 66.5, 66.5}));
    EXPECT_EQ(r[2], (QVariantList{0.0, 0.0, 0.0}));
}

// Six rows carry assorted class texts and one has no class. Every row has 语文 1, and only the
// classless row has 数学.
TEST_F(Maintenance, AnalysisPreparationNamesTheClassesByRoundedValue)
{
    for (const char *cls : {"3", "3.5", "2.5", "0", "abc", "31"})
        Fixture::addStudent(*db, "1", "甲", cls, {1, QVariant()});
    Fixture::addStudent(*db, "1", "乙", QString(), {1, 2});
    const PrepareResult prepared = prepareAnalysis(*db);
    ASSERT_TRUE(prepared.ok);
    for (int n = 1; n <= MaxClasses; ++n)  // 3.5 -> 4, 2.5 -> 2; 0, letters, Null and 31 give none
        EXPECT_EQ(prepared.classPresent[n], n == 2 || n == 3 || n == 4) << n;
    // Each Null 数学 was written as 0 during preparation. The seven totals are six of 1+0 and one of
    // 1+2, which gives the sum of 9.
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from xscj where \"数学\" is null"))->toInt(), 0);
    EXPECT_EQ(db->scalar(QStringLiteral("select sum(\"总分\") from xscj"))->toDouble(), 9.0);
}

// The start position is 1-based. For "20230512" with width 2 and start 5, the digits taken are
// "05", which gives class 5.
TEST_F(Maintenance, ClassFromNumber)
{
    struct Case {
        const char *number;
        int width, start;
        qint64 cls;
    } const cases[] = {
        {"20230512", 2, 5, 5},   // "05"
        {"20231512", 2, 5, 15},
        {"2023512", 1, 5, 5},
        {"A1234", 1, 1, 0},      // a letter gives class 0
        {"123", 2, 3, 3},        // fewer characters at the end
        {"123", 1, 4, 0},        // beyond the end
        {"123", 2, 9, 0},
        {"", 2, 1, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(classFromNumber(QString::fromUtf8(c.number), c.width, c.start), c.cls) << c.number;
}

// The stored class is the bare number, "5" rather than "05". " 20231101 " gives 11, so the spaces
// are trimmed first: without trimming, positions 5 and 6 would read "31". "2023" still counts as
// changed, with class 0, which makes rowsChanged 3.
TEST_F(Maintenance, RefreshClassesWritesTheBareNumber)
{
    Fixture::addStudent(*db, "20230512", "甲", "x", {QVariant(), QVariant()});
    Fixture::addStudent(*db, " 20231101 ", "乙", "x", {QVariant(), QVariant()});
    Fixture::addStudent(*db, "2023", "丙", "x", {QVariant(), QVariant()});  // shorter than the position: class 0
    const ClassRefresh r = refreshClasses(*db, 2, 5);
    EXPECT_EQ(r.rowsChanged, 3);
    EXPECT_FALSE(r.stoppedAtNullNumber);
    EXPECT_EQ(rows(QStringLiteral("\"班级\"")),
              (QVector<QVariantList>{{QStringLiteral("5")}, {QStringLiteral("11")}, {QStringLiteral("0")}}));
}

TEST_F(Maintenance, RefreshClassesStopsAtANullNumber)
{
    Fixture::addStudent(*db, "20230512", "甲", "x", {QVariant(), QVariant()});
    Fixture::addStudent(*db, "-", "乙", "x", {QVariant(), QVariant()});
    Fixture::addStudent(*db, "20230612", "丙", "x", {QVariant(), QVariant()});
    // The second row's 学号 is made Null after insertion. The refresh writes row 1 and stops there,
    // so rows 2 and 3 keep "x".
    db->exec(QStringLiteral("update xscj set \"学号\"=null where \"学号\"='-'"));
    const ClassRefresh r = refreshClasses(*db, 2, 5);
    EXPECT_TRUE(r.stoppedAtNullNumber);
    EXPECT_EQ(r.rowsChanged, 1);
    EXPECT_EQ(rows(QStringLiteral("\"班级\"")),
              (QVector<QVariantList>{{QStringLiteral("5")}, {QStringLiteral("x")}, {QStringLiteral("x")}}));
}

// The trigger blocks the third row. Three operations throw DbError, and prepareAnalysis reports ok
// false instead. After all of them xscj still equals the snapshot, so earlier rows written in each
// run were undone. The 级名次 table, created just before clearGrades, also survives the failed clear.
TEST_F(Maintenance, AFailurePartWayLeavesXscjAsItWas)
{
    Fixture::addStudent(*db, "20230512", "甲", "x", {QVariant(), 1}, 7);
    Fixture::addStudent(*db, "20230612", "乙", "y", {2, QVariant()}, 8);
    Fixture::addStudent(*db, "20230712", "丙", "z", {3, 3}, 9);
    const auto before = rows(QStringLiteral("*"));
    failOnUpdateOf(QStringLiteral("20230712"));
    EXPECT_THROW(refreshTotals(*db, courses), DbError);
    EXPECT_FALSE(prepareAnalysis(*db).ok);
    EXPECT_THROW(refreshClasses(*db, 2, 5), DbError);
    db->exec(QStringLiteral("create table \"级名次\"(a)"));
    EXPECT_THROW(clearGrades(*db, courses), DbError);
    EXPECT_EQ(rows(QStringLiteral("*")), before);
    EXPECT_TRUE(db->tableExists(QStringLiteral("级名次")));
}

TEST_F(Maintenance, DerivedTablesInTheirOrder)
{
    const QStringList t = derivedTables(courses);
    // Three fixed summary tables, one ranking per course, a pair for each class from 1 to 30 (the
    // number and its 班位置分) and eleven others. Class n's pair starts at index 5 + 2(n−1), so class
    // 30 sits at 63 and 64, and the others start at 65.
    ASSERT_EQ(t.size(), 3 + 2 + 60 + 11);
    EXPECT_EQ(t.mid(0, 7), (QStringList{"级名次", "各班情况对比", "各班情况对比2", "语文单科成绩排名", "数学单科成绩排名", "1",
                                        "1班位置分"}));
    EXPECT_EQ(t.mid(63, 2), (QStringList{"30", "30班位置分"}));
    EXPECT_EQ(t.mid(65), (QStringList{"tempfind", "tempxscj", "tempcjdb", "tempmcddb", "位置分", "位置分2", "位置分3",
                                      "位置分对比", "空成绩单", "考场考号信息", "tempkcjd"}));
}

// Scores and 总分 become Null, while number, name and class stay; the leading zeros of "0012" are
// kept. The tables in gone are names from derivedTables and the tables in kept are not. kcinfo
// keeps its two course rows.
TEST_F(Maintenance, ClearGradesKeepsStudentsAndSettings)
{
    Fixture::addStudent(*db, "0012", "甲", "3", {80, 90}, 170);
    Fixture::addStudent(*db, "13", "乙", "4", {70, QVariant()}, 70);
    const QStringList kept{"xxnjinfo", "teacher", "wzfinfo", "登分册", "tempcjzs", "临时", "TestTable"};
    const QStringList gone{"级名次", "各班情况对比2", "语文单科成绩排名", "3", "30", "7班位置分", "tempfind", "tempxscj",
                           "位置分对比", "空成绩单", "考场考号信息", "tempkcjd"};
    for (const QString &t : kept + gone)
        db->exec(QStringLiteral("create table %1(a text)").arg(quoteName(t)));
    EXPECT_EQ(clearGrades(*db, courses), 2);
    EXPECT_EQ(rows(QStringLiteral("*")),
              (QVector<QVariantList>{{"0012", "甲", "3", QVariant(), QVariant(), QVariant()},
                                     {"13", "乙", "4", QVariant(), QVariant(), QVariant()}}));
    for (const QString &t : kept + QStringList{"kcinfo", "fsdinfo", "xscj"})
        EXPECT_TRUE(db->tableExists(t)) << t.toStdString();
    for (const QString &t : gone)
        EXPECT_FALSE(db->tableExists(t)) << t.toStdString();
    EXPECT_EQ(db->rowCount(QStringLiteral("kcinfo")), 2);
}

TEST_F(Maintenance, DropDerivedTablesOnAFreshDatabaseDropsNothing)
{
    // The returned list names only tables that were actually dropped. On a fresh database none of
    // the derived names exist, so it is empty.
    EXPECT_TRUE(dropDerivedTables(*db, courses).isEmpty());
    db->exec(QStringLiteral("create table \"5\"(a)"));
    EXPECT_EQ(dropDerivedTables(*db, courses), QStringList{"5"});
}

// While a stepped statement reads table 6, the drop fails, and 6 goes to left instead of the
// result. Leaving the block destroys the statement, after which the same call drops it.
TEST_F(Maintenance, ATableInUseIsLeftAndNamed)
{
    db->exec(QStringLiteral("create table \"6\"(a)"));
    db->exec(QStringLiteral("insert into \"6\" values(1),(2)"));
    QStringList left;
    {
        Statement reading = db->prepare(QStringLiteral("select a from \"6\""));
        ASSERT_TRUE(reading.next());
        EXPECT_TRUE(dropDerivedTables(*db, courses, &left).isEmpty());
    }
    EXPECT_EQ(left, QStringList{"6"});
    EXPECT_TRUE(db->tableExists(QStringLiteral("6")));
    // Once nothing reads it, it goes.
    left.clear();
    EXPECT_EQ(dropDerivedTables(*db, courses, &left), QStringList{"6"});
    EXPECT_TRUE(left.isEmpty());
}

}  // namespace
