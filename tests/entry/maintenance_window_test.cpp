// The maintenance commands of the main window: their questions, input and
// messages, word for word.
#include "entry/frmmain.h"
#include "ui/data_grid.h"
#include "state/database.h"
#include "ui/window_flow.h"
#include "support/fixtures.h"
#include "support/scripted_prompter.h"

#include <QAction>
#include <QMenuBar>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::Fixture;
using qv::test::ScriptedPrompter;

namespace {

// SetUp resets the window flow before each test and builds two students with empty classes, so
// class refreshes show up. p records each box shown and supplies the scripted answers.
struct MaintenanceWindow : ::testing::Test {
    Fixture f;
    ScriptedPrompter p;
    std::unique_ptr<Database> db;

    void SetUp() override
    {
        resetWindowFlow();
        db = f.gradeDb(QStringLiteral("g.mdb"), {{QStringLiteral("语文")}, {QStringLiteral("数学")}});
        Fixture::addStudent(*db, "20230512", "张三", "", {80, QVariant()}, 1);
        Fixture::addStudent(*db, "20231103", "李四", "", {QVariant(), 60.5}, 1);
    }
    // Reads the first column of each row as text and writes <null> for Null, so an empty string
    // and Null can be told apart.
    QStringList column(const QString &sql)
    {
        QStringList out;
        for (const auto &r : db->query(sql).rows)
            out << (r[0].isNull() ? QStringLiteral("<null>") : r[0].toString());
        return out;
    }
};

// Command10 refreshes totals. A Null score counts as 0, as in "80/0/80", and the window's grid
// already shows the new total of 60.5 for row 1.
TEST_F(MaintenanceWindow, RefreshTotals)
{
    Frmmain w;
    w.Command10->click();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.last().kind, QStringLiteral("warn"));
    EXPECT_EQ(p.last().title, QStringLiteral("操作提示"));
    EXPECT_EQ(p.last().text, QStringLiteral("学生成绩表的“总分”项已成功刷新！"));
    EXPECT_EQ(column(QStringLiteral("select \"语文\"||'/'||\"数学\"||'/'||\"总分\" from xscj order by rowid")),
              (QStringList{"80/0/80", "0/60.5/60.5"}));
    EXPECT_EQ(w.TDBGrid1->model()->rawValue(1, QStringLiteral("总分")).toDouble(), 60.5);
}

TEST_F(MaintenanceWindow, RefreshClassesAsksForWidthAndPosition)
{
    Frmmain w;
    // yes chooses a class number two digits wide, and " 5 " is accepted despite its spaces.
    // "20230512" gives "05", stored as 5, and "20231103" gives 11.
    p.yes().text(QStringLiteral(" 5 "));
    w.Command12->click();
    ASSERT_EQ(p.boxes.size(), 2);
    EXPECT_EQ(p.boxes[0].kind, QStringLiteral("ask"));
    EXPECT_EQ(p.boxes[0].title, QStringLiteral("操作询问"));
    EXPECT_EQ(p.boxes[0].text,
              QStringLiteral("学号中的班级特征是两位数字吗？也就是说，是不是有10个以上的班级。如果是，就按“是”，要是只有1-9个班，就按“否”吧！"));
    EXPECT_EQ(p.boxes[1].kind, QStringLiteral("input"));
    EXPECT_EQ(p.boxes[1].title, QStringLiteral("从学号来刷新班级"));
    EXPECT_EQ(p.boxes[1].text, QStringLiteral("请输入你需要从学号的左起第几位数开始为班级特征："));
    EXPECT_EQ(column(QStringLiteral("select \"班级\" from xscj order by rowid")), (QStringList{"5", "11"}));
    EXPECT_EQ(w.TDBGrid1->model()->rawValue(1, QStringLiteral("班级")).toString(), QStringLiteral("11"));

    // One digit from 2.6, that is from position 3; beyond the end gives 0.
    p.clear();
    // no chooses one digit, and 2.6 rounds to position 3, where both numbers hold "2".
    p.no().text(QStringLiteral("2.6"));
    w.Command12->click();
    EXPECT_EQ(column(QStringLiteral("select \"班级\" from xscj order by rowid")), (QStringList{"2", "2"}));
    p.clear();
    // Position 9 lies past the eighth digit, so both rows get 0, and no third message follows the
    // two questions.
    p.no().text(QStringLiteral("9"));
    w.Command12->click();
    EXPECT_EQ(p.boxes.size(), 2);
    EXPECT_EQ(column(QStringLiteral("select \"班级\" from xscj order by rowid")), (QStringList{"0", "0"}));
}

TEST_F(MaintenanceWindow, RefreshClassesRefusesAPositionThatIsNoNumber)
{
    Frmmain w;
    // Text, an empty string, 0.4 (which rounds to 0), −3 and a cancelled input (an empty optional)
    // are each refused with the same notice. The classes stay empty strings throughout.
    for (const std::optional<QString> &answer :
         {std::optional<QString>(QStringLiteral("abc")), std::optional<QString>(QString()),
          std::optional<QString>(QStringLiteral("0.4")), std::optional<QString>(QStringLiteral("-3")),
          std::optional<QString>()}) {
        p.clear();
        p.yes();
        p.answers.push_back(answer);
        w.Command12->click();
        ASSERT_EQ(p.kinds(), (QStringList{"ask", "input", "notice"}));
        EXPECT_EQ(p.last().kind, QStringLiteral("notice"));
        EXPECT_EQ(p.last().title, QStringLiteral("操作提示"));
        EXPECT_EQ(p.last().text, QStringLiteral("无效的输入，请填入数字后按确定！"));
    }
    EXPECT_EQ(column(QStringLiteral("select \"班级\" from xscj order by rowid")), (QStringList{"", ""}));
}

TEST_F(MaintenanceWindow, RefreshClassesStopsAtANullNumber)
{
    // The second student's number is made Null. The first row still gets class 5, the second keeps
    // its empty class, and a notice follows the two questions.
    db->exec(QStringLiteral("update xscj set \"学号\"=null where \"姓名\"='李四'"));
    Frmmain w;
    p.yes().text(QStringLiteral("5"));
    w.Command12->click();
    ASSERT_EQ(p.boxes.size(), 3);
    EXPECT_EQ(p.last().kind, QStringLiteral("notice"));
    EXPECT_EQ(p.last().text, QStringLiteral("表中有的“学号”可能为空，无法确定班级！"));
    EXPECT_EQ(column(QStringLiteral("select \"班级\" from xscj order by rowid")), (QStringList{"5", ""}));
}

TEST_F(MaintenanceWindow, ClearGradesAsksAndKeepsTheStudents)
{
    db->exec(QStringLiteral("create table \"级名次\"(a)"));
    db->exec(QStringLiteral("create table \"1\"(a)"));
    const QString question = QStringLiteral(
        "你确实要将原始数据表中的成绩分数全部清空吗？\n"
        "如果是，就按“是”，这时成绩分数全部清空，并删除所有派生的分析表，只留下学号、姓名、班级和已有的设置表。\n"
        "一般常用于重新录入所有成绩，数据一旦清除，便不能恢复，请谨慎使用或提前做好备份或使用自动备份来复原。\n"
        "如果想再考虑一下，就按“否”吧！");
    Frmmain w;
    // no only asks, and every table stays. yes then sets every score and 总分 to Null (read here as
    // '-'), drops 级名次 and "1", keeps kcinfo's two rows, and leaves the grid with both students.
    p.no();
    w.Commanddelall->click();
    EXPECT_EQ(p.kinds(), QStringList{"ask"});
    EXPECT_EQ(p.last().title, QStringLiteral("操作询问"));
    EXPECT_EQ(p.last().text, question);
    EXPECT_TRUE(db->tableExists(QStringLiteral("级名次")));

    p.clear();
    p.yes();
    w.Commanddelall->click();
    EXPECT_EQ(p.kinds(), (QStringList{"ask", "warn"}));
    EXPECT_EQ(p.last().title, QStringLiteral("操作提示：清空工作完成!"));
    EXPECT_EQ(p.last().text, QStringLiteral("清空工作完成!只留下了原始表中的学号、姓名、班级和已有的设置表。"));
    EXPECT_EQ(column(QStringLiteral("select \"学号\"||\"姓名\"||ifnull(\"语文\",'-')||ifnull(\"数学\",'-')||ifnull(\"总分\",'-') "
                                    "from xscj order by rowid")),
              (QStringList{"20230512张三---", "20231103李四---"}));
    EXPECT_FALSE(db->tableExists(QStringLiteral("级名次")));
    EXPECT_FALSE(db->tableExists(QStringLiteral("1")));
    EXPECT_EQ(db->rowCount(QStringLiteral("kcinfo")), 2);
    EXPECT_EQ(w.TDBGrid1->totalRows(), 2);
}

TEST_F(MaintenanceWindow, ClearAnalysisTablesFromTheMenu)
{
    const QString question = QStringLiteral(
        "你确实要将所有生成的分析表删除，只保留原始成绩表和设置表吗？\n"
        "如果按“是”，这时会删除所有派生的分析表和考场分布表，只留下原始成绩和已有的设置表。\n"
        "一般常用于重新分析成绩，数据一旦清除，便要在功能页中重新生成，请谨慎使用。\n"
        "如果想再考虑一下，就按“否”吧！");
    // A table in use is met after a short wait here.
    struct ShortBusyWait {
        ShortBusyWait() { Database::setBusyTimeout(50); }
        ~ShortBusyWait() { Database::setBusyTimeout(2000); }
    } shortWait;
    Frmmain w;
    // The command is reached through its menu action, found by the object name mnuqcsy.
    QAction *item = w.findChild<QAction *>(QStringLiteral("mnuqcsy"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("清除所有分析对比表"));
    p.no();
    item->trigger();
    EXPECT_EQ(p.kinds(), QStringList{"ask"});
    EXPECT_EQ(p.last().text, question);

    // A fresh database: nothing to drop, still reported.
    p.clear();
    p.yes();
    item->trigger();
    EXPECT_EQ(p.kinds(), (QStringList{"ask", "warn"}));
    EXPECT_EQ(p.last().title, QStringLiteral("操作提示：清除工作完成!"));
    EXPECT_EQ(p.last().text, QStringLiteral("清除工作完成!只留下了原始成绩表和已有的设置表。"));

    // A ranking table is dropped, while 登分册 and the scores in xscj are left alone.
    db->exec(QStringLiteral("create table \"语文单科成绩排名\"(a)"));
    db->exec(QStringLiteral("create table \"登分册\"(a)"));
    p.clear();
    p.yes();
    item->trigger();
    EXPECT_FALSE(db->tableExists(QStringLiteral("语文单科成绩排名")));
    EXPECT_TRUE(db->tableExists(QStringLiteral("登分册")));
    EXPECT_EQ(column(QStringLiteral("select \"语文\" from xscj order by rowid limit 1")), QStringList{"80"});

    // A table another connection is reading stays, and the message names it.
    db->exec(QStringLiteral("create table \"级名次\"(a)"));
    db->exec(QStringLiteral("insert into \"级名次\" values(1),(2)"));
    {
        // The stepped statement stays alive while the action runs, and it is finalised only when
        // the block ends. The report then changes its title and names 级名次 instead of announcing
        // completion.
        Statement reading = db->prepare(QStringLiteral("select a from \"级名次\""));
        ASSERT_TRUE(reading.next());
        p.clear();
        p.yes();
        item->trigger();
    }
    EXPECT_EQ(p.kinds(), (QStringList{"ask", "warn"}));
    EXPECT_EQ(p.last().title, QStringLiteral("操作提示"));
    EXPECT_EQ(p.last().text, QStringLiteral("清除工作没有全部完成：表“级名次”正在使用，没有删除。"
                                            "请关闭正在使用它的窗口或程序后，再清除一次。"));
    EXPECT_TRUE(db->tableExists(QStringLiteral("级名次")));
}

}  // namespace
