// The checks made before 成绩分析's preparation, 生成统计表 and 刷新总分
// write anything: a course list edited outside the program, and scores that
// cannot be counted into a single-precision total.
#include "analysis/analysis_engine.h"
#include "analysis/grade_checks.h"
#include "entry/maintenance.h"
#include "state/database.h"
#include "support/fixtures.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::Fixture;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// A graded year whose totals 成绩分析 would change (a blank score, a wrong
// total), so that a refusal that still wrote something shows in the file.
std::unique_ptr<Database> unpreparedYear(Fixture &fx, const QString &name)
{
    auto db = fx.gradeDb(name, {{"语文"}, {"数学"}});
    Fixture::addStudent(*db, "1", "甲", "1", {80, QVariant()}, 5);
    Fixture::addStudent(*db, "2", "乙", "2", {70, 60}, 130);
    return db;
}

AnalysisOptions everyClass(Database &db)
{
    AnalysisOptions o;
    o.classPresent = classesPresent(db);
    return o;
}

}  // namespace

// kcinfo edited outside the program: refused with one message before anything
// is written, by 成绩分析's preparation, 生成统计表 and 刷新总分 alike.
TEST(GradeChecks, CourseListThatDisagreesWithXscjIsRefusedAndNothingIsWritten)
{
    const struct {
        const char *sql;   // what was done to kcinfo or xscj
        const char *told;  // a part of the message
    } cases[] = {
        {"insert into kcinfo values('语文',100,60,80,30)", "“语文”出现了不止一次"},
        {"insert into kcinfo values('总分',100,60,80,30)", "名为“总分”，与成绩表中固定的一栏同名"},
        {"insert into kcinfo values('学号',100,60,80,30)", "名为“学号”"},
        {"insert into kcinfo values('班名次',100,60,80,30)", "名为“班名次”"},
        {"insert into kcinfo values('级名次',100,60,80,30)", "名为“级名次”"},
        {"insert into kcinfo values('姓名',100,60,80,30)", "名为“姓名”"},
        {"insert into kcinfo values('班级',100,60,80,30)", "名为“班级”"},
        {"insert into kcinfo values('物理',100,60,80,30)", "缺少“物理”一栏"},
        {"insert into kcinfo values('',100,60,80,30)", "有一门课程没有名称"},
        {"insert into kcinfo values(null,100,60,80,30)", "有一门课程没有名称"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        Fixture fx;
        auto db = unpreparedYear(fx, "a.mdb");
        db->exec(QString::fromUtf8(c.sql));
        const QString path = fx.file("a.mdb");
        const QByteArray before = fileBytes(path);
        const QString told = QString::fromUtf8(c.told);

        const PrepareResult p = prepareAnalysis(*db);
        EXPECT_FALSE(p.ok);
        EXPECT_TRUE(p.error.contains(told)) << p.error.toStdString();
        EXPECT_EQ(p.error.count(QLatin1Char('\n')), 1) << p.error.toStdString();  // one sentence after the headline

        AnalysisOptions o;
        o.classPresent[1] = o.classPresent[2] = true;
        const AnalysisResult r = generateStatistics(*db, o);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(told)) << r.error.toStdString();

        QStringList courses;
        for (const auto &row : db->query("select `课程` from kcinfo order by rowid").rows)
            courses << row[0].toString();
        try {
            refreshTotals(*db, courses);
            ADD_FAILURE() << "刷新总分 went through";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.description().contains(told)) << e.description().toStdString();
        }
        EXPECT_EQ(fileBytes(path), before);
        EXPECT_FALSE(db->tableExists("级名次"));
    }
}

// The engine tells columns apart without regard to ASCII case: "English" and
// "english" are one column, summed twice.
TEST(GradeChecks, CourseNamesDifferingOnlyInCaseAreOneColumn)
{
    EXPECT_TRUE(courseListProblem({"English", "english"}, {"学号", "姓名", "班级", "English", "总分"})
                    .contains("出现了不止一次"));
    EXPECT_TRUE(courseListProblem({"ROWID"}, {"学号", "ROWID"}).contains("固定的一栏"));
    EXPECT_EQ(courseListProblem({"语文", "数学"}, {"学号", "姓名", "班级", "语文", "数学", "总分"}), QString());
}

// A score too large for a single-precision total would make the total 0:
// refused, naming the student and the course; xscj stays as it was.
TEST(GradeChecks, ScoreThatCannotBeCountedIsRefusedNamingTheStudent)
{
    const struct {
        QVariant score;        // stored into 乙's 数学
        QVariant other;        // stored into 乙's 语文
        const char *told;
    } cases[] = {
        {1e308, 70, "学号为“2”、姓名为“乙”的学生，“数学”的成绩“1e+308”超出了成绩能保存的范围"},
        {"1e400", 70, "“数学”的成绩“无穷大”"},   // stored by the engine as infinity
        {"-1e400", 70, "“数学”的成绩“负无穷大”"},
        {"1e400分", 70, "“数学”的成绩“1e400分”"},  // stays a text
        {3e38, 3e38, "学号为“2”、姓名为“乙”的学生，各科成绩加起来太大"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.told);
        Fixture fx;
        auto db = unpreparedYear(fx, "a.mdb");
        db->exec("update xscj set `数学`=?, `语文`=? where `学号`='2'", {c.score, c.other});
        const QString path = fx.file("a.mdb");
        const QByteArray before = fileBytes(path);
        const QString told = QString::fromUtf8(c.told);

        const PrepareResult p = prepareAnalysis(*db);
        EXPECT_FALSE(p.ok);
        EXPECT_TRUE(p.error.contains(told)) << p.error.toStdString();
        try {
            refreshTotals(*db, {"语文", "数学"});
            ADD_FAILURE() << "刷新总分 went through";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.description().contains(told)) << e.description().toStdString();
        }
        EXPECT_EQ(fileBytes(path), before);
    }
    // The largest score a single holds still counts.
    Fixture fx;
    auto db = unpreparedYear(fx, "b.mdb");
    db->exec("update xscj set `数学`=3e38 where `学号`='2'");
    EXPECT_TRUE(prepareAnalysis(*db).ok);
    EXPECT_NEAR(db->scalar("select `总分` from xscj where `学号`='2'")->toDouble(), 3e38, 1e32);
}

// 生成统计表 on tables not prepared (as qorvane-cli may run it) refuses such
// a score too instead of writing 0 into the statistics.
TEST(GradeChecks, GenerateRefusesAScoreThatCannotBeCounted)
{
    Fixture fx;
    auto db = unpreparedYear(fx, "a.mdb");
    db->exec("update xscj set `总分`=1e308 where `学号`='1'");
    const AnalysisResult r = generateStatistics(*db, everyClass(*db));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains("学号为“1”、姓名为“甲”的学生，“总分”的成绩“1e+308”")) << r.error.toStdString();
    EXPECT_FALSE(db->tableExists("级名次"));
}
