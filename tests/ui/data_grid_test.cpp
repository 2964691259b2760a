// The grid's model on a long table: a far row is reached by reading its own
// page; the rows before it are read when they are needed, and read right.
#include "ui/data_grid.h"
#include "state/database.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

constexpr int Rows = 1300;  // two whole pages and a part page

struct LongTable : ::testing::Test {
    test::Fixture fx;
    std::unique_ptr<Database> db;
    DataGrid grid;
    void SetUp() override
    {
        db = fx.gradeDb("a.mdb", {{"语文"}});
        Database::Transaction t(*db);
        // 学号 1..1300 in table order; 语文 falls as the number grows.
        for (int i = 1; i <= Rows; ++i)
            test::Fixture::addStudent(*db, QString::number(i), QStringLiteral("生%1").arg(i), QString::number(1 + i % 3),
                                      {double(Rows - i)});
        t.commit();
        grid.setDatabase(fx.file("a.mdb"), {});
    }
    QString number(int row) const { return grid.model()->rawValue(row, "学号").toString(); }
};

TEST_F(LongTable, TheLastRowIsReachedByReadingItsPageAlone)
{
    grid.setTable(QStringLiteral("xscj"));
    ASSERT_TRUE(grid.refresh());
    SqlTableModel *m = grid.model();
    EXPECT_EQ(m->rowsRead(), SqlTableModel::PageSize);
    grid.moveLast();
    EXPECT_EQ(grid.currentRow(), Rows - 1);
    EXPECT_EQ(m->rowCount(), Rows);
    EXPECT_EQ(number(Rows - 1), "1300");
    // The first page and the last, not the one between.
    EXPECT_EQ(m->rowsRead(), SqlTableModel::PageSize + Rows - 2 * SqlTableModel::PageSize);
    // A row between is read when it is needed, and is the right one.
    EXPECT_EQ(number(700), "701");
    EXPECT_EQ(m->data(m->index(700, m->columnIndex("姓名"))).toString(), QStringLiteral("生701"));
    EXPECT_EQ(m->rowsRead(), Rows);
}

TEST_F(LongTable, EnsureFetchedReadsEveryRowBeforeInOneGo)
{
    grid.setTable(QStringLiteral("xscj"));
    ASSERT_TRUE(grid.refresh());
    SqlTableModel *m = grid.model();
    m->ensureFetched(Rows - 1);
    EXPECT_EQ(m->rowCount(), Rows);
    EXPECT_EQ(m->rowsRead(), Rows);
    for (int r : {0, 511, 512, 1023, 1024, 1299})
        EXPECT_EQ(number(r), QString::number(r + 1)) << r;
}

TEST_F(LongTable, RowOfRowidFollowsTheOrderAndFilterOfTheView)
{
    // Class 2 (numbers 1, 4, 7 …) by 语文 descending: table order again.
    TableQuery q(QStringLiteral("xscj"));
    q.where(QStringLiteral("班级"), TableQuery::Match::Class, 2).orderBy(QStringLiteral("语文"), true);
    grid.setTable(q);
    ASSERT_TRUE(grid.refresh());
    EXPECT_EQ(grid.totalRows(), 434);
    const qint64 rowid = db->scalar("select rowid from xscj where `学号`='1000'")->toLongLong();
    const int row = grid.model()->rowOfRowid(rowid);
    EXPECT_EQ(row, 333);
    grid.setCurrentRow(row);
    EXPECT_EQ(number(grid.currentRow()), "1000");
    const qint64 other = db->scalar("select rowid from xscj where `学号`='1001'")->toLongLong();  // class 3
    EXPECT_EQ(grid.model()->rowOfRowid(other), -1);
}

TEST_F(LongTable, RowsDeletedAfterAJumpLeaveTheOthersInPlace)
{
    grid.setTable(QStringLiteral("xscj"));
    ASSERT_TRUE(grid.refresh());
    grid.setLocked(false);
    grid.moveLast();
    SqlTableModel *m = grid.model();
    ASSERT_TRUE(m->removeRows(1100, 2));
    EXPECT_EQ(m->rowCount(), Rows - 2);
    EXPECT_EQ(grid.totalRows(), Rows - 2);
    EXPECT_EQ(number(1099), "1100");
    EXPECT_EQ(number(1100), "1103");
    EXPECT_EQ(number(Rows - 3), "1300");
    EXPECT_EQ(number(600), "601");
    EXPECT_EQ(db->scalar("select count(*) from xscj")->toInt(), Rows - 2);
    // An edit far down goes to its own row.
    ASSERT_TRUE(m->setData(m->index(1200, m->columnIndex("语文")), "12"));
    EXPECT_EQ(db->scalar("select `语文` from xscj where `学号`='1203'")->toDouble(), 12.0);
}

TEST_F(LongTable, ScrollingOnAfterADeleteOnTheFirstPageReachesEveryRow)
{
    grid.setTable(QStringLiteral("xscj"));
    ASSERT_TRUE(grid.refresh());
    grid.setLocked(false);
    SqlTableModel *m = grid.model();
    ASSERT_TRUE(m->removeRows(3, 1));
    ASSERT_EQ(m->rowCount(), SqlTableModel::PageSize - 1);
    while (m->canFetchMore())
        m->fetchMore();
    EXPECT_EQ(m->rowCount(), Rows - 1);
    EXPECT_EQ(number(3), "5");
    EXPECT_EQ(number(SqlTableModel::PageSize - 1), QString::number(SqlTableModel::PageSize + 1));
    EXPECT_EQ(number(Rows - 2), "1300");
}

}  // namespace
