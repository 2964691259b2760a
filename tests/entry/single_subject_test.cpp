/*
 * Drives the Frmdklr window against a small grade database, typing a score into Textfenshu,
 * pressing Return and reading the stored value back with score(). Each test creates a
 * ScriptedPrompter first, so message boxes and beeps are recorded rather than shown. It then
 * builds the database and only then opens the window, which fills its boxes from the table as soon
 * as it is constructed. The tests pin down several behaviours: how Enter stores a score and moves
 * on, how the class and course combos filter the grid, which inputs are refused and with what
 * wording, and how the row to write is chosen when numbers carry leading zeros, repeat, or change
 * behind the window.
 */
#include "entry/frmdklr.h"
#include "entry/frmmain.h"
#include "ui/data_grid.h"
#include "state/database.h"
#include "state/global_state.h"
#include "ui/window_flow.h"
#include "support/fixtures.h"
#include "support/scripted_prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;
using test::Fixture;

namespace {

// Two courses; the window opens on the first, so every test that leaves Combo1 alone stores into
// 语文.
const QList<test::CourseRow> Courses = {{"语文"}, {"数学"}};

// Lists the names of the grid's columns that are not hidden, in model order, so a test can check
// which course column is on show; value() gives an empty name for an index past the name list.
QStringList visibleColumns(DataGrid *g)
{
    QStringList out;
    for (int c = 0; c < g->model()->columnCount(); ++c)
        if (!g->view()->isColumnHidden(c))
            out << g->model()->columnNames().value(c);
    return out;
}

QVariant score(Database &db, const QString &number, const QString &course = "语文")
{
    return db.query(QString("select %1 from xscj where `学号`=?").arg(quoteName(course)), {number}).rows.value(0).value(0);
}

// setText replaces the whole box at once; the single Return key event is what triggers the store
// and the move to the next row.
void enterScore(Frmdklr &w, const QString &typed)
{
    w.Textfenshu->setText(typed);
    QTest::keyClick(w.Textfenshu, Qt::Key_Return);
}

// The three-student table most tests start from: row 1 has 70 and 60, row 2 a stored 0 and no 数学
// score, row 3 no 语文 score and 50, in classes 1, 1 and 2. fx is declared before db, so db is
// destroyed first.
struct Students {
    Fixture fx;
    std::unique_ptr<Database> db;
    explicit Students(bool examNumber = false)
    {
        db = fx.gradeDb("成绩.mdb", Courses);
        // With examNumber the table is rebuilt with a leading 考号 column, which the window reports
        // through HasExamNumber.
        if (examNumber) {
            db->exec("drop table xscj");
            db->exec("create table xscj(`考号` text(30),`学号` text(20),`姓名` text(10),`班级` text(12),"
                     "`语文` single,`数学` single,`总分` single)");
        }
        // Each row is exam number, student number, name, class and the two scores, where {} is a
        // null score; without exam numbers the first field is skipped.
        const QList<QVariantList> rows = {{"101", "1", "甲", "1", 70.0, 60.0},
                                          {"102", "2", "乙", "1", 0.0, {}},
                                          {"103", "3", "丙", "2", {}, 50.0}};
        for (const QVariantList &r : rows) {
            // The raw insert fills the six columns in table order and leaves 总分 null.
            if (examNumber)
                db->exec("insert into xscj values(?,?,?,?,?,?,null)", r);
            else
                Fixture::addStudent(*db, r[1].toString(), r[2].toString(), r[3].toString(), {r[4], r[5]});
        }
    }
};

}  // namespace

// Runs the same checks on both table layouts; the prompter exists before the window, so any box
// raised while opening would be caught.
TEST(SingleSubject, OpensOnTheFirstStudentWithOrWithoutExamNumbers)
{
    for (bool withExam : {false, true}) {
        test::ScriptedPrompter p;
        Students s(withExam);
        Frmdklr w;
        EXPECT_TRUE(p.boxes.isEmpty());
        EXPECT_EQ(w.windowTitle(), "单科成绩录入");
        EXPECT_EQ(w.HasExamNumber, withExam);
        EXPECT_EQ(w.Combo1->count(), 2);
        EXPECT_EQ(w.Combo1->currentText(), "语文");
        // The class combo starts with All, yet after loading the first student its current text is
        // that student's class, 1.
        EXPECT_EQ(w.Combo2->itemText(0), "All");
        EXPECT_EQ(w.Combo2->count(), 31);
        EXPECT_EQ(w.Textkh->text(), withExam ? "101" : "");
        EXPECT_EQ(w.Textxh->text(), "1");
        EXPECT_EQ(w.Textxm->text(), "甲");
        EXPECT_EQ(w.Combo2->currentText(), "1");
        // The stored 70.0 shows without a decimal part.
        EXPECT_EQ(w.Textfenshu->text(), "70");
        EXPECT_FALSE(w.Textxh->isEnabled());
        EXPECT_TRUE(w.Checkjs->isChecked());
        EXPECT_TRUE(w.TDBGrid1->locked());
        // While All is chosen the caption speaks of every class; after a store it becomes the
        // plain course caption, as the next test shows.
        EXPECT_EQ(w.TDBGrid1->caption(), "所有班级　成绩表");
        EXPECT_EQ(w.TDBGrid1->totalRows(), 3);
        // Only the chosen course's column shows; 数学 and 总分 stay hidden.
        const QStringList cols = withExam ? QStringList{"考号", "学号", "姓名", "班级", "语文"}
                                          : QStringList{"学号", "姓名", "班级", "语文"};
        EXPECT_EQ(visibleColumns(w.TDBGrid1), cols);
    }
}

// A store beeps once and moves to the next row; on the last row it raises the completion warning
// instead of moving, so the whole walk raises exactly one box and leaves the grid on row 2.
TEST(SingleSubject, EnterWalksTheTableAndEndsWithTheCompletionMessage)
{
    test::ScriptedPrompter p;
    Students s(true);
    Frmdklr w;
    enterScore(w, "85");
    EXPECT_EQ(score(*s.db, "1").toDouble(), 85.0);
    EXPECT_EQ(p.beeps, 1);
    // The next student, whose stored 0 shows as an empty box.
    EXPECT_EQ(w.Textkh->text(), "102");
    EXPECT_EQ(w.Textxh->text(), "2");
    EXPECT_EQ(w.Textxm->text(), "乙");
    EXPECT_EQ(w.Textfenshu->text(), "");
    // After a store the caption loses the class part it had when the window opened.
    EXPECT_EQ(w.TDBGrid1->caption(), "语文成绩表");
    EXPECT_EQ(w.TDBGrid1->currentRow(), 1);

    // An explicit 0 is written as 0, not left null, and Enter still moves on to row 3.
    enterScore(w, "0");
    EXPECT_EQ(score(*s.db, "2").toDouble(), 0.0);
    EXPECT_EQ(w.Textxh->text(), "3");
    // Enter on the focused 录 入 stores as Enter in the score box does.
    w.Textfenshu->setText("72.5");
    QTest::keyClick(w.Commandadd, Qt::Key_Return);
    EXPECT_EQ(score(*s.db, "3").toDouble(), 72.5);
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.last().kind, "warn");
    EXPECT_EQ(p.last().title, "操作提示：录入完成！");
    EXPECT_EQ(p.last().text, "这是最后一条记录，你已经录入完成！");
    EXPECT_EQ(w.TDBGrid1->currentRow(), 2);
    // Totals are left to 刷新总分.
    EXPECT_TRUE(score(*s.db, "1", "总分").isNull());
}

// Row 2's number is blanked, so the store of row 1 succeeds and is followed by the no-number box,
// the only box raised.
TEST(SingleSubject, StopsBeforeAStudentWithoutNumber)
{
    test::ScriptedPrompter p;
    Students s;
    s.db->exec("update xscj set `学号`='' where `学号`='2'");
    Frmdklr w;
    enterScore(w, "66");
    EXPECT_EQ(score(*s.db, "1").toDouble(), 66.0);
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.last().title, "操作提示：无学号错误！");
    EXPECT_EQ(p.last().text,
              "下条记录没有学号，不能继续录入更改了！可以打开表的锁定状态，直接在表中输入学号解决此问题。");
}

// Each field is cleared before the next click, so the clicks show the check order: score first,
// then name, then number. Each click reports only the first empty field it finds, and nothing is
// written, so row 1 keeps 70.
TEST(SingleSubject, MissingFieldsAreRefusedWordForWord)
{
    test::ScriptedPrompter p;
    Students s;
    Frmdklr w;
    w.Textfenshu->clear();
    w.Commandadd->click();
    w.Textxm->clear();
    w.Commandadd->click();
    w.Textxh->clear();
    w.Commandadd->click();
    EXPECT_EQ(p.texts(), (QStringList{"你还没有输入学生分数呢！", "你还没有输入学生姓名呢！", "你还没有输入新的学号呢！"}));
    EXPECT_EQ(p.last().title, "操作提示");
    EXPECT_EQ(score(*s.db, "1").toDouble(), 70.0);
}

// Three refused forms: text that is no number, a number beyond double range, and one above the
// full marks of 100. Each raises one 警告 box quoting the text as typed and leaves 70 in place.
// p.clear() keeps the count per attempt; 99.5 then stores silently.
TEST(SingleSubject, AScoreThatIsNotOneIsRefusedAndNotStored)
{
    test::ScriptedPrompter p;
    Students s;
    Frmdklr w;
    for (const QString typed : {"abc", "1e400", "100.5"}) {
        p.clear();
        enterScore(w, typed);
        ASSERT_EQ(p.boxes.size(), 1);
        EXPECT_EQ(p.last().title, "警告");
        EXPECT_EQ(p.last().text, QString("“语文”的成绩“%1”不对：成绩必须是0到100之间的数，没有成绩时请留空。").arg(typed));
        EXPECT_EQ(score(*s.db, "1").toDouble(), 70.0);
    }
    p.clear();
    enterScore(w, "99.5");
    EXPECT_TRUE(p.boxes.isEmpty());
    EXPECT_EQ(score(*s.db, "1").toDouble(), 99.5);
}

TEST(SingleSubject, BrowseShowsOneClassAndStoringShowsAllAgain)
{
    test::ScriptedPrompter p;
    Students s;
    Frmdklr w;
    w.Combo2->setCurrentIndex(2);  // class "2"
    w.Commandbrowse->click();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.last().text, "你现在要浏览的是2班语文成绩，\n如果要浏览别的班或科目的成绩，请先从上面的相关栏中挑选班级或科目，再按“浏览”键！");
    EXPECT_EQ(w.TDBGrid1->caption(), "2班　语文成绩表");
    EXPECT_EQ(w.TDBGrid1->totalRows(), 1);
    EXPECT_EQ(w.Textxh->text(), "");

    // Choosing another course switches the grid's course column at once.
    w.Combo1->setCurrentIndex(1);
    // setCurrentIndex emits no activated signal, so the test emits it by hand, as a pick by the
    // user would.
    Q_EMIT w.Combo1->activated(1);
    EXPECT_EQ(visibleColumns(w.TDBGrid1), (QStringList{"学号", "姓名", "班级", "数学"}));
    EXPECT_EQ(w.TDBGrid1->caption(), "2班　数学成绩表");

    // A click in the grid loads its row.
    w.GridClicked = true;
    w.TDBGrid1->setCurrentRow(0);
    EXPECT_EQ(w.Textxh->text(), "3");
    EXPECT_EQ(w.Textxm->text(), "丙");
    EXPECT_EQ(w.Textfenshu->text(), "50");
    // Labeljl counts within the filtered grid: one row in all, and this is the first.
    EXPECT_EQ(w.Labeljl->text(), "共1行，第1行");

    enterScore(w, "58");
    EXPECT_EQ(score(*s.db, "3", "数学").toDouble(), 58.0);
    // After the store the grid is back to all three rows and the caption drops the class.
    EXPECT_EQ(w.TDBGrid1->totalRows(), 3);
    EXPECT_EQ(w.TDBGrid1->caption(), "数学成绩表");
}

// A number kept with leading zeros is the row shown; its score never lands
// on the student whose number is the same without the zeros.
TEST(SingleSubject, ScoreGoesToTheRowShownEvenWithLeadingZeros)
{
    test::ScriptedPrompter p;
    Fixture fx;
    auto db = fx.gradeDb("成绩.mdb", Courses);
    // Added first, so the window opens on 012; the numeric form 12 also names the second row,
    // which must stay null.
    Fixture::addStudent(*db, "012", "零一二", "1", {{}, {}});
    Fixture::addStudent(*db, "12", "一二", "1", {{}, {}});
    Frmdklr w;
    enterScore(w, "90");
    EXPECT_EQ(score(*db, "012").toDouble(), 90.0);
    EXPECT_TRUE(score(*db, "12").isNull());
    // After the store Enter moves on to the second row, 12.
    EXPECT_EQ(w.Textxh->text(), "12");
}

TEST(SingleSubject, FinishRefreshesTheMainGridAndCloses)
{
    test::ScriptedPrompter p;
    Students s;
    // The window registry is reset before and after, so registrations made here do not reach other
    // tests.
    resetWindowFlow();
    registerWindow(Win::Main, [] { return new Frmmain; });
    registerWindow(Win::SingleSubject, [] { return new Frmdklr; });
    auto *main = qobject_cast<Frmmain *>(showWindow(Win::Main));
    ASSERT_TRUE(main);
    main->Command2->click();
    // QPointer goes null once the window is deleted, which the check after finish relies on.
    QPointer<QWidget> w = openWindow(Win::SingleSubject);
    auto *entry = qobject_cast<Frmdklr *>(w.data());
    ASSERT_TRUE(entry);
    main->Command2->click();  // already open: the same window comes forward
    EXPECT_EQ(openWindow(Win::SingleSubject), w.data());
    enterScore(*entry, "99");
    entry->Commandfinish->click();
    // Delivers pending deferred deletes, so a window closed with deleteLater is gone before the
    // QPointer is checked without an event loop running.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(main->TDBGrid1->model()->rawValue(0, "语文").toDouble(), 99.0);
    setConfirmExit(main, false);
    delete main;
    resetWindowFlow();
}

// Students who share a number each get their own score, walking with Enter
// or after a click on their row in the grid.
TEST(SingleSubject, StudentsSharingANumberEachGetTheirOwnScore)
{
    test::ScriptedPrompter p;
    Fixture fx;
    auto db = fx.gradeDb("成绩.mdb", Courses);
    Fixture::addStudent(*db, "8", "甲", "1", {{}, {}});
    Fixture::addStudent(*db, "8", "乙", "1", {{}, {}});
    Fixture::addStudent(*db, "9", "丙", "1", {{}, {}});
    // Reads by name, since 学号 cannot tell 甲 and 乙 apart; value_or turns a missing result into an
    // invalid QVariant.
    auto byName = [&](const QString &name) {
        return db->scalar("select `语文` from xscj where `姓名`=?", {name}).value_or(QVariant());
    };
    Frmdklr w;
    // 甲 gets 90 and Enter moves to 乙; 80 must land on 乙 alone, not on both rows numbered 8.
    enterScore(w, "90");
    EXPECT_EQ(w.Textxm->text(), "乙");
    enterScore(w, "80");
    EXPECT_EQ(byName("甲").toDouble(), 90.0);
    EXPECT_EQ(byName("乙").toDouble(), 80.0);
    EXPECT_EQ(w.Textxm->text(), "丙");
    EXPECT_EQ(w.TDBGrid1->currentRow(), 2);

    // A click on 乙's row, then a new score for 乙.
    w.GridClicked = true;
    w.TDBGrid1->setCurrentRow(1);
    EXPECT_EQ(w.Textxm->text(), "乙");
    enterScore(w, "85");
    EXPECT_EQ(byName("甲").toDouble(), 90.0);
    EXPECT_EQ(byName("乙").toDouble(), 85.0);
    // On failure, prints every recorded box text joined by '|'.
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
}

// When the number shown is no longer stored as shown, its numeric form is
// used only when exactly one row carries it; otherwise nothing is written
// and the user is told.
TEST(SingleSubject, NumericFormIsUsedOnlyWhenItNamesOneRow)
{
    test::ScriptedPrompter p;
    Fixture fx;
    auto db = fx.gradeDb("成绩.mdb", Courses);
    Fixture::addStudent(*db, "0012", "零零一二", "1", {{}, {}});
    Fixture::addStudent(*db, "12", "一二", "1", {{}, {}});
    Fixture::addStudent(*db, "12", "又一二", "1", {{}, {}});
    Frmdklr w;
    ASSERT_EQ(w.Textxh->text(), "0012");
    // Another window renames the student on screen.
    db->exec("update xscj set `学号`='0012甲' where `学号`='0012'");
    // Snapshot of every 语文 value, with nulls as '-', to prove the refused store changes no row.
    const QString before = db->query("select group_concat(ifnull(`语文`,'-')) from xscj").rows[0][0].toString();
    // 0012 is no longer stored as shown, and its numeric form 12 names two rows, so nothing is
    // written and there is no beep.
    enterScore(w, "70");
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.last().title, "操作提示");
    EXPECT_EQ(p.last().text, "成绩表中没有学号为0012的学生，而学号为12的学生不止一个，无法确定这个分数属于谁，"
                             "分数没有录入。可以打开右表的锁定，直接在表中录入。");
    EXPECT_EQ(db->query("select group_concat(ifnull(`语文`,'-')) from xscj").rows[0][0].toString(), before);
    EXPECT_EQ(p.beeps, 0);

    // With one "12" left, that row is the one meant.
    db->exec("delete from xscj where `姓名`='又一二'");
    p.clear();
    enterScore(w, "70");
    EXPECT_EQ(p.texts(), QStringList{"这是最后一条记录，你已经录入完成！"});  // "12" is the last row
    EXPECT_EQ(score(*db, "12").toDouble(), 70.0);
    EXPECT_TRUE(score(*db, "0012甲").isNull());

    // A number no row carries any more: told, nothing written.
    db->exec("delete from xscj");
    Fixture::addStudent(*db, "1", "甲", "1", {{}, {}});
    p.clear();
    // 77 is typed straight into the boxes; no row carries it, either as shown or in numeric form.
    w.Textxh->setText("77");
    w.Textxm->setText("某");
    enterScore(w, "60");
    EXPECT_EQ(p.texts(), QStringList{"成绩表中已经没有学号为77的学生，分数没有录入。请按“浏 览”重新选择学生。"});
    EXPECT_TRUE(score(*db, "1").isNull());
}

// The class shown in the grid is chosen by the class rule.
TEST(SingleSubject, ClassFilterFollowsTheClassRule)
{
    test::ScriptedPrompter p;
    Fixture fx;
    auto db = fx.gradeDb("成绩.mdb", Courses);
    Fixture::addStudent(*db, "1", "甲", "3班", {{}, {}});
    Fixture::addStudent(*db, "2", "乙", "03", {{}, {}});
    Fixture::addStudent(*db, "3", "丙", " 3", {{}, {}});
    Fixture::addStudent(*db, "4", "丁", "13", {{}, {}});
    Frmdklr w;
    w.Combo2->setCurrentIndex(3);  // class "3"
    Q_EMIT w.Combo2->activated(3);
    // 3班, 03 and " 3" all count as class 3 while 13 does not, giving three rows.
    EXPECT_EQ(w.TDBGrid1->totalRows(), 3);
    EXPECT_EQ(w.TDBGrid1->model()->rawValue(0, "班级").toString(), "3班");  // shown as stored
}
