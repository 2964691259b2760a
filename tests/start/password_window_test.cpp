// 加密/解密 of the start window and the password window frmLogin.
#include "start/frmks.h"
#include "start/frmlogin.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/password.h"
#include "ui/window_flow.h"
#include "support/fixtures.h"
#include "support/scripted_prompter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Records the windows asked for; the password window is the real one.
struct Flow {
    QStringList shown;
    Flow()
    {
        resetWindowFlow();
        registerWindow(Win::Start, [this] {
            shown << "start";
            return new QWidget;
        });
        registerWindow(Win::Password, [this] {
            shown << "password";
            return new FrmLogin;
        });
    }
    ~Flow() { resetWindowFlow(); }
};

void type(FrmLogin &w, const QString &old, const QString &now, const QString &again)
{
    w.oldpassword->setText(old);
    w.newPassword->setText(now);
    w.repassword->setText(again);
}

}  // namespace

// The start window's password button asks for a file, turns away a cancelled dialog, a missing
// file and a file that is not a grade database, and only then opens the password window with the
// target path and its password state recorded in global state.
TEST(PasswordWindow, StartWindowChoosesTheFile)
{
    test::Fixture fx;
    const QString path = fx.smallGradeDb("g.mdb");
    Flow flow;
    test::ScriptedPrompter p;
    auto *start = new Frmks;
    QPointer<Frmks> alive(start);
    start->show();
    ASSERT_TRUE(start->Commandpwd->isEnabled());

    // Cancelled, then a file that does not exist: the start window stays.
    p.cancel().text(fx.file("none.mdb"));
    start->Commandpwd->click();
    start->Commandpwd->click();
    EXPECT_EQ(p.lastTitle, "请选择一个需要加密或解密的数据库文件。");
    EXPECT_EQ(p.lastFilter, "所有文件(all files)|*.*|成绩单文件(*.mdb)|*.mdb");
    // The filter holds two description|pattern pairs, so index 2 picks the second pair, the .mdb
    // one.
    EXPECT_EQ(p.lastIndex, 2);
    EXPECT_EQ(p.lastExt, ".mdb");
    ASSERT_EQ(p.kinds(), (QStringList{"open", "open", "warn"}));
    EXPECT_EQ(p.last().title, "操作提示");
    EXPECT_EQ(p.last().text, "这是一个不存在的文件，请选一个已存在的！");
    EXPECT_TRUE(flow.shown.isEmpty());

    // A file that is not a grade database is told at once, before any password.
    const QString notes = fx.file("notes.mdb");
    {
        // Writing comma-separated text makes a file that exists but is not a database, so the
        // warning calls it a text file.
        QFile f(notes);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("class,name\n1,A\n");
    }
    p.clear();
    p.text(notes);
    start->Commandpwd->click();
    ASSERT_EQ(p.kinds(), (QStringList{"open", "warn"}));
    EXPECT_EQ(p.last().text, "“" + QDir::toNativeSeparators(notes) + "”是一个文本文件，不是成绩数据库文件。请选择由本程序建立的成绩数据库文件（.mdb）。");
    EXPECT_TRUE(flow.shown.isEmpty());
    p.clear();

    // Encrypting with an empty old password and "pw" makes the file password-protected, which is
    // why HasPassword must read true after the hand-over.
    setDatabasePassword(path, {}, "pw");
    p.text(path);
    start->Commandpwd->click();
    EXPECT_EQ(flow.shown, QStringList{"password"});
    EXPECT_EQ(gs().PasswordTarget, path);
    EXPECT_TRUE(gs().HasPassword);
    // The start window closed without its exit question.
    EXPECT_EQ(p.kinds(), (QStringList{"open"}));
    // The window may close after the click returns, so the check waits; alive becomes null if the
    // window was also deleted.
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull() || !alive->isVisible(); }));
    closeWithoutQuestion(Win::Password);
}

// With no password on the file, the old-password field and its label are hidden. Mismatched or
// blank new texts are refused without writing, and equal texts are trimmed before they become the
// password.
TEST(PasswordWindow, AddsATrimmedPasswordAfterTwoEqualTexts)
{
    test::Fixture fx;
    const QString path = fx.smallGradeDb("g.mdb");
    // The snapshot of the file's bytes lets the test prove that the refused attempts never wrote
    // to the file.
    const QByteArray before = test::fileBytes(path);
    Flow flow;
    test::ScriptedPrompter p;
    gs().PasswordTarget = path;
    gs().HasPassword = false;
    auto *w = new FrmLogin;
    QPointer<FrmLogin> alive(w);
    w->show();
    EXPECT_EQ(w->windowTitle(), "密码设置与更改");
    EXPECT_EQ(w->Label3->text(), "目标：" + path);
    EXPECT_FALSE(w->oldpassword->isVisible());
    EXPECT_FALSE(w->lblLabels[0]->isVisible());
    EXPECT_TRUE(w->newPassword->isVisible());
    EXPECT_EQ(w->newPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(w->cmdOK->isDefault());

    // Different texts, then nothing typed: refused before the file is touched.
    type(*w, {}, "abc", "abd");
    w->cmdOK->click();
    // "  " and "" are equal once trimmed, both becoming empty, so the empty-password message comes
    // rather than the mismatch one.
    type(*w, {}, "  ", "");
    w->cmdOK->click();
    ASSERT_EQ(p.boxes.size(), 2);
    EXPECT_EQ(p.boxes[0].kind, "notice");
    EXPECT_EQ(p.boxes[0].title, "无效的密码");
    EXPECT_EQ(p.boxes[0].text, "两次输入的新密码不一致，请重新输!");
    EXPECT_EQ(p.boxes[1].title, "无效的密码");
    EXPECT_EQ(p.boxes[1].text, "新密码不能为空，请输入新密码!");
    EXPECT_EQ(test::fileBytes(path), before);
    EXPECT_TRUE(flow.shown.isEmpty());

    // A window opened beside another is closed before the file is replaced.
    registerWindow(Win::Find, [] { return new QWidget; });
    ASSERT_NE(showBeside(Win::Find), nullptr);
    // " 密码1 " and "密码1  " both trim to "密码1", so they count as equal. Opening with "密码1" below
    // proves the trimmed text was stored.
    type(*w, {}, " 密码1 ", "密码1  ");
    w->cmdOK->click();
    EXPECT_TRUE(QTest::qWaitFor([] { return openWindow(Win::Find) == nullptr; }));
    ASSERT_EQ(p.boxes.size(), 3);
    EXPECT_EQ(p.last().kind, "notice");
    EXPECT_EQ(p.last().text, path + "  加密码成功!");
    EXPECT_NE(p.last().text, path + "  改密码成功!");
    // A non-plain header means the file is now encrypted.
    EXPECT_FALSE(test::plainSqliteHeader(path));
    EXPECT_EQ(Database::open(path, "密码1")->rowCount("xscj"), 2);
    EXPECT_EQ(flow.shown, QStringList{"start"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }));
    closeWithoutQuestion(Win::Start);
}

// When the file has a password, the old-password field shows. A wrong old password leaves the file
// and the window as they are, and a right one with empty new fields removes the password.
TEST(PasswordWindow, WrongOldPasswordStaysThenRemoves)
{
    test::Fixture fx;
    const QString path = fx.smallGradeDb("g.mdb");
    setDatabasePassword(path, {}, "old");
    const QByteArray before = test::fileBytes(path);
    Flow flow;
    test::ScriptedPrompter p;
    gs().PasswordTarget = path;
    gs().HasPassword = true;
    auto *w = new FrmLogin;
    QPointer<FrmLogin> alive(w);
    w->show();
    EXPECT_TRUE(w->oldpassword->isVisible());
    EXPECT_EQ(w->lblLabels[0]->text(), "原密码(&U):");

    type(*w, "olb", {}, {});
    w->cmdOK->click();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.last().kind, "warn");
    EXPECT_EQ(p.last().title, "操作提示");
    EXPECT_EQ(p.last().text, "密码不对，或者这不是成绩数据库文件。");  // a sentence, no engine number
    EXPECT_EQ(test::fileBytes(path), before);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(flow.shown.isEmpty());

    // " old " trims to the real password. Leaving both new fields empty asks for removal rather
    // than a change.
    type(*w, " old ", {}, {});
    w->cmdOK->click();
    ASSERT_EQ(p.boxes.size(), 2);
    EXPECT_EQ(p.last().text, path + "  删除密码成功!以后打开它不再需要密码。");  // removed, not "改密码"
    EXPECT_TRUE(test::plainSqliteHeader(path));
    EXPECT_EQ(Database::open(path)->rowCount("xscj"), 2);
    EXPECT_EQ(flow.shown, QStringList{"start"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }));
    closeWithoutQuestion(Win::Start);
}

// Cancel and a plain close both go back to the start window without any box. Cancel also clears
// gs().NewPassword and leaves the file unencrypted, even after matching texts were typed.
TEST(PasswordWindow, CancelAndCloseGoBackToStart)
{
    test::Fixture fx;
    const QString path = fx.smallGradeDb("g.mdb");
    Flow flow;
    test::ScriptedPrompter p;
    gs().PasswordTarget = path;
    gs().HasPassword = false;
    // NewPassword is seeded so that clearing it on cancel can be observed.
    gs().NewPassword = "x";
    auto *w = new FrmLogin;
    w->show();
    type(*w, {}, "abc", "abc");
    w->cmdCancel->click();
    EXPECT_TRUE(gs().NewPassword.isEmpty());
    EXPECT_EQ(flow.shown, QStringList{"start"});
    EXPECT_TRUE(test::plainSqliteHeader(path));
    closeWithoutQuestion(Win::Start);

    auto *w2 = new FrmLogin;
    w2->show();
    // Closing through the window itself takes the same way back to start as Cancel.
    w2->close();
    EXPECT_EQ(flow.shown, (QStringList{"start", "start"}));
    EXPECT_TRUE(p.boxes.isEmpty());
    closeWithoutQuestion(Win::Start);
}
