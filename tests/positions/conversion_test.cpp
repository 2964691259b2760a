// 生成换算表: position values by share of the students or by score range.
#include "positions_support.h"
#include "settings/position_rules.h"

using namespace qv;
using namespace qv::test;

namespace {

// Levels from best to worst with the percentage of students each takes; the shares add up to 100.
const QList<QPair<QString, QString>> TenToSeven = {{"10", "10"}, {"9", "20"}, {"8", "30"}, {"7", "40"}};

}  // namespace

TEST(PositionConversion, SharesOfHundredAndNinetyFiveStudents)
{
    // 100 students: 10/20/30/40; 95 students: the lower levels keep the
    // floors (38, 28, 19), the top level the rest (10).
    for (const auto &[n, expected] : {std::pair{100, QMap<QString, int>{{"10", 10}, {"9", 20}, {"8", 30}, {"7", 40}}},
                                      std::pair{95, QMap<QString, int>{{"10", 10}, {"9", 19}, {"8", 28}, {"7", 38}}}}) {
        Fixture fx;
        auto db = gradeOf(fx, n);
        analyseGrade(*db);
        writeRules(*db, shares("语文", TenToSeven));
        const ConversionResult r = convertPositions(*db);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(r.percentage);
        EXPECT_EQ(valueCounts(*db, "语文"), expected) << n;
        // The best student has the top value, the lowest the lowest.
        EXPECT_EQ(db->scalar("select `语文位置分` from `位置分` where `语文`=?", {n})->toString(), "10");
        EXPECT_EQ(db->scalar("select `语文位置分` from `位置分` where `语文`=1")->toString(), "7");
    }
}

// A share that is an exact count must not lose a student to rounding: 29 % of 100 gives 29, and A
// takes the other 71.
TEST(PositionConversion, TwentyNinePercentOfAHundredIsTwentyNine)
{
    Fixture fx;
    auto db = gradeOf(fx, 100);
    analyseGrade(*db);
    writeRules(*db, shares("语文", {{"A", "71"}, {"B", "29"}}));
    ASSERT_TRUE(convertPositions(*db).ok);
    EXPECT_EQ(valueCounts(*db, "语文"), (QMap<QString, int>{{"A", 71}, {"B", 29}}));
}

// 10 % of ten students is one place, but the tie at 99 takes both students into A; the third
// student, at 80, is the first B.
TEST(PositionConversion, TiesAtTheTopBoundaryBothGetTheTopValue)
{
    Fixture fx;
    auto db = fx.gradeDb("t.mdb", {{"语文"}});
    // Ten students; the 1st and 2nd best are tied, the top level holds 10 %.
    const QList<double> scores = {99, 99, 80, 70, 60, 50, 40, 30, 20, 10};
    for (int i = 0; i < scores.size(); ++i)
        Fixture::addStudent(*db, QString::number(i + 1), "s", "1", {scores[i]}, scores[i]);
    analyseGrade(*db);
    writeRules(*db, shares("语文", {{"A", "10"}, {"B", "90"}}));
    ASSERT_TRUE(convertPositions(*db).ok);
    EXPECT_EQ(column(*db, "位置分2", "语文").mid(0, 3), (QStringList{"A", "A", "B"}));
}

// The blank student is counted in N, so 50 % of 10 gives A five places; the eight scored students
// left take B, shown as "<blank>" for the unscored one.
TEST(PositionConversion, AStudentWithoutAScoreGetsNoValueButCountsInN)
{
    Fixture fx;
    auto db = fx.gradeDb("b.mdb", {{"语文"}});
    // Ten students, one without a score: N stays 10, so 50 % is 5 students.
    for (int i = 1; i <= 9; ++i)
        Fixture::addStudent(*db, QString::number(i), "s", "1", {double(i * 10)}, double(i * 10));
    Fixture::addStudent(*db, "10", "s", "1", {QVariant()}, 0);
    analyseGrade(*db);
    writeRules(*db, shares("语文", {{"A", "50"}, {"B", "50"}}));
    ASSERT_TRUE(convertPositions(*db).ok);
    EXPECT_EQ(valueCounts(*db, "语文"), (QMap<QString, int>{{"A", 5}, {"B", 4}, {"<blank>", 1}}));
}

// Lower bounds are inclusive: 89.5 falls in 80–90 and gets 9, 90 gets 10, and 79 lies outside
// every 语文 band, so it stays blank.
TEST(PositionConversion, ScoreRangesAndLetterGrades)
{
    Fixture fx;
    auto db = fx.gradeDb("r.mdb", {{"语文"}, {"数学"}});
    Fixture::addStudent(*db, "1", "a", "1", {100, 95}, 195);
    Fixture::addStudent(*db, "2", "b", "1", {89.5, 85}, 174.5);
    Fixture::addStudent(*db, "3", "c", "2", {79, 60}, 139);
    Fixture::addStudent(*db, "4", "d", "2", {90, 80}, 170);
    analyseGrade(*db);
    writeRules(*db, {{"定分", "语文", "90", "100", "10"},
                     {"定分", "语文", "80", "90", "9"},
                     {"定分", "数学", "90", "100", "A"},
                     {"定分", "数学", "80", "90", "B"},
                     {"定分", "数学", "0", "80", "C"}});
    const ConversionResult r = convertPositions(*db);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Only 定分 rules here, so the result is not a share conversion.
    EXPECT_FALSE(r.percentage);
    // 位置分 follows 级名次: best total first.
    EXPECT_EQ(column(*db, "位置分", "学号", "where `学号`<>'******'"), (QStringList{"1", "2", "4", "3"}));
    EXPECT_EQ(column(*db, "位置分", "语文位置分", "where `学号`<>'******'"), (QStringList{"10", "9", "10", "<blank>"}));
    // 数学 80 falls in the 80–90 band and gets B; rows follow the 级名次 order 1, 2, 4, 3.
    EXPECT_EQ(column(*db, "位置分2", "数学"), (QStringList{"A", "B", "B", "C"}));
}

TEST(PositionConversion, TablesHaveTheirLayoutAndStatisticRowsStayOutOfThePositionTable)
{
    Fixture fx;
    auto db = fx.gradeDb("l.mdb", {{"语文"}, {"数学"}});
    // The checks below expect four students in the class.
    Fixture::addSmallClass(*db, 4);
    analyseGrade(*db);
    writeRules(*db, shares("语文", TenToSeven));
    const ConversionResult r = convertPositions(*db);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(db->columnNames("位置分"), (QStringList{"学号", "姓名", "班级", "语文", "语文位置分", "数学", "数学位置分", "总分",
                                                   "位置分总分", "年级名次", "位置分名次"}));
    EXPECT_EQ(db->columnNames("位置分2"), (QStringList{"学号", "姓名", "班级", "语文", "数学", "位置分总分", "位置分名次"}));
    // The value columns of 位置分2 hold at most six characters, the limit tested in
    // AValueTheSettingsAcceptIsConverted.
    EXPECT_EQ(db->columns("位置分2")[3].type, "text(6)");
    const qint64 stats = db->scalar("select count(*) from `级名次` where `学号`='******'")->toLongLong();
    ASSERT_GT(stats, 0);
    // 位置分 keeps every row of 级名次, statistic rows included, while 位置分2 keeps only the four
    // students.
    EXPECT_EQ(db->rowCount("位置分"), db->rowCount("级名次"));
    EXPECT_EQ(db->rowCount("位置分2"), 4);
    EXPECT_EQ(column(*db, "位置分", "年级名次"), column(*db, "级名次", "级名次"));
    // No rule for 数学: its column stays blank; statistic rows get no value.
    EXPECT_EQ(db->scalar("select count(*) from `位置分` where `数学位置分` is not null")->toInt(), 0);
    EXPECT_EQ(db->scalar("select count(*) from `位置分` where `学号`='******' and `语文位置分` is not null")->toInt(), 0);
}

TEST(PositionConversion, AStudentWithoutANumberIsAStudent)
{
    Fixture fx;
    auto db = fx.gradeDb("n.mdb", {{"语文"}});
    Fixture::addStudent(*db, "1", "a", "1", {90}, 90);
    // A row inserted directly with a NULL 学号, to check that it is still treated as a student.
    db->exec("insert into xscj values(null,'无号','1',80,80)");
    analyseGrade(*db);
    writeRules(*db, {{"定分", "语文", "0", "100", "5"}});
    ASSERT_TRUE(convertPositions(*db).ok);
    EXPECT_EQ(column(*db, "位置分2", "姓名"), (QStringList{"a", "无号"}));
    EXPECT_EQ(column(*db, "位置分2", "语文"), (QStringList{"5", "5"}));
}

TEST(PositionConversion, MissingPrerequisitesAreNamedAndNothingIsDropped)
{
    Fixture fx;
    auto db = gradeOf(fx, 20);
    // No analysis at all.
    writeRules(*db, shares("语文", TenToSeven));
    ConversionResult r = convertPositions(*db);
    EXPECT_FALSE(r.ok);
    // Without analysis the first missing table reported is 级名次.
    EXPECT_EQ(r.problem, PositionProblem::Analysis);
    EXPECT_EQ(r.missingTable, "级名次");

    analyseGrade(*db);
    ASSERT_TRUE(convertPositions(*db).ok);
    // Statistics are built so the class tables exist before the later refusals; those refusals
    // must leave them in place.
    ASSERT_TRUE(positionStatistics(*db, {}).ok);
    const qint64 before = db->rowCount("位置分");
    ASSERT_TRUE(db->tableExists("1班位置分"));

    // A single-subject ranking gone: refused, the earlier tables stay.
    db->exec("alter table `语文单科成绩排名` rename to x");
    r = convertPositions(*db);
    EXPECT_EQ(r.problem, PositionProblem::Analysis);
    EXPECT_EQ(r.missingTable, "语文单科成绩排名");
    EXPECT_TRUE(db->tableExists("1班位置分"));
    EXPECT_EQ(db->rowCount("位置分"), before);
    // Put the ranking back so the next refusal comes from the rules alone.
    db->exec("alter table x rename to `语文单科成绩排名`");

    // wzfinfo gone: the settings message, nothing dropped.
    db->exec("drop table wzfinfo");
    r = convertPositions(*db);
    EXPECT_EQ(r.problem, PositionProblem::Rules);
    EXPECT_EQ(r.error, "位置分设置表不存在，请先点击左边的“位置分设置”查看后，录入正确的设置信息，再来生成换算！");
    EXPECT_TRUE(db->tableExists("位置分2"));
    EXPECT_TRUE(db->tableExists("1班位置分"));
}

// Each case fails before anything is written: a course named like a generated column (语文 + 位置分), a
// course named like a fixed column, and a seven-character value that does not fit text(6).
TEST(PositionConversion, RefusesWhatTheTablesCannotHold)
{
    struct Case {
        QStringList courses;
        QString value;
        PositionProblem problem;
        const char *named;
    };
    const QList<Case> cases = {
        {{"语文", "语文位置分"}, "1", PositionProblem::Courses, "语文位置分"},
        {{"年级名次"}, "1", PositionProblem::Courses, "年级名次"},
        {{"语文"}, "ABCDEFG", PositionProblem::Rules, "ABCDEFG"},
    };
    for (const Case &c : cases) {
        Fixture fx;
        QList<CourseRow> rows;
        for (const QString &name : c.courses)
            rows << CourseRow{name};
        auto db = fx.gradeDb("c.mdb", rows);
        QVariantList scores;
        for (int i = 0; i < c.courses.size(); ++i)
            scores << 50;
        Fixture::addStudent(*db, "1", "a", "1", scores, 50.0 * double(c.courses.size()));
        writeRules(*db, {{"定分", c.courses.first(), "0", "100", c.value}});
        // Course clashes are reported without analysis, so that check comes first; the value check
        // is reached only once the analysis tables exist.
        if (c.problem == PositionProblem::Rules)
            analyseGrade(*db);
        // A stale 位置分 with one column x must come through every refusal untouched.
        db->exec("create table `位置分`(x text)");
        const ConversionResult r = convertPositions(*db);
        EXPECT_EQ(r.problem, c.problem) << c.named;
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.named))) << r.error.toStdString();
        EXPECT_EQ(db->columnNames("位置分"), QStringList{"x"});
    }
}

TEST(PositionConversion, AValueTheSettingsAcceptIsConverted)
{
    Fixture fx;
    auto db = fx.gradeDb("w.mdb", {{"语文"}});
    Fixture::addStudent(*db, "1", "a", "1", {95}, 95);
    analyseGrade(*db);
    preparePositionRules(*db);
    // Six characters, two of them outside the basic plane (eight UTF-16 units).
    const QString six = QStringLiteral("𠀀𠀁甲乙丙丁");
    RuleInput in;
    in.percentage = false;
    in.course = QStringLiteral("语文");
    in.lower = QStringLiteral("0");
    // Upper bound 101 so that the score of 95 lies inside the band.
    in.upper = QStringLiteral("101");
    in.value = six;
    ASSERT_FALSE(addPositionRule(*db, in).refused);
    const ConversionResult r = convertPositions(*db);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(column(*db, "位置分2", "语文"), QStringList{six});
    // A seventh character is refused by both.
    in.value = six + QStringLiteral("𠀂");
    EXPECT_TRUE(addPositionRule(*db, in).refused);
    db->exec("delete from wzfinfo");
    // Writing the rule straight into wzfinfo bypasses addPositionRule, so the conversion's own
    // length check is what refuses it.
    writeRules(*db, {{"定分", "语文", "0", "101", in.value}});
    EXPECT_EQ(convertPositions(*db).problem, PositionProblem::Rules);
}
