// The one reader of the course table kcinfo.
#include "state/database.h"
#include "state/global_state.h"
#include "state/schema.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(CourseTable, RowsInTableOrderWithTheirMarks)
{
    test::Fixture fx;
    auto db = fx.gradeDb("g.mdb", {{"语文", 120, 72, 96, 24}, {"数学"}});
    const QVector<CourseRecord> rows = readCourseTable(*db);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].name, "语文");
    EXPECT_EQ((QVector<double>{rows[0].full, rows[0].pass, rows[0].excellent, rows[0].low}),
              (QVector<double>{120, 72, 96, 24}));
    EXPECT_EQ(rows[1].name, "数学");
    EXPECT_EQ(readCourseNames(*db), (QStringList{"语文", "数学"}));
}

// A course table edited elsewhere: a missing mark column reads 0, a missing
// course column or table is an error, never a list of made-up names.
TEST(CourseTable, EditedElsewhere)
{
    test::Fixture fx;
    auto db = Database::create(fx.file("k.mdb"));
    db->exec("create table `kcinfo`(`课程` text(20), `总分` single)");
    db->exec("insert into `kcinfo` values('语文', 150), ('数学', null)");
    const QVector<CourseRecord> rows = readCourseTable(*db);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].full, 150);
    EXPECT_EQ(rows[0].pass, 0);
    EXPECT_EQ(rows[1].full, 0);

    db->exec("drop table `kcinfo`");
    db->exec("create table `kcinfo`(`名称` text(20))");
    db->exec("insert into `kcinfo` values('语文')");
    try {
        readCourseNames(*db);
        ADD_FAILURE() << "a course table without 课程 was read";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), dberr::FieldMissing);
    }
    db->exec("drop table `kcinfo`");
    try {
        readCourseTable(*db);
        ADD_FAILURE() << "a missing course table was read";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), dberr::TableMissing);
    }
}
