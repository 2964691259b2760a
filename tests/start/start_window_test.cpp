/*
 * Drives the start window Frmks and its backup helpers with a scripted prompter that answers
 * dialogs from a queue and records every box, so each test checks the exact sequence of kinds,
 * titles and texts. FlowRecorder swaps the course-settings and main windows for plain widgets and
 * logs each hand-over, so a test can tell whether the start window moved on. The global state from
 * gs() is shared between tests, so tests reset it or seed fields before acting. They cover the
 * caption and greeting timer, the exit question, creating and opening databases with password and
 * table checks, backup naming and the clear-out question, and refusing files that cannot be grade
 * databases.
 */
#include "ui/window_behaviours.h"
#include "state/database.h"
#include "start/frmks.h"
#include "state/global_state.h"
#include "state/open_database.h"
#include "start/open_existing.h"
#include "state/schema.h"
#include "ui/window_flow.h"
#include "support/fixtures.h"
#include "support/scripted_prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Records which windows were asked for.
struct FlowRecorder {
    // Names of the windows the flow built, in order. An empty list means the start window did not
    // hand over.
    QStringList shown;
    // The flow is reset first so that factories registered by an earlier test cannot answer here.
    FlowRecorder()
    {
        resetWindowFlow();
        registerWindow(Win::CourseSettings, [this] {
            shown << "course";
            return new QWidget;
        });
        registerWindow(Win::Main, [this] {
            shown << "main";
            return new QWidget;
        });
    }
    // The reset on destruction keeps later tests from calling factories that capture this recorder
    // after it is gone.
    ~FlowRecorder() { resetWindowFlow(); }
};

// The exact exit question, compared word for word by two tests.
const QString StartExitQuestion = QStringLiteral("您现在确实要退出“Qorvane”程序吗？");

// Another program holding the file is met after a short wait here; the
// program's own wait comes back afterwards.
struct ShortBusyWait {
    // With only 50 ms of busy wait, the locked-file case below fails fast instead of waiting out
    // the longer timeout.
    ShortBusyWait() { Database::setBusyTimeout(50); }
    // As a destructor, this also runs when an ASSERT leaves the test early, so the busy timeout is
    // put back either way.
    ~ShortBusyWait() { Database::setBusyTimeout(2000); }
};

}  // namespace

TEST(StartWindow, LoadsWithItsCaptionGreetingAndCommands)
{
    gs().reset();
    // ImportPending is set first so the test can show that building Frmks clears it.
    gs().ImportPending = true;
    Frmks w;
    EXPECT_EQ(w.windowTitle(), "QorvaneV4.11");
    EXPECT_FALSE(gs().ImportPending);
    EXPECT_FALSE(gs().ProgramFolder.isEmpty());
    EXPECT_EQ(w.Label6->text(), "老师，您辛苦了!");
    EXPECT_EQ(w.Timer1->interval(), 2000);
    // Restarting the timer at 1 ms lets the greeting clear at once rather than after its 2000 ms
    // interval.
    w.Timer1->start(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.Label6->text().isEmpty(); }));
    EXPECT_TRUE(w.Command1->isEnabled());
    EXPECT_TRUE(w.Command2->isEnabled());
    EXPECT_TRUE(w.Command4->isEnabled());
    // The imports and the password window: their buttons are there, enabled.
    for (const char *name : {"Commanddr", "Commandcscdr", "Commandpwd"}) {
        auto *b = w.findChild<QPushButton *>(name);
        ASSERT_NE(b, nullptr) << name;
        // isVisibleTo is used because w is never shown, so isVisible would be false even for
        // buttons meant to show.
        EXPECT_TRUE(b->isVisibleTo(&w)) << name;
        EXPECT_TRUE(b->isEnabled()) << name;
    }
    EXPECT_FALSE(w.Framezt->isVisible());
    EXPECT_EQ(w.findChild<QPushButton *>("Commanddr")->toolTip(),
              "从一个包含学生姓名、学号和成绩的EXCEL文件导入数据。");
}

TEST(StartWindow, ExitQuestionOnlyWhenNotHandingOver)
{
    FlowRecorder flow;
    test::ScriptedPrompter p;
    auto *w = new Frmks;
    // With WA_DeleteOnClose the window deletes itself once a close really goes through. After the
    // "No" answer, close() returns false and the window stays.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    p.no();
    EXPECT_FALSE(w->close());
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].kind, "ask");
    EXPECT_EQ(p.boxes[0].title, "操作提示");
    EXPECT_EQ(p.boxes[0].text, StartExitQuestion);
    EXPECT_TRUE(w->isVisible());

    // 新建成绩单 hands over without asking.
    test::Fixture fx;
    p.clear();
    p.text(fx.file("新.mdb"));
    // New database (Command1) takes a save dialog, answered with a fresh path. It hands over to
    // course settings with OpenMode New and asks no exit question, so only the "save" box is
    // recorded.
    QTest::mouseClick(w->Command1, Qt::LeftButton);
    EXPECT_EQ(flow.shown, QStringList{"course"});
    EXPECT_EQ(p.kinds(), QStringList{"save"});
    EXPECT_EQ(p.lastTitle, "新建一个成绩单数据库，,请为它命个名吧。");
    EXPECT_EQ(p.lastFilter, "所有文件(all files)|*.*|成绩单文件(*.mdb)|*.mdb");
    EXPECT_EQ(p.lastIndex, 2);
    EXPECT_EQ(gs().DatabasePath, fx.file("新.mdb"));
    EXPECT_EQ(gs().OpenMode, openmode::New);
}

TEST(StartWindow, ExitQuestionAnsweredYesCloses)
{
    test::ScriptedPrompter p;
    Frmks w;
    w.show();
    p.yes();
    EXPECT_TRUE(w.close());
    EXPECT_EQ(p.texts(), QStringList{StartExitQuestion});
}

TEST(StartWindow, NewDatabaseNameThatExistsIsRefused)
{
    FlowRecorder flow;
    test::ScriptedPrompter p;
    test::Fixture fx;
    // An empty file is enough to make the chosen name already exist.
    QFile f(fx.file("old.mdb"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    gs().reset();
    Frmks w;
    p.text(fx.file("old.mdb"));
    w.newDatabase();
    EXPECT_EQ(p.last().text, "你新建的文件已经存在，请更换一个新的！");
    EXPECT_TRUE(flow.shown.isEmpty());
    // After gs().reset(), a refused name must leave OpenMode at None.
    EXPECT_EQ(gs().OpenMode, openmode::None);
    // A cancelled dialog does nothing at all.
    p.clear();
    // A cancelled save dialog records only the dialog itself, with no warning and no hand-over.
    p.cancel();
    w.newDatabase();
    EXPECT_EQ(p.kinds(), QStringList{"save"});
}

TEST(StartWindow, OpenChecksPasswordAndTables)
{
    FlowRecorder flow;
    test::ScriptedPrompter p;
    test::Fixture fx;
    const QString secret = fx.file("secret.mdb");
    {
        // The file is created with the password "pw1" and both required tables, so only the
        // password decides whether it opens.
        auto db = Database::create(secret, "pw1");
        db->exec(kcinfoCreateSql());
        db->exec(xscjCreateSql({"语文"}));
    }
    Frmks w;
    // Wrong password, then cancel: stays on the start window.
    p.text(secret).text("nope").cancel();
    w.openDatabase();
    EXPECT_EQ(p.kinds(), (QStringList{"open", "password", "warn", "password"}));
    EXPECT_EQ(p.boxes[2].text, "密码错误！");
    EXPECT_TRUE(flow.shown.isEmpty());
    // A failed password is never kept in global state.
    EXPECT_TRUE(gs().DatabasePassword.isEmpty());

    // Right password, no backup: hands over to the main window.
    p.clear();
    // The final "no" answers the backup question, so no copy is made before the hand-over to main.
    p.text(secret).text("pw1").no();
    w.openDatabase();
    EXPECT_EQ(p.kinds(), (QStringList{"open", "password", "ask"}));
    EXPECT_EQ(p.boxes[2].text, "您现在需要本程序自动给正在打开的数据做一个备份吗？\n"
                               "建议当你第一次打开这个数据时还是做个备份吧，以防万一。");
    EXPECT_EQ(flow.shown, QStringList{"main"});
    EXPECT_EQ(gs().DatabasePassword, "pw1");
    EXPECT_EQ(gs().OpenMode, openmode::Existing);
}

TEST(StartWindow, AnotherDatabaseForgetsTheEarlierSchoolAndGrade)
{
    FlowRecorder flow;
    test::ScriptedPrompter p;
    test::Fixture fx;
    const QString plain = fx.file("noschool.mdb");
    {
        auto db = Database::create(plain, {});
        db->exec(kcinfoCreateSql());
        db->exec(xscjCreateSql({"语文"}));
    }
    Frmks w;
    // Opening a database without xxnjinfo.
    gs().SchoolName = "旧学校";
    gs().GradeName = "九年级";
    p.text(plain).no();
    w.openDatabase();
    ASSERT_EQ(flow.shown, QStringList{"main"});
    EXPECT_EQ(gs().SchoolName, "");
    EXPECT_EQ(gs().GradeName, "");
    // Making a new one.
    gs().SchoolName = "旧学校";
    gs().GradeName = "九年级";
    p.clear();
    // Making a new database clears the school and grade the same way.
    p.text(fx.file("新.mdb"));
    w.newDatabase();
    ASSERT_EQ(flow.shown, (QStringList{"main", "course"}));
    EXPECT_EQ(gs().SchoolName, "");
    EXPECT_EQ(gs().GradeName, "");
}

TEST(StartWindow, OpenRefusesFilesThatAreNotGradeDatabases)
{
    FlowRecorder flow;
    test::ScriptedPrompter p;
    test::Fixture fx;
    {
        // nokc.mdb has the grade table but no course table, and noxs.mdb has the course table but
        // no grade table. Each is refused with its own message.
        auto db = Database::create(fx.file("nokc.mdb"));
        db->exec(xscjCreateSql({}));
        auto db2 = Database::create(fx.file("noxs.mdb"));
        db2->exec(kcinfoCreateSql());
    }
    Frmks w;
    // One queued path is used per openDatabase call, in the order the files are opened.
    p.text(fx.file("nokc.mdb")).text(fx.file("noxs.mdb")).text(fx.file("missing.mdb"));
    w.openDatabase();
    w.openDatabase();
    w.openDatabase();
    const QString hint = "请确定此数据库确实是由本程序生成的！否则请使用“新建：从ACCESS文件导入”功能来导入转换数据。";
    // Boxes 0, 2 and 4 are the open dialogs, compared with themselves, so only the warnings in
    // between are really checked.
    EXPECT_EQ(p.texts(), (QStringList{p.boxes[0].text, "课程设置表不存在，" + hint, p.boxes[2].text,
                                      "成绩信息表不存在，" + hint, p.boxes[4].text,
                                      "这是一个不存在的文件，请选一个已存在的！"}));
    EXPECT_EQ(p.boxes[1].kind, "notice");
    EXPECT_TRUE(flow.shown.isEmpty());
}

TEST(Backup, NameFollowsDateAndTimeWithoutLeadingZerosInTheTime)
{
    // Month-day-year is followed by hour, minute and second without leading zeros: 14:30:05 gives
    // "14305" and 9:05:00 gives "950".
    EXPECT_EQ(backupFileName("成绩.mdb", QDateTime(QDate(2011, 5, 12), QTime(14, 30, 5))),
              "05-12-201114305_bak_成绩.mdb");
    EXPECT_EQ(backupFileName("a.mdb", QDateTime(QDate(2024, 11, 3), QTime(9, 5, 0))), "11-03-2024950_bak_a.mdb");
}

TEST(Backup, AskToClearOnlyFromAHundredFilesOn)
{
    test::Fixture fx;
    gs().reset();
    // The bak folder is made under ProgramFolder, so pointing it at the fixture keeps the backups
    // inside the test directory.
    gs().ProgramFolder = fx.dir();
    const QString bak = QDir(fx.dir()).filePath("bak");
    const QString db = fx.file("成绩.mdb");
    // Dropping the returned handle at once closes the database before it is copied.
    fx.gradeDb("成绩.mdb", {{"语文"}}).reset();
    gs().ProgramFolder = fx.dir();
    test::ScriptedPrompter p;
    QDateTime when(QDate(2024, 3, 1), QTime(8, 0, 0));

    // First backup ever: the folder is made, no question.
    backupDatabase(db, nullptr, when);
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_TRUE(p.boxes[0].text.startsWith("为了防止您的误操作损坏原始数据，现已将打开的数据库文件:"));
    EXPECT_TRUE(p.boxes[0].text.contains(QDir::toNativeSeparators(bak)));
    EXPECT_TRUE(QFileInfo::exists(QDir(bak).filePath("03-01-2024800_bak_成绩.mdb")));
    EXPECT_EQ(countFolderFiles(bak), 1);

    // Up to 99 files: no question.
    for (int i = countFolderFiles(bak); i < 99; ++i) {
        QFile f(QDir(bak).filePath(QString("old%1.mdb").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(countFolderFiles(bak), 99);
    p.clear();
    when = when.addSecs(1);  // a new second, so the new copy gets a new name
    backupDatabase(db, nullptr, when);
    // At 99 files there is no question, only the warning that reports the copy, and the count
    // reaches 100.
    EXPECT_EQ(p.kinds(), QStringList{"warn"});
    ASSERT_EQ(countFolderFiles(bak), 100);

    // 100 files: asked; No keeps them all and still makes the copy.
    p.clear();
    p.no();
    when = when.addSecs(1);
    // At 100 files the question comes first. Answering "No" keeps every file and still copies, so
    // the count becomes 101.
    backupDatabase(db, nullptr, when);
    EXPECT_EQ(p.kinds(), (QStringList{"ask", "warn"}));
    EXPECT_EQ(p.boxes[0].title, "操作提示：备份文件太多了");
    EXPECT_EQ(p.boxes[0].text, "你的备份文件夹 " + QDir::toNativeSeparators(bak) +
                                   " 中,文件总数为 100 个，是否要删除所有备份文件以释放磁盘空间？不过选择“否”之后，你可以手动删除无用的备份文件，以防误删有用的备份。");
    EXPECT_EQ(countFolderFiles(bak), 101);

    // Yes deletes the .mdb backups, then copies anew.
    QFile keep(QDir(bak).filePath("note.txt"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    p.clear();
    p.yes();
    when = when.addSecs(1);
    backupDatabase(db, nullptr, when);
    EXPECT_EQ(p.kinds(), (QStringList{"ask", "notice", "warn"}));
    EXPECT_EQ(p.boxes[1].text, "备份文件夹 " + QDir::toNativeSeparators(bak) + " 中之前备份的所有数据文件已经全部删除。");
    EXPECT_EQ(countFolderFiles(bak), 2);  // note.txt and the new copy
}

TEST(StartWindow, OpenTellsOnceWhatCannotBeAGradeDatabase)
{
    FlowRecorder flow;
    test::ScriptedPrompter p;
    test::Fixture fx;
    // Scoped to this test only, so every other test keeps the normal busy wait.
    const ShortBusyWait shortWait;
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(fx.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return fx.file(name);
    };
    // Each file begins with a different fixed header followed by padding. The message expected for
    // each is listed in cases below.
    const QString access = write("access.mdb", QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(2000, '\0'));
    const QString excel = write("book.mdb", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0'));
    const QString zip = write("zip.mdb", QByteArray("PK\x03\x04", 4) + QByteArray(600, '\x01'));
    const QString text = write("text.mdb", "学号,姓名\n1,张三\n");
    const QString empty = write("empty.mdb", "");
    const QString busy = fx.file("busy.mdb");
    fx.gradeDb("busy.mdb", {{"语文"}}).reset();
    auto holder = Database::open(busy);
    // An exclusive transaction on a second connection keeps busy.mdb locked, so opening it from
    // the window finds it in use.
    holder->exec("begin exclusive");

    const struct {
        QString path;
        QString words;
    } cases[] = {
        {access, "是一个 Access 数据库文件，不是本程序的成绩数据库文件"},
        {excel, "是一个 Excel、Word 等 Office 文件，不是成绩数据库文件"},
        {zip, "是一个压缩文件"},
        {text, "是一个文本文件，不是成绩数据库文件"},
        {empty, "是一个空文件，不是成绩数据库文件"},
        {busy, "成绩数据库文件正被其他程序使用，请关闭其他程序后再试。"},
    };
    Frmks w;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        p.clear();
        p.text(c.path);
        w.openDatabase();
        // One warning, no password prompt, no hand-over.
        ASSERT_EQ(p.kinds(), (QStringList{"open", "warn"}));
        EXPECT_TRUE(p.boxes[1].text.contains(c.words)) << p.boxes[1].text.toStdString();
        // The message must be plain words, without a leading "number:" error code.
        EXPECT_FALSE(p.boxes[1].text.contains(QRegularExpression("^\\d+:"))) << p.boxes[1].text.toStdString();
        // An empty queue shows that no extra prompt took an answer.
        EXPECT_TRUE(p.answers.empty());
    }
    EXPECT_TRUE(flow.shown.isEmpty());
    // Rolling back releases the lock before the next part of the test.
    holder->exec("rollback");

    // Bytes that may be an encrypted grade database ask for the password, and
    // never claim that the file has one.
    QByteArray random(4096, '\0');
    // A deterministic byte pattern with no recognisable header, so the file cannot be ruled out
    // and may be an encrypted grade database.
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 251);
    const QString maybe = write("maybe.mdb", random);
    p.clear();
    // The wrong password "abc" brings a warning and a second prompt, which is cancelled, so
    // nothing is handed over.
    p.text(maybe).text("abc").cancel();
    w.openDatabase();
    EXPECT_EQ(p.kinds(), (QStringList{"open", "password", "warn", "password"}));
    EXPECT_TRUE(flow.shown.isEmpty());
}
