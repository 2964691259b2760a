// The position-score window as a user drives it.
#include "analysis/grades_changed.h"
#include "analysis/window_fixture.h"
#include "positions/formwzf.h"
#include "positions_support.h"
#include "output/sheet_reader.h"
#include "ui/window_flow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace qv;
using namespace qv::test;

namespace {

// Percentage rules: in both 语文 and 数学, A takes a 50 share and B another 50, with 范围1 left empty.
const QList<QStringList> Letters = {{"定比", "语文", "", "50", "A"}, {"定比", "语文", "", "50", "B"},
                                    {"定比", "数学", "", "50", "A"}, {"定比", "数学", "", "50", "B"}};

}  // namespace

TEST(PositionWindow, OpensWithItsDefaultsAndLeavesTheClassFlagsAlone)
{
    GradedYear y;
    y.analyse();
    // The analysis has marked class 1 as present before the window is built.
    ASSERT_TRUE(gs().ClassPresent[1]);
    ScriptedPrompter p;
    Formwzf w;
    EXPECT_EQ(w.windowTitle(), "位置分或等次的统计分析");
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    // Opening no longer clears the flags 生成统计表 builds the class tables by.
    EXPECT_TRUE(gs().ClassPresent[1]);
    EXPECT_TRUE(gs().ClassPresent[3]);
    // 生成统计 and 生成对比统计 stay disabled until 生成换算表 has run.
    EXPECT_FALSE(w.Commandtj->isEnabled());
    EXPECT_FALSE(w.Commanddb->isEnabled());
    // The class box offers 31 entries and starts on 全部; the course box starts hidden and holds
    // this grade's two courses.
    EXPECT_EQ(w.Combobj->count(), 31);
    EXPECT_EQ(w.Combobj->currentText(), "全部");
    EXPECT_TRUE(w.Combokc->isHidden());
    EXPECT_EQ(w.Combokc->count(), 2);
    for (int i = 0; i < 3; ++i) {
        // Each count box starts unticked with its field hidden, although the fields already hold
        // defaults such as 10 and 1.
        EXPECT_FALSE(w.Check1[i]->isChecked());
        EXPECT_TRUE(w.Text1[i]->isHidden());
    }
    EXPECT_EQ(w.Text1[0]->text(), "10");
    EXPECT_EQ(w.Text1[2]->text(), "1");
    EXPECT_TRUE(w.Checkzf->isChecked() && w.Checkmc->isChecked() && w.Checkbj->isChecked());
    EXPECT_TRUE(w.Optionjx->isChecked());
    EXPECT_TRUE(w.Checkps->isChecked());
    EXPECT_EQ(w.Cmdscwzf->text(), "生成换算表");
    EXPECT_EQ(w.Commandcjfx->toolTip(), "返回到“成绩分析”页面。");
}

TEST(PositionWindow, GradesChangedSinceGenerateAreTold)
{
    GradedYear y;
    y.analyse();
    ScriptedPrompter p;
    // Changing a score after the analysis makes the next opening show the grades-changed notice
    // once; re-analysing clears it.
    y.db->exec("update xscj set 数学=61 where 学号='102'");
    {
        Formwzf w;
        EXPECT_EQ(p.texts(), QStringList{gradesChangedText()});
    }
    p.clear();
    y.analyse();
    Formwzf w;
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
}

TEST(PositionWindow, AnalysedBeforeAndAfterOpeningKeepsTheClassTables)
{
    GradedYear y;
    y.analyse();
    writeRules(*y.db, Letters);
    ScriptedPrompter p;
    {
        Formwzf w;
        // Running the first two steps in a window that is then destroyed must not stop a later
        // 生成统计表 from building its class tables.
        w.Cmdscwzf->click();
        w.Commandtj->click();
        EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    }
    // 生成统计表 after the position window still builds every class table.
    Frmcjfx a;
    a.Command1->click();
    for (int n : {1, 2, 3})
        EXPECT_TRUE(y.db->tableExists(QString::number(n))) << n;
}

TEST(PositionWindow, TheThreeStepsThroughTheButtons)
{
    GradedYear y;
    y.analyse();
    writeRules(*y.db, Letters);
    ScriptedPrompter p;
    Formwzf w;
    w.Cmdscwzf->click();
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    // A successful conversion enables 生成统计 and switches the view to 位置分.
    EXPECT_TRUE(w.Commandtj->isEnabled());
    EXPECT_EQ(w.Current.query.table, "位置分");
    // The first six rows appear in the window's initial order, not in student-number order.
    EXPECT_EQ(column(w.TDBGrid1, "学号").mid(0, 6), (QStringList{"302", "101", "201", "102", "202", "301"}));

    w.Check1[0]->click();
    EXPECT_FALSE(w.Text1[0]->isHidden());
    // The padded ' A ' becomes the name =A人数 of the last row after 生成统计.
    w.Text1[0]->setText(" A ");
    w.Commandtj->click();
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    EXPECT_TRUE(w.Commanddb->isEnabled());
    EXPECT_EQ(w.Current.query.table, "位置分2");
    EXPECT_EQ(column(w.TDBGrid1, "姓名").last(), "=A人数");
    // The window sets its own ClassPresent flags, and a class position table exists for each of
    // classes 1 to 3.
    EXPECT_EQ(w.ClassPresent[2], true);
    for (int n : {1, 2, 3})
        EXPECT_TRUE(y.db->tableExists(classPositionTableName(n)));

    w.Checkjs->setChecked(true);
    // With Checkjs ticked the comparison looks for teachers, and the missing teacher table is
    // reported once.
    w.Commanddb->click();
    // No teacher table: one message, and the comparison is shown.
    EXPECT_EQ(p.texts(), QStringList{"各班任课教师情况表不存在，请先点击左边的“任课教师设置”查看后，再录入正确的任课教师信息！"});
    EXPECT_EQ(w.TDBGrid1->caption(), "各班位置分统计对比一览表");
    EXPECT_EQ(column(w.TDBGrid1, "班级"), (QStringList{"全年级", "***", "1", "***", "2", "***", "3"}));

    // A class view of the class table, by a course's position value.
    w.Combobj->setCurrentText("3");
    // The class view disables the total-order options, and choosing the course order reveals the
    // course box.
    w.Checkwzfbj->click();
    EXPECT_FALSE(w.Optionzfjx->isEnabled());
    w.Optionkcjx->click();
    EXPECT_FALSE(w.Combokc->isHidden());
    w.Cmdwzfck->click();
    EXPECT_EQ(w.Current.query.table, "3班位置分");
    EXPECT_EQ(w.TDBGrid1->caption(), "3班位置分统计表");
    // Leaving the class view enables the total-order option again.
    w.Checkwzfbj->click();
    EXPECT_TRUE(w.Optionzfjx->isEnabled());
}

// 生成统计 shows the grade in the order the window has chosen (位置总分降序 at
// first), not in the order of the real totals; a class table shows its
// stored 班名次w as 班名次.
TEST(PositionWindow, StatisticsFollowTheChosenOrderAndNameTheClassRank)
{
    GradedYear y;
    y.analyse();
    // 语文 counts 20 or 0, 数学 10 or 0: 102 (20) comes before 201 (10),
    // although 201 has the better real total.
    writeRules(*y.db, {{"定比", "语文", "", "50", "20"}, {"定比", "语文", "", "50", "0"},
                       {"定比", "数学", "", "50", "10"}, {"定比", "数学", "", "50", "0"}});
    ScriptedPrompter p;
    Formwzf w;
    w.Cmdscwzf->click();
    ASSERT_TRUE(w.Optionjx->isChecked());
    w.Commandtj->click();
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    EXPECT_EQ(w.Current.query.table, "位置分2");
    EXPECT_EQ(w.TDBGrid1->caption(), "全年级位置分表");
    EXPECT_EQ(column(w.TDBGrid1, "学号").mid(0, 6), (QStringList{"302", "101", "102", "201", "202", "301"}));
    // Another order chosen before 生成统计 is the one shown after it.
    w.Optionxh->click();
    w.Commandtj->click();
    QStringList numbers = column(w.TDBGrid1, "学号");
    numbers.removeAll("******");
    EXPECT_EQ(numbers, (QStringList{"101", "102", "201", "202", "301", "302"}));

    w.Combobj->setCurrentText("1");
    w.Checkwzfbj->click();
    // In class 1's view the grid labels the stored 班名次w column as 班名次.
    w.Cmdwzfck->click();
    EXPECT_EQ(w.Current.query.table, "1班位置分");
    QStringList headers;
    for (int c = 0; c < w.TDBGrid1->model()->columnCount(); ++c)
        headers << w.TDBGrid1->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_TRUE(headers.contains("班名次")) << headers.join(' ').toStdString();
    EXPECT_FALSE(headers.contains("班名次w"));
    EXPECT_EQ(column(w.TDBGrid1, "班名次").mid(0, 2), (QStringList{"1", "2"}));
    // The stored column keeps its name.
    EXPECT_EQ(y.db->columnNames("1班位置分").last(), "班名次w");
}

TEST(PositionWindow, TheCourseOrderShowsTheCourseListFromItsFirstCourse)
{
    GradedYear y;
    y.analyse();
    writeRules(*y.db, Letters);
    ScriptedPrompter p;
    Formwzf w;
    w.Optionkcjx->click();
    EXPECT_FALSE(w.Combokc->isHidden());
    // Choosing the course order selects the first course, 语文.
    EXPECT_EQ(w.Combokc->currentText(), "语文");
    w.Combokc->setCurrentIndex(1);
    // The 总分 orders leave the course box as it is.
    w.Optionzfjx->click();
    EXPECT_FALSE(w.Combokc->isHidden());
    EXPECT_EQ(w.Combokc->currentText(), "数学");
    w.Optionkcjx->click();
    // Returning to the course order resets the box to the first course, even though 数学 was
    // selected.
    EXPECT_EQ(w.Combokc->currentText(), "语文");
    w.Optionsx->click();
    // Both plain ascending orders hide the course box.
    EXPECT_TRUE(w.Combokc->isHidden());
    w.Optionzfsx->click();
    EXPECT_TRUE(w.Combokc->isHidden());
    // 生成换算表 reloads the course list, and the box with it.
    w.Optionkcjx->click();
    w.Combokc->setCurrentIndex(1);
    // After 数学 is removed from kcinfo, converting again leaves one course with the box back on 语文.
    y.db->exec("delete from kcinfo where `课程`='数学'");
    w.Cmdscwzf->click();
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    EXPECT_EQ(w.Combokc->count(), 1);
    EXPECT_EQ(w.Combokc->currentText(), "语文");
}

TEST(PositionWindow, MissingTablesAreToldWithTheCommandThatBuildsThem)
{
    GradedYear y;
    // prepare without analyse leaves out the tables that 生成统计表 builds, while a one-column 位置分
    // already exists.
    y.prepare();
    writeRules(*y.db, Letters);
    y.db->exec("create table `位置分`(`学号` text(20))");
    ScriptedPrompter p;
    Formwzf w;
    w.Cmdscwzf->click();
    // Conversion stops with a single 操作提示 box naming 生成统计表 and keeps 生成统计 disabled.
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].title, "操作提示");
    EXPECT_TRUE(p.boxes[0].text.contains("生成统计表")) << p.boxes[0].text.toStdString();
    EXPECT_FALSE(w.Commandtj->isEnabled());
    // Nothing was dropped.
    EXPECT_TRUE(y.db->tableExists("位置分"));

    p.clear();
    // Asking for the 位置分 view and then the comparison, neither of them built, reports each missing
    // table together with the step that builds it.
    w.Checkwzf->click();
    w.Cmdwzfck->click();
    w.Commandckdb->click();
    EXPECT_EQ(p.texts(), (QStringList{
                             "位置分的成绩表不存在，请先点击左边的“生成”！注意生成的次序是：先“生成换算表”，后“生成统计”，最后才“生成对比统计”。",
                             "位置分的统计对比表不存在，请先点击左边的“生成对比统计”！注意生成的次序是：先“生成换算表”，后“生成统计”，最后才“生成对比统计”。"}));
}

TEST(PositionWindow, ReachedFromTheAnalysisWindowAndBack)
{
    GradedYear y;
    y.analyse();
    ScriptedPrompter p;
    // Window registrations are reset before and after the test, so the factories set here do not
    // reach other tests.
    resetWindowFlow();
    registerWindow(Win::Positions, [] { return new Formwzf; });
    QWidget *analysis = nullptr;
    {
        Frmcjfx a;
        // 位置分分析 is on once its window is part of the program.
        EXPECT_TRUE(a.commandwzf->isEnabled());
        a.show();
        // Clicking 位置分分析 hides the analysis window; openWindow then yields a visible positions
        // window and no prompt.
        a.commandwzf->click();
        EXPECT_FALSE(a.isVisible());
    }
    auto *w = qobject_cast<Formwzf *>(openWindow(Win::Positions));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();

    // 回成绩分析页: no exit question, the analysis window comes back.
    registerWindow(Win::Analysis, [&analysis] { return analysis = new QWidget; });
    w->Commandcjfx->click();
    EXPECT_TRUE(p.boxes.isEmpty());
    ASSERT_NE(analysis, nullptr);
    EXPECT_EQ(openWindow(Win::Analysis), analysis);
    delete analysis;

    // 退出 asks the program's exit question; No keeps the window.
    auto *again = qobject_cast<Formwzf *>(showWindow(Win::Positions));
    ASSERT_NE(again, nullptr);
    // The prompter is scripted to answer No, so the exit question leaves the window open.
    p.no();
    again->Commandexit->click();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].kind, "ask");
    EXPECT_TRUE(again->isVisible());
    delete again;
    resetWindowFlow();
}

TEST(PositionWindow, ExportsTheViewShown)
{
    GradedYear y;
    y.analyse();
    writeRules(*y.db, Letters);
    ScriptedPrompter p;
    Formwzf w;
    w.Cmdscwzf->click();
    w.Commandtj->click();
    // Class 1's position table, by number.
    w.Combobj->setCurrentText("1");
    w.Checkwzf->click();
    // The view is class 1's position table, ordered by student number.
    w.Optionxh->click();
    w.Cmdwzfck->click();
    EXPECT_EQ(w.TDBGrid1->caption(), "1班位置分表");
    const QString path = y.fx.file("class1.xls");
    // The scripted path answers the save prompt, and the second of the two boxes is the success
    // message naming that path.
    p.text(path);
    w.Commandexcel->click();
    ASSERT_EQ(p.boxes.size(), 2) << p.texts().join('|').toStdString();
    EXPECT_EQ(p.boxes[1].text, "位置分统计表，已经成功导出为一个EXCEL文件！它的路径是：" + path);
    const Sheet s = SheetReader::read(path, 0);
    // The sheet has 位置分2's columns but only class 1's rows, 101 and 102, in number order.
    EXPECT_EQ(s.columns, y.db->columnNames("位置分2"));
    ASSERT_EQ(s.rows.size(), 2);
    EXPECT_EQ(s.rows[0][0].toString(), "101");
    EXPECT_EQ(s.rows[1][0].toString(), "102");
}
