// The student engine of the main window: what the window tests do not reach
// (course lists that do not match xscj, counts of deleted rows).
#include "entry/students.h"
#include "state/database.h"
#include "state/schema.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace qv;
using qv::test::Fixture;

namespace {
QStringList rows(Database &db)
{
    QStringList out;
    for (const auto &r : db.query("select * from `xscj` order by rowid").rows) {
        QStringList cells;
        for (const QVariant &v : r)
            cells << (v.isNull() ? QStringLiteral("-") : v.toString());
        out << cells.join('/');
    }
    return out;
}
}  // namespace

// A course listed twice is written once, a course without its column in
// xscj is skipped; the total still sums every score typed, in floats.
TEST(Students, AddAndUpdateWriteTheColumnsXscjHas)
{
    Fixture fx;
    auto db = fx.gradeDb("g.mdb", {{"语文"}, {"数学"}});
    const QStringList courses{"语文", "物理", "语文", "数学"};
    const StudentEntry entry{" 007 ", " 甲 ", " 3班 ", {"72.3", "10", "99", "8x"}};
    ASSERT_EQ(checkNewStudent(entry), NewStudentCheck::Ok);
    const AddedStudent added = addStudent(*db, entry, courses);
    EXPECT_EQ(added.kind, AddedStudent::Added);
    EXPECT_EQ(added.number, "007");  // plain digits are kept as typed
    EXPECT_GT(added.rowid, 0);
    EXPECT_EQ(rows(*db), QStringList{"007/甲/3班/72.3/8/189.3"});

    // The same number typed again is there already.
    const AddedStudent again = addStudent(*db, {" 007", "乙", "1", {}}, courses);
    EXPECT_EQ(again.kind, AddedStudent::NumberExists);
    EXPECT_EQ(again.rowid, added.rowid);
    EXPECT_EQ(db->rowCount("xscj"), 1);

    updateStudent(*db, added.rowid, "0007", {"", "乙 ", "2", {"1", "2", "3", "4"}}, courses);
    EXPECT_EQ(rows(*db), QStringList{"0007/乙/2/1/4/10"});
}

TEST(Students, NewStudentChecksInOrder)
{
    const struct {
        StudentEntry entry;
        NewStudentCheck check;
    } cases[] = {
        {{"1", "甲", " ", {}}, NewStudentCheck::NoClass},
        {{" ", "", "1", {}}, NewStudentCheck::NoNumber},
        {{"1a", "", "1", {}}, NewStudentCheck::NumberNotNumeric},
        {{"1", " ", "1", {}}, NewStudentCheck::NoName},
        {{" 1 ", "甲", "1", {}}, NewStudentCheck::Ok},
    };
    for (const auto &c : cases)
        EXPECT_EQ(checkNewStudent(c.entry), c.check) << c.entry.number.toStdString();
}

// The number as shown first, then its numeric form; delete ignores trailing
// blanks and takes every row of that number and name.
TEST(Students, FindAsShownThenNumericAndDeleteEveryMatch)
{
    Fixture fx;
    auto db = fx.gradeDb("g.mdb", {{"语文"}});
    Fixture::addStudent(*db, "12", "甲", "1", {1});
    Fixture::addStudent(*db, "0012", "乙", "1", {2});
    Fixture::addStudent(*db, "12  ", "甲  ", "2", {3});
    const QVector<qint64> ids = studentRowids(*db);
    ASSERT_EQ(ids.size(), 3);

    const StudentMatch shown = findStudentByNumber(*db, " 0012 ");
    EXPECT_EQ(shown.rowid, ids[1]);
    EXPECT_EQ(shown.number, "0012");
    const StudentMatch numeric = findStudentByNumber(*db, "00012");
    EXPECT_EQ(numeric.rowid, ids[0]);
    EXPECT_EQ(numeric.number, "12");
    const StudentMatch none = findStudentByNumber(*db, "13");
    EXPECT_EQ(none.rowid, 0);
    EXPECT_EQ(none.number, "13");

    EXPECT_EQ(readStudentRow(*db, ids[1]).value("姓名").toString(), "乙");
    EXPECT_TRUE(readStudentRow(*db, 999).isEmpty());

    EXPECT_EQ(deleteStudent(*db, "12", "甲"), 2);
    EXPECT_EQ(rows(*db), QStringList{"0012/乙/1/2/-"});
}

TEST(Students, ScoreProblemsNameTheCourseAndTheText)
{
    const CourseRecord math{"数学", 150};
    const struct {
        QString text;
        bool ok;
    } cases[] = {{"", true},       {" ", true},      {"0", true},       {"150", true},   {" 72.5 ", true},
                 {".5", true},     {"8o", false},    {"abc", false},    {"-3", false},   {"150.5", false},
                 {"160", false},   {"1e2", false},   {"1e400", false},  {"inf", false},  {"nan", false},
                 {QString(400, '9'), false}};
    for (const auto &c : cases) {
        const auto problem = scoreProblem(c.text, math);
        EXPECT_EQ(!problem.has_value(), c.ok) << c.text.toStdString();
        if (problem) {
            EXPECT_EQ(*problem, QStringLiteral("“数学”的成绩“%1”不对：成绩必须是0到150之间的数，没有成绩时请留空。")
                                    .arg(c.text.trimmed()));
        }
    }
    // The course list finds each course's full marks; the first bad score is named.
    const QVector<CourseRecord> table{{"语文", 100}, math};
    EXPECT_FALSE(scoresProblem({"100", "150"}, {"语文", "数学"}, table));
    EXPECT_EQ(scoresProblem({"120", "x"}, {"语文", "数学"}, table),
              QStringLiteral("“语文”的成绩“120”不对：成绩必须是0到100之间的数，没有成绩时请留空。"));
}
