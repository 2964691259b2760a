// qorvane-cli compare and chart: the class comparison tables built from the
// analysis, and the chart of one item saved as a PNG file.
#include "state/database.h"
#include "support/fixtures.h"

#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// Classes 1 and 2, two courses; analysed by `analyze` when asked.
QString gradeFile(Fixture &fx, bool analysed)
{
    auto db = fx.gradeDb("g.mdb", {{"语文"}, {"数学"}});
    Fixture::addStudent(*db, "1001", "张三", "1", {80.0, 90.0}, 170.0);
    Fixture::addStudent(*db, "1002", "李四", "1", {60.0, 70.0}, 130.0);
    Fixture::addStudent(*db, "2001", "赵六", "2", {99.0, 99.0}, 198.0);
    const QString path = db->path();
    db.reset();
    if (analysed) {
        EXPECT_EQ(runCli({"analyze", path}).code, 0);
    }
    return path;
}

}  // namespace

TEST(CliCompare, BuildsBothTablesAndDrawsTheChart)
{
    Fixture fx;
    const QString path = gradeFile(fx, true);
    const CliRun built = runCli({"compare", path});
    ASSERT_EQ(built.code, 0) << built.err.toStdString();
    {
        auto db = Database::open(path);
        const auto rows = db->query("select 班级, 数学 from 各班情况对比 where 项目 = '科人平分' order by rowid").rows;
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows[0][0].toString(), "全年级");
        EXPECT_EQ(rows[1][1].toString(), "80");
        EXPECT_EQ(rows[2][1].toString(), "99");
        EXPECT_GT(db->rowCount("各班情况对比2"), 0);
    }

    // The picture has the asked size (1000x640 when none is asked), also
    // when that is larger than the offscreen screen.
    const QString png = fx.file("c.png");
    struct Drawn { QStringList size; QSize expected; QString file; };
    const QVector<Drawn> sizes{{{}, QSize(1000, 640), png},
                               {{"--size", "1200x700"}, QSize(1200, 700), fx.file("c2.png")},
                               {{"--size", "500x300"}, QSize(500, 300), fx.file("c3.png")}};
    for (const Drawn &d : sizes) {
        const CliRun drawn = runCli(QStringList{"chart", path, d.file, "--item", "科人平分", "--course", "数学"} + d.size);
        ASSERT_EQ(drawn.code, 0) << drawn.err.toStdString();
        const QImage img(d.file);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.size(), d.expected) << d.size.join(' ').toStdString();
    }

    // Never over an existing file; an unknown item or course is told.
    struct Case { QStringList args; QString says; };
    const QVector<Case> refused{
        {{"chart", path, png, "--item", "科人平分"}, "已经存在"},
        {{"chart", path, fx.file("d.png"), "--item", "没有的项目"}, "没有项目“没有的项目”"},
        {{"chart", path, fx.file("d.png"), "--item", "科人平分", "--course", "物理"}, "没有课程“物理”"},
    };
    for (const Case &c : refused) {
        const CliRun r = runCli(c.args);
        EXPECT_EQ(r.code, 5) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(fx.file("d.png")));
}

TEST(CliCompare, RefusedBeforeAnAnalysis)
{
    Fixture fx;
    const QString path = gradeFile(fx, false);
    const CliRun r = runCli({"compare", path});
    EXPECT_EQ(r.code, 5);
    EXPECT_TRUE(r.err.contains("全年级的成绩分析表")) << r.err.toStdString();
    const CliRun chart = runCli({"chart", path, fx.file("c.png"), "--item", "科人平分"});
    EXPECT_EQ(chart.code, 5);
    EXPECT_FALSE(QFileInfo::exists(fx.file("c.png")));
    EXPECT_FALSE(Database::open(path)->tableExists("各班情况对比"));
}

TEST(CliCompare, TeacherRowsWhenAskedAndTheMissingTeacherTableTold)
{
    Fixture fx;
    const QString path = gradeFile(fx, true);

    // No teacher table: told, the tables are still built without teacher rows.
    const CliRun without = runCli({"compare", path, "--teachers"});
    ASSERT_EQ(without.code, 0) << without.err.toStdString();
    EXPECT_TRUE(without.err.contains("没有任课教师情况表")) << without.err.toStdString();
    const QString teacherRows = "select count(*) from 各班情况对比 where 项目 = '任课教师'";
    EXPECT_EQ(Database::open(path)->scalar(teacherRows)->toInt(), 0);

    {
        auto db = Database::open(path);
        db->exec("create table teacher(班级 text(12), 语文 text(8), 数学 text(8))");
        db->exec("insert into teacher values('1', '王老师', '李老师')");
    }
    // Class 2 has no teacher row: told by class; class 1 gets its teachers.
    const CliRun with = runCli({"compare", path, "--teachers"});
    ASSERT_EQ(with.code, 0) << with.err.toStdString();
    EXPECT_FALSE(with.err.contains("没有任课教师情况表")) << with.err.toStdString();
    EXPECT_TRUE(with.err.contains("2班")) << with.err.toStdString();
    {
        auto db = Database::open(path);
        const auto rows = db->query("select 班级, 语文, 数学 from 各班情况对比 where 项目 = '任课教师'").rows;
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0][0].toString(), "1");
        EXPECT_EQ(rows[0][1].toString(), "王老师");
        EXPECT_EQ(rows[0][2].toString(), "李老师");
    }

    // Without --teachers nothing is said of teachers and no teacher rows are made.
    const CliRun plain = runCli({"compare", path});
    ASSERT_EQ(plain.code, 0);
    EXPECT_TRUE(plain.err.isEmpty()) << plain.err.toStdString();
    EXPECT_EQ(Database::open(path)->scalar(teacherRows)->toInt(), 0);
}
