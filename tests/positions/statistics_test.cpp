// 生成统计 and 生成对比统计: totals, ranks, count rows, class tables, comparison.
#include "positions_support.h"

using namespace qv;
using namespace qv::test;

namespace {

// Four students in two courses with position totals 30, 28, 27, 25 (1002
// and 1003 tied on their scores' total), in classes "1", "3班", "1", "3班".
std::unique_ptr<Database> tiedGrade(Fixture &fx)
{
    // 语文 gives 15 for 90–100 and 13 for 80–90, and 数学 gives 15 and 12. So 1001 gets 15+15=30, 1002
    // gets 13+15=28, 1003 gets 15+12=27 and 1004 gets 13+12=25: 1002 and 1003 tie on scores but
    // not on positions.
    auto db = fx.gradeDb("s.mdb", {{"语文"}, {"数学"}});
    Fixture::addStudent(*db, "1001", "甲", "1", {95, 95}, 190);
    Fixture::addStudent(*db, "1002", "乙", "3班", {85, 95}, 180);
    Fixture::addStudent(*db, "1003", "丙", "1", {95, 85}, 180);
    Fixture::addStudent(*db, "1004", "丁", "3班", {85, 85}, 170);
    // The grade is analysed before the rules are written and converted, the order every test in
    // this file keeps.
    analyseGrade(*db);
    writeRules(*db, {{"定分", "语文", "90", "100", "15"},
                     {"定分", "语文", "80", "90", "13"},
                     {"定分", "数学", "90", "100", "15"},
                     {"定分", "数学", "80", "90", "12"}});
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return from the enclosing function
    // and so compile only in functions returning void.
    EXPECT_TRUE(convertPositions(*db).ok);
    return db;
}

}  // namespace

TEST(PositionStatistics, TotalsAndRanksOneTwoTwoFourWithTiesInTableOrder)
{
    Fixture fx;
    auto db = tiedGrade(fx);
    // With empty options no count values are asked for, so 位置分2 holds only the four student rows
    // checked below.
    const PositionStatsResult r = positionStatistics(*db, {});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(column(*db, "位置分2", "学号"), (QStringList{"1001", "1002", "1003", "1004"}));
    // Distinct totals 30 > 28 > 27 > 25 give ranks 1 to 4, and the rows stay in the order the
    // students were added.
    EXPECT_EQ(column(*db, "位置分2", "位置分总分"), (QStringList{"30", "28", "27", "25"}));
    EXPECT_EQ(column(*db, "位置分2", "位置分名次"), (QStringList{"1", "2", "3", "4"}));
    // 位置分 carries the same totals and ranks on the same students.
    EXPECT_EQ(column(*db, "位置分", "位置分名次", "where `学号`<>'******'"),
              column(*db, "位置分2", "位置分名次"));
    // 位置分3 lists the same students in the same order as 位置分2.
    EXPECT_EQ(column(*db, "位置分3", "学号"), (QStringList{"1001", "1002", "1003", "1004"}));
}

TEST(PositionStatistics, EqualTotalsShareTheRankAndKeepTableOrder)
{
    Fixture fx;
    auto db = fx.gradeDb("e.mdb", {{"语文"}, {"数学"}});
    // Totals 30, 28, 28, 25 by score range values; the tied pair in table order.
    Fixture::addStudent(*db, "1", "a", "1", {100, 100}, 200);
    Fixture::addStudent(*db, "2", "b", "1", {94, 94}, 188);
    Fixture::addStudent(*db, "3", "c", "1", {86, 86}, 172);
    Fixture::addStudent(*db, "4", "d", "1", {60, 60}, 120);
    analyseGrade(*db);
    // Both courses give 15 for 95–101 and 14 for 85–95. Below 85, 语文 gives 13 and 数学 12, so a gets
    // 30, b and c get 14+14=28 each, and d gets 13+12=25.
    writeRules(*db, {{"定分", "语文", "95", "101", "15"}, {"定分", "语文", "85", "95", "14"}, {"定分", "语文", "0", "85", "13"},
                     {"定分", "数学", "95", "101", "15"}, {"定分", "数学", "85", "95", "14"}, {"定分", "数学", "0", "85", "12"}});
    ASSERT_TRUE(convertPositions(*db).ok);
    ASSERT_TRUE(positionStatistics(*db, {}).ok);
    EXPECT_EQ(column(*db, "位置分3", "位置分总分"), (QStringList{"30", "28", "28", "25"}));
    EXPECT_EQ(column(*db, "位置分3", "学号"), (QStringList{"1", "2", "3", "4"}));
    // The tied pair shares rank 2 and the next student takes rank 4, not 3.
    EXPECT_EQ(column(*db, "位置分3", "位置分名次"), (QStringList{"1", "2", "2", "4"}));
    // All four students are in class 1, so its class table repeats the grade ranks in 班名次w; the
    // filter drops the '******' count rows.
    EXPECT_EQ(column(*db, "1班位置分", "班名次w", "where `学号`<>'******'"), (QStringList{"1", "2", "2", "4"}));
}

TEST(PositionStatistics, RowsSharingANumberGetTheirOwnRanks)
{
    Fixture fx;
    auto db = fx.gradeDb("d.mdb", {{"语文"}});
    // Two rows share 学号 7; each row must still get a rank of its own.
    Fixture::addStudent(*db, "7", "甲", "1", {90}, 90);
    Fixture::addStudent(*db, "7", "乙", "1", {50}, 50);
    Fixture::addStudent(*db, "8", "丙", "1", {70}, 70);
    analyseGrade(*db);
    writeRules(*db, {{"定分", "语文", "80", "100", "3"}, {"定分", "语文", "60", "80", "2"}, {"定分", "语文", "0", "60", "1"}});
    ASSERT_TRUE(convertPositions(*db).ok);
    ASSERT_TRUE(positionStatistics(*db, {}).ok);
    // 位置分2 is rewritten in descending total: 甲 (90, worth 3), then 丙 (70, worth 2), then 乙 (50,
    // worth 1), so 乙 moves behind 丙 although it was added first.
    EXPECT_EQ(column(*db, "位置分2", "姓名"), (QStringList{"甲", "丙", "乙"}));
    EXPECT_EQ(column(*db, "位置分2", "位置分名次"), (QStringList{"1", "2", "3"}));
    // 位置分 receives the same ranks row for row despite the duplicate number.
    EXPECT_EQ(column(*db, "位置分", "位置分名次", "where `学号`<>'******'"), (QStringList{"1", "2", "3"}));
}

TEST(PositionStatistics, LettersCountAsZeroAndCountingIsExact)
{
    Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文"}});
    Fixture::addStudent(*db, "1", "a", "1", {90}, 90);
    Fixture::addStudent(*db, "2", "b", "2", {80}, 80);
    Fixture::addStudent(*db, "3", "c", "2", {70}, 70);
    analyseGrade(*db);
    // The position values are letters, and 'a' differs from 'A' only in case.
    writeRules(*db, {{"定分", "语文", "85", "100", "A"}, {"定分", "语文", "75", "85", "a"}, {"定分", "语文", "0", "75", "B"}});
    ASSERT_TRUE(convertPositions(*db).ok);
    PositionStatOptions o;
    // The spaces around B are trimmed, as the row name =B人数 below shows.
    o.counts = QStringList{"A", " B "};
    ASSERT_TRUE(positionStatistics(*db, o).ok);
    // Letter values add nothing to the total, so every total is 0 and all three students share
    // rank 1.
    EXPECT_EQ(column(*db, "位置分2", "位置分总分", "where `学号`<>'******'"), (QStringList{"0", "0", "0"}));
    EXPECT_EQ(column(*db, "位置分2", "位置分名次", "where `学号`<>'******'"), (QStringList{"1", "1", "1"}));
    EXPECT_EQ(column(*db, "位置分2", "姓名", "where `学号`='******'"), (QStringList{"=A人数", "=B人数"}));
    // Only student 1 holds A and only student 3 holds B; student 2's 'a' matches neither, so
    // matching is case-sensitive.
    EXPECT_EQ(column(*db, "位置分2", "语文", "where `学号`='******'"), (QStringList{"1", "1"}));
    // Class 2 holds students 2 and 3: no A and one B.
    EXPECT_EQ(column(*db, "2班位置分", "语文", "where `学号`='******'"), (QStringList{"0", "1"}));
}

TEST(PositionStatistics, TwoRunsLeaveOneSetOfCountRows)
{
    Fixture fx;
    auto db = tiedGrade(fx);
    PositionStatOptions o;
    // Counting 15 and 12 adds two '******' rows to 位置分2 and to each class table.
    o.counts = QStringList{"15", "12"};
    ASSERT_TRUE(positionStatistics(*db, o).ok);
    const QStringList ranks = column(*db, "位置分2", "位置分名次");
    const QStringList rows = column(*db, "位置分2", "姓名");
    const QStringList classRows = column(*db, "3班位置分", "姓名");
    // A second identical run must replace the count rows rather than append to them, and must
    // leave ranks and row order as they were.
    ASSERT_TRUE(positionStatistics(*db, o).ok);
    EXPECT_EQ(column(*db, "位置分2", "位置分名次"), ranks);
    EXPECT_EQ(column(*db, "位置分2", "姓名"), rows);
    EXPECT_EQ(column(*db, "3班位置分", "姓名"), classRows);
    EXPECT_EQ(db->scalar("select count(*) from `位置分2` where `学号`='******'")->toInt(), 2);
    EXPECT_EQ(db->scalar("select count(*) from `3班位置分` where `学号`='******'")->toInt(), 2);
    // 位置分3 never receives count rows.
    EXPECT_EQ(db->scalar("select count(*) from `位置分3` where `学号`='******'")->toInt(), 0);
}

TEST(PositionStatistics, ClassesWrittenWithTheWordClassHaveTheirTables)
{
    Fixture fx;
    auto db = tiedGrade(fx);
    const PositionStatsResult r = positionStatistics(*db, {});
    ASSERT_TRUE(r.ok);
    // Class names written as 1 and as 3班 both yield the class numbers 1 and 3.
    EXPECT_EQ(r.classes, (QVector<int>{1, 3}));
    // 3班位置分 holds 乙 (28) and 丁 (25) in total order, ranked 1 and 2 within the class.
    EXPECT_EQ(column(*db, "3班位置分", "姓名"), (QStringList{"乙", "丁"}));
    EXPECT_EQ(column(*db, "3班位置分", "班名次w"), (QStringList{"1", "2"}));
    EXPECT_EQ(db->columnNames("3班位置分").last(), "班名次w");
    // The program's own class flags are left alone.
    EXPECT_FALSE(gs().ClassPresent[3]);

    // 统计分班情况 unticked: no class table afterwards.
    PositionStatOptions o;
    // With class statistics off, the class tables built by the first run are gone afterwards.
    o.classes = false;
    ASSERT_TRUE(positionStatistics(*db, o).ok);
    EXPECT_FALSE(db->tableExists("3班位置分"));
    EXPECT_FALSE(db->tableExists("1班位置分"));
}

TEST(PositionStatistics, AnEmptyValueCountsBlankCellsAndALongValueCountsNone)
{
    Fixture fx;
    auto db = fx.gradeDb("b.mdb", {{"语文"}});
    Fixture::addStudent(*db, "1", "a", "1", {90}, 90);
    Fixture::addStudent(*db, "2", "b", "2", {80}, 80);
    Fixture::addStudent(*db, "3", "c", "2", {70}, 70);
    analyseGrade(*db);
    // Only 90 reaches a level: 2 and 3 keep a blank 语文.
    writeRules(*db, {{"定分", "语文", "85", "100", "A"}});
    ASSERT_TRUE(convertPositions(*db).ok);
    // A blank written as empty text (a database filled elsewhere) is blank too.
    db->exec("update `位置分2` set `语文`='' where `学号`='3'");
    // Student 2's cell is NULL, shown as <blank>, and student 3's cell is empty text.
    ASSERT_EQ(column(*db, "位置分2", "语文"), (QStringList{"A", "<blank>", ""}));
    PositionStatOptions o;
    // A lone space trims to the empty value, which counts blank cells. ' A ' trims to A, and the
    // twelve-letter value matches no cell.
    o.counts = QStringList{" ", " A ", "ABCDEFGHIJKL"};
    const PositionStatsResult r = positionStatistics(*db, o);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(column(*db, "位置分2", "姓名", "where `学号`='******'"),
              (QStringList{"=人数", "=A人数", "=ABCDEFGHIJKL人数"}));
    // The blank count takes both the NULL cell and the empty-text cell (2), A counts only student
    // 1 (1), and the long value counts 0.
    EXPECT_EQ(column(*db, "位置分2", "语文", "where `学号`='******'"), (QStringList{"2", "1", "0"}));
    // Class 2 holds students 2 and 3: both are blank and neither holds A.
    EXPECT_EQ(column(*db, "2班位置分", "语文", "where `学号`='******'"), (QStringList{"2", "0", "0"}));
}

TEST(PositionStatistics, RefusesBeforeChangingAnything)
{
    Fixture fx;
    auto db = tiedGrade(fx);
    // Dropping 位置分2 after conversion leaves the statistics without their input.
    db->exec("drop table `位置分2`");
    const PositionStatsResult r = positionStatistics(*db, {});
    EXPECT_EQ(r.problem, PositionProblem::Conversion);
    EXPECT_EQ(r.error, "位置分2的成绩表不存在，请先点击左边的“生成”！注意生成的次序是：先“生成换算表”，后“生成统计”，最后才“生成对比统计”。");
    // tiedGrade never ran the statistics, so the absence of these tables shows that nothing was
    // built before the refusal.
    EXPECT_FALSE(db->tableExists("位置分3"));
    EXPECT_FALSE(db->tableExists("1班位置分"));
}

TEST(PositionComparison, SectionsPerClassTableWithTeachers)
{
    Fixture fx;
    auto db = fx.gradeDb("cmp.mdb", {{"语文"}, {"数学"}});
    // Classes 1, 2 and 4 each get one student with 语文 90 and one with 语文 70; every student has 数学
    // 85.
    for (int cls : {1, 2, 4})
        for (int i = 0; i < 2; ++i)
            Fixture::addStudent(*db, QString::number(cls * 10 + i), "s", QString::number(cls), {90.0 - i * 20, 85}, 175.0 - i * 20);
    analyseGrade(*db);
    // 语文 80–100 is A and 0–80 is B; 数学 80–100 is A, so every student holds A in 数学.
    writeRules(*db, {{"定分", "语文", "80", "100", "A"}, {"定分", "语文", "0", "80", "B"},
                     {"定分", "数学", "80", "100", "A"}});
    ASSERT_TRUE(convertPositions(*db).ok);
    PositionStatOptions o;
    o.counts = QStringList{"A"};
    ASSERT_TRUE(positionStatistics(*db, o).ok);

    // No teacher table: one message, no teacher rows.
    PositionCompareResult r = positionComparison(*db, true);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.messages, QStringList{"各班任课教师情况表不存在，请先点击左边的“任课教师设置”查看后，再录入正确的任课教师信息！"});
    // The grade section comes first, then each class follows a '***' separator row whose 项目 is
    // blank.
    EXPECT_EQ(column(*db, "位置分对比", "班级"), (QStringList{"全年级", "***", "1", "***", "2", "***", "4"}));
    EXPECT_EQ(column(*db, "位置分对比", "项目"), (QStringList{"=A人数", "<blank>", "=A人数", "<blank>", "=A人数", "<blank>", "=A人数"}));
    // There is one 语文 A per class, so three in the whole grade.
    EXPECT_EQ(column(*db, "位置分对比", "语文"), (QStringList{"3", "<blank>", "1", "<blank>", "1", "<blank>", "1"}));
    EXPECT_EQ(db->columnNames("位置分对比"), (QStringList{"班级", "项目", "语文", "数学"}));

    // An empty teacher table says no more than a missing one: one message.
    db->exec("create table teacher(`班级` text(12),`语文` text(8))");
    r = positionComparison(*db, true);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.messages, QStringList{"各班任课教师情况表不存在，请先点击左边的“任课教师设置”查看后，再录入正确的任课教师信息！"});

    // A teacher table without class 2 and without a 数学 column.
    db->exec("insert into teacher values('1','张老师'),('4班','李老师')");
    r = positionComparison(*db, true);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.messages, QStringList{"2班任课教师情况表不存在，请先点击左边的“任课教师设置”查看后，再录入正确的任课教师信息！"});
    // Teacher rows put each course's teacher under that course; 数学 stays blank because the teacher
    // table has no such column.
    EXPECT_EQ(column(*db, "位置分对比", "语文", "where `项目`='任课教师'"), (QStringList{"张老师", "李老师"}));
    EXPECT_EQ(column(*db, "位置分对比", "数学", "where `项目`='任课教师'"), (QStringList{"<blank>", "<blank>"}));
    EXPECT_EQ(column(*db, "位置分对比", "班级", "where `项目`='任课教师'"), (QStringList{"1", "4"}));

    // Without 位置分2: the message, and the earlier comparison stays.
    db->exec("drop table `位置分2`");
    // The refusal keeps the earlier 位置分对比 table instead of dropping it first.
    r = positionComparison(*db, false);
    EXPECT_EQ(r.problem, PositionProblem::Conversion);
    EXPECT_TRUE(db->tableExists("位置分对比"));
}
