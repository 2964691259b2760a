/*
 * Tests the teacher-assignment table and its window. The free functions build the teacher table
 * from the course list, add columns for courses set later, and add, modify and validate rows.
 * Frmteacher wraps them with prompts, a class combo, one name box per course and a grid. Each test
 * resets global state and builds a grade database with two courses. The window reads that database
 * when constructed, creating or widening the table at that point.
 */
#include "settings/frmteacher.h"
#include "settings/teachers.h"
#include "state/database.h"
#include "state/global_state.h"
#include "ui/data_grid.h"
#include "support/fixtures.h"
#include "support/scripted_prompter.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Column name and declared type in table order, so widths such as text(12) and text(8) are checked
// together with column order.
QStringList layout(Database &db)
{
    QStringList out;
    for (const auto &c : db.columns(tbl::teacher))
        out << c.name + " " + c.type;
    return out;
}

// Each row's cells joined by '|' in rowid order; a null cell converts to an empty field, as in
// 3|王老师||.
QStringList table(Database &db)
{
    QStringList out;
    for (const auto &row : db.query("select * from teacher order by rowid").rows) {
        QStringList cells;
        for (const auto &v : row)
            cells << v.toString();
        out << cells.join('|');
    }
    return out;
}

struct Teachers : ::testing::Test {
    test::ScriptedPrompter p;
    test::Fixture fx;
    std::unique_ptr<Database> db;
    void SetUp() override
    {
        gs().reset();
        db = fx.gradeDb("t.mdb", {{"语文"}, {"数学"}});
    }
    // Sets the combo's edit text rather than picking an item, so any class text, including one
    // padded with blanks, can be entered.
    static void type(Frmteacher &w, const QString &cls, const QString &a, const QString &b)
    {
        w.Combo1->setEditText(cls);
        w.Text1[0]->setText(a);
        w.Text1[1]->setText(b);
    }
    static QStringList entry(Frmteacher &w)
    {
        return {w.Combo1->currentText(), w.Text1[0]->text(), w.Text1[1]->text()};
    }
};

}  // namespace

TEST_F(Teachers, TableFollowsTheCoursesAndKeepsLateOnes)
{
    // The class column is text(12) and each course column text(8), the limits teacherInputProblem
    // reports below.
    EXPECT_EQ(teacherCreateSql({"语文", "数学"}), "create table `teacher`(`班级`text(12) ,`语文`text(8),`数学`text(8) )");
    EXPECT_TRUE(prepareTeacherTable(*db, {"语文"}).created);
    // Class and name are stored trimmed, so the row later reads 3|王老师.
    ASSERT_TRUE(addTeacherRow(*db, " 3 ", {"语文"}, {" 王老师 "}));
    // A course set later gets its column; the rows keep their names.
    const TeacherTableReady ready = prepareTeacherTable(*db, {"语文", "数学", "英语"});
    EXPECT_FALSE(ready.created);
    EXPECT_EQ(ready.added, (QStringList{"数学", "英语"}));
    EXPECT_EQ(layout(*db), (QStringList{"班级 text(12)", "语文 text(8)", "数学 text(8)", "英语 text(8)"}));
    EXPECT_TRUE(prepareTeacherTable(*db, {"语文", "数学", "英语"}).added.isEmpty());
    EXPECT_EQ(table(*db), (QStringList{"3|王老师||"}));
    // Class 3 already has a row, so a second add is refused.
    EXPECT_FALSE(addTeacherRow(*db, "3", {"语文"}, {"李"}));
}

TEST_F(Teachers, ModifyReportsWhatIsMissing)
{
    const QStringList courses{"语文", "数学"};
    // Each later step supplies what the previous outcome said was missing: first a table, then a
    // row, then the 数学 column.
    EXPECT_EQ(modifyTeacherRow(*db, "3", courses, {"a", "b"}).outcome, TeacherModify::NoTable);
    db->exec("create table teacher(`班级` text(12), `语文` text(8))");
    EXPECT_EQ(modifyTeacherRow(*db, "3", courses, {"a", "b"}).outcome, TeacherModify::NoRow);
    db->exec("insert into teacher values('3','甲')");
    const TeacherModifyResult r = modifyTeacherRow(*db, " 3 ", courses, {"a", "b"});
    EXPECT_EQ(r.outcome, TeacherModify::NoColumn);
    EXPECT_EQ(r.column, "数学");
    // A NoColumn result writes nothing, not even the 语文 cell that could have been set.
    EXPECT_EQ(table(*db), (QStringList{"3|甲"}));
    // The typed class is trimmed, so " 3 " finds class 3.
    EXPECT_EQ(modifyTeacherRow(*db, " 3 ", {"语文"}, {" 乙 "}).outcome, TeacherModify::Modified);
    EXPECT_EQ(table(*db), (QStringList{"3|乙"}));
    // Eight characters fit and an empty name is accepted; nine are too many.
    EXPECT_EQ(teacherInputProblem("3", courses, {"一二三四五六七八", ""}), QString());
    EXPECT_EQ(teacherInputProblem("3", courses, {"", "一二三四五六七八九"}),
              "“数学”的任课教师姓名“一二三四五六七八九”太长了，最多只能有8个字。");
    // Thirteen characters exceed the class limit of 12; an empty name list is not checked.
    EXPECT_EQ(teacherInputProblem("一二三四五六七八九十一二三", courses, {}),
              "班级“一二三四五六七八九十一二三”太长了，最多只能有12个字。");
}

TEST_F(Teachers, WindowCreatesTheTableAndAddsClassAfterClass)
{
    Frmteacher w;
    EXPECT_EQ(w.windowTitle(), "教师任课情况");
    // Opening on a database without the table shows one notice and creates the table with a column
    // per course.
    EXPECT_EQ(p.texts(), (QStringList{"您的数据库中并不存在“教师任课情况一览表”。现在就创建一张空表，然后你再一一录入吧！"}));
    EXPECT_EQ(layout(*db), (QStringList{"班级 text(12)", "语文 text(8)", "数学 text(8)"}));
    // The combo offers 30 classes starting at 1; name boxes beyond the course count are hidden.
    EXPECT_EQ(w.Combo1->count(), 30);
    EXPECT_EQ(w.Combo1->currentText(), "1");
    EXPECT_EQ(w.Label2[1]->text(), "数学");
    EXPECT_FALSE(w.Text1[1]->isHidden());
    EXPECT_TRUE(w.Text1[2]->isHidden());
    EXPECT_EQ(w.Label7->text(), "您共设置了语文、数学等2门课程。");
    EXPECT_EQ(w.Labjldq->text(), "这是1班的任课教师记录。");
    EXPECT_EQ(w.Labjl->text(), "本表中共有0个任课教师记录。");
    p.clear();

    type(w, "6", " 张 ", "李");
    // A successful add beeps instead of showing a box, moves the combo to the next class (6 to 7)
    // and clears the names.
    w.addRow();
    EXPECT_TRUE(p.boxes.isEmpty());
    EXPECT_EQ(p.beeps, 1);
    EXPECT_EQ(entry(w), (QStringList{"7", "", ""}));
    EXPECT_EQ(w.Labjl->text(), "本表中共有1个任课教师记录。");
    type(w, "3", "王", "赵");
    w.addRow();
    EXPECT_EQ(table(*db), (QStringList{"6|张|李", "3|王|赵"}));
    EXPECT_EQ(w.TDBGrid1->totalRows(), 2);

    // 3 again: refused, and its names come into the boxes.
    type(w, "3", "", "");
    // A duplicate class fills the boxes from the stored row, ready for a modify.
    w.addRow();
    EXPECT_EQ(p.texts(), (QStringList{"3班的任课教师已经存在啦！如果你想修改它，请按“修改”吧。"}));
    EXPECT_EQ(entry(w), (QStringList{"3", "王", "赵"}));
    p.clear();

    // 修改 with the class typed with blanks.
    type(w, " 3 ", "孙", "赵");
    // Answers the confirmation shown before the row is modified.
    p.yes();
    w.modifyRow();
    EXPECT_EQ(p.texts(), (QStringList{"您即将要修改的是：3班所有任课教师记录！", "3班　的所有任课教师记录已成功修改！"}));
    EXPECT_EQ(table(*db), (QStringList{"6|张|李", "3|孙|赵"}));
    p.clear();
    type(w, "9", "", "");
    p.yes();
    // For a class without a row, the not-found message comes after the confirmation.
    w.modifyRow();
    EXPECT_EQ(p.last().text, "9班的任课教师根本不存在啦！如何修改它？是不是你按错键了，应该按“添加”吧！");
    p.clear();

    // A name too long for its column changes nothing.
    type(w, "8", "一二三四五六七八九", "");
    // The length check runs before any write, so the table keeps its two rows.
    w.addRow();
    EXPECT_EQ(p.texts(), (QStringList{"“语文”的任课教师姓名“一二三四五六七八九”太长了，最多只能有8个字。"}));
    EXPECT_EQ(table(*db).size(), 2);
    p.clear();

    // Deleting a class without a row still reports success.
    w.moveFirst();
    type(w, "12", "", "");
    p.yes();
    w.deleteRow();
    // Only the first two box texts are compared, so any later box is left unchecked.
    EXPECT_EQ(p.texts().mid(0, 2), (QStringList{"您即将要删除的是：12班所有任课教师记录！", "班级为：12班　的所有任课教师记录已成功删除！"}));
    EXPECT_EQ(table(*db).size(), 2);
}

TEST_F(Teachers, NavigationAndALateCourse)
{
    // The table has only 语文, while the database's course list also has 数学.
    db->exec("create table teacher(`班级` text(12), `语文` text(8))");
    db->exec("insert into teacher values('1','甲')");
    db->exec("insert into teacher values('2','乙')");
    // Opening widens the table without any box and loads the first row, leaving the 数学 box empty.
    Frmteacher w;
    EXPECT_TRUE(p.boxes.isEmpty());
    // 数学 was set after the table was made: it gets its column.
    EXPECT_EQ(layout(*db), (QStringList{"班级 text(12)", "语文 text(8)", "数学 text(8)"}));
    EXPECT_EQ(entry(w), (QStringList{"1", "甲", ""}));
    // A click in the grid loads that row.
    w.show();
    QTableView *view = w.TDBGrid1->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(w.TDBGrid1->model()->index(1, 1)).center());
    EXPECT_EQ(entry(w), (QStringList{"2", "乙", ""}));
    EXPECT_EQ(w.Labeljl->text(), "共2行，第2行");
    w.moveFirst();
    EXPECT_EQ(entry(w), (QStringList{"1", "甲", ""}));
    w.moveNext();
    EXPECT_EQ(entry(w), (QStringList{"2", "乙", ""}));
    EXPECT_EQ(w.Labjldq->text(), "这是第2个任课教师记录。");
    // Past the last row the entry becomes a new record: the class stays 2, the names clear and the
    // next button is disabled.
    w.moveNext();
    EXPECT_EQ(p.texts(), (QStringList{"这已经是最后一条记录了！如果你要在后面继续添加记录，就请在填完姓名后，按一下“添加”吧。"}));
    EXPECT_EQ(entry(w), (QStringList{"2", "", ""}));
    EXPECT_EQ(w.Labjldq->text(), "这是将要添加的记录。");
    EXPECT_FALSE(w.Cmdxyt->isEnabled());
    p.clear();
    type(w, "3", "丙", "丁");
    w.addRow();
    EXPECT_EQ(table(*db), (QStringList{"1|甲|", "2|乙|", "3|丙|丁"}));
    w.moveFirst();
    // On the first row, the previous button reports that and is disabled.
    w.movePrevious();
    EXPECT_EQ(p.texts(), (QStringList{"这已经是第一条记录了！"}));
    EXPECT_FALSE(w.Cmdsyt->isEnabled());
    w.moveLast();
    EXPECT_EQ(entry(w), (QStringList{"3", "丙", "丁"}));
    EXPECT_EQ(w.Labjldq->text(), "这是第3个任课教师记录。");
}

TEST_F(Teachers, OneCourseNamesItAlone)
{
    // The window reads this newer one-course database, and the count text still puts the list
    // separator after the single name.
    auto one = fx.gradeDb("one.mdb", {{"语文"}});
    Frmteacher w;
    EXPECT_EQ(w.Label7->text(), "您共设置了语文、等1门课程。");
}
