// The structured query of grids and exports: names quoted, values bound,
// rowid closing every order.
#include "state/database.h"
#include "state/table_query.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace qv;
using Match = TableQuery::Match;

// Each case pairs a built query with the exact text of its clauses and the values bound to its
// placeholders, in placeholder order; every order ends with rowid, so rows that tie keep table
// order.
TEST(TableQuery, ClausesAndTheirValues)
{
    const struct {
        TableQuery query;
        QString clauses;
        QVariantList params;
    } cases[] = {
        {TableQuery("xscj"), "order by rowid", {}},
        {TableQuery("xscj").where("班级", Match::Class, 3).orderBy("学号"),
         "where classno(`班级`)=? order by `学号` asc, rowid", {3}},
        {TableQuery("级名次").where("学号", Match::NotEquals, "******").where("级名次", Match::AtMost, 10.0),
         "where `学号`<>? and `级名次`<=? order by rowid", {"******", 10.0}},
        {TableQuery("xscj").where("姓名", Match::TrimmedEquals, "甲").where("姓名", Match::Like, "甲%").orderBy("总分", true),
         "where rtrim(`姓名`)=? and `姓名` like ? order by `总分` desc, rowid", {"甲", "甲%"}},
        {TableQuery("fsdinfo").where("课程", Match::Equals, "语文").limitTo(1, 4),
         "where `课程`=? order by rowid limit ? offset ?", {"语文", 1, 4}},
        {TableQuery("a`b").orderBy("c`d").limitTo(2), "order by `c``d` asc, rowid limit ?", {2}},
        {TableQuery("位置分").orderByNumber("语文", true).orderBy("学号"), "order by val(`语文`) desc, `学号` asc, rowid", {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.query.clauses(), c.clauses);
        // The clauses are printed when the values differ, so a failure shows which case it was.
        EXPECT_EQ(c.query.params(), c.params) << c.clauses.toStdString();
    }
    // A backquote inside a name is doubled, as in `a``b`, both in the table name and in each
    // listed column.
    EXPECT_EQ(TableQuery("a`b").selectSql(), "select * from `a``b` order by rowid");
    EXPECT_EQ(TableQuery("登分册").select({"考号", "语`文"}).selectSql(), "select `考号`,`语``文` from `登分册` order by rowid");
    EXPECT_TRUE(TableQuery().empty());
}

// Hostile names and values stay names and values.
TEST(TableQuery, RunsWithHostileNamesAndValues)
{
    test::Fixture fx;
    auto db = Database::create(fx.file("q.mdb"));
    // The table and column names hold a backquote, a space and a double quote, and one stored name
    // reads like SQL, so both the quoting of names and the binding of values are exercised.
    db->exec("create table `课``表`(`名 字` text, `分\"数` single)");
    db->exec("insert into `课``表` values('甲', 3), ('乙', 1), ('丙', 3), (' or 1=1 --', 2)");
    TableQuery q("课`表");
    q.where("分\"数", Match::AtMost, 3).orderBy("分\"数", true);
    QStringList names;
    for (const auto &row : db->query(q.selectSql(), q.params()).rows)
        names << row[0].toString();
    // Scores descend and rowid breaks ties: 甲 and 丙 both have 3 and 甲 was inserted first, then
    // come 2 and 1.
    EXPECT_EQ(names, (QStringList{"甲", "丙", " or 1=1 --", "乙"}));  // equal scores in table order

    TableQuery hostile("课`表");
    hostile.where("名 字", Match::Equals, "' or 1=1 --");
    // The value is bound, not spliced into the SQL, so it matches only a name equal to it, and the
    // stored one begins with a space, not a quote.
    EXPECT_TRUE(db->query(hostile.selectSql(), hostile.params()).rows.isEmpty());
    // Limit 1 offset 2 picks the third row of the order above, ' or 1=1 --', which was the fourth
    // insert, so its rowid is 4.
    q.limitTo(1, 2);
    EXPECT_EQ(db->scalar(q.rowidSql(), q.params())->toLongLong(), 4);
}

// A list of columns reads those columns in its order; a numeric order sorts
// texts by the numbers they hold ("9" before "10"), equal ones in table order.
TEST(TableQuery, ColumnsAndNumericOrder)
{
    test::Fixture fx;
    auto db = Database::create(fx.file("q.mdb"));
    db->exec("create table t(`学号` text, `姓名` text, `语文` text)");
    // 丁 holds an empty text for 语文, which sorts below 9 in the descending numeric order.
    db->exec("insert into t values('1', '甲', '10'), ('2', '乙', '9'), ('3', '丙', '10'), ('4', '丁', '')");
    TableQuery q("t");
    q.select({"姓名", "学号"}).orderByNumber("语文", true);
    const QueryResult r = db->query(q.selectSql(), q.params());
    EXPECT_EQ(r.columns, (QStringList{"姓名", "学号"}));
    QStringList names;
    for (const auto &row : r.rows)
        names << row[0].toString();
    // Descending by number: 10 for 甲 and then 丙 in table order, then 9, then the empty text last.
    EXPECT_EQ(names, (QStringList{"甲", "丙", "乙", "丁"}));
    // orderBy adds a second key after the numeric one, and selectWithRowidSql puts the rowid first
    // under the given name.
    EXPECT_EQ(db->query(q.orderBy("学号").selectWithRowidSql("rid"), q.params()).columns,
              (QStringList{"rid", "姓名", "学号"}));
}
