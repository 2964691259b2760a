/*
 * Checks the position-score rules kept in wzfinfo, both through the free functions that add,
 * modify, delete, copy and check rules and through the Frmwzf window. A rule either gives a
 * percentage share of the students a level (定比) or maps a score range to a level (定分), and a table
 * holds one method until it is emptied. The Rules fixture resets the global state, builds a grade
 * database with 语文 and 数学 and prepares the table before each test, and the scripted prompter
 * records every box and answers the questions queued beforehand.
 */
#include "settings/frmwzf.h"
#include "settings/position_rules.h"
#include "state/database.h"
#include "state/global_state.h"
#include "ui/data_grid.h"
#include "support/fixtures.h"
#include "support/scripted_prompter.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Tail of the sum message; each test puts the course-specific opening in front of it.
const QString SumText = QStringLiteral("”范围总值(即人数比例总和)不是100% ,这样换算位置分是要出错的。请重新设定正确的选项吧！");

// Joins each stored rule as method|course|range1|range2|value. A percentage rule has an empty
// range1 and its share in range2, as in "定比|语文||20|10".
QStringList rows(Database &db)
{
    QStringList out;
    for (const auto &r : readPositionRules(db))
        out << QStringList{r.method, r.course, r.range1, r.range2, r.value}.join(QLatin1Char('|'));
    return out;
}

// Leaves percentage at its default, which range() below switches off.
RuleInput percent(const QString &course, const QString &share, const QString &value)
{
    RuleInput in;
    in.course = course;
    in.share = share;
    in.value = value;
    return in;
}

RuleInput range(const QString &course, const QString &lower, const QString &upper, const QString &value)
{
    RuleInput in;
    in.percentage = false;
    in.course = course;
    in.lower = lower;
    in.upper = upper;
    in.value = value;
    return in;
}

struct Rules : ::testing::Test {
    test::ScriptedPrompter p;
    test::Fixture fx;
    std::unique_ptr<Database> db;
    void SetUp() override
    {
        // Reset first so the course list comes from this test's database.
        gs().reset();
        db = fx.gradeDb(QStringLiteral("wzf.mdb"), {{QStringLiteral("语文")}, {QStringLiteral("数学")}});
        preparePositionRules(*db);
    }
    // Adds one percentage level per share, values falling from `values`.
    void shares(const QString &course, const QStringList &list, const QStringList &values)
    {
        // A refused add fails the test, and the assertion stops only this helper's loop, not the
        // calling test.
        for (int i = 0; i < list.size(); ++i)
            ASSERT_FALSE(addPositionRule(*db, percent(course, list[i], values[i])).refused) << list[i].toStdString();
    }
};

}  // namespace

TEST_F(Rules, TableHasTheLayoutTheConversionReads)
{
    QStringList layout;
    for (const auto &c : db->columns(tbl::wzfinfo))
        layout << c.name + " " + c.type;
    EXPECT_EQ(layout, (QStringList{"方式 text(8)", "课程 text(12)", "范围1 text(8)", "范围2 text(8)", "位置分 text(8)"}));
    // SetUp already made the table, so a second call returns false.
    EXPECT_FALSE(preparePositionRules(*db));
}

TEST_F(Rules, CloseCheckSumsAndOrders)
{
    const QStringList courses{QStringLiteral("语文"), QStringLiteral("数学")};
    // Before any rule the check reports Empty.
    EXPECT_EQ(checkPositionRules(*db, courses).kind, RulesCheck::Empty);
    EXPECT_EQ(checkPositionRules(*db, courses).message(), QStringLiteral("您的数据库中并不存在“位置分设置”。"));

    shares(QStringLiteral("语文"), {"10", "20", "30", "40"}, {"10", "9", "8", "7"});
    shares(QStringLiteral("数学"), {"10", "20", "30"}, {"10", "9", "8"});
    RulesCheck c = checkPositionRules(*db, courses);
    EXPECT_EQ(c.kind, RulesCheck::Sum);
    // 语文 adds up to 10+20+30+40 = 100, but 数学 only to 60, so 数学 is the course reported.
    EXPECT_EQ(c.message(), QStringLiteral("你的“位置分设置表的范围2”中的“数学") + SumText);
    shares(QStringLiteral("数学"), {"40"}, {"7"});
    EXPECT_EQ(checkPositionRules(*db, courses).kind, RulesCheck::Ok);
    // A course of the list without rows sums to 0.
    EXPECT_EQ(checkPositionRules(*db, courses + QStringList{QStringLiteral("英语")}).course, QStringLiteral("英语"));

    deleteAllPositionRules(*db);
    EXPECT_TRUE(db->tableExists(tbl::wzfinfo));
    // 92.5+2.7+0.1+3.1+1.6 is exactly 100 only after decimal rounding, and the check still accepts
    // it.
    shares(QStringLiteral("语文"), {"92.5", "2.7", "0.1", "3.1", "1.6"}, {"5", "4", "3", "2", "1"});
    // Letter levels A, B and C pass the order check.
    shares(QStringLiteral("数学"), {"50", "30", "20"}, {"A", "B", "C"});
    EXPECT_EQ(checkPositionRules(*db, courses).kind, RulesCheck::Ok);

    deleteAllPositionRules(*db);
    // "10" and "10.0" count as the same level.
    shares(QStringLiteral("语文"), {"50", "50"}, {"10", "10.0"});  // the same level twice
    shares(QStringLiteral("数学"), {"50", "50"}, {"9", "10"});     // rising
    c = checkPositionRules(*db, courses);
    EXPECT_EQ(c.kind, RulesCheck::Order);
    EXPECT_EQ(c.message(), QStringLiteral("你的“位置分设置表”中的“语文”位置分的排列不是“由高到低”或者是本课程有相同的位置分值 ,"
                                          "这样换算位置分是要出错的。请重新更改一下！"));
    // Checking 数学 alone shows that rising levels are refused on their own too.
    EXPECT_EQ(checkPositionRules(*db, {QStringLiteral("数学")}).kind, RulesCheck::Order);

    // Score ranges are not examined.
    deleteAllPositionRules(*db);
    // A score-range rule passes even though nothing covers the rest of the scores.
    ASSERT_FALSE(addPositionRule(*db, range(QStringLiteral("语文"), "90", "100", "10")).refused);
    EXPECT_EQ(checkPositionRules(*db, courses).kind, RulesCheck::Ok);
}

TEST_F(Rules, AddChecksTheInputInOrder)
{
    const struct {
        RuleInput in;
        const char *title;
        const char *text;
    } cases[] = {
        {percent("  ", "10", "10"), "操作提示", "你还没有选定课程呢！（如：语文）"},
        {percent("语文", " ", "10"), "操作提示", "你还没有设定一个合适的百分比范围值。请在“百分比”中重新输入吧！（如：90）"},
        {percent("语文", "10", ""), "操作提示", "你还没有设定左边的百分比值将要换算成的“位置分”。请在“位置分”中重新输入吧！（如：10）"},
        {range("语文", "", "100", "10"), "操作提示", "你还没有设定一个较低的分数范围值。请在“取值范围1”中重新输入吧！（如：90）"},
        {range("语文", "90", "", "10"), "操作提示", "你还没有设定一个较高的分数范围值。请在“取值范围2”中重新输入吧！（如：100）"},
        {range("语文", "90", "100", " "), "操作提示", "你还没有设定左边的分数范围值将要换算成的“位置分”。请在“位置分”中重新输入吧！（如：10）"},
        {range("语文", "90", "90", "10"), "操作提示：取值范围大小颠倒",
         "你应该在请在“取值范围1”中输入一个较低的分数范围值，而在“取值范围2”中输入一个较高的分数范围值。"},
        // The conversion keeps a level in six characters, bounds and shares in eight.
        {percent("语文", "10", "ABCDEFG"), "操作提示", "位置分值“ABCDEFG”太长了，最多只能有6个字符（如：10、A、B+）。请在“位置分”中重新输入吧！"},
        {percent("语文", "123456789", "10"), "操作提示", "“百分比”中的数值123456789太长了，最多只能有8个字符。请在“百分比”中重新输入吧！"},
        {range("语文", "1.23456789", "100", "10"), "操作提示", "“取值范围1”中的数值1.23456789太长了，最多只能有8个字符。请在“取值范围1”中重新输入吧！"},
        // A share or bound that is not a number is refused, as a score is, never stored as 0.
        {percent("语文", "abc", "10"), "操作提示", "“百分比”中的“abc”不是一个数。请在“百分比”中输入一个数吧！（如：10）"},
        {percent("语文", "2e1", "10"), "操作提示", "“百分比”中的“2e1”不是一个数。请在“百分比”中输入一个数吧！（如：10）"},
        {range("语文", "90分", "100", "10"), "操作提示", "“取值范围1”中的“90分”不是一个数。请在“取值范围1”中输入一个数吧！（如：90）"},
        {range("语文", "90", "-100", "10"), "操作提示", "“取值范围2”中的“-100”不是一个数。请在“取值范围2”中输入一个数吧！（如：100）"},
    };
    // Each case has to be refused with exactly its title and text, and none of them may store a
    // row.
    for (const auto &c : cases) {
        const RuleRefusal r = addPositionRule(*db, c.in);
        EXPECT_TRUE(r.refused) << c.text;
        EXPECT_EQ(r.title, QString::fromUtf8(c.title));
        EXPECT_EQ(r.text, QString::fromUtf8(c.text));
    }
    EXPECT_TRUE(rows(*db).isEmpty());

    // Six characters and a long course name are kept whole.
    const QString longCourse = QStringLiteral("综合实践活动与研究性学习课程");
    // The share " 12.50 " is trimmed and stored as "12.5", and "20." as "20", while a
    // six-character level and a course name longer than twelve characters are stored whole.
    EXPECT_FALSE(addPositionRule(*db, percent(longCourse, " 12.50 ", "优秀甲等AB")).refused);
    EXPECT_FALSE(addPositionRule(*db, percent(longCourse, "20.", "x")).refused);
    EXPECT_EQ(rows(*db), (QStringList{"定比|" + longCourse + "||12.5|优秀甲等AB", "定比|" + longCourse + "||20|x"}));
    // The same course and level a second time is refused even with a different share.
    const RuleRefusal again = addPositionRule(*db, percent(longCourse, "5", "x"));
    EXPECT_EQ(again.text, longCourse + QStringLiteral("x分的位置分项已经存在啦！如果你想修改它，请按“修改”吧。"));
    // One method for the whole table until it is emptied.
    const RuleRefusal method = addPositionRule(*db, range(QStringLiteral("语文"), "90", "100", "10"));
    EXPECT_EQ(method.text, QStringLiteral("你的“位置分”换算方式中途是不能更改的，只能始终用一种方式。请重新选取正确的选项吧！"));
    deleteAllPositionRules(*db);
    // Once the table is empty the range method is accepted again, and "+90" is stored as "90".
    EXPECT_FALSE(addPositionRule(*db, range(QStringLiteral("语文"), "+90", "100", "10")).refused);
    EXPECT_EQ(rows(*db), (QStringList{"定分|语文|90|100|10"}));
}

TEST_F(Rules, ModifyAndDeleteGoByCourseAndLevel)
{
    shares(QStringLiteral("语文"), {"10", "90"}, {"10", "9"});
    // Modify finds the row by course and level and replaces its share, 10 becoming 20.
    EXPECT_FALSE(modifyPositionRule(*db, percent(QStringLiteral("语文"), "20", "10")).refused);
    EXPECT_EQ(modifyPositionRule(*db, percent(QStringLiteral("语文"), "20", "8")).text,
              QStringLiteral("语文位置分为8 的记录根本不存在啦！如何修改它？是不是你按错键了，应该按“添加”吧！"));
    EXPECT_TRUE(modifyPositionRule(*db, range(QStringLiteral("语文"), "1", "2", "9")).text.startsWith(
        QStringLiteral("你的“位置分”换算方式中途是不能更改的")));
    EXPECT_TRUE(modifyPositionRule(*db, percent(QStringLiteral("语文"), "123456789", "9")).refused);
    EXPECT_EQ(modifyPositionRule(*db, percent(QStringLiteral("语文"), "二十", "9")).text,
              QStringLiteral("“百分比”中的“二十”不是一个数。请在“百分比”中输入一个数吧！（如：10）"));
    EXPECT_EQ(rows(*db), (QStringList{"定比|语文||20|10", "定比|语文||90|9"}));
    // Deleting returns the number of rows removed: 0 for a level that is not there, 1 after the
    // blanks around " 语文 " are trimmed.
    EXPECT_EQ(deletePositionRule(*db, QStringLiteral("语文"), QStringLiteral("7")), 0);
    EXPECT_EQ(deletePositionRule(*db, QStringLiteral(" 语文 "), QStringLiteral("9")), 1);
    EXPECT_EQ(rows(*db), (QStringList{"定比|语文||20|10"}));
}

TEST_F(Rules, WindowCreatesTheTableAndStepsToTheNextLevel)
{
    // Dropped so the window has to create the table itself when it opens.
    db->dropTable(tbl::wzfinfo);
    Frmwzf w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("位置分或等次   换算设置"));
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].text, QStringLiteral("您的数据库中并不存在“位置分设置表”。现在就创建一张空表，然后你再一一录入吧！"));
    EXPECT_EQ(p.boxes[0].kind, QStringLiteral("warn"));
    EXPECT_TRUE(db->tableExists(tbl::wzfinfo));
    EXPECT_TRUE(w.Option1->isChecked());
    // With an empty table the percentage method is chosen, so its frame shows and the score-range
    // frame is hidden.
    EXPECT_FALSE(w.Framedb->isHidden());
    EXPECT_TRUE(w.Framedf->isHidden());
    EXPECT_EQ(w.Combokc->currentText(), QStringLiteral("语文"));
    EXPECT_EQ(w.Label7->text(), QStringLiteral("您共设置了语文、数学等2门课程。"));
    EXPECT_EQ(w.Labjl->text(), QStringLiteral("本表中共有0个位置分记录。"));
    p.clear();

    w.Textb->setText(QStringLiteral("60"));
    w.Textwzfb->setText(QStringLiteral("A"));
    w.addRule();
    EXPECT_TRUE(p.boxes.isEmpty());
    EXPECT_EQ(p.beeps, 1);
    // After a successful add the share box is cleared and the level box holds "-1".
    EXPECT_EQ(w.Textwzfb->text(), QStringLiteral("-1"));
    EXPECT_EQ(w.Textb->text(), QString());
    EXPECT_EQ(w.Labjl->text(), QStringLiteral("本表中共有1个位置分记录。"));

    // 关闭 with 60 of 100 for 语文 keeps the window open.
    w.show();
    w.Cmdclose->click();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].text, QStringLiteral("你的“位置分设置表的范围2”中的“语文") + SumText);
    EXPECT_EQ(p.boxes[0].kind, QStringLiteral("notice"));
    // The sum check on closing shows a notice and keeps the window open.
    EXPECT_TRUE(w.isVisible());
    p.clear();

    // Delete by course and level, then 整表删除 frees the method.
    w.Textwzfb->setText(QStringLiteral("A"));
    p.yes();
    w.deleteRule();
    // The delete is confirmed first and then reported as done; afterwards the share box is empty
    // and the count shows 0.
    EXPECT_EQ(p.texts(), (QStringList{QStringLiteral("您即将要删除的是：语文位置分为A的记录！"),
                                      QStringLiteral("语文位置分为：A的所有记录已成功删除！")}));
    EXPECT_EQ(p.kinds(), (QStringList{"ask", "notice"}));
    EXPECT_EQ(w.Textb->text(), QString());
    EXPECT_EQ(w.Labjl->text(), QStringLiteral("本表中共有0个位置分记录。"));
}

TEST_F(Rules, WindowOpensOnTheFirstRowAndRangesFollowOn)
{
    ASSERT_FALSE(addPositionRule(*db, range(QStringLiteral("数学"), "90", "100", "10")).refused);
    Frmwzf w;
    EXPECT_TRUE(p.boxes.isEmpty());
    // The window opens on the first stored row, so its method, course and three boxes come from
    // that rule.
    EXPECT_TRUE(w.Option2->isChecked());
    EXPECT_EQ(w.Combokc->currentText(), QStringLiteral("数学"));
    EXPECT_EQ(QStringList({w.Textd->text(), w.Textg->text(), w.Textwzf->text()}), (QStringList{"90", "100", "10"}));
    w.Textwzf->setText(QStringLiteral("9"));
    w.Textd->setText(QStringLiteral("80"));
    w.Textg->setText(QStringLiteral("90"));
    w.addRule();
    EXPECT_TRUE(p.boxes.isEmpty());
    // After adding 80 to 90 with level 9, the upper bound takes the old lower bound of 80, the
    // lower box is cleared and the level steps down to 8, ready for the next band below.
    EXPECT_EQ(QStringList({w.Textd->text(), w.Textg->text(), w.Textwzf->text()}), (QStringList{"", "80", "8"}));
    EXPECT_EQ(rows(*db), (QStringList{"定分|数学|90|100|10", "定分|数学|80|90|9"}));
    // Score ranges close without a check.
    w.show();
    w.Cmdclose->click();
    EXPECT_TRUE(p.boxes.isEmpty());
    EXPECT_FALSE(w.isVisible());
}

TEST_F(Rules, AClickedRowFillsTheBoxesAndCommandsDisarmTheGrid)
{
    shares(QStringLiteral("语文"), {"30", "70"}, {"B", "C"});
    shares(QStringLiteral("数学"), {"100"}, {"9"});
    Frmwzf w;
    w.show();
    EXPECT_EQ(QStringList({w.Combokc->currentText(), w.Textb->text(), w.Textwzfb->text()}),
              (QStringList{"语文", "30", "B"}));
    QTableView *view = w.TDBGrid1->view();
    const auto click = [&](int row) {
        // Clicks the middle of column 1 in the given model row.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(w.TDBGrid1->model()->index(row, 1)).center());
    };
    // Row 2 is the 数学 rule, so the boxes switch to 数学, 100 and 9.
    click(2);
    EXPECT_TRUE(w.GridClicked);
    EXPECT_EQ(QStringList({w.Combokc->currentText(), w.Textb->text(), w.Textwzfb->text()}),
              (QStringList{"数学", "100", "9"}));
    // 修改 the clicked row, then 关闭 passes for both courses.
    w.Textb->setText(QStringLiteral(" 100.0 "));
    p.yes();
    w.modifyRule();
    EXPECT_EQ(p.texts(), (QStringList{"您即将要修改的是：数学位置分为9 的记录！", "数学位置分为9 的记录已成功修改！"}));
    EXPECT_EQ(p.kinds(), (QStringList{"ask", "notice"}));
    EXPECT_EQ(rows(*db).last(), QStringLiteral("定比|数学||100|9"));
    p.clear();
    // After 添加 a move of the grid no longer fills the boxes.
    w.Combokc->setEditText(QStringLiteral("英语"));
    w.Textb->setText(QStringLiteral("100"));
    w.Textwzfb->setText(QStringLiteral("1"));
    w.addRule();
    // A successful add clears the flag, and after that moving the current row no longer fills the
    // boxes.
    EXPECT_FALSE(w.GridClicked);
    w.TDBGrid1->setCurrentRow(0);
    EXPECT_EQ(w.Combokc->currentText(), QStringLiteral("英语"));
    w.Cmdclose->click();
    EXPECT_TRUE(p.boxes.isEmpty());
    EXPECT_FALSE(w.isVisible());
}

// 复制到其他课程 gives every other course the levels of the chosen one,
// replacing what they had; a course without levels has nothing to give.
TEST_F(Rules, CopyGivesTheOtherCoursesTheChosenCoursesLevels)
{
    gs().reset();
    // Replaces the fixture's database with one that has three courses, so the copy has two courses
    // to fill.
    db = fx.gradeDb(QStringLiteral("wzf3.mdb"), {{QStringLiteral("语文")}, {QStringLiteral("数学")}, {QStringLiteral("英语")}});
    preparePositionRules(*db);
    shares(QStringLiteral("语文"), {"30", "70"}, {"B", "C"});
    shares(QStringLiteral("数学"), {"100"}, {"9"});
    Frmwzf w;
    EXPECT_EQ(w.Cmdcopy->text(), QStringLiteral("复制到其他课程"));
    w.Combokc->setEditText(QStringLiteral("物理"));
    w.copyToOthers();
    EXPECT_EQ(p.texts(), QStringList{"“物理”还没有位置分设置，没有可以复制的内容。请先为它添加各个位置分吧！"});
    p.clear();
    w.Combokc->setEditText(QStringLiteral("语文"));
    // Declining the question copies nothing, and the table keeps its three rows.
    p.no();
    w.copyToOthers();
    EXPECT_EQ(p.texts(), QStringList{"您即将要把“语文”的2个位置分设置复制给数学、英语。这些课程原有的位置分设置将被替换，确定吗？"});
    EXPECT_EQ(rows(*db).size(), 3);
    p.clear();
    p.yes();
    // The button does the same as calling copyToOthers directly.
    w.Cmdcopy->click();
    EXPECT_EQ(p.kinds(), (QStringList{"ask", "notice"}));
    EXPECT_EQ(p.last().text, QStringLiteral("“语文”的位置分设置已经复制给数学、英语。"));
    // The 9 that 数学 had is replaced, and 英语, which had no level, now gets both.
    EXPECT_EQ(rows(*db), (QStringList{"定比|语文||30|B", "定比|语文||70|C", "定比|数学||30|B", "定比|数学||70|C",
                                      "定比|英语||30|B", "定比|英语||70|C"}));
    EXPECT_EQ(w.Labjl->text(), QStringLiteral("本表中共有6个位置分记录。"));
    EXPECT_EQ(checkPositionRules(*db, gs().courseList()).kind, RulesCheck::Ok);
}

TEST_F(Rules, AMethodWordWithABlankIsThatMethodAndOnlyAddWarns)
{
    // A table filled elsewhere: a blank after 定比.
    db->exec(QStringLiteral("insert into wzfinfo values('定比 ','语文','','60','10')"));
    // The row with the trailing blank is read as a percentage rule, so the check finds a share of
    // 60 and reports Sum.
    EXPECT_EQ(checkPositionRules(*db, {QStringLiteral("语文")}).kind, RulesCheck::Sum);
    Frmwzf w;
    EXPECT_TRUE(p.boxes.isEmpty());
    EXPECT_TRUE(w.Option1->isChecked());
    EXPECT_EQ(QStringList({w.Textb->text(), w.Textwzfb->text()}), (QStringList{"60", "10"}));
    w.Textb->setText(QStringLiteral("40"));
    w.Textwzfb->setText(QStringLiteral("9"));
    // The new row counts as the same method as the one with the blank, so no box appears and the
    // shares reach 100.
    w.addRule();
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    EXPECT_EQ(checkPositionRules(*db, {QStringLiteral("语文")}).kind, RulesCheck::Ok);
    // The other method: 添加 warns, 修改 of a level that does not exist does not.
    w.Option2->click();
    w.Textd->setText(QStringLiteral("90"));
    w.Textg->setText(QStringLiteral("100"));
    w.Textwzf->setText(QStringLiteral("8"));
    // Switching to score ranges and adding is refused with the method warning.
    w.addRule();
    EXPECT_EQ(p.kinds(), QStringList{"warn"});
    EXPECT_TRUE(p.last().text.startsWith(QStringLiteral("你的“位置分”换算方式中途是不能更改的")));
    p.clear();
    p.yes();
    // Modify asks first and then reports the missing level, not the method.
    w.modifyRule();
    EXPECT_EQ(p.kinds(), (QStringList{"ask", "notice"}));
    EXPECT_EQ(p.last().text, QStringLiteral("语文位置分为8 的记录根本不存在啦！如何修改它？是不是你按错键了，应该按“添加”吧！"));
    p.clear();
    // 关闭: 数学 has no level; then an emptied table closes after a plain box.
    w.show();
    w.Cmdclose->click();
    // 数学 has no level, so closing is refused with the sum message and the window stays open.
    EXPECT_EQ(p.kinds(), QStringList{"notice"});
    EXPECT_EQ(p.last().text, QStringLiteral("你的“位置分设置表的范围2”中的“数学") + SumText);
    EXPECT_TRUE(w.isVisible());
    p.clear();
    p.yes();
    w.Cmddelall->click();
    // After the whole table is deleted, closing shows the empty-table notice and the window then
    // closes.
    w.Cmdclose->click();
    EXPECT_EQ(p.kinds(), (QStringList{"ask", "notice"}));
    EXPECT_EQ(p.last().text, QStringLiteral("您的数据库中并不存在“位置分设置”。"));
    EXPECT_FALSE(w.isVisible());
}
