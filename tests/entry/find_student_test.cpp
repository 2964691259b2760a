/*
 * Drives the find window that is opened from the main window over a grade database of four
 * students. A search by number (Return in Text1) or by name (Command1) writes its matches into
 * tempfind, reports through the scripted prompter, and fills the main window's fields and grid
 * from the first match. When nothing matches, tempfind is removed and the grid goes back to xscj.
 * FindSetup owns the database, the prompter and both windows, and must be built before any search.
 */
#include "entry/find_student.h"
#include "entry/frmfind.h"
#include "entry/frmmain.h"
#include "ui/data_grid.h"
#include "state/database.h"
#include "state/global_state.h"
#include "ui/window_flow.h"
#include "support/fixtures.h"
#include "support/scripted_prompter.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;
using test::Fixture;

namespace {

struct FindSetup {
    Fixture fx;
    test::ScriptedPrompter p;
    std::unique_ptr<Database> db;
    Frmmain *main = nullptr;
    Frmfind *find = nullptr;

    FindSetup()
    {
        // 12 has a 数学 of 0 and 14 a blank 数学. The two 张三 let a name search return two rows, and
        // 0013 keeps its leading zeros as text.
        db = fx.gradeDb("成绩.mdb", {{"语文"}, {"数学"}});
        Fixture::addStudent(*db, "1", "张三", "1", {80.0, 70.0});
        Fixture::addStudent(*db, "12", "李四", "2", {91.0, 0.0});
        Fixture::addStudent(*db, "0013", "王五", "2", {60.0, 61.0});
        Fixture::addStudent(*db, "14", "张三", "3", {55.0, {}});
        // The window flow is reset before registering, so factories from an earlier test do not
        // linger; the destructor resets it again.
        resetWindowFlow();
        registerWindow(Win::Main, [] { return new Frmmain; });
        registerWindow(Win::Find, [] { return new Frmfind; });
        main = qobject_cast<Frmmain *>(showWindow(Win::Main));
        // Find is reached through the main window's button. The cast leaves find null if the wrong
        // window comes back, which each test checks first.
        main->Cmdfind->click();
        find = qobject_cast<Frmfind *>(openWindow(Win::Find));
        // Messages raised while opening are dropped, so each test counts only its own boxes.
        p.clear();
    }
    // Main's exit confirmation is turned off before it is deleted, and find is deleted first.
    ~FindSetup()
    {
        delete find;
        if (main) {
            setConfirmExit(main, false);
            delete main;
        }
        resetWindowFlow();
    }
    void byNumber(const QString &typed)
    {
        // The number path is started by Return in Text1; the name path uses the Command1 button.
        find->Optionxh->setChecked(true);
        find->Text1->setText(typed);
        QTest::keyClick(find->Text1, Qt::Key_Return);
    }
    void byName(const QString &typed)
    {
        find->Optionxm->setChecked(true);
        find->Text2->setText(typed);
        find->Command1->click();
    }
    QStringList found()
    {
        QStringList out;
        // Rows come in rowid order, each as "学号 姓名".
        for (const auto &row : db->query("select `学号`, `姓名` from tempfind order by rowid").rows)
            out << row[0].toString() + " " + row[1].toString();
        return out;
    }
};

}  // namespace

TEST(FindStudent, ByNumberUsesTheNumericFormAndFillsTheMainWindow)
{
    FindSetup s;
    ASSERT_TRUE(s.main && s.find);
    EXPECT_EQ(s.find->windowTitle(), "我要查查");
    EXPECT_TRUE(s.find->Optionxh->isChecked());
    EXPECT_FALSE(s.find->Text2->isVisibleTo(s.find));
    const TableQuery view = TableQuery("xscj").where("班级", TableQuery::Match::Equals, "2").orderBy("学号");
    // A view set on the main window beforehand lets the test check that the search leaves it
    // unchanged.
    s.main->ViewQuery = view;

    // " 012 " is trimmed and reduced to 12. Exactly one warn box is expected, and the 数学 of 0 is
    // shown as "0".
    s.byNumber(" 012 ");
    ASSERT_EQ(s.p.boxes.size(), 1);
    EXPECT_EQ(s.p.last().kind, "warn");
    EXPECT_EQ(s.p.last().title, "操作提示");
    EXPECT_EQ(s.p.last().text, "学号为 12 的信息找到啦！共有1条符合要求。");
    EXPECT_EQ(s.found(), QStringList{"12 李四"});
    EXPECT_EQ(s.main->Textxh->text(), "12");
    EXPECT_EQ(s.main->Textxm->text(), "李四");
    EXPECT_EQ(s.main->Combo1->currentText(), "2");
    EXPECT_EQ(s.main->Text1[0]->text(), "91");
    EXPECT_EQ(s.main->Text1[1]->text(), "0");
    EXPECT_EQ(s.main->TDBGrid1->model()->table(), "tempfind");
    EXPECT_EQ(s.main->TDBGrid1->totalRows(), 1);
    EXPECT_TRUE(s.main->Labeljl->text().startsWith("共1行")) << s.main->Labeljl->text().toStdString();
    // The main window's own view (used by its export) is not touched.
    EXPECT_EQ(s.main->ViewQuery, view);

    // A number kept with leading zeros is found as it is shown; its numeric
    // form alone does not reach it.
    s.p.clear();
    s.byNumber("0013");
    EXPECT_EQ(s.p.texts(), QStringList{"学号为 0013 的信息找到啦！共有1条符合要求。"});
    EXPECT_EQ(s.found(), QStringList{"0013 王五"});
    s.p.clear();
    // "13" does not reach the stored "0013". The failed search removes tempfind and points the
    // grid back at xscj.
    s.byNumber("13");
    EXPECT_EQ(s.p.texts(), QStringList{"没有找到符合条件的数据！"});
    EXPECT_FALSE(s.db->tableExists("tempfind"));
    EXPECT_EQ(s.main->TDBGrid1->model()->table(), "xscj");
}

// Numbers of 16 digits and more are stored and found with every digit.
TEST(FindStudent, LongNumbersAreFoundWithEveryDigit)
{
    FindSetup s;
    ASSERT_TRUE(s.main && s.find);
    Fixture::addStudent(*s.db, "123456789012345678", "赵六", "1", {1.0, 2.0});
    Fixture::addStudent(*s.db, "123456789012345679", "钱七", "1", {3.0, 4.0});
    // These numbers differ only in the last of 18 digits, more than a double holds exactly. The
    // padded, zero-led form must still pick 钱七 alone.
    s.byNumber(" 0123456789012345679 ");
    EXPECT_EQ(s.p.texts(), QStringList{"学号为 123456789012345679 的信息找到啦！共有1条符合要求。"});
    EXPECT_EQ(s.found(), QStringList{"123456789012345679 钱七"});
    EXPECT_EQ(s.main->Textxm->text(), "钱七");
}

TEST(FindStudent, ByNameListsEveryMatchAndReplacesTheLastResult)
{
    FindSetup s;
    ASSERT_TRUE(s.main && s.find);
    s.byNumber("1");
    EXPECT_EQ(s.found(), QStringList{"1 张三"});
    s.p.clear();

    // A name search replaces the earlier number result in tempfind and hides Text1. The main
    // window shows the first match in table order.
    s.byName("张三");
    EXPECT_FALSE(s.find->Text1->isVisibleTo(s.find));
    EXPECT_EQ(s.p.texts(), QStringList{"姓名为 张三 的信息找到啦！共有2条符合要求。"});
    EXPECT_EQ(s.found(), (QStringList{"1 张三", "14 张三"}));
    EXPECT_EQ(s.main->Textxh->text(), "1");  // the first in table order
    EXPECT_EQ(s.main->TDBGrid1->totalRows(), 2);

    // The whole name only.
    s.p.clear();
    // A partial name matches nothing.
    s.byName("张");
    EXPECT_EQ(s.p.texts(), QStringList{"没有找到符合条件的数据！"});
}

TEST(FindStudent, EmptyInputIsRefusedWordForWord)
{
    FindSetup s;
    ASSERT_TRUE(s.main && s.find);
    // Both refusals are warn boxes with their exact texts, in order.
    s.byNumber("  ");
    s.byName("");
    EXPECT_EQ(s.p.texts(), (QStringList{"学号都没有，怎么查？！", "老兄，姓名都没有，怎么查？！"}));
    EXPECT_EQ(s.p.kinds(), (QStringList{"warn", "warn"}));
}

TEST(FindStudent, ATempfindInUseIsReportedAndKept)
{
    FindSetup s;
    ASSERT_TRUE(s.main && s.find);
    s.byName("张三");
    s.p.clear();
    // Another program reads tempfind at this moment.
    auto other = Database::open(gs().DatabasePath);
    // The open statement holds a read on tempfind from a second connection. The next search then
    // gets a notice, and the earlier name results stay.
    Statement reading = other->prepare("select * from tempfind");
    ASSERT_TRUE(reading.next());
    s.byNumber("12");
    EXPECT_EQ(s.p.kinds(), QStringList{"notice"});
    EXPECT_EQ(s.p.last().text, "统计表正在使用，不能删除！");
    // The read is released before found() queries tempfind.
    reading.reset();
    EXPECT_EQ(s.found(), (QStringList{"1 张三", "14 张三"}));
}

TEST(FindStudent, KeyIsTheNumericFormOrTheTrimmedName)
{
    EXPECT_EQ(findKey(FindBy::Number, " 0012 "), "12");
    // Trailing non-digits are dropped from a number key, and leading zeros go too.
    EXPECT_EQ(findKey(FindBy::Number, "12abc"), "12");
    EXPECT_EQ(findKey(FindBy::Name, " 张三 "), "张三");
}
