// The main window's 添加 and the single-subject Enter on a long table: the
// grid goes to the student by his place, without reading the rows before.
#include "entry/frmdklr.h"
#include "entry/frmmain.h"
#include "ui/data_grid.h"
#include "state/database.h"
#include "ui/window_flow.h"
#include "support/fixtures.h"
#include "support/scripted_prompter.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::Fixture;

namespace {

// The row count is large enough that the grid reads rows page by page, so a `rowsRead()` below it
// shows the grid reached a row without reading every row before it.
constexpr int Rows = 1300;

// Each test starts from 1300 students numbered 1 to 1300, all in class 1, each with 语文 60 and 数学
// 70, and no message boxes scripted.
struct LongClass : ::testing::Test {
    Fixture f;
    test::ScriptedPrompter p;
    std::unique_ptr<Database> db;
    void SetUp() override
    {
        // The window flow is reset both here and in TearDown, so each test starts and ends with a
        // reset window flow.
        resetWindowFlow();
        db = f.gradeDb(QStringLiteral("g.mdb"), {{QStringLiteral("语文")}, {QStringLiteral("数学")}});
        // All 1300 inserts commit together as one transaction when `commit()` runs.
        Database::Transaction t(*db);
        for (int i = 1; i <= Rows; ++i)
            Fixture::addStudent(*db, QString::number(i), QStringLiteral("学生%1").arg(i), "1", {60.0, 70.0});
        t.commit();
    }
    void TearDown() override { resetWindowFlow(); }
};

TEST_F(LongClass, AddedStudentIsShownOnTheLastRowWithoutReadingTheRowsBefore)
{
    Frmmain w;
    w.Combo1->setEditText(QStringLiteral("2"));
    w.Textxh->setText(QStringLiteral("5000"));
    w.Textxm->setText(QStringLiteral("黄敏"));
    w.Text1[0]->setText(QStringLiteral("88"));
    w.addStudent();
    EXPECT_TRUE(p.boxes.isEmpty());
    SqlTableModel *m = w.TDBGrid1->model();
    EXPECT_EQ(w.TDBGrid1->totalRows(), Rows + 1);
    EXPECT_EQ(w.TDBGrid1->currentRow(), Rows);
    EXPECT_EQ(m->rawValue(Rows, QStringLiteral("姓名")).toString(), QStringLiteral("黄敏"));
    // The grid shows the new row at index 1300 (the 1301st row) while it has read fewer than 1300
    // rows.
    EXPECT_LT(m->rowsRead(), Rows);
}

TEST_F(LongClass, ModifyFarDownStandsOnTheNextStudentWithoutReadingTheRowsBefore)
{
    Frmmain w;
    w.moveLast();
    // `moveLast` goes to student 1300, and one step back lands on student 1299.
    w.movePrevious();  // student 1299
    ASSERT_EQ(w.Textxh->text(), QStringLiteral("1299"));
    w.Text1[0]->setText(QStringLiteral("66"));
    p.yes();
    // After the change, 修改 moves to the next student, 1300, which sits at row index 1299 (`Rows -
    // 1`).
    w.modifyStudent();
    EXPECT_EQ(db->scalar("select `语文` from xscj where `学号`='1299'")->toDouble(), 66.0);
    EXPECT_EQ(w.Textxh->text(), QStringLiteral("1300"));
    SqlTableModel *m = w.TDBGrid1->model();
    EXPECT_EQ(w.TDBGrid1->currentRow(), Rows - 1);
    EXPECT_LT(m->rowsRead(), Rows - 1);
    EXPECT_EQ(m->rawValue(Rows - 1, QStringLiteral("学号")).toString(), QStringLiteral("1300"));
}

TEST_F(LongClass, EnterFarDownStandsOnTheNextStudentWithoutReadingTheRowsBefore)
{
    Frmdklr w;
    EXPECT_EQ(w.Labeljl->text(), QStringLiteral("共1300行"));
    // The student on row 1101, chosen in the grid.
    w.GridClicked = true;
    // Row index 1100 is the 1101st row, and because students were added in order it holds student
    // 1101.
    w.TDBGrid1->setCurrentRow(1100);
    ASSERT_EQ(w.Textxh->text(), QStringLiteral("1101"));
    w.Textfenshu->setText(QStringLiteral("91"));
    QTest::keyClick(w.Textfenshu, Qt::Key_Return);
    EXPECT_EQ(db->scalar("select `语文` from xscj where `学号`='1101'")->toDouble(), 91.0);
    EXPECT_EQ(w.Textxh->text(), QStringLiteral("1102"));
    EXPECT_EQ(w.TDBGrid1->currentRow(), 1101);
    // The label counts rows from 1, so the grid row after student 1101 is reported as 第1102行 of
    // 1300.
    EXPECT_EQ(w.Labeljl->text(), QStringLiteral("共1300行，第1102行"));
    SqlTableModel *m = w.TDBGrid1->model();
    EXPECT_LT(m->rowsRead(), 1101);
    EXPECT_EQ(m->rawValue(1101, QStringLiteral("学号")).toString(), QStringLiteral("1102"));
    EXPECT_EQ(m->rawValue(1100, QStringLiteral("语文")).toDouble(), 91.0);
}

}  // namespace
