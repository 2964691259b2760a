/*
 * Tests the school-and-grade flow. askSchoolAndGrade asks for both names through a scripted
 * prompter, asks for confirmation, writes them to xxnjinfo and copies them into the global state.
 * Any early stop leaves the stored row and the global names as they were. Each test starts from a
 * reset global state and a fresh one-course grade database. writeSchoolRecord seeds an earlier
 * record, and an authorizer hook makes a write fail. The last test runs the same flow from the
 * main window's button and checks its label.
 */
#include "entry/frmmain.h"
#include "settings/school_dialogue.h"
#include "settings/school_grade.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/schema.h"
#include "ui/window_flow.h"
#include "support/fixtures.h"
#include "support/scripted_prompter.h"

#include <QLabel>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Flattens xxnjinfo into "school|grade" strings in rowid order, so a test can compare the whole
// table at once. A missing table gives the single marker "(none)", while an empty table gives an
// empty list, so the two stay distinct.
QStringList record(Database &db)
{
    QStringList out;
    if (!db.tableExists(tbl::xxnjinfo))
        return {"(none)"};
    for (const auto &row : db.query("select * from xxnjinfo order by rowid").rows)
        out << row[0].toString() + "|" + row[1].toString();
    return out;
}

// Also keeps the default text of each input box.
struct Prompts : test::ScriptedPrompter {
    // Filled in call order before forwarding, so the scripted answer still comes from the base
    // class's queue.
    QStringList inputDefaults;
    std::optional<QString> input(const QString &title, const QString &prompt, const QString &def) override
    {
        inputDefaults << def;
        return ScriptedPrompter::input(title, prompt, def);
    }
};

struct School : ::testing::Test {
    Prompts p;
    test::Fixture fx;
    std::unique_ptr<Database> db;
    // Global state is reset before the database is made, so names from an earlier test cannot show
    // up as input defaults.
    void SetUp() override
    {
        gs().reset();
        db = fx.gradeDb("s.mdb", {{"语文"}});
    }
    // Seeds the stored row and the global names with the same earlier values, the baseline that
    // the no-change checks compare against.
    void oldRecord()
    {
        writeSchoolRecord(*db, "一中", "八年级");
        gs().SchoolName = "一中";
        gs().GradeName = "八年级";
    }
};

// The spaces around the school name come from the message format: the padded answer in the first
// test and the bare answers later give this same text, and the stored name is trimmed.
const QString Confirm = "你确实要将学校定为 二中 ，年级定为九年级 吗？";

// Refuses every row written into xxnjinfo.
int refuseInsert(void *, int action, const char *table, const char *, const char *, const char *)
{
    // Only inserts into xxnjinfo are denied; any other action, any other table, or a null table
    // name is allowed.
    constexpr int Insert = 18, Deny = 1, Ok = 0;  // the engine's authorizer codes
    return action == Insert && table && QString::fromUtf8(table) == "xxnjinfo" ? Deny : Ok;
}

}  // namespace

TEST_F(School, FirstUseCreatesTheRecordWithoutTheFirstQuestion)
{
    // With no record, the question about changing it is not asked, so the answers are school,
    // grade, then yes to the confirmation.
    p.text(" 二中 ").text("九年级").yes();
    EXPECT_TRUE(askSchoolAndGrade(db.get()));
    EXPECT_EQ(p.kinds(), (QStringList{"input", "input", "ask", "warn"}));
    EXPECT_EQ(p.boxes[0].title, "录入学校名称");
    EXPECT_EQ(p.boxes[0].text, "请输入你的学校名称：(如：某某区实验学校)");
    EXPECT_EQ(p.boxes[1].title, "录入年级名称");
    EXPECT_EQ(p.inputDefaults, (QStringList{"某某区实验学校", "九年级"}));  // nothing set yet: the examples
    EXPECT_EQ(p.boxes[2].text, Confirm);
    EXPECT_EQ(p.boxes[3].text, "学校为 二中 ，年级为九年级的信息已经设置完成。");
    EXPECT_EQ(record(*db), (QStringList{"二中|九年级"}));
    EXPECT_EQ(gs().SchoolName, "二中");
    EXPECT_EQ(gs().GradeName, "九年级");
    QStringList columns;
    // The declared widths match the 40- and 20-character limits checked in the next tests.
    for (const auto &c : db->columns(tbl::xxnjinfo))
        columns << c.name + " " + c.type;
    EXPECT_EQ(columns, (QStringList{"学校 text(40)", "年级 text(20)"}));
}

TEST_F(School, AnEmptyRecordTableCountsAsMissing)
{
    // The table exists but holds no row, and the answers still start with the school name, just as
    // when the table is missing.
    db->exec(xxnjinfoCreateSql());
    p.text("二中").text("九年级").yes();
    EXPECT_TRUE(askSchoolAndGrade(db.get()));
    EXPECT_EQ(p.kinds(), (QStringList{"input", "input", "ask", "warn"}));
    EXPECT_EQ(record(*db), (QStringList{"二中|九年级"}));
}

TEST_F(School, StoppingEarlyKeepsTheOldRecordAndNames)
{
    oldRecord();
    const QString first = "你现在的学校名称是“ 一中 ”，年级为“ 八年级 ”。如果你想更改它，就按“是”，如果不修改就按“否”。";
    // Each case scripts answers up to one stop point and lists every box text expected; a
    // cancelled or blank name is reported only after the grade has been asked too, as the second
    // and third cases show.
    const struct {
        std::function<void(test::ScriptedPrompter &)> answers;
        QStringList texts;
    } cases[] = {
        {[](auto &s) { s.no(); }, {first}},
        {[](auto &s) { s.yes().cancel().text("九年级"); },
         {first, "请输入你的学校名称：(如：某某区实验学校)", "请输入年级名称：(如：九年级)", "请录入有效的学校名称。"}},
        {[](auto &s) { s.yes().text("二中").text("  "); },
         {first, "请输入你的学校名称：(如：某某区实验学校)", "请输入年级名称：(如：九年级)", "请录入有效的年级名称。"}},
        {[](auto &s) { s.yes().text("二中").text("九年级").no(); },
         {first, "请输入你的学校名称：(如：某某区实验学校)", "请输入年级名称：(如：九年级)", Confirm}},
        // Names longer than their columns are refused before anything changes.
        {[](auto &s) { s.yes().text(QString(41, QChar(0x4e2d))).text("九年级"); },
         {first, "请输入你的学校名称：(如：某某区实验学校)", "请输入年级名称：(如：九年级)",
          "学校名称最多只能有40个字，你录入的“" + QString(41, QChar(0x4e2d)) + "”有41个字。请录入一个短一些的学校名称。"}},
        {[](auto &s) { s.yes().text("二中").text(QString(21, QChar(0x4e5d))); },
         {first, "请输入你的学校名称：(如：某某区实验学校)", "请输入年级名称：(如：九年级)",
          "年级名称最多只能有20个字，你录入的“" + QString(21, QChar(0x4e5d)) + "”有21个字。请录入一个短一些的年级名称。"}},
    };
    for (const auto &c : cases) {
        p.clear();
        c.answers(p);
        EXPECT_FALSE(askSchoolAndGrade(db.get()));
        EXPECT_EQ(p.texts(), c.texts);
        // An empty queue shows the flow stopped exactly where the case expected, using no more and
        // no fewer answers than were scripted.
        EXPECT_TRUE(p.answers.empty());
        EXPECT_EQ(record(*db), (QStringList{"一中|八年级"}));
        EXPECT_EQ(gs().SchoolName, "一中");
        EXPECT_EQ(gs().GradeName, "八年级");
    }
    // The boxes offer the current names: Enter keeps 八年级, never 九年级.
    EXPECT_EQ(p.inputDefaults.mid(p.inputDefaults.size() - 2), (QStringList{"一中", "八年级"}));
    // Forty and twenty characters fit.
    p.clear();
    // The leading yes answers the change question, which is asked because a record exists.
    p.yes().text(QString(40, QChar(0x4e2d))).text(QString(20, QChar(0x4e5d))).yes();
    EXPECT_TRUE(askSchoolAndGrade(db.get()));
    EXPECT_EQ(gs().SchoolName.size(), 40);
}

TEST_F(School, AFailedWriteLeavesTheOldRow)
{
    oldRecord();
    db->setAuthorizerForTest(refuseInsert, nullptr);
    // The refused insert surfaces as a DbError, and reading back afterwards shows the old row
    // survived the failed write.
    EXPECT_THROW(writeSchoolRecord(*db, "二中", "九年级"), DbError);
    db->setAuthorizerForTest(nullptr, nullptr);
    EXPECT_EQ(record(*db), (QStringList{"一中|八年级"}));
}

TEST_F(School, MainWindowCommandSetsTheLabel)
{
    // Reset before and after, so window registrations do not carry between tests.
    resetWindowFlow();
    gs().OpenMode = openmode::Existing;
    {
        Frmmain w;
        ASSERT_TRUE(w.Commandxxnj->isEnabled());
        p.clear();
        p.text("二中").text("九年级").yes();
        w.Commandxxnj->click();
        // The label joins school, grade and a fixed trailing name with two spaces each.
        EXPECT_EQ(w.Labelxxnj->text(), "二中  九年级  Qorvane");
        // Cancelled: the label and the names stay.
        p.yes().cancel().cancel();
        w.Commandxxnj->click();
        EXPECT_EQ(p.last().text, "请录入有效的学校名称。");
        EXPECT_EQ(w.Labelxxnj->text(), "二中  九年级  Qorvane");
        EXPECT_EQ(gs().SchoolName, "二中");
    }
    resetWindowFlow();
}
