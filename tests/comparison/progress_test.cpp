// 进退步: the students of two exams matched (学号 and 姓名, 学号 alone when
// one student holds it, the numeric 学号), their 进退 and the summary of
// each class and of the grade, from this program's files, a file with a
// password and the older program's Access file.
#include "comparison/progress.h"
#include "comparison/trend_support.h"
#include "year_support.h"

using namespace qv;
using namespace qv::test;

namespace {

// Every line of 进退步 for the two exams of makeProgressYears, worked out by hand.
const QStringList ExpectedLines{
    "106\t壬\t2\t\t1\t",
    "102\t乙\t01\t5\t2\t3",
    "303\t戊\t3\t6\t3\t3",
    "101\t甲\t1\t1\t4\t-3",
    "301\t丙\t3班\t3\t4\t-1",
    "104\t己\t1\t6\t4\t2",
    "107\t癸\t2\t9\t7\t2",
    "105\t庚\t1\t8\t8\t0",
    "302\t丁\t3\t1\t9\t-8",
    "******\t进步人数\t1\t\t\t2",
    "******\t退步人数\t1\t\t\t1",
    "******\t持平人数\t1\t\t\t1",
    "******\t平均进退\t1\t\t\t0.5",
    "******\t进步人数\t2\t\t\t1",
    "******\t退步人数\t2\t\t\t0",
    "******\t持平人数\t2\t\t\t0",
    "******\t平均进退\t2\t\t\t2",
    "******\t进步人数\t3\t\t\t1",
    "******\t退步人数\t3\t\t\t2",
    "******\t持平人数\t3\t\t\t0",
    "******\t平均进退\t3\t\t\t-2",
    "******\t进步人数\t全年级\t\t\t4",
    "******\t退步人数\t全年级\t\t\t3",
    "******\t持平人数\t全年级\t\t\t1",
    "******\t平均进退\t全年级\t\t\t-0.25",
};

// Runs buildProgress for the current file now against the earlier file before, on a Database
// opened just for this call, so each test reads the written table back through its own open.
// Messages go to told and password requests are counted in asked; either may be null.
progress::Result build(const QString &now, const QString &before, QStringList *told = nullptr,
                       const QString &password = {}, int *asked = nullptr)
{
    trend::LinkCallbacks c;
    // The title is dropped and only the text is kept, so expectations compare the bare wording.
    c.tell = [told](const QString &, const QString &text) {
        if (told)
            *told << text;
    };
    // Gives the password on the first request and an empty one when asked again, so a wrong or
    // empty password ends after one try.
    c.password = [&](const QString &, bool again) {
        if (asked)
            ++*asked;
        return again ? QString() : password;
    };
    auto db = Database::open(now);
    return progress::buildProgress(*db, before, c);
}

}  // namespace

TEST(Progress, MatchesTheStudentsAndSumsUpEachClassAndTheGrade)
{
    Fixture fx;
    const ProgressYears y = makeProgressYears(fx);
    const QByteArray earlierBytes = fileBytes(y.before);
    const progress::Result r = build(y.now, y.before);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // Nine students sit the current exam, but 106 壬 has no earlier rank, which leaves 8 matched;
    // its line keeps the earlier rank and the change blank.
    EXPECT_EQ(r.table.matched, 8);
    // The change is earlier rank minus current rank (102 乙: 5 − 2 = 3), and 01 and 3班 count as
    // classes 1 and 3. Unmatched students stay out of the summaries: class 1 averages (3 − 3 + 2 +
    // 0) / 4 = 0.5, and the grade averages −2 / 8 = −0.25.
    EXPECT_EQ(tableLines(y.now, progress::Table), ExpectedLines);
    auto db = Database::open(y.now);
    EXPECT_EQ(db->columnNames(progress::Table), progress::columns());
    // The earlier file is only read.
    EXPECT_EQ(fileBytes(y.before), earlierBytes);
    // Made again from scratch: the same table a second time.
    ASSERT_TRUE(build(y.now, y.before).ok());
    // Equal lines after a second build show the table is replaced, not appended to.
    EXPECT_EQ(tableLines(y.now, progress::Table), ExpectedLines);
}

TEST(Progress, MatchingRules)
{
    const auto s = [](const QString &number, const QString &name, double rank) {
        return progress::RankedStudent{number, name, QStringLiteral("1"), rank};
    };
    // changes holds one entry per current student, in order, and std::nullopt marks a student left
    // unmatched. In the first case 甲 goes from 2 to 3 (−1) and 乙 from 1 to 4 (−3).
    const struct {
        const char *what;
        QVector<progress::RankedStudent> now, before;
        QVector<std::optional<double>> changes;
    } cases[] = {
        {"学号 and 姓名 first, even when 学号 alone is shared", {s("5", "甲", 3), s("5", "乙", 4)},
         {s("5", "乙", 1), s("5", "甲", 2)}, {-1.0, -3.0}},
        {"学号 alone when one student holds it in each exam", {s("7", "新名", 2)}, {s("7", "旧名", 5)}, {3.0}},
        {"学号 alone held twice before: no match", {s("7", "丙", 2)}, {s("7", "甲", 5), s("7", "乙", 6)},
         {std::nullopt}},
        {"学号 alone held twice now: no match", {s("8", "甲", 1), s("8", "乙", 2)}, {s("8", "丙", 4)},
         {std::nullopt, std::nullopt}},
        {"numeric 学号 with 姓名", {s("0012", "丁", 1)}, {s("12", "丁", 4)}, {3.0}},
        {"numeric 学号 alone", {s("12", "丁", 6)}, {s("012", "丁丁", 4)}, {-2.0}},
        {"a 学号 that is no number is not read as 0", {s("A1", "戊", 1)}, {s("B1", "戊", 2)}, {std::nullopt}},
        {"the first of two equal rows", {s("9", "己", 2)}, {s("9", "己", 1), s("9", "己", 7)}, {-1.0}},
    };
    for (const auto &c : cases) {
        const progress::ProgressTable t = progress::matchProgress(c.now, c.before);
        ASSERT_EQ(t.rows.size(), c.changes.size()) << c.what;
        for (int i = 0; i < t.rows.size(); ++i)
            EXPECT_EQ(t.rows[i].change, c.changes[i]) << c.what << " row " << i;
    }
}

TEST(Progress, ReadsEarlierFilesWithAPasswordOrOfTheOlderProgram)
{
    Fixture fx;
    const ProgressYears y = makeProgressYears(fx);

    // A password of its own, asked once; the current file keeps none.
    setDatabasePassword(y.before, QString(), QStringLiteral("pw"));
    int asked = 0;
    ASSERT_TRUE(build(y.now, y.before, nullptr, QStringLiteral("pw"), &asked).ok());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(tableLines(y.now, progress::Table), ExpectedLines);

    // No password given: nothing is written, the table made before stays.
    asked = 0;
    // An empty answer fails with Problem::Earlier after one request, and the earlier table stays
    // as it was.
    EXPECT_EQ(build(y.now, y.before, nullptr, QString(), &asked).problem, progress::Problem::Earlier);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(tableLines(y.now, progress::Table), ExpectedLines);

    // The older program's Access file (makeAccessExam): 0124 李四 rank 1, 0123 张三 rank 5.
    const QString old = makeAccessExam(fx, QStringLiteral("old.mdb"));
    // In now2, 张三 (90) ranks 1 and 李四 (80) ranks 2. 123 pairs with 0123 by numeric 学号, which gives
    // 5 − 1 = 4 and 1 − 2 = −1, with 班级 taken from the current exam.
    const QString now = analysedYear(fx, QStringLiteral("now2.mdb"), {{QStringLiteral("语文")}},
                                     {{"123", "张三", "2", {90}}, {"124", "李四", "1", {80}}});
    ASSERT_TRUE(build(now, old).ok());
    const QStringList lines = tableLines(now, progress::Table);
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "123\t张三\t2\t5\t1\t4");
    EXPECT_EQ(lines[1], "124\t李四\t1\t1\t2\t-1");
}

TEST(Progress, RefusesFilesWithoutAnAnalysis)
{
    Fixture fx;
    const ProgressYears y = makeProgressYears(fx);
    const QString raw = fx.smallGradeDb(QStringLiteral("raw.mdb"));
    const QString text = makeTextFile(fx, QStringLiteral("notes.txt"));

    // raw.mdb holds grades that were never analysed, so as the current file it fails on its absent
    // rank table.
    EXPECT_EQ(build(raw, y.before).problem, progress::Problem::NoRankTable);
    // As the earlier file, both an unanalysed database and a text file fail with Problem::Earlier
    // and exactly one message naming the file.
    for (const auto &[earlier, told] : {std::pair{raw, trend::noRankTableText(raw)},
                                        std::pair{text, trend::otherFileText(QStringLiteral("上次"), text)}}) {
        QStringList said;
        EXPECT_EQ(build(y.now, earlier, &said).problem, progress::Problem::Earlier);
        EXPECT_EQ(said, QStringList{told});
    }
    auto db = Database::open(y.now);
    EXPECT_FALSE(db->tableExists(progress::Table));
}

TEST(Progress, ViewsOneClassInTheOrderChosen)
{
    Fixture fx;
    const ProgressYears y = makeProgressYears(fx);
    ASSERT_TRUE(build(y.now, y.before).ok());
    auto db = Database::open(y.now);
    // Joins 学号, 姓名 and 班级 of each row the view query returns; class 0 selects the whole grade.
    const auto numbersAndNames = [&](int klass, progress::Order order) {
        QStringList out;
        const TableQuery q = progress::viewQuery(klass, order);
        for (const auto &r : db->query(q.selectSql(), q.params()).rows)
            out << r[0].toString() + r[1].toString() + r[2].toString();
        return out;
    };
    // Class 3 ("3", "3班"): its students, then its four summary rows.
    EXPECT_EQ(numbersAndNames(3, progress::Order::Rank),
              (QStringList{"303戊3", "301丙3班", "302丁3", "******进步人数3", "******退步人数3", "******持平人数3",
                           "******平均进退3"}));
    EXPECT_EQ(numbersAndNames(3, progress::Order::MostRegress).mid(0, 3), (QStringList{"302丁3", "301丙3班", "303戊3"}));
    // The whole grade by most progress: ties in rank order, the unmatched last, summaries after.
    const QStringList all = numbersAndNames(0, progress::Order::MostProgress);
    ASSERT_EQ(all.size(), ExpectedLines.size());
    // Changes descend, and ties keep rank order: 102 (rank 2) comes before 303 (rank 3) at +3, and
    // 104 before 107 at +2. 106, with no earlier rank, comes after every matched student.
    EXPECT_EQ(all.mid(0, 9), (QStringList{"102乙01", "303戊3", "104己1", "107癸2", "105庚1", "301丙3班", "101甲1",
                                          "302丁3", "106壬2"}));
    EXPECT_EQ(all[9], "******进步人数1");
    EXPECT_EQ(all.last(), "******平均进退全年级");
}
