/*
 * Tests of the grade merge. mergeGrades fills the current xscj's empty or 0 scores from another
 * grade database, and the main window's merge command chooses and opens that source. The helpers
 * build a source copy with its own kcinfo and xscj, and read back one score or the whole table as
 * text. The engine tests cover the filling rule, matching on the stored 学号, a source without xscj,
 * and rollback when a row fails. The command tests drive a real Frmmain through MainWindow and a
 * ScriptedPrompter. They cover the file dialog's refusals, a source password kept apart from the
 * current one, and the message for a source that holds no grades.
 */
#include "entry/frmmain.h"
#include "entry/merge.h"
#include "ui/data_grid.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/schema.h"
#include "ui/window_flow.h"
#include "support/fixtures.h"
#include "support/scripted_prompter.h"

#include <QDir>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace qv;
using test::Fixture;

namespace {

// The course list for the current database in most of the tests below.
const QList<test::CourseRow> TwoCourses = {{"语文"}, {"数学"}};

// A colleague's copy: kcinfo and xscj for the courses, optionally with a password.
std::unique_ptr<Database> makeCopy(const QString &path, const QStringList &courses, const QString &password = {})
{
    // Creates the file with the given password, then the schema. Each course row in kcinfo gets
    // the same fixed numbers after its name.
    auto db = Database::create(path, password);
    db->exec(kcinfoCreateSql());
    for (const QString &c : courses)
        db->exec("insert into kcinfo values(?,100,60,80,30)", {c});
    db->exec(xscjCreateSql(courses));
    return db;
}

QVariant score(Database &db, const QString &number, const QString &course)
{
    // The course name is quoted into the SQL and the number is bound as a parameter. With no
    // matching row, value(0) on the empty list yields a Null QVariant.
    return db.query(QString("select %1 from xscj where `学号`=?").arg(quoteName(course)), {number}).rows.value(0).value(0);
}

QStringList table(Database &db)
{
    QStringList out;
    // Turns each row, in insertion order, into its cells joined by commas, writing "null" for
    // Null, so that whole tables compare as string lists.
    for (const auto &row : db.query("select * from xscj order by rowid").rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << (v.isNull() ? "null" : v.toString());
        out << cells.join(',');
    }
    return out;
}

}  // namespace

// What the current score becomes for each combination: an entered score
// stays, an empty or 0 score takes the source's value, Null included.
TEST(MergeGrades, KeepsEnteredScoresAndFillsEmptyOrZeroOnes)
{
    Fixture fx;
    auto src = makeCopy(fx.file("源.mdb"), {"语文", "数学"});
    auto cur = fx.gradeDb("成绩.mdb", TwoCourses);
    struct Case {
        QString number;
        QVariant current, source, expected;
    };
    // Case 2 has 0 here and 90 there, which gives 90. Case 4 has 0 here and Null there, so it
    // becomes Null. 数学 is 60 everywhere here, a score that is neither empty nor 0, so the source's
    // 99 never replaces it.
    const QList<Case> cases = {
        {"1", 85.0, 90.0, 85.0},     // entered here: stays 85
        {"2", 0.0, 90.0, 90.0},      // 0 here: taken
        {"3", QVariant(), 77.5, 77.5},  // empty here: taken
        {"4", 0.0, QVariant(), QVariant()},  // 0 here, empty there: becomes empty
        {"5", 70.0, QVariant(), 70.0},  // entered here, empty there: stays
        {"6", QVariant(), QVariant(), QVariant()},
    };
    for (const Case &c : cases) {
        Fixture::addStudent(*cur, c.number, "生" + c.number, "1", {c.current, 60.0});
        Fixture::addStudent(*src, c.number, "生" + c.number, "1", {c.source, 99.0});
    }
    const MergeResult r = mergeGrades(*cur, *src, {"语文", "数学"});
    EXPECT_TRUE(r.sourceHasTable);
    // All six numbers appear in both tables, so each one counts as matched.
    EXPECT_EQ(r.studentsMatched, 6);
    for (const Case &c : cases) {
        EXPECT_EQ(score(*cur, c.number, "语文"), c.expected) << c.number.toStdString();
        EXPECT_EQ(score(*cur, c.number, "数学").toDouble(), 60.0) << "an entered 60 stays";
    }
    // 总分 is left for 刷新总分 / 成绩分析.
    EXPECT_TRUE(cur->query("select * from xscj where `总分` is not null").rows.isEmpty());
}

TEST(MergeGrades, MatchesNumbersAsStoredAndAddsNoRows)
{
    Fixture fx;
    auto src = makeCopy(fx.file("源.mdb"), {"语文"});
    auto cur = fx.gradeDb("成绩.mdb", {{"语文"}, {"数学"}});
    Fixture::addStudent(*cur, "12", "甲", "1", {{}, {}});
    Fixture::addStudent(*cur, "7", "乙", "1", {{}, {}});
    Fixture::addStudent(*cur, "", "无号", "1", {{}, {}});
    Fixture::addStudent(*src, "012", "甲", "1", {95.0});  // not the same number as "12"
    Fixture::addStudent(*src, "7", "乙", "1", {81.0});    // the first row of a number wins
    Fixture::addStudent(*src, "7", "乙", "1", {11.0});
    Fixture::addStudent(*src, "", "无号", "1", {50.0});   // rows without a number are not paired
    Fixture::addStudent(*src, "99", "只在来源", "1", {66.0});
    const MergeResult r = mergeGrades(*cur, *src, {"语文", "数学"});
    // The source has only 语文, so 数学 is reported as missing. "12" and "012" are compared as stored
    // text and do not pair. 7 takes 81 from the first of its two source rows. The empty numbers
    // are not paired, and "99" is not added, so three rows remain.
    EXPECT_EQ(r.missingCourses, QStringList{"数学"});
    EXPECT_EQ(table(*cur), (QStringList{"12,甲,1,null,null,null", "7,乙,1,81,null,null", ",无号,1,null,null,null"}));
}

TEST(MergeGrades, SourceWithoutGradeTableChangesNothing)
{
    Fixture fx;
    auto src = Database::create(fx.file("空.mdb"));
    auto cur = fx.gradeDb("成绩.mdb", TwoCourses);
    Fixture::addStudent(*cur, "1", "甲", "1", {0.0, {}});
    const QStringList before = table(*cur);
    // A source without xscj reports sourceHasTable false, and the current table, including its 0,
    // is unchanged.
    EXPECT_FALSE(mergeGrades(*cur, *src, {"语文", "数学"}).sourceHasTable);
    EXPECT_EQ(table(*cur), before);
}

TEST(MergeGrades, AFailureHalfwayLeavesTheTableAsItWas)
{
    Fixture fx;
    auto src = makeCopy(fx.file("源.mdb"), {"语文", "数学"});
    auto cur = fx.gradeDb("成绩.mdb", TwoCourses);
    for (int i = 1; i <= 5; ++i) {
        Fixture::addStudent(*cur, QString::number(i), "生", "1", {{}, 0.0});
        // The source has 81 to 85 for 语文. Rows 1 to 3 would be filled before row 4 aborts, so the
        // equal table afterwards shows the whole merge undone.
        Fixture::addStudent(*src, QString::number(i), "生", "1", {80.0 + i, 70.0});
    }
    // The fourth row cannot be written.
    cur->exec("create trigger stop_four before update on xscj when old.`学号`='4' "
              "begin select raise(abort, 'disk full'); end");
    const QStringList before = table(*cur);
    EXPECT_THROW(mergeGrades(*cur, *src, {"语文", "数学"}), DbError);
    EXPECT_EQ(table(*cur), before);
}

// ---------------------------------------------------------------- the command

namespace {

// Resets the flow, registers a factory for the main window and shows it. The destructor switches
// off the exit confirmation before deleting the window, then resets the flow again.
struct MainWindow {
    Frmmain *w = nullptr;
    MainWindow()
    {
        resetWindowFlow();
        registerWindow(Win::Main, [] { return new Frmmain; });
        w = qobject_cast<Frmmain *>(showWindow(Win::Main));
    }
    ~MainWindow()
    {
        if (w) {
            setConfirmExit(w, false);
            delete w;
        }
        resetWindowFlow();
    }
};

const QString DialogTitle = "请选择一个由本程序或客户端程序创建的数据来源文件(.mdb)。";

}  // namespace

TEST(MergeCommand, RefusesAMissingFileAndTheCurrentFileItself)
{
    Fixture fx;
    test::ScriptedPrompter p;
    auto cur = fx.gradeDb("成绩.mdb", TwoCourses);
    MainWindow main;
    ASSERT_TRUE(main.w);
    p.clear();
    // samePath names the current file through "./", so it is refused as the same file even though
    // its text differs.
    const QString samePath = QDir(fx.dir()).filePath("./成绩.mdb");
    // The four clicks cover a missing file, the current path, the same path spelled with "./", and
    // a cancelled dialog. Each refusal shows a warn box and then the dialog again.
    p.text(fx.file("没有.mdb")).text(gs().DatabasePath).text(samePath).cancel();
    for (int i = 0; i < 4; ++i)
        main.w->Commandhebin->click();
    EXPECT_EQ(p.lastTitle, DialogTitle);
    EXPECT_EQ(p.lastFilter, "所有文件(all files)|*.*|成绩单文件(*.mdb)|*.mdb");
    EXPECT_EQ(p.lastIndex, 2);
    EXPECT_EQ(p.lastExt, ".mdb");
    EXPECT_EQ(p.kinds(), (QStringList{"open", "warn", "open", "warn", "open", "warn", "open"}));
    EXPECT_EQ(p.boxes[1].text, "这是一个不存在的文件，请选一个已存在的！");
    EXPECT_EQ(p.boxes[3].text, "你选择的文件，与现在的是同一个文件！请换一个。");
    EXPECT_EQ(p.boxes[5].text, "你选择的文件，与现在的是同一个文件！请换一个。");
    EXPECT_EQ(p.boxes[1].title, "操作提示");
}

TEST(MergeCommand, PasswordOfTheSourceServesTheSourceOnly)
{
    Fixture fx;
    test::ScriptedPrompter p;
    const QString srcPath = fx.file("同事.mdb");
    {
        auto src = makeCopy(srcPath, {"语文", "数学"}, "tongshi");
        Fixture::addStudent(*src, "1", "甲", "1", {90.0, 91.0});
        Fixture::addStudent(*src, "2", "乙", "1", {80.0, 81.0});
    }
    // This first checks that the encrypted source will not open without its own password.
    try {
        Database::open(srcPath, "");
        ADD_FAILURE() << "an encrypted source opened without its password";
    } catch (const DbError &e) {
        EXPECT_EQ(e.number(), dberr::WrongPassword);
    }
    EXPECT_NO_THROW(Database::open(srcPath, "tongshi"));
    // The current database has a password of its own.
    const QString curPath = fx.file("成绩.mdb");
    {
        auto cur = makeCopy(curPath, {"语文", "数学"}, "benren");
        Fixture::addStudent(*cur, "1", "甲", "1", {85.0, 0.0});
        Fixture::addStudent(*cur, "2", "乙", "1", {{}, 60.0});
    }
    // The global state is pointed at the encrypted current file with its own password, so the main
    // window opens it.
    gs().reset();
    gs().DatabasePath = curPath;
    gs().DatabasePassword = "benren";
    gs().OpenMode = openmode::Existing;
    MainWindow main;
    ASSERT_TRUE(main.w);
    p.clear();

    // Giving up at the prompt changes nothing.
    p.text(srcPath).cancel();
    main.w->mergeGrades();
    EXPECT_EQ(p.kinds(), (QStringList{"open", "password"}));

    p.clear();
    // A wrong password gives the warning "密码错误！" and a second prompt. gs() keeps the current
    // file's password throughout.
    p.text(srcPath).text("wrong").text("tongshi");
    main.w->mergeGrades();
    EXPECT_EQ(p.kinds(), (QStringList{"open", "password", "warn", "password"}));
    EXPECT_EQ(p.boxes[2].text, "密码错误！");
    EXPECT_EQ(gs().DatabasePassword, "benren");

    auto cur = openCurrent();
    // Student 1 keeps 语文 85, and 数学 goes from 0 to 91. Student 2 takes 80 for the empty 语文 and
    // keeps 数学 60.
    EXPECT_EQ(table(*cur), (QStringList{"1,甲,1,85,91,null", "2,乙,1,80,60,null"}));
    // The main grid shows the merged scores, on its last row.
    EXPECT_EQ(main.w->TDBGrid1->totalRows(), 2);
    EXPECT_EQ(main.w->TDBGrid1->currentRow(), 1);
    EXPECT_EQ(main.w->TDBGrid1->model()->rawValue(1, "语文").toDouble(), 80.0);
}

TEST(MergeCommand, TellsWhenTheSourceIsNoGradeDatabase)
{
    Fixture fx;
    test::ScriptedPrompter p;
    Database::create(fx.file("别的.mdb"))->exec("create table other(a text)");
    auto cur = fx.gradeDb("成绩.mdb", TwoCourses);
    Fixture::addStudent(*cur, "1", "甲", "1", {0.0, 0.0});
    MainWindow main;
    ASSERT_TRUE(main.w);
    p.clear();
    // The unencrypted source opens without a password prompt, and the warning follows straight
    // after the dialog.
    p.text(fx.file("别的.mdb"));
    main.w->mergeGrades();
    EXPECT_EQ(p.kinds(), (QStringList{"open", "warn"}));
    EXPECT_EQ(p.last().text, "数据来源文件中没有成绩信息表，没有合并任何成绩。请确定它确实是由本程序生成的成绩单数据库！");
}
