/*
 * Drives the course-information window Frmcjkc through its buttons and checks what it writes to
 * the grade database: table layouts, the default score bands, scores carried over by course name,
 * and the refusals and questions shown along the way. Each test builds a window-flow recorder that
 * counts how often the main window is handed over to, a scripted prompter that records every box
 * and answers questions from a queue, and a fixture that supplies files. Answers have to be queued
 * with yes() or no() before the call that asks, since the prompter answers from what was queued.
 */
#include "ui/data_grid.h"
#include "settings/course_settings.h"
#include "settings/frmcjkc.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/schema.h"
#include "ui/window_flow.h"
#include "support/fixtures.h"
#include "support/scripted_prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Lists each column as "name type" in table order, so one comparison checks names, order and
// declared types together.
QStringList layout(Database &db, const QString &table)
{
    QStringList out;
    for (const auto &c : db.columns(table))
        out << c.name + " " + c.type;
    return out;
}

// Renders each fsdinfo row in rowid order as "band course low-high", for example "2 语文 108-120",
// so whole band tables compare as one list.
QStringList bandRows(Database &db)
{
    QStringList out;
    auto r = db.query("select * from fsdinfo order by rowid");
    for (const auto &row : r.rows)
        out << QString("%1 %2 %3-%4").arg(row[0].toString(), row[1].toString(), row[2].toString(), row[3].toString());
    return out;
}

// Counts how often the main window is asked for. The constructor clears the flow first so a
// registration left by another test cannot answer, and the destructor clears it again so this one
// does not outlive the test.
struct MainRecorder {
    int shown = 0;
    MainRecorder()
    {
        resetWindowFlow();
        registerWindow(Win::Main, [this] {
            ++shown;
            return new QWidget;
        });
    }
    ~MainRecorder() { resetWindowFlow(); }
};

// Fills the course box and the full score, then recomputes before adding, so the pass, good and
// low marks stored follow the full score: 150 gives 90, 120 and 45, as the first test reads back
// from kcinfo.
void typeCourse(Frmcjkc &w, const QString &name, const QString &full)
{
    w.Combo1->setEditText(name);
    w.Text1[0]->setText(full);
    w.recomputeMarks();
    w.addCourse();
}

// Another program holding the file is met after a short wait here; the
// program's own wait comes back afterwards.
struct ShortBusyWait {
    ShortBusyWait() { Database::setBusyTimeout(50); }
    // Sets 2000 on the way out rather than restoring whatever value was there before.
    ~ShortBusyWait() { Database::setBusyTimeout(2000); }
};

}  // namespace

TEST(CourseSettings, NewGradeDatabaseGetsExactTablesAndDefaultBands)
{
    MainRecorder flow;
    test::ScriptedPrompter p;
    test::Fixture fx;
    gs().reset();
    gs().DatabasePath = fx.file("新.mdb");
    gs().OpenMode = openmode::New;
    auto *w = new Frmcjkc;
    EXPECT_EQ(w->windowTitle(), "课程信息设置");
    EXPECT_FALSE(w->Cmdcancel->isEnabled());
    // The low-mark box already holds 24 when the window opens, before any full score is typed.
    EXPECT_EQ(w->Text1[3]->text(), "24");
    typeCourse(*w, "语文", "120");
    typeCourse(*w, "数学", "150");
    // One beep for each course that was added without a box.
    EXPECT_EQ(p.beeps, 2);
    // Queued for the confirmation that finish() asks; without it the prompter has no answer for
    // the question.
    p.yes();
    w->finish();
    EXPECT_EQ(flow.shown, 1);
    // The course list keeps the order the courses were added in.
    EXPECT_EQ(gs().courseList(), (QStringList{"语文", "数学"}));

    auto db = Database::open(fx.file("新.mdb"));
    EXPECT_EQ(layout(*db, "kcinfo"),
              (QStringList{"课程 text(20)", "总分 single", "及格分 single", "优秀分 single", "极低分 single"}));
    EXPECT_EQ(layout(*db, "xscj"), (QStringList{"学号 text(20)", "姓名 text(10)", "班级 text(12)", "语文 single",
                                                "数学 single", "总分 single"}));
    EXPECT_EQ(layout(*db, "fsdinfo"),
              (QStringList{"区间 text(10)", "课程 text(20)", "最小 >= single", "最大 < single"}));
    auto kc = db->query("select * from kcinfo order by rowid");
    ASSERT_EQ(kc.size(), 2);
    EXPECT_EQ(kc.rows[1][0].toString(), "数学");
    // For 数学 with 150: pass 150×0.6 = 90, good 150×0.8 = 120, low 150×0.3 = 45.
    EXPECT_EQ(kc.rows[1][2].toDouble(), 90);
    EXPECT_EQ(kc.rows[1][3].toDouble(), 120);
    EXPECT_EQ(kc.rows[1][4].toDouble(), 45);
    // Six bands per course and then six for 总分, whose full score is 120+150 = 270. Band 1 is the
    // full score alone; band k from 2 to 6 runs from full×(11−k)/10 up to full×(12−k)/10, so for
    // 语文 band 2 is 108 to 120 and band 6 is 60 to 72.
    EXPECT_EQ(bandRows(*db), (QStringList{"1 语文 120-120", "2 语文 108-120", "3 语文 96-108", "4 语文 84-96",
                                          "5 语文 72-84",   "6 语文 60-72",   "1 数学 150-150", "2 数学 135-150",
                                          "3 数学 120-135", "4 数学 105-120", "5 数学 90-105",  "6 数学 75-90",
                                          "1 总分 270-270", "2 总分 243-270", "3 总分 216-243", "4 总分 189-216",
                                          "5 总分 162-189", "6 总分 135-162"}));
}

TEST(CourseSettings, FinishOnAnExistingDatabaseCarriesScoresOverByName)
{
    MainRecorder flow;
    test::ScriptedPrompter p;
    test::Fixture fx;
    {
        auto db = fx.gradeDb("a.mdb", {{"语文"}, {"数学"}, {"英语"}});
        // Arguments are number, name, class, the scores in course order, and the stored total;
        // student 1 has no 数学 score.
        test::Fixture::addStudent(*db, "1", "甲", "1", {90, QVariant(), 70}, 160);
        test::Fixture::addStudent(*db, "2", "乙", "2", {85, 60, 75}, 220);
        db->exec("insert into fsdinfo values('9','语文',1,2)");  // the user's own band goes
    }
    auto *w = new Frmcjkc;
    // Cancel is enabled here with an existing database, unlike the new-database test where it
    // starts disabled.
    EXPECT_TRUE(w->Cmdcancel->isEnabled());
    // Remove 数学, add 物理 at the end.
    w->Text3->setText("数学");
    p.yes();
    w->deleteCourse();
    EXPECT_EQ(p.last().text, "课程名称为数学的记录已成功删除！");
    typeCourse(*w, "物理", "100");
    p.yes();
    w->finish();
    ASSERT_EQ(flow.shown, 1);

    auto db = Database::open(fx.file("a.mdb"));
    // Kept courses stay in their order, the new one goes after them, and 总分 stays last.
    EXPECT_EQ(db->columnNames("xscj"), (QStringList{"学号", "姓名", "班级", "语文", "英语", "物理", "总分"}));
    auto r = db->query("select * from xscj order by rowid");
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r.rows[0][0].toString(), "1");
    EXPECT_EQ(r.rows[0][3].toDouble(), 90);
    EXPECT_EQ(r.rows[0][4].toDouble(), 70);
    EXPECT_TRUE(r.rows[0][5].isNull());  // new course: blank
    EXPECT_EQ(r.rows[0][6].toDouble(), 160);  // totals over the new courses at once
    EXPECT_EQ(r.rows[1][4].toDouble(), 75);
    EXPECT_TRUE(r.rows[1][5].isNull());
    // Student 2 had 85, 60 and 75; with 数学 gone the total becomes 85+75 = 160.
    EXPECT_EQ(r.rows[1][6].toDouble(), 160);
    // finish() leaves a table named tempxscj behind in the database.
    EXPECT_TRUE(db->tableExists("tempxscj"));
    EXPECT_EQ(db->scalar("select count(*) from fsdinfo where `区间`='9'")->toInt(), 0);
    // Six default bands for each of 语文, 英语, 物理 and 总分 gives 4×6 = 24 rows.
    EXPECT_EQ(db->scalar("select count(*) from fsdinfo")->toInt(), 24);
    EXPECT_EQ(gs().OpenMode, openmode::Existing);
}

TEST(CourseSettings, AddRefusesBadFullScoresDuplicatesAndATwentyFirstCourse)
{
    MainRecorder flow;
    test::ScriptedPrompter p;
    test::Fixture fx;
    // The handle is closed at once so the window opens the file on its own.
    fx.gradeDb("a.mdb", {{"语文"}}).reset();
    Frmcjkc w;
    // A zero, an empty box and text that is not a number all produce the same single info box.
    for (const char *full : {"0", "", "abc"}) {
        p.clear();
        w.Combo1->setEditText("数学");
        w.Text1[0]->setText(full);
        w.addCourse();
        ASSERT_EQ(p.boxes.size(), 1) << full;
        EXPECT_EQ(p.boxes[0].kind, "info");
        EXPECT_EQ(p.boxes[0].title, "请重填总分项");
        EXPECT_EQ(p.boxes[0].text, "你填入了错误的总分，总分不能不填也不能为0　。");
    }
    p.clear();
    typeCourse(w, "语文", "120");
    EXPECT_EQ(p.last().title, "不能使用相同的课程名称");
    // 我要自己创建一门课程 takes the name from Text2.
    p.clear();
    // With the box ticked the name comes from Text2 and not from the combo, and a successful add
    // clears the tick again.
    w.Check1->setChecked(true);
    w.Text2->setText("语文1");
    w.Text1[0]->setText("100");
    w.addCourse();
    EXPECT_TRUE(p.boxes.isEmpty());
    EXPECT_FALSE(w.Check1->isChecked());

    auto db = Database::open(fx.file("a.mdb"));
    // 语文 and 语文1 plus 课3 to 课20 make exactly 20 courses before the next add.
    for (int i = 3; i <= 20; ++i)
        db->exec("insert into kcinfo values(?,100,60,80,30)", {QString("课%1").arg(i)});
    p.clear();
    typeCourse(w, "第21门", "100");
    EXPECT_EQ(p.last().title, "不能再添加课程");
    // Still 20 rows, so the refused course was never written.
    EXPECT_EQ(db->rowCount("kcinfo"), 20);
}

TEST(CourseSettings, ModifyAndDeleteTellWhenTheCourseIsMissing)
{
    MainRecorder flow;
    test::ScriptedPrompter p;
    test::Fixture fx;
    fx.gradeDb("a.mdb", {{"语文"}}).reset();
    Frmcjkc w;
    w.Combo1->setEditText("化学");
    w.Text1[0]->setText("0");  // modify does not check the full score
    p.yes();
    w.modifyCourse();
    // The confirmation comes first, and its text names the course even when that course does not
    // exist.
    EXPECT_EQ(p.boxes[0].text, "您即将要把“课程信息表”内容修改成：课程为化学，总分为0等的记录！");
    EXPECT_EQ(p.boxes[1].text, "根本就没这门课程，如何修改！？当然，确实想要设立这门课，就请你按“录入”键吧。");
    p.clear();
    w.Combo1->setEditText("语文");
    w.Text1[0]->setText("0");
    p.yes();
    w.modifyCourse();
    // Only the confirmation is shown, and the full score of 0 is stored because modify does not
    // check it.
    EXPECT_EQ(p.boxes.size(), 1);
    auto db = Database::open(fx.file("a.mdb"));
    EXPECT_EQ(db->scalar("select `总分` from kcinfo")->toDouble(), 0);

    p.clear();
    w.Text3->setText(" 物理 ");
    p.yes();
    w.deleteCourse();
    EXPECT_EQ(p.boxes[0].title, "友情提示");
    // The blanks around " 物理 " are gone in the name the message shows.
    EXPECT_EQ(p.boxes[0].text, "您即将要删除的是：课程信息表中，课程名称为：物理的所有记录！");
    EXPECT_EQ(p.boxes[1].text, "你现在要删除的课程不存在，请检查课程名称是否填错。");
}

// A course stored with a trailing blank is found by its name as shown.
TEST(CourseSettings, ACourseStoredWithATrailingBlankCanBeModifiedAndDeleted)
{
    test::Fixture fx;
    auto db = fx.gradeDb("a.mdb", {{"语文"}, {"数学"}});
    db->exec("update kcinfo set `课程`='语文  ' where `课程`='语文'");
    // The free function takes the full, pass, good and low marks in that order and matches the
    // stored name with its trailing blanks.
    EXPECT_TRUE(modifyCourse(*db, "语文", {120, 72, 96, 36}));
    EXPECT_EQ(db->scalar("select `总分` from kcinfo where rowid=1")->toDouble(), 120);
    // Only the matched row changes; 数学 keeps the fixture's full score of 100.
    EXPECT_EQ(db->scalar("select `总分` from kcinfo where rowid=2")->toDouble(), 100);
    EXPECT_TRUE(deleteCourse(*db, "语文"));
    EXPECT_EQ(readCourseNames(*db), QStringList{"数学"});
}

TEST(CourseSettings, FullScoreRecomputesTheMarks)
{
    MainRecorder flow;
    test::Fixture fx;
    fx.gradeDb("a.mdb", {}).reset();
    Frmcjkc w;
    const struct {
        const char *full, *pass, *good, *low;
    } cases[] = {{"120", "72", "96", "36"}, {"125", "75", "100", "37.5"}, {"150", "90", "120", "45"},
                 {"abc", "0", "0", "0"}};
    // Leaving the box recomputes even when the full score was not changed.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    // A focus-out event alone is enough to fill the low mark; here it becomes 36.
    QApplication::sendEvent(w.Text1[0], &leave);
    EXPECT_EQ(w.Text1[3]->text(), "36");
    for (const auto &c : cases) {
        w.Text1[0]->setText(c.full);
        w.Text1[0]->setFocus();
        // Return in the full-score box recomputes the marks. 125 gives 75, 100 and 37.5, so
        // fractions are kept; text that is not a number gives 0 for all three.
        QTest::keyClick(w.Text1[0], Qt::Key_Return);
        EXPECT_EQ(w.Text1[1]->text(), c.pass) << c.full;
        EXPECT_EQ(w.Text1[2]->text(), c.good) << c.full;
        EXPECT_EQ(w.Text1[3]->text(), c.low) << c.full;
    }
}

TEST(CourseSettings, FinishRefusesUnusableNamesBeforeDroppingAnything)
{
    MainRecorder flow;
    test::ScriptedPrompter p;
    test::Fixture fx;
    {
        auto db = fx.gradeDb("a.mdb", {{"语文"}});
        test::Fixture::addStudent(*db, "1", "甲", "1", {90}, 90);
        // A course with an empty name, such as one typed straight into the grid.
        db->exec("insert into kcinfo values('',100,60,80,30)");  // typed into the grid by hand
    }
    Frmcjkc w;
    p.yes();
    w.finish();
    // Nothing is handed over, and xscj below keeps its old columns and the score of 90.
    EXPECT_EQ(flow.shown, 0);
    // The confirmation is answered first, and the refusal is the second box.
    ASSERT_EQ(p.boxes.size(), 2);
    EXPECT_TRUE(p.boxes[1].text.startsWith("课程名称不能为空。"));
    auto db = Database::open(fx.file("a.mdb"));
    EXPECT_EQ(db->columnNames("xscj"), (QStringList{"学号", "姓名", "班级", "语文", "总分"}));
    EXPECT_EQ(db->scalar("select `语文` from xscj")->toDouble(), 90);
}

TEST(CourseSettings, FinishWithNoCoursesAndCancelForExisting)
{
    MainRecorder flow;
    test::ScriptedPrompter p;
    test::Fixture fx;
    fx.gradeDb("a.mdb", {}).reset();
    gs().OpenMode = openmode::New;
    const QString question = "您确定“课程信息表”内容无误吗？如果需要再检查一下，就按“否”！";
    {
        Frmcjkc w;
        p.yes();
        w.finish();
        EXPECT_EQ(flow.shown, 1);
        EXPECT_EQ(p.kinds(), QStringList{"ask"});
        EXPECT_EQ(p.boxes[0].title, "操作询问");
        EXPECT_EQ(p.boxes[0].text, question);
    }
    EXPECT_EQ(gs().OpenMode, openmode::New);  // the main window's load sets it
    auto db = Database::open(fx.file("a.mdb"));
    EXPECT_EQ(db->columnNames("xscj"), (QStringList{"学号", "姓名", "班级", "总分"}));
    // With no course, only 总分 gets bands, and with a full score of 0 every band is 0 to 0.
    EXPECT_EQ(bandRows(*db), (QStringList{"1 总分 0-0", "2 总分 0-0", "3 总分 0-0", "4 总分 0-0", "5 总分 0-0",
                                          "6 总分 0-0"}));

    // An existing database: a course typed, then 完 成 answered No stays and
    // builds nothing; 取 消 hands over and builds nothing either.
    gs().OpenMode = openmode::Existing;
    auto *w = new Frmcjkc;
    // Delete-on-close together with the guarded pointer lets the test see the window being
    // destroyed.
    w->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<Frmcjkc> alive(w);
    w->show();
    typeCourse(*w, "语文", "120");
    // addCourse writes to kcinfo at once, before any finish.
    EXPECT_EQ(db->rowCount("kcinfo"), 1);
    p.clear();
    // Declining the confirmation keeps the window open and leaves xscj as it was.
    p.no();
    w->finish();
    EXPECT_EQ(p.texts(), QStringList{question});
    EXPECT_EQ(flow.shown, 1);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(db->columnNames("xscj"), (QStringList{"学号", "姓名", "班级", "总分"}));

    p.clear();
    // Cancel hands over to the main window without asking anything and closes this window.
    w->cancel();
    EXPECT_EQ(flow.shown, 2);
    EXPECT_TRUE(p.boxes.isEmpty());
    // The window is only deleted once deferred deletes are delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());  // the window is gone
    EXPECT_EQ(db->columnNames("xscj"), (QStringList{"学号", "姓名", "班级", "总分"}));
    // The six bands from the earlier finish are still there, since cancel rebuilds nothing.
    EXPECT_EQ(db->rowCount("fsdinfo"), 6);
    EXPECT_EQ(gs().OpenMode, openmode::Existing);
}

TEST(CourseSettings, FinishWhileAnotherProgramReadsIsToldAndTheNextFinishIsKept)
{
    const ShortBusyWait shortWait;
    MainRecorder flow;
    test::ScriptedPrompter p;
    test::Fixture fx;
    {
        auto db = fx.gradeDb("a.mdb", {{"语文"}});
        test::Fixture::addStudent(*db, "1", "甲", "1", {90}, 90);
    }
    Frmcjkc w;
    typeCourse(w, "数学", "100");
    auto other = Database::open(fx.file("a.mdb"));
    // Stepping the statement to its first row keeps a read open on xscj through a second
    // connection.
    auto reading = std::make_unique<Statement>(other->prepare("select * from xscj"));
    ASSERT_TRUE(reading->next());

    p.clear();
    p.yes();
    w.finish();
    EXPECT_EQ(flow.shown, 0);
    // The question is answered and then the busy table is reported; nothing is handed over.
    ASSERT_EQ(p.kinds(), (QStringList{"ask", "notice"}));
    EXPECT_EQ(p.boxes[1].text, "表正在使用，不能删除！");

    // The other program lets go: the next 完 成 is really written.
    reading.reset();
    p.clear();
    p.yes();
    w.finish();
    EXPECT_EQ(flow.shown, 1);
    EXPECT_EQ(p.kinds(), QStringList{"ask"});
    // The second connection is closed before the file is opened again to check it.
    other.reset();
    auto db = Database::open(fx.file("a.mdb"));
    EXPECT_EQ(db->columnNames("xscj"), (QStringList{"学号", "姓名", "班级", "语文", "数学", "总分"}));
    EXPECT_EQ(db->scalar("select `语文` from xscj")->toDouble(), 90);
}

TEST(CourseSettings, ANewDatabaseThatCannotBeMadeIsToldAndGoesBackToTheStartWindow)
{
    resetWindowFlow();
    int startShown = 0;
    QPointer<QWidget> start;
    // Counts the start window and keeps a guarded pointer to it so the test can delete it at the
    // end.
    registerWindow(Win::Start, [&startShown, &start] {
        ++startShown;
        start = new QWidget;
        return start.data();
    });
    test::ScriptedPrompter p;
    test::Fixture fx;
    gs().reset();
    // The folder does not exist, so the database cannot be created.
    const QString path = fx.file("没有这个文件夹/新.mdb");
    gs().DatabasePath = path;
    gs().OpenMode = openmode::New;
    auto *w = new Frmcjkc;
    w->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<Frmcjkc> alive(w);
    w->show();
    // The warning comes while the window is being shown, before any button is pressed.
    ASSERT_EQ(p.kinds(), QStringList{"warn"});
    EXPECT_EQ(p.boxes[0].title, "操作提示");
    EXPECT_TRUE(p.boxes[0].text.startsWith("不能建立新的成绩数据库“" + QDir::toNativeSeparators(path) + "”。\n"))
        << p.boxes[0].text.toStdString();
    EXPECT_TRUE(p.boxes[0].text.endsWith("\n请回到开始页面，另选一个可以写入的文件夹再新建。"));
    EXPECT_EQ(startShown, 0);
    // The start window only appears after the event loop runs, so the hand-over is queued and not
    // done at once.
    QCoreApplication::processEvents();
    EXPECT_EQ(startShown, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    // No file is left at the path after the failure.
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(p.kinds(), QStringList{"warn"});
    delete start.data();
    resetWindowFlow();
}

// An import as the start window leaves it (made here by SQL): TestTable with
// 语文, 英语 and a remark column; kcinfo empty; ImportPending set.
TEST(CourseSettings, ScoresOfAnImportAreNeverDroppedSilently)
{
    MainRecorder flow;
    test::ScriptedPrompter p;
    test::Fixture fx;
    const QString path = fx.file("imp.mdb");
    createGradeDatabase(path);
    {
        auto db = Database::open(path);
        // 英语 is stored as text and 备注 is a remark column; both grade rows are read from here.
        db->exec("create table TestTable(学号 text, 姓名 text, 班级 text, 总分 real, 语文 real, 英语 text, 备注 text)");
        db->exec("insert into TestTable values('101','甲','1',184.5,96.5,'88','好')");
        db->exec("insert into TestTable values('102','乙','1',70.5,null,'70.5',null)");
    }
    gs().reset();
    gs().DatabasePath = path;
    gs().OpenMode = openmode::New;
    gs().ImportPending = true;
    const QString sure = "您确定“课程信息表”内容无误吗？如果需要再检查一下，就按“否”！";
    {
        Frmcjkc w;
        // No course at all: both score columns are named; 否 stays and builds nothing.
        p.yes().no();
        w.finish();
        ASSERT_EQ(p.kinds(), (QStringList{"ask", "ask"}));
        EXPECT_EQ(p.boxes[1].title, "操作询问");
        // The remark column is not named, though row 101 has a value in it.
        EXPECT_EQ(p.boxes[1].text, untakenScoresQuestion({"语文", "英语"}));
        EXPECT_TRUE(p.boxes[1].text.startsWith("导入的数据中，“语文”、“英语”这些列里有成绩"));
        EXPECT_EQ(flow.shown, 0);
        // Declining builds no xscj table at all.
        EXPECT_FALSE(Database::open(path)->tableExists("xscj"));

        // 语文 set: only 英语 is named; 是 goes on without it.
        typeCourse(w, "语文", "120");
        p.clear();
        p.yes().yes();
        w.finish();
        EXPECT_EQ(p.texts(), (QStringList{sure, untakenScoresQuestion({"英语"})}));
        EXPECT_EQ(flow.shown, 1);
    }
    auto db = Database::open(path);
    EXPECT_EQ(db->query("select 学号, 语文 from xscj order by rowid").rows,
              (QVector<QVariantList>{{"101", 96.5}, {"102", QVariant()}}));

    // 英语 added later takes its scores from TestTable, by 学号; the totals follow.
    gs().OpenMode = openmode::Existing;
    gs().ImportPending = false;
    db->exec("update xscj set 语文=100 where 学号='102'");
    db->exec("insert into xscj(学号, 姓名, 班级) values('103','丙','1')");
    {
        Frmcjkc w;
        typeCourse(w, "英语", "150");
        p.clear();
        p.yes();
        w.finish();
        EXPECT_EQ(p.texts(), QStringList{sure});  // nothing is left behind: no question
    }
    // 英语 is read from its text column as a number and matched by 学号: 101 totals 96.5+88 = 184.5,
    // 102 totals 100+70.5 = 170.5, and 103, absent from TestTable, gets nulls and a total of 0.
    EXPECT_EQ(db->query("select 学号, 语文, 英语, 总分 from xscj order by rowid").rows,
              (QVector<QVariantList>{{"101", 96.5, 88.0, 184.5}, {"102", 100.0, 70.5, 170.5}, {"103", QVariant(), QVariant(), 0.0}}));
}
