// The main grade window: load, views, the grade cursor, add / modify /
// delete, the grid lock, the highlight labels, 成绩分析 and the exit question.
#include "entry/frmmain.h"
#include "ui/data_grid.h"
#include "state/database.h"
#include "state/global_state.h"
#include "ui/window_flow.h"
#include "support/fixtures.h"
#include "support/scripted_prompter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::Fixture;
using qv::test::ScriptedPrompter;

namespace {

// This is the notice shown when the cursor moves past the last row of xscj; the tests compare
// whole texts against it.
const QString EndOfTable =
    QStringLiteral("这已经是最后一条记录了！如果你要在后面继续添加记录，就请在填完姓名和分数后，按一下“添加”吧。");

// The fixture holds a grade database with the courses 语文 and 数学 and no students, unless a test
// calls `students()`.
struct MainWindow : ::testing::Test {
    Fixture f;
    ScriptedPrompter p;
    std::unique_ptr<Database> db;

    void SetUp() override
    {
        resetWindowFlow();
        db = f.gradeDb(QStringLiteral("g.mdb"), {{QStringLiteral("语文")}, {QStringLiteral("数学")}});
    }
    void TearDown() override { resetWindowFlow(); }
    void students()
    {
        // The tests read these three students as 1001 张三 (class 1, 80/90), 1002 李四 (class 2, 70
        // and no 数学) and 1003 王五 (class 1).
        Fixture::addSmallClass(*db, 3);
    }
    // This returns the first value of every result row, turning NULL into "<null>" so that a null
    // stays distinct from an empty text.
    QStringList column(const QString &sql)
    {
        QStringList out;
        for (const auto &r : db->query(sql).rows)
            out << (r[0].isNull() ? QStringLiteral("<null>") : r[0].toString());
        return out;
    }
    static QStringList gridColumn(Frmmain &w, const QString &col)
    {
        QStringList out;
        SqlTableModel *m = w.TDBGrid1->model();
        // The model reads page by page, so every row is fetched first; otherwise `rowCount()`
        // would only cover the rows read so far.
        m->ensureFetched(m->totalRows());
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->rawValue(r, col).toString();
        return out;
    }
    // This returns the five entry values in a fixed order: number, name, class, then the two
    // scores.
    static QStringList entry(Frmmain &w)
    {
        return {w.Textxh->text(), w.Textxm->text(), w.Combo1->currentText(), w.Text1[0]->text(), w.Text1[1]->text()};
    }
    // This fills the entry boxes as a user would type them, with no trimming; the window trims on
    // its own.
    static void type(Frmmain &w, const QString &cls, const QString &xh, const QString &xm, const QString &s1,
                     const QString &s2)
    {
        w.Combo1->setEditText(cls);
        w.Textxh->setText(xh);
        w.Textxm->setText(xm);
        w.Text1[0]->setText(s1);
        w.Text1[1]->setText(s2);
    }
};

TEST_F(MainWindow, LoadShowsTheFirstStudentAndTheCourses)
{
    students();
    // A school record with 学校 and 年级 columns supplies the school part of the label.
    db->exec(QStringLiteral("create table xxnjinfo(\"学校\" text(40), \"年级\" text(20))"));
    db->exec(QStringLiteral("insert into xxnjinfo values('一中','九年级')"));
    Frmmain w;
    EXPECT_EQ(entry(w), (QStringList{"1001", "张三", "1", "80", "90"}));
    EXPECT_EQ(w.Labjldq->text(), QStringLiteral("这是第1个学生的成绩记录。"));
    EXPECT_EQ(w.Label7->text(), QStringLiteral("您共设置了语文、数学等2门课程。"));
    // The label joins school and grade with two spaces and ends with the program name.
    EXPECT_EQ(w.Labelxxnj->text(), QStringLiteral("一中  九年级  Qorvane"));
    EXPECT_FALSE(w.Text1[1]->isHidden());
    EXPECT_TRUE(w.Text1[2]->isHidden());
    EXPECT_EQ(w.TDBGrid1->totalRows(), 3);
    EXPECT_TRUE(w.Combokc->isHidden());
    EXPECT_EQ(w.Combobj->currentText(), QStringLiteral("全部"));
    EXPECT_EQ(w.Combobj->count(), 31);
    EXPECT_TRUE(p.boxes.isEmpty());
}

TEST_F(MainWindow, OneCourseLeavesTheSecondNameEmpty)
{
    f.gradeDb(QStringLiteral("one.mdb"), {{QStringLiteral("语文")}});
    Frmmain w;
    // With one course the second name slot is empty, which leaves "语文、等" in front of the count.
    EXPECT_EQ(w.Label7->text(), QStringLiteral("您共设置了语文、等1门课程。"));
    EXPECT_EQ(w.Labelxxnj->text(), QStringLiteral("Qorvane"));
}

// Nothing of an earlier database shows: not its course names, not its school.
TEST_F(MainWindow, NoCoursesAndAnUnusableSchoolRecordNameNothing)
{
    // The global state holds courses and a school from an earlier database; the window must show
    // none of them.
    gs().SchoolName = QStringLiteral("旧校");
    gs().setCourses({QStringLiteral("物理"), QStringLiteral("化学")});
    auto none = f.gradeDb(QStringLiteral("none.mdb"), {});
    // The columns are named a and b rather than 学校 and 年级, so the record cannot be used and only
    // the program name shows.
    none->exec(QStringLiteral("create table xxnjinfo(a text(40), b text(20))"));
    none->exec(QStringLiteral("insert into xxnjinfo values('一中','九年级')"));
    Frmmain w;
    // With zero courses both name slots are empty.
    EXPECT_EQ(w.Label7->text(), QStringLiteral("您共设置了、等0门课程。"));
    EXPECT_EQ(w.Labelxxnj->text(), QStringLiteral("Qorvane"));

    // The columns now have the right names but the table has no rows, which still leaves only the
    // program name.
    none->exec(QStringLiteral("drop table xxnjinfo"));
    none->exec(QStringLiteral("create table xxnjinfo(%1 text(40), %2 text(20))")
                   .arg(quoteName(QStringLiteral("学校")), quoteName(QStringLiteral("年级"))));
    Frmmain empty;
    EXPECT_EQ(empty.Labelxxnj->text(), QStringLiteral("Qorvane"));
}

TEST_F(MainWindow, EntryBoxesAreAsWideAsWhatTheyHold)
{
    Frmmain w;
    w.resize(1600, 900);
    w.show();
    QApplication::processEvents();
    const QFontMetrics fm = w.Textxh->fontMetrics();
    const int digit = fm.horizontalAdvance(QLatin1Char('0'));
    EXPECT_GE(w.Textxh->width(), 12 * digit);
    EXPECT_LE(w.Textxh->width(), 18 * digit);
    const int hanzi = fm.horizontalAdvance(QChar(0x6C49));
    EXPECT_GE(w.Textxm->width(), 6 * hanzi);
    EXPECT_LE(w.Textxm->width(), 9 * hanzi);
    // The class box must fit a two-digit class such as "30" with one digit to spare.
    EXPECT_GE(w.Combo1->lineEdit()->width(), fm.horizontalAdvance(QStringLiteral("30")) + digit);
    EXPECT_LT(w.Textxh->width() + w.Textxm->width() + w.Combo1->width(), w.Frame2->width() / 2);
    // Turning off the exit question keeps the close at the end of the test from asking;
    // ExitAsksAndNoKeepsTheWindow shows that a close does ask.
    setConfirmExit(&w, false);
}

TEST_F(MainWindow, ViewsOrderAndFilterTheGrid)
{
    students();
    // The class " 01班" counts as class 1, so 赵六 appears in the class-1 view.
    Fixture::addStudent(*db, "1004", "赵六", " 01班", {60, 60}, 120);  // class 1 by the class rule
    Frmmain w;
    w.Optionxh->setChecked(true);
    // Each of " 1 ", "01" and "1班" selects class 1, and the rows come ordered by 学号: 1001, 1003,
    // 1004.
    for (const QString &cls : {QStringLiteral(" 1 "), QStringLiteral("01"), QStringLiteral("1班")}) {
        w.Combobj->setEditText(cls);
        w.browse();
        EXPECT_EQ(gridColumn(w, QStringLiteral("姓名")), (QStringList{"张三", "王五", "赵六"})) << cls.toStdString();
    }
    // The filter compares the class number taken from 班级 with a bound parameter, and rowid breaks
    // ties in the order.
    EXPECT_EQ(w.ViewQuery.clauses(), QStringLiteral("where classno(%1)=? order by %2 asc, rowid")
                                         .arg(quoteName(QStringLiteral("班级")), quoteName(QStringLiteral("学号"))));
    EXPECT_EQ(w.ViewQuery.params(), QVariantList{1});
    // After a browse the number box is empty.
    EXPECT_TRUE(w.Textxh->text().isEmpty());

    // Index 0 of the class box is 全部 (all classes), the text the window opens with.
    w.Combobj->setCurrentIndex(0);
    w.Optionjx->setChecked(true);
    w.browse();
    EXPECT_EQ(gridColumn(w, QStringLiteral("姓名")), (QStringList{"张三", "王五", "赵六", "李四"}));

    // Choosing the course order shows the course box, whose index 0 is 语文.
    w.Optionkcjx->setChecked(true);
    EXPECT_FALSE(w.Combokc->isHidden());
    w.Combokc->setCurrentIndex(0);
    w.browse();
    // The rows run from the highest 语文 score down, as 张三 80, 李四 70 and 赵六 60 show.
    EXPECT_EQ(gridColumn(w, QStringLiteral("姓名")), (QStringList{"王五", "张三", "李四", "赵六"}));

    // Class 7 has no students, so the grid is empty and no message is shown.
    w.Combobj->setEditText(QStringLiteral("7"));
    w.browse();
    EXPECT_EQ(w.TDBGrid1->totalRows(), 0);
    EXPECT_TRUE(p.boxes.isEmpty());
}

TEST_F(MainWindow, CourseOrderListsEachCourseOnce)
{
    Frmmain w;
    // The course order and the 学号 order are switched twice, and each switch back hides the course
    // box again.
    for (int i = 0; i < 2; ++i) {
        w.Optionkcjx->setChecked(true);
        w.Optionsx->setChecked(true);
        EXPECT_TRUE(w.Combokc->isHidden());
    }
    w.Optionkcjx->setChecked(true);
    // After repeated choices the course box still holds exactly the two courses, each listed once.
    ASSERT_EQ(w.Combokc->count(), 2);
    EXPECT_EQ(w.Combokc->itemText(0), QStringLiteral("语文"));
    EXPECT_EQ(w.Combokc->currentText(), QStringLiteral("语文"));
}

TEST_F(MainWindow, ViewOfAMissingTableSaysSo)
{
    Frmmain w;
    // Dropping xscj after the window has opened makes browse show a notice instead of failing.
    db->exec(QStringLiteral("drop table xscj"));
    w.browse();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.last().kind, QStringLiteral("notice"));
    EXPECT_EQ(p.last().title, QStringLiteral("操作提示"));
    EXPECT_EQ(p.last().text, QStringLiteral("原始成绩表不存在，请先录入成绩！"));
}

TEST_F(MainWindow, AClickInTheGridLoadsTheRowAndProgramMovesDoNot)
{
    students();
    Frmmain w;
    w.Optionjx->setChecked(true);
    w.browse();
    // A move made by the program leaves the entry boxes as they were.
    w.TDBGrid1->setCurrentRow(1);  // a move of the program
    EXPECT_TRUE(w.Textxh->text().isEmpty());
    w.show();
    QTableView *view = w.TDBGrid1->view();
    // Row 2 in this order is 李四, and a real mouse click on it loads it into the entry boxes.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(w.TDBGrid1->model()->index(2, 1)).center());
    EXPECT_EQ(w.TDBGrid1->currentRow(), 2);
    EXPECT_EQ(entry(w), (QStringList{"1002", "李四", "2", "70", ""}));
    // The label counts rows from 1, so row index 2 is 第3行.
    EXPECT_EQ(w.Labeljl->text(), QStringLiteral("共3行，第3行"));
    // The click flag is cleared once the click has been handled.
    EXPECT_FALSE(w.GridClicked);
    // A click on the row already current loads it again.
    w.Textxh->clear();
    w.Textxm->setText(QStringLiteral("改过"));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(w.TDBGrid1->model()->index(2, 0)).center());
    EXPECT_EQ(w.TDBGrid1->currentRow(), 2);
    EXPECT_EQ(entry(w), (QStringList{"1002", "李四", "2", "70", ""}));
    EXPECT_FALSE(w.GridClicked);
}

TEST_F(MainWindow, ALongTableReachesItsRealLastRow)
{
    {
        Database::Transaction t(*db);
        for (int i = 1; i <= 1300; ++i)
            Fixture::addStudent(*db, QString::number(i), QStringLiteral("学生%1").arg(i), "1", {i % 100, 1});
        t.commit();
    }
    Frmmain w;
    SqlTableModel *m = w.TDBGrid1->model();
    // Before any browse the model holds only the rows read so far, fewer than 1300.
    EXPECT_LT(m->rowCount(), 1300);  // read page by page
    w.Optionjx->setChecked(true);
    w.Optionxh->setChecked(true);
    w.browse();
    // The grid's `moveLast` fetches to the real end: after it all 1300 rows are read and nothing
    // more can be fetched.
    w.TDBGrid1->moveLast();
    EXPECT_EQ(w.TDBGrid1->currentRow(), 1299);
    EXPECT_EQ(m->rowCount(), 1300);
    // 学号 is compared as text here, so "999" sorts after "1300" because '9' > '1'.
    EXPECT_EQ(m->rawValue(1299, QStringLiteral("学号")).toString(), QStringLiteral("999"));  // text order
    EXPECT_EQ(m->rawValue(1298, QStringLiteral("学号")).toString(), QStringLiteral("998"));
    EXPECT_FALSE(m->canFetchMore());
    // 修改 finds its next student far down the view.
    w.moveLast();
    w.movePrevious();
    p.yes();
    w.modifyStudent();
    EXPECT_EQ(w.Textxh->text(), QStringLiteral("1300"));
    EXPECT_EQ(m->rawValue(w.TDBGrid1->currentRow(), QStringLiteral("学号")).toString(), QStringLiteral("1300"));
}

TEST_F(MainWindow, NavigationStepsThroughTheTableInTableOrder)
{
    students();
    Frmmain w;
    w.Optionjx->setChecked(true);
    w.browse();  // the grid's order does not move the cursor
    w.moveNext();
    EXPECT_EQ(entry(w)[1], QStringLiteral("李四"));
    EXPECT_EQ(w.Labjldq->text(), QStringLiteral("这是第2个学生的成绩记录。"));
    w.moveLast();
    EXPECT_EQ(entry(w)[1], QStringLiteral("王五"));
    EXPECT_EQ(w.Labjldq->text(), QStringLiteral("这是第3个学生的成绩记录。"));
    // On the last row the previous button is enabled; on the first row it is disabled while the
    // next button is enabled.
    EXPECT_TRUE(w.Cmdsyt->isEnabled());
    w.movePrevious();
    EXPECT_EQ(w.Labjldq->text(), QStringLiteral("这是第2个学生的成绩记录。"));
    w.moveFirst();
    EXPECT_FALSE(w.Cmdsyt->isEnabled());
    EXPECT_TRUE(w.Cmdxyt->isEnabled());
    EXPECT_TRUE(p.boxes.isEmpty());

    // A step back from the first row warns and leaves the cursor before the first row, so the next
    // step returns to the first row.
    w.movePrevious();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.last().kind, QStringLiteral("warn"));
    EXPECT_EQ(p.last().text, QStringLiteral("这已经是第一条记录了！"));
    w.moveNext();  // from before the first row: the first row again
    EXPECT_EQ(entry(w)[1], QStringLiteral("张三"));
    EXPECT_EQ(w.Labjldq->text(), QStringLiteral("这是第1个学生的成绩记录。"));

    // After 修改 the cursor stands on the following student; stepping on
    // from there counts from that student.
    w.moveFirst();
    p.yes();
    w.modifyStudent();
    EXPECT_EQ(entry(w)[1], QStringLiteral("李四"));
    w.moveNext();
    EXPECT_EQ(entry(w)[1], QStringLiteral("王五"));
    EXPECT_EQ(w.Labjldq->text(), QStringLiteral("这是第3个学生的成绩记录。"));
}

TEST_F(MainWindow, PassingTheEndPreparesANewEntry)
{
    students();
    Frmmain w;
    w.moveLast();
    // Moving past the end shows the notice, disables the next button, empties the boxes and offers
    // 1004, one more than the last number 1003.
    w.moveNext();
    ASSERT_EQ(p.texts(), QStringList{EndOfTable});
    EXPECT_EQ(p.last().title, QStringLiteral("操作提示"));
    EXPECT_FALSE(w.Cmdxyt->isEnabled());
    EXPECT_EQ(w.Textxh->text(), QStringLiteral("1004"));
    EXPECT_TRUE(w.Textxm->text().isEmpty());
    EXPECT_TRUE(w.Text1[0]->text().isEmpty());
    EXPECT_EQ(w.Labjldq->text(), QStringLiteral("这是将要添加的学生成绩记录。"));
}

TEST_F(MainWindow, AddChecksInOrder)
{
    students();
    Frmmain w;
    struct Case {
        QString cls, xh, xm, title, text;
    } const cases[] = {
        {"", "9", "甲", "操作提示", "你还没有输入班级呢！（如：6班）"},
        {"3", " ", "甲", "操作提示", "你还没有输入新的学号呢！"},
        {"3", "9a", "甲", "警告", "请在学号栏中输入数字！"},
        {"3", "9", " ", "操作提示", "学生姓名总不能没有吧！"},
        {"3", "01002", "甲", "操作提示", "此学号已经存在啦！如果是想修改它，请按“修改”吧。"},
    };
    for (const Case &c : cases) {
        p.clear();
        type(w, c.cls, c.xh, c.xm, "1", "2");
        w.addStudent();
        ASSERT_EQ(p.boxes.size(), 1) << c.text.toStdString();
        EXPECT_EQ(p.last().kind, QStringLiteral("warn"));
        EXPECT_EQ(p.last().title, c.title);
        EXPECT_EQ(p.last().text, c.text);
    }
    // The existing student is shown.
    EXPECT_EQ(entry(w), (QStringList{"1002", "李四", "2", "70", ""}));
    // None of the refused cases wrote a row.
    EXPECT_EQ(db->rowCount(QStringLiteral("xscj")), 3);
}

TEST_F(MainWindow, AddStoresTheNumericNumberAndTheTotal)
{
    // The stored "0012" does not match the typed " 12 ", which is trimmed to "12", so the add goes
    // through.
    Fixture::addStudent(*db, "0012", "甲", "1", {1, 1}, 2);
    Frmmain w;
    type(w, "6班", " 12 ", " 乙 ", "72.3", "8");
    w.addStudent();
    EXPECT_TRUE(p.boxes.isEmpty());  // 0012 is not 12
    EXPECT_EQ(p.beeps, 1);
    auto r = db->query(QStringLiteral("select * from xscj order by rowid")).rows;
    ASSERT_EQ(r.size(), 2);
    // The number and the name are trimmed, each score is stored as a number, and the total is 72.3
    // + 8 = 80.3.
    EXPECT_EQ(r[1], (QVector<QVariant>{"12", "乙", "6班", 72.3, 8.0, 80.3}));
    // The next number offered is the added number plus one, 13; the class stays 6班 for the next
    // student.
    EXPECT_EQ(w.Textxh->text(), QStringLiteral("13"));
    EXPECT_TRUE(w.Textxm->text().isEmpty());
    EXPECT_TRUE(w.Text1[0]->text().isEmpty());
    EXPECT_EQ(w.Combo1->currentText(), QStringLiteral("6班"));
    EXPECT_EQ(w.TDBGrid1->totalRows(), 2);
    // The new row is the second grid row, index 1, which the label shows as 第2行.
    EXPECT_EQ(w.TDBGrid1->currentRow(), 1);
    EXPECT_EQ(w.Labeljl->text(), QStringLiteral("共2行，第2行"));
    // The cursor knows the new row: stepping to the end shows it.
    w.moveLast();
    EXPECT_EQ(w.Textxm->text(), QStringLiteral("乙"));
}

// A score that is not a plain number from 0 to the full marks is refused by
// 添加 and 修改 with the course and the text named; nothing is written.
TEST_F(MainWindow, AddAndModifyRefuseAScoreThatIsNotOne)
{
    students();
    Frmmain w;
    // This snapshot of every 语文/数学 pair shows afterwards whether any refused case wrote a score.
    const QString before = column(QStringLiteral("select group_concat(`语文`||'/'||`数学`) from xscj")).join(u',');
    const QStringList rows = column(QStringLiteral("select count(*) from xscj"));
    struct Case {
        QString s1, s2, text;
    } const cases[] = {
        {"8o", "1", "“语文”的成绩“8o”不对：成绩必须是0到100之间的数，没有成绩时请留空。"},
        {"1", "101", "“数学”的成绩“101”不对：成绩必须是0到100之间的数，没有成绩时请留空。"},
        {"-1", "", "“语文”的成绩“-1”不对：成绩必须是0到100之间的数，没有成绩时请留空。"},
    };
    for (const Case &c : cases) {
        for (const bool add : {true, false}) {
            p.clear();
            type(w, "3", add ? "77" : "1002", "甲", c.s1, c.s2);
            if (add)
                w.addStudent();
            else
                w.modifyStudent();
            // Only one box appears even for 修改, so the score check refuses before 修改 asks its
            // question.
            ASSERT_EQ(p.boxes.size(), 1) << c.text.toStdString();
            EXPECT_EQ(p.last().kind, QStringLiteral("warn"));
            EXPECT_EQ(p.last().title, QStringLiteral("警告"));
            EXPECT_EQ(p.last().text, c.text);
        }
    }
    EXPECT_EQ(column(QStringLiteral("select count(*) from xscj")), rows);
    EXPECT_EQ(column(QStringLiteral("select group_concat(`语文`||'/'||`数学`) from xscj")).join(u','), before);
}

// Numbers of 16 digits and more keep every digit: stored, counted on, found
// again by 添加's duplicate check and by 修改.
TEST_F(MainWindow, LongStudentNumbersKeepEveryDigit)
{
    Frmmain w;
    type(w, "1", "0123456789012345678", "甲", "1", "2");
    // Numbers of 16 or more digits go past the integers a double holds exactly, yet all 19 digits
    // are stored and the next number is counted on with every digit, ending in 679.
    w.addStudent();
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    EXPECT_EQ(column(QStringLiteral("select \"学号\" from xscj")), QStringList{"0123456789012345678"});
    EXPECT_EQ(w.Textxh->text(), QStringLiteral("0123456789012345679"));
    // The next student takes the number offered.
    w.Textxm->setText(QStringLiteral("乙"));
    w.addStudent();
    EXPECT_EQ(column(QStringLiteral("select \"学号\" from xscj order by rowid")),
              (QStringList{"0123456789012345678", "0123456789012345679"}));
    // Typed again: refused as existing, and the student is shown.
    p.clear();
    // The same 19 digits typed again are found as a duplicate, and the stored student 甲 is loaded
    // into the boxes.
    type(w, "1", "0123456789012345678", "丙", "", "");
    w.addStudent();
    EXPECT_EQ(p.texts(), QStringList{QStringLiteral("此学号已经存在啦！如果是想修改它，请按“修改”吧。")});
    EXPECT_EQ(w.Textxm->text(), QStringLiteral("甲"));
    // 修改 finds it by all its digits.
    p.clear();
    p.yes();
    type(w, "2", "0123456789012345679", "乙乙", "9", "9");
    // Only the question box appears, so the row is found by its full number. The totals are 1 + 2
    // = 3 for 甲 and 9 + 9 = 18 for 乙乙.
    w.modifyStudent();
    EXPECT_EQ(p.kinds(), QStringList{"ask"});
    EXPECT_EQ(column(QStringLiteral("select \"姓名\"||'/'||\"总分\" from xscj order by rowid")),
              (QStringList{"甲/3", "乙乙/18"}));
    // At the end of the table the next number is counted on from the last one.
    w.moveLast();
    p.clear();
    w.moveNext();
    // Past the end, the offered number is the last number of the table plus one.
    EXPECT_EQ(w.Textxh->text(), QStringLiteral("0123456789012345680"));
}

// A typed number of plain digits is stored as typed, leading zeros and all,
// and the next number is offered in the same width.
TEST_F(MainWindow, ATypedNumberKeepsItsDigitsAndTheNextKeepsItsWidth)
{
    Frmmain w;
    type(w, "1", " 06051 ", "甲", "1", "2");
    w.addStudent();
    // " 06051 " is trimmed and stored with its leading zero, and the next number keeps the width
    // of five: 06052.
    EXPECT_EQ(w.Textxh->text(), QStringLiteral("06052"));
    w.Textxm->setText(QStringLiteral("乙"));
    w.addStudent();
    // "+7" is not plain digits, so it is stored in numeric form as "7" and the next number offered
    // is 8.
    type(w, "1", "+7", "丙", "1", "2");  // not plain digits: its numeric form
    w.addStudent();
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    EXPECT_EQ(column(QStringLiteral("select \"学号\" from xscj order by rowid")),
              (QStringList{"06051", "06052", "7"}));
    EXPECT_EQ(w.Textxh->text(), QStringLiteral("8"));
}

// 修改 of a number shown as "0012" changes that student, never the one
// numbered "12"; a number not stored as shown falls back to its numeric form.
TEST_F(MainWindow, ModifyFindsTheNumberAsShownFirst)
{
    Fixture::addStudent(*db, "12", "一二", "1", {1, 1}, 2);
    Fixture::addStudent(*db, "0012", "零零一二", "1", {1, 1}, 2);
    Frmmain w;
    p.yes();
    type(w, "2", "0012", "零零一二", "50", "50");
    w.modifyStudent();
    // The typed "0012" matches the stored text "0012" exactly, so that row changes to class 2 with
    // total 50 + 50 = 100 while "12" stays as it was.
    EXPECT_EQ(p.texts(), QStringList{QStringLiteral("您即将要修改的是：原始成绩表中，学号为0012，姓名为零零一二，的2班学生记录！")});
    EXPECT_EQ(column(QStringLiteral("select \"学号\"||'/'||\"姓名\"||'/'||\"班级\"||'/'||\"总分\" from xscj order by rowid")),
              (QStringList{"12/一二/1/2", "0012/零零一二/2/100"}));
    // Typed with another zero: no row shows "00012", the numeric form is 12.
    p.clear();
    p.yes();
    // No row holds the text "00012", so its numeric form 12 is used and the row "12" becomes class
    // 3 with total 7 + 7 = 14.
    type(w, "3", "00012", "一二", "7", "7");
    w.modifyStudent();
    EXPECT_EQ(p.texts(), QStringList{QStringLiteral("您即将要修改的是：原始成绩表中，学号为12，姓名为一二，的3班学生记录！")});
    EXPECT_EQ(column(QStringLiteral("select \"学号\"||'/'||\"班级\"||'/'||\"总分\" from xscj order by rowid")),
              (QStringList{"12/3/14", "0012/2/100"}));
}

TEST_F(MainWindow, AnEmptyTableOpensEmptyAndTakesItsFirstStudent)
{
    Frmmain w;
    EXPECT_EQ(entry(w), (QStringList{"", "", "", "", ""}));
    type(w, "1", "1", "甲", "", "");
    w.addStudent();
    EXPECT_TRUE(p.boxes.isEmpty());
    // Blank scores are stored as 0, so 语文 is 0 and the total is 0.
    EXPECT_EQ(column(QStringLiteral("select \"学号\"||'/'||\"总分\"||'/'||\"语文\" from xscj")), QStringList{"1/0/0"});
}

TEST_F(MainWindow, ModifyAsksAndMovesToTheNextStudent)
{
    students();
    Frmmain w;
    // Empty number.
    type(w, "1", "", "张三", "1", "1");
    // An empty number is refused with a warning before any question is asked.
    w.modifyStudent();
    EXPECT_EQ(p.last().title, QStringLiteral("警告"));
    EXPECT_EQ(p.last().text,
              QStringLiteral("学号为空，如何修改！？当然，确实想要修改这个学生的成绩，就请把表下面的“锁定上表”的勾去掉，然后直接在表中修改。或为它编个没有重复的学号，再行修改。"));
    // No to the question.
    p.clear();
    // The name is trimmed to 张三丰, and "01001" finds the stored 1001, whose number the question
    // then shows.
    type(w, "3", "01001", " 张三丰 ", "81", "");
    p.no();
    w.modifyStudent();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.last().kind, QStringLiteral("ask"));
    EXPECT_EQ(p.last().title, QStringLiteral("操作询问"));
    EXPECT_EQ(p.last().text, QStringLiteral("您即将要修改的是：原始成绩表中，学号为1001，姓名为张三丰，的3班学生记录！"));
    // Answering No leaves the row unchanged.
    EXPECT_EQ(column(QStringLiteral("select \"姓名\" from xscj order by rowid limit 1")), QStringList{"张三"});
    // Yes.
    p.clear();
    p.yes();
    w.modifyStudent();
    EXPECT_EQ(p.boxes.size(), 1);
    // After Yes the blank 数学 is stored as 0 and the total becomes 81 + 0 = 81.
    EXPECT_EQ(column(QStringLiteral("select \"学号\"||\"姓名\"||\"班级\"||'/'||\"语文\"||'/'||ifnull(\"数学\",'-')||'/'||\"总分\" "
                                    "from xscj order by rowid limit 1")),
              QStringList{"1001张三丰3/81/0/81"});
    // The next student, a blank score as an empty box.
    EXPECT_EQ(entry(w), (QStringList{"1002", "李四", "2", "70", ""}));
    EXPECT_EQ(w.TDBGrid1->currentRow(), 1);
}

TEST_F(MainWindow, ModifyOfAnUnknownNumberIsRefused)
{
    students();
    Frmmain w;
    type(w, "1", "0012", "甲", "1", "1");
    p.yes();
    w.modifyStudent();
    // Two boxes appear: the question first, then the refusal because no row has number 0012.
    ASSERT_EQ(p.boxes.size(), 2);
    EXPECT_EQ(p.last().title, QStringLiteral("警告"));
    EXPECT_EQ(p.last().text,
              QStringLiteral("根本就没这个学号对应的人，如何修改！？当然，确实想要录入这个学生的成绩，就请你按“录入”键吧。 或者把表下面的“锁定上表”的勾去掉，然后直接在表中改。"));
}

TEST_F(MainWindow, ModifyOfTheLastStudentEmptiesTheEntry)
{
    students();
    Frmmain w;
    w.moveLast();
    p.yes();
    w.modifyStudent();
    // The last student has no next student, so 修改 empties the entry boxes while the grid stays on
    // row 2.
    EXPECT_TRUE(w.Textxh->text().isEmpty());
    EXPECT_TRUE(w.Textxm->text().isEmpty());
    EXPECT_EQ(w.TDBGrid1->currentRow(), 2);
}

TEST_F(MainWindow, DeleteRemovesEveryRowOfThatNumberAndName)
{
    students();
    // Two more rows numbered 1002 are added: one with the same name 李四 and one with the name 李四四.
    Fixture::addStudent(*db, "1002", "李四", "2", {1, 1}, 2);
    Fixture::addStudent(*db, "1002", "李四四", "2", {1, 1}, 2);
    Frmmain w;
    w.moveNext();  // 李四, row 2
    p.yes();
    w.deleteStudent();
    EXPECT_EQ(p.kinds(), (QStringList{"ask", "warn"}));
    EXPECT_EQ(p.boxes[0].title, QStringLiteral("操作询问"));
    EXPECT_EQ(p.boxes[0].text, QStringLiteral("您即将要删除的是：原始成绩表中，学号为1002，姓名为李四，的2班学生记录！"));
    EXPECT_EQ(p.boxes[1].title, QStringLiteral("操作提示"));
    EXPECT_EQ(p.boxes[1].text, QStringLiteral("学号为1002，姓名为李四，的2班学生已成功删除其记录！"));
    // Both rows of 1002 named 李四 are deleted, while 李四四 with the same number stays.
    EXPECT_EQ(column(QStringLiteral("select \"姓名\" from xscj order by rowid")), (QStringList{"张三", "王五", "李四四"}));
    // The student after the deleted one, under its number.
    EXPECT_EQ(w.Textxm->text(), QStringLiteral("王五"));
    // The entry moves to 王五, now the second row in table order.
    EXPECT_EQ(w.Labjldq->text(), QStringLiteral("这是第2个学生的成绩记录。"));
    EXPECT_TRUE(w.Labeljl->text().startsWith(QStringLiteral("共3行"))) << w.Labeljl->text().toStdString();
}

TEST_F(MainWindow, DeleteAsksFirstAndTouchesNothingElse)
{
    students();
    Frmmain w;
    // An empty number is refused before any question is asked.
    w.Textxh->clear();
    w.deleteStudent();
    EXPECT_EQ(p.last().title, QStringLiteral("警告"));
    EXPECT_EQ(p.last().text,
              QStringLiteral("根本就没这个学号对应的人，如何删除！？当然，确实想要删除这个学生的成绩，就请把表下面的“锁定上表”的勾去掉，然后直接在表中删(先按行最左边的小方块，选中整行，再按键盘上的Delete键)。"));
    p.clear();
    type(w, "1", "1001", "张三", "", "");
    p.no();
    w.deleteStudent();
    EXPECT_EQ(p.kinds(), QStringList{"ask"});
    // Typed with a leading zero: the stored 1001 is not 01001, nothing goes.
    p.clear();
    // Unlike 修改, 删除 matches the stored number text exactly, so "01001" finds nothing even after
    // Yes and the three rows stay.
    type(w, "1", "01001", "张三", "", "");
    p.yes();
    w.deleteStudent();
    EXPECT_EQ(p.kinds(), (QStringList{"ask", "warn"}));
    EXPECT_EQ(p.last().text, QStringLiteral("成绩表中没有学号为01001，姓名为张三的学生，没有删除任何记录。"));
    EXPECT_EQ(db->rowCount(QStringLiteral("xscj")), 3);
}

TEST_F(MainWindow, DeleteOfTheLastStudentPreparesANewEntry)
{
    students();
    Frmmain w;
    w.moveLast();
    p.yes();
    w.deleteStudent();
    EXPECT_EQ(p.texts().last(), EndOfTable);
    // After the last row (1003) is deleted, the last row is 1002, so the offered number is 1003.
    EXPECT_EQ(w.Textxh->text(), QStringLiteral("1003"));  // the last row is now 1002
    EXPECT_EQ(w.Labjldq->text(), QStringLiteral("这是将要添加的学生成绩记录。"));
}

TEST_F(MainWindow, TheLockDecidesWhetherTheGridEdits)
{
    students();
    Frmmain w;
    SqlTableModel *m = w.TDBGrid1->model();
    const QModelIndex cell = m->index(0, m->columnIndex(QStringLiteral("语文")));
    // The window opens locked: the grid refuses every edit and every row delete.
    ASSERT_TRUE(w.Checkjs->isChecked());
    EXPECT_FALSE(m->flags(cell) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->setData(cell, QStringLiteral("66")));
    EXPECT_FALSE(m->removeRows(0, 1));

    // Unlocked, an edit in the grid writes straight into xscj without any message box.
    w.Checkjs->setChecked(false);
    EXPECT_TRUE(m->flags(cell) & Qt::ItemIsEditable);
    EXPECT_TRUE(m->setData(cell, QStringLiteral("66")));
    EXPECT_EQ(column(QStringLiteral("select \"语文\" from xscj order by rowid limit 1")), QStringList{"66"});
    EXPECT_TRUE(p.boxes.isEmpty());
    // A typo in a score cell is refused and named; the cell keeps its score.
    EXPECT_FALSE(m->setData(cell, QStringLiteral("6o")));
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.last().title, QStringLiteral("警告"));
    EXPECT_EQ(p.last().text, QStringLiteral("“语文”的成绩“6o”不对：成绩必须是0到100之间的数，没有成绩时请留空。"));
    EXPECT_EQ(column(QStringLiteral("select \"语文\" from xscj order by rowid limit 1")), QStringList{"66"});
    // Grid row 1 is 李四, so deleting it leaves 张三 and 王五.
    EXPECT_TRUE(m->removeRows(1, 1));
    EXPECT_EQ(column(QStringLiteral("select \"姓名\" from xscj order by rowid")), (QStringList{"张三", "王五"}));
    // The grade cursor follows the grid's delete.
    w.moveLast();
    EXPECT_EQ(w.Labjldq->text(), QStringLiteral("这是第2个学生的成绩记录。"));
}

TEST_F(MainWindow, EachButtonShowsItsHighlightLabel)
{
    Frmmain w;
    const QStringList buttons{"退   出", "回 开始页", "打印 / 预览", "导出为EXCEL文件", "准备下次考试", "成绩分析", "查 看",
                              "清空成绩", "刷新班级", "刷新总分", "学校年级设置", "位置分设置", "任课教师设置", "课程设置",
                              "第一条", "上一条", "下一条", "最后一条", "成绩合并", "单科成绩录入", "添加", "修改", "删除",
                              "查找"};
    // The highlight labels are matched to the buttons by index, with 添加 at index 20 and 退出 at
    // index 0.
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(w.highlightButton(i)->text(), buttons[i]);
    QEvent enter(QEvent::Enter);
    // Entering 添加 shows its label alone; entering 退出 next hides it and shows label 0; a mouse move
    // over Frame3 hides every label.
    QApplication::sendEvent(w.Cmdlr, &enter);
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(w.Labelcmdbj[i]->isHidden(), i != 20) << i;
    QApplication::sendEvent(w.Command9, &enter);
    EXPECT_TRUE(w.Labelcmdbj[20]->isHidden());
    EXPECT_FALSE(w.Labelcmdbj[0]->isHidden());
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w.Frame3, &move);
    for (QLabel *l : w.Labelcmdbj)
        EXPECT_TRUE(l->isHidden());
    // The hint picture turns clickable under the mouse and back over its frame.
    QApplication::sendEvent(w.Imagexj, &enter);
    // Entering the hint picture swaps it for its clickable form, and a mouse move over Frame2
    // swaps it back.
    EXPECT_TRUE(w.Imagexj->isHidden());
    EXPECT_FALSE(w.Imagexj2->isHidden());
    EXPECT_EQ(w.Imagexj2->toolTip(), QStringLiteral("点击我，学习如何使用这个功能吧！"));
    QApplication::sendEvent(w.Frame2, &move);
    EXPECT_FALSE(w.Imagexj->isHidden());
    EXPECT_TRUE(w.Imagexj2->isHidden());
}

TEST_F(MainWindow, EnterMovesTheFocusOn)
{
    Frmmain w;
    w.show();
    // The window is made active so the focus checks see the keyboard focus.
    QApplication::setActiveWindow(&w);
    w.Textxh->setFocus();
    // Each Enter moves focus along the order number, name, first score, second score, then 添加.
    QTest::keyClick(w.Textxh, Qt::Key_Return);
    EXPECT_TRUE(w.Textxm->hasFocus());
    QTest::keyClick(w.Textxm, Qt::Key_Return);
    EXPECT_TRUE(w.Text1[0]->hasFocus());
    QTest::keyClick(w.Text1[0], Qt::Key_Return);
    EXPECT_TRUE(w.Text1[1]->hasFocus());
    QTest::keyClick(w.Text1[1], Qt::Key_Return);
    EXPECT_TRUE(w.Cmdlr->hasFocus());
    setConfirmExit(&w, false);
}

// After the last score Enter lands on 添加 with its focus mark showing, and a
// further Enter adds the student.
TEST_F(MainWindow, EnterOnAddAddsTheStudent)
{
    Frmmain w;
    w.show();
    QApplication::setActiveWindow(&w);
    type(w, "1", "101", "甲", "80", "90");
    w.Text1[1]->setFocus();
    QTest::keyClick(w.Text1[1], Qt::Key_Return);
    ASSERT_TRUE(w.Cmdlr->hasFocus());
    // The option built from the button carries the focus state the style would draw with.
    QStyleOptionButton option;
    option.initFrom(w.Cmdlr);
    EXPECT_TRUE(option.state & QStyle::State_HasFocus);
    EXPECT_TRUE(option.state & QStyle::State_KeyboardFocusChange);  // the style draws the focus frame

    // Enter on 添加 adds the student with total 80 + 90 = 170 and sends focus to the name box.
    QTest::keyClick(w.Cmdlr, Qt::Key_Return);
    EXPECT_TRUE(p.boxes.isEmpty());
    EXPECT_EQ(column(QStringLiteral("select \"姓名\"||'/'||\"总分\" from xscj")), QStringList{"甲/170"});
    EXPECT_TRUE(w.Textxm->hasFocus());  // ready for the next student
    setConfirmExit(&w, false);
}

TEST_F(MainWindow, AnalysisAsksPreparesAndHandsOver)
{
    students();
    // 赵六 is in class 31 and has no scores.
    Fixture::addStudent(*db, "1004", "赵六", "31", {QVariant(), QVariant()});
    const QString title = QStringLiteral("操作询问，后续的功能需要正确的“学号”与“班级”!");
    const QString question =
        QStringLiteral("请你确定一下“学号”与“班级”都是正确的吗？如果不能，就按“否”，返回再查看或修改，如果“学号”中包含班级信息可使用“刷新班级”功能来修改，真的很爽！");
    Frmmain w;
    w.show();
    // Answering No leaves everything unprepared: 李四's 数学 is still null.
    p.no();
    w.analyse();
    EXPECT_EQ(p.kinds(), QStringList{"ask"});
    EXPECT_EQ(p.last().title, title);
    EXPECT_EQ(p.last().text, question);
    EXPECT_EQ(column(QStringLiteral("select ifnull(\"数学\",'-') from xscj where \"学号\"='1002'")), QStringList{"-"});

    // No analysis window in this build: the user is told and the window stays.
    p.clear();
    p.yes();
    gs().ClassPresent[7] = true;
    // Answering Yes prepares the tables even though there is no analysis window: blank scores
    // become 0 and totals are recounted (170, 70 + 0, 155, 0). The window stays and still asks on
    // exit.
    w.analyse();
    EXPECT_EQ(p.kinds(), (QStringList{"ask", "warn"}));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(confirmExit(&w));
    EXPECT_EQ(column(QStringLiteral("select \"数学\"||'/'||\"总分\" from xscj order by rowid")),
              (QStringList{"90/170", "0/70", "60/155", "0/0"}));
    // The class marks are rebuilt from the data. The 7 set beforehand is cleared, and only classes
    // 1 and 2 are marked within 1..MaxClasses.
    for (int c = 1; c <= MaxClasses; ++c)
        EXPECT_EQ(gs().ClassPresent[c], c == 1 || c == 2) << c;

    // With the analysis window: hand-over without the exit question.
    bool shown = false;
    // With an analysis window registered, 分析 opens it and hides this window, with no box beyond
    // the first question.
    registerWindow(Win::Analysis, [&shown] {
        shown = true;
        return new QWidget;
    });
    p.clear();
    p.yes();
    w.analyse();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(p.kinds(), QStringList{"ask"});
    // The analysis window is closed so that it does not outlive the test.
    if (QWidget *a = openWindow(Win::Analysis))
        a->close();
}

TEST_F(MainWindow, ExitAsksAndNoKeepsTheWindow)
{
    Frmmain w;
    w.show();
    p.no();
    // 退出 asks first; answering No keeps the window visible, and a later close answered Yes hides
    // it.
    w.Command9->click();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.last().title, QStringLiteral("操作提示"));
    EXPECT_EQ(p.last().text,
              QStringLiteral("您现在确实要完全退出“Qorvane”程序吗？\n如果不是，就按“否”。如果是要切换页面，就选择“回到 X X 页面”功能。"));
    EXPECT_TRUE(w.isVisible());
    p.yes();
    w.close();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(MainWindow, BackToStartHandsOverWithoutAsking)
{
    registerWindow(Win::Start, [] { return new QWidget; });
    Frmmain w;
    w.show();
    // 回开始页 opens the registered start window and hides this one without asking.
    w.Command4->click();
    EXPECT_TRUE(p.boxes.isEmpty());
    EXPECT_FALSE(w.isVisible());
    ASSERT_NE(openWindow(Win::Start), nullptr);
    openWindow(Win::Start)->close();
}

TEST_F(MainWindow, MenusArePresentAndLaterWindowsDisabled)
{
    Frmmain w;
    QStringList enabled, disabled;
    for (QAction *menu : w.menuBar()->actions())
        for (QAction *a : menu->menu()->actions())
            (a->isEnabled() ? enabled : disabled) << a->text();
    // Exactly these three items are disabled, in menu order; every other item listed must be
    // present and enabled.
    EXPECT_EQ(disabled, (QStringList{"任课教师设置", "位置分设置", "准备下一次考试"}));
    for (const char *item : {"返回开始页", "清除所有分析对比表", "退出", "课程设置", "成绩分析", "刷新总分", "刷新班级",
                             "清空成绩", "导出为Excel文件", "打印", "软件使用教程"})
        EXPECT_TRUE(enabled.contains(QString::fromUtf8(item))) << item;
}

}  // namespace
