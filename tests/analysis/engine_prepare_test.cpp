// 成绩分析's preparation, and a whole run on a generated grade database
// checked against what the tables themselves say.
#include "analysis/demo_data.h"
#include "engine_support.h"
#include "state/numbers.h"

#include <cmath>

using namespace qv;
using namespace qv::test;

TEST(EnginePrepare, BlanksBecomeZeroTotalsAreSummedAndClassesFlagged)
{
    Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文"}, {"数学"}});
    Fixture::addStudent(*db, "1", "甲", "3", {72.3, 0.1}, 5);
    Fixture::addStudent(*db, "2", "乙", "3班", {QVariant(), 80});
    Fixture::addStudent(*db, "3", "丙", "2.5", {1, 2}, 3);
    Fixture::addStudent(*db, "4", "丁", "31", {QVariant(), QVariant()});
    Fixture::addStudent(*db, "5", "戊", "0", {1, 1});
    Fixture::addStudent(*db, "6", "己", "abc", {1, 1});
    Fixture::addStudent(*db, "7", "庚", "30", {1, 1});
    const PrepareResult p = prepareAnalysis(*db);
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    EXPECT_EQ(p.students, 7);
    EXPECT_EQ(p.blanksFilled, 3);
    EXPECT_EQ(numbers(*db, "xscj", "语文"), (QVector<double>{72.3, 0, 1, 0, 1, 1, 1}));
    // Single-precision sums, stored in their shortest form.
    EXPECT_EQ(numbers(*db, "xscj", "总分"), (QVector<double>{72.4, 80, 3, 0, 2, 2, 2}));
    std::array<bool, MaxClasses + 1> expected{};
    expected[3] = expected[2] = expected[30] = true;  // 2.5 goes to the even 2
    EXPECT_EQ(p.classPresent, expected);
    EXPECT_EQ(classesPresent(*db), expected);
}

// One-decimal scores: totals are exact decimal sums, equal sums share their
// ranks in the grade and the class, and the averages have no noise.
TEST(EnginePrepare, OneDecimalScoresGiveExactTotalsAndSharedRanks)
{
    Fixture fx;
    const QStringList courses{"语文", "数学", "英语", "物理", "化学"};
    QList<CourseRow> rows;
    for (const QString &c : courses)
        rows << CourseRow{c, 150, 90, 120, 45};
    auto db = fx.gradeDb("a.mdb", rows);
    const struct {
        const char *number;
        QVariantList scores;
        QString total;
        int gradeRank;
    } students[] = {
        {"1", {102.8, 115.3, 83.7, 92, 77.8}, "471.6", 2},
        {"2", {98.6, 101.2, 88.3, 95.1, 109.9}, "493.1", 1},
        {"3", {110, 110, 110, 71.6, 70}, "471.6", 2},
        {"4", {88.8, 99.9, 77.7, 66.6, 111.1}, "444.1", 4},
    };
    for (const auto &s : students)
        Fixture::addStudent(*db, s.number, "某", "1", s.scores);
    const PrepareResult p = prepareAnalysis(*db);
    ASSERT_TRUE(p.ok) << p.error.toStdString();
    analyse(*db, optionsFor(*db, StatOptions::all()));
    QStringList totals, expectedTotals;
    for (const auto &s : students)
        expectedTotals << s.total;
    for (const QVariantList &r : db->query("select 总分 from xscj order by rowid").rows)
        totals << shownText(r[0]);
    EXPECT_EQ(totals, expectedTotals);
    for (const auto &s : students) {
        const auto row = db->query("select 总分, 级名次, 班名次 from 级名次 where 学号=?", {s.number});
        ASSERT_EQ(row.size(), 1) << s.number;
        EXPECT_EQ(shownText(row.rows[0][0]), s.total) << s.number;
        EXPECT_EQ(row.rows[0][1].toInt(), s.gradeRank) << s.number;
        EXPECT_EQ(row.rows[0][2].toInt(), s.gradeRank) << s.number;
    }
    // (471.6 + 493.1 + 471.6 + 444.1) / 4 = 470.1; 物理: (92 + 95.1 + 71.6 + 66.6) / 4 = 81.325 -> 81.33.
    EXPECT_EQ(numberText(stat(*db, "级名次", "科人平分", "总分")), "470.1");
    EXPECT_EQ(numberText(stat(*db, "级名次", "科人平分", "物理")), "81.33");
    EXPECT_EQ(numberText(stat(*db, "级名次", "科满分", "总分")), "750");
}

TEST(EnginePrepare, RefusesADatabaseWithoutGradeTable)
{
    Fixture fx;
    auto db = Database::create(fx.file("x.mdb"));
    const PrepareResult p = prepareAnalysis(*db);
    EXPECT_FALSE(p.ok);
    EXPECT_FALSE(p.error.isEmpty());
}

// A grade database another program is writing to: both commands give up
// after the busy wait, say so, and carry the in-use number for the caller.
TEST(EnginePrepare, BusyFileIsToldAsInUseByBothCommands)
{
    // A short busy wait for the connections opened here; the program's own
    // wait comes back afterwards.
    struct ShortBusyWait {
        ShortBusyWait() { Database::setBusyTimeout(50); }
        ~ShortBusyWait() { Database::setBusyTimeout(2000); }
    } shortWait;
    Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文"}});
    Fixture::addStudent(*db, "1", "甲", "1", {QVariant()});
    const AnalysisOptions options = optionsFor(*db);
    auto other = Database::open(fx.file("a.mdb"));
    other->exec("begin immediate");
    const PrepareResult p = prepareAnalysis(*db);
    const AnalysisResult r = generateStatistics(*db, options);
    other->exec("rollback");

    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.errorNumber, dberr::FileInUse);
    EXPECT_TRUE(p.error.contains("正被其他程序使用")) << p.error.toStdString();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorNumber, dberr::FileInUse);
    EXPECT_TRUE(r.error.contains("正被其他程序使用")) << r.error.toStdString();
    EXPECT_FALSE(db->tableExists("级名次"));
    EXPECT_TRUE(db->scalar("select `语文` from xscj")->isNull());  // nothing was written
    // A refusal of the program's own carries no engine number.
    db->exec("insert into kcinfo values('语文',100,60,80,30)");
    const PrepareResult refused = prepareAnalysis(*db);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.errorNumber, 0);
    EXPECT_TRUE(refused.error.contains("不止一次")) << refused.error.toStdString();
}

// A generated database: every rank, count and band agrees with a direct
// count over the stored rows.
TEST(EngineWholeRun, GeneratedDatabaseAgreesWithDirectCounts)
{
    Fixture fx;
    DemoOptions demo;
    demo.students = 400;
    demo.classes = 7;
    demo.courses = 5;
    demo.seed = 7;
    demo.blankShare = 0.02;
    const QString path = fx.file("demo.mdb");
    ASSERT_EQ(makeDemoDatabase(path, demo), QString());
    auto db = Database::open(path);
    EXPECT_GT(db->scalar("select count(*) from xscj where \"语文\" is null")->toInt(), 0);

    AnalysisOptions o = optionsFor(*db, StatOptions::all());
    const AnalysisResult r = analyse(*db, o);
    EXPECT_EQ(r.students, 400);
    EXPECT_EQ(r.classes.size(), 7);

    // Grade rank = 1 + number of students with a higher total; class rank likewise in the class.
    EXPECT_EQ(db->scalar("select count(*) from \"级名次\" a where \"学号\"<>'******' and \"级名次\" <> 1 + "
                         "(select count(*) from xscj b where b.\"总分\" > a.\"总分\")")
                  ->toInt(),
              0);
    EXPECT_EQ(db->scalar("select count(*) from \"级名次\" a where \"学号\"<>'******' and \"班名次\" <> 1 + "
                         "(select count(*) from xscj b where b.\"总分\" > a.\"总分\" and b.\"班级\" = a.\"班级\")")
                  ->toInt(),
              0);
    EXPECT_EQ(db->scalar("select count(*) from \"数学单科成绩排名\" a where \"数学\" is not null and \"级名次\" <> 1 + "
                         "(select count(*) from xscj b where b.\"数学\" > a.\"数学\")")
                  ->toInt(),
              0);
    for (int n : r.classes) {
        const QString t = classTableName(n);
        const int size = db->scalar("select count(*) from xscj where \"班级\"=?", {t})->toInt();
        EXPECT_EQ(db->rowCount(t), size + 14 + r.bandRows);
        EXPECT_EQ(texts(*db, t, "班级", Statistics)[1], QStringLiteral("共%1人").arg(size));
        const int passed =
            db->scalar("select count(*) from xscj where \"班级\"=? and \"英语\" >= 72", {t})->toInt();
        EXPECT_EQ(stat(*db, t, "及格人数", "英语"), passed);
        const int band2 =
            db->scalar("select count(*) from xscj where \"班级\"=? and \"英语\" >= 108 and \"英语\" < 120", {t})->toInt();
        EXPECT_EQ(stat(*db, t, "分数段2", "英语"), band2);
        const double avg =
            db->scalar("select total(\"物理\") / count(*) from xscj where \"班级\"=?", {t})->toDouble();
        EXPECT_NEAR(stat(*db, t, "科人平分", "物理"), avg, 0.0051);
    }
    // The class tables hold every student with a class, the grade table every student.
    int inClasses = 0;
    for (int n : r.classes)
        inClasses += db->scalar(QStringLiteral("select count(*) from %1 where \"学号\"<>'******'").arg(quoteName(classTableName(n))))->toInt();
    EXPECT_EQ(inClasses, 400);
    EXPECT_EQ(db->scalar("select count(*) from \"级名次\" where \"学号\"<>'******' and \"班名次\" is null")->toInt(), 0);
}
