// The grade notice window as a teacher drives it: the content and style
// options, the class and student choice, the 学号查询 panel and the three
// prints, each shown in the (scripted) preview.
#include "analysis/grades_changed.h"
#include "analysis/window_fixture.h"
#include "entry/find_student.h"
#include "notices/frmcjd.h"
#include "output/page_writer.h"
#include "ui/page_writer_qt.h"
#include "positions/positions_support.h"
#include "ui/help_window.h"
#include "ui/student_lookup.h"
#include "ui/window_flow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>

using namespace qv;
using namespace qv::test;
using namespace qv::notices;

namespace {

// Shown under the title 统计表不全 when the detailed style, or a class chosen in it, finds no analysis
// table. The tests compare it whole; the concise print has a message of its own.
const QString TablesMissing =
    QStringLiteral("我需要的表不存在，请先在“成绩分析”页面点击“生成统计表”，便可自动生成我要的表格！");
// Each of the three prints shows this under 无法完整打印 for a grade of ten courses. Nine courses still
// print.
const QString TooManyCourses =
    QStringLiteral("你的课程数目太多了，A4的纸打印不下所有内容，请减少课程数目到9门以内！或使用别的功能来打印。");

// Also keeps the default text of each input box.
struct Prompts : ScriptedPrompter {
    // One entry per input box, in the order they were asked. Tests clear it before they compare.
    QStringList defaults;
    // Records the default text, then answers from the script exactly as a plain ScriptedPrompter
    // would, so the queued answers are used up in the same order.
    std::optional<QString> input(const QString &title, const QString &prompt, const QString &def) override
    {
        defaults << def;
        return ScriptedPrompter::input(title, prompt, def);
    }
};

// The preview: keeps what it was shown and answers as told.
struct Previews {
    // One entry per preview call, holding that document's texts in page order.
    QVector<QStringList> texts;  // per document shown
    QStringList captions;
    // Returned to the window for every preview. Tests set Closed or SavedPdf to see how the window
    // goes on after each outcome.
    PreviewOutcome answer = PreviewOutcome::Printed;
    Previews()
    {
        // The hook captures this. The destructor clears it, so no later preview calls into a
        // destroyed Previews.
        setPreviewHook([this](const RecordingPageWriter &doc, const QString &caption) {
            texts << doc.texts();
            captions << caption;
            return answer;
        });
    }
    ~Previews() { setPreviewHook({}); }
    // The documents that carry a text.
    int withText(const QString &text) const
    {
        // Counts documents, not occurrences: a document with the text twice still adds one. So
        // withText("101") == 2 means two separate notices.
        int n = 0;
        for (const QStringList &t : texts)
            n += t.join(QLatin1Char('\n')).contains(text) ? 1 : 0;
        return n;
    }
};

// A choice made by the user in a drop-down list.
void choose(QComboBox *box, const QString &text)
{
    // ASSERT_GE returns only from choose, not from the test, when the text is not in the list.
    const int at = box->findText(text);
    ASSERT_GE(at, 0) << text.toStdString();
    box->setCurrentIndex(at);
    // In Qt, setCurrentIndex alone never emits activated, the signal of a user's choice. Emitting
    // it by hand makes the window react as it would to a click, even when the same index is chosen
    // again.
    Q_EMIT box->activated(at);
}

// The graded year of the analysis tests with a third student in class 1,
// numbered 007: class 1 is 101 甲, 102 乙, 007 丑 by total.
struct NoticeYear : GradedYear {
    // 丑 is added before analyse so the statistics include him. His total of 120 puts him after 101
    // and 102.
    NoticeYear()
    {
        Fixture::addStudent(*db, "007", "丑", "1", {60, 60});
        analyse();
        // The school and grade are set after the analysis because the titles are built from them,
        // as in 一中九年级1班.
        gs().SchoolName = QStringLiteral("一中");
        gs().GradeName = QStringLiteral("九年级");
    }
};

// A graded class of two students with `count` courses.
std::unique_ptr<Database> gradeWithCourses(Fixture &fx, int count)
{
    // Courses take these names in order, so nine courses end with 地理 and ten add 体育.
    const QStringList names{"语文", "数学", "英语", "物理", "化学", "生物", "政治", "历史", "地理", "体育"};
    QList<CourseRow> courses;
    for (int i = 0; i < count; ++i)
        courses << CourseRow{names[i]};
    auto db = fx.gradeDb("courses.mdb", courses);
    QVariantList scores;
    // One score per course, rising from 70: nine courses give 70 to 78.
    for (int i = 0; i < count; ++i)
        scores << 70 + i;
    Fixture::addStudent(*db, "1", "甲", "1", scores);
    Fixture::addStudent(*db, "2", "乙", "1", scores);
    // The statistics need the class list that prepareAnalysis found, so its classPresent is passed
    // on. Without generateStatistics the window would find no tables.
    const PrepareResult p = prepareAnalysis(*db);
    EXPECT_TRUE(p.ok);
    AnalysisOptions o;
    o.classPresent = p.classPresent;
    EXPECT_TRUE(generateStatistics(*db, o).ok);
    return db;
}

}  // namespace

TEST(NoticeWindow, OpensWithEveryControlAndItsDefaults)
{
    NoticeYear y;
    ScriptedPrompter p;
    // A fixed day makes the default notes predictable: 2026-12-13 falls in 2026年秋季学期, before 寒假.
    Frmcjd w(nullptr, QDate(2026, 12, 13));
    EXPECT_EQ(w.windowTitle(), "打印学生成绩通知单");
    // An analysed year opens without any message box.
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    // Controls are looked up by object name, including the indexed names such as Label7(0).
    for (const char *name :
         {"Frame1", "Optionsj", "Optionsjwzf", "Optionwzf", "Checkmc", "Commandhelp", "Frame2", "Option1", "Label1",
          "Text1", "Label7(0)", "Combo1", "Command2", "Option2", "Label6", "Label7(1)", "Combo2", "Label3", "Text3",
          "Label4", "Text4", "Commandsx", "Command6", "Label2", "Text2", "Label5", "Text5", "Command1", "Command4",
          "Command7", "Command3", "Framesx", "Labelsxxm(0)", "Combobjsx", "Labelsxxm(1)", "Comboxmsx", "Labelxhsx",
          "Commandqdsx", "Commandgbsx"})
        EXPECT_NE(w.findChild<QWidget *>(QLatin1String(name)), nullptr) << name;
    // Both class lists hold "1" to "30", with the first one chosen.
    for (QComboBox *c : {w.Combo1, w.Combo2}) {
        ASSERT_EQ(c->count(), 30);
        EXPECT_EQ(c->itemText(29), "30");
        EXPECT_EQ(c->currentText(), "1");
    }
    EXPECT_TRUE(w.Optionsj->isChecked());
    EXPECT_TRUE(w.Option1->isChecked());
    EXPECT_TRUE(w.Checkmc->isChecked());
    // The concise style is the default: only its print, Command2, is enabled, and the detailed
    // prints and Text4 are not.
    EXPECT_TRUE(w.Command2->isEnabled());
    EXPECT_FALSE(w.Command1->isEnabled());
    EXPECT_FALSE(w.Command4->isEnabled());
    EXPECT_FALSE(w.Text4->isEnabled());
    EXPECT_TRUE(w.Framesx->isHidden());
    EXPECT_TRUE(w.Text3->text().isEmpty());
    // No single student is chosen, the walk is at 0, and the exit question is on. Every test turns
    // the question off before its window goes out of scope.
    EXPECT_FALSE(w.singleStudent());
    EXPECT_EQ(w.runningPosition(), 0);
    EXPECT_TRUE(confirmExit(&w));
    // The notes speak of the term of the day the window opens.
    EXPECT_EQ(w.Text1->text(), "本学期（2026年秋季学期）即将结束，下学期报名开学的时间请留意学校的通知。祝同学们寒假愉快！");
    // The default 评语 is a fixed text. Only the two notes depend on the day.
    EXPECT_EQ(w.Text2->toPlainText(), "该生在校遵守校纪校规，尊敬师长，团结同学，热爱劳动。学习上刻苦努力，成绩较好，"
                                      "是一个各方面都很优秀的学生。");
    EXPECT_EQ(w.Text5->toPlainText(), "本学期（2026年秋季学期）即将结束，下学期报名开学的时间请留意学校的通知。祝同学们寒假愉快!"
                                      "请家长们注意孩子假期的安全，在家督促孩子学习，引导孩子定时定量的完成假期作业，"
                                      "多带孩子参加社会实践，让孩子的假期充实而有意义。");
    EXPECT_EQ(w.Text1->font().family(), "宋体");
    EXPECT_EQ(w.Command3->text(), "退  出");
    EXPECT_EQ(w.Command7->text(), "回到“成绩分析”页");
    EXPECT_EQ(w.Frame1->title(), "成绩单的成绩内容(第1步)");
    EXPECT_TRUE(w.Command6->toolTip().startsWith("你选完班级后"));
    setConfirmExit(&w, false);
}

// Notices from tables built before the students changed would tell old
// grades: the window says so when it opens.
TEST(NoticeWindow, GradesChangedSinceGenerateAreTold)
{
    NoticeYear y;
    ScriptedPrompter p;
    // A student added after the analysis makes the stored tables older than the students.
    Fixture::addStudent(*y.db, "108", "寅", "1", {70, 70});
    {
        Frmcjd w;
        // The window warns once when it opens, with a box of kind warn. After analyse runs again,
        // it opens silently.
        EXPECT_EQ(p.texts(), QStringList{gradesChangedText()});
        EXPECT_EQ(p.last().kind, "warn");
    }
    p.clear();
    y.analyse();
    Frmcjd w;
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
}

TEST(NoticeWindow, TheDetailedStyleEnablesItsPrintsAndShowsTheFirstStudent)
{
    NoticeYear y;
    ScriptedPrompter p;
    Frmcjd w;
    // Switching to the detailed style swaps which prints are enabled. It also fills Text3 and
    // Text4 with the first student of Combo2's class.
    w.Option2->click();
    EXPECT_TRUE(w.Command1->isEnabled());
    EXPECT_TRUE(w.Command4->isEnabled());
    EXPECT_FALSE(w.Command2->isEnabled());
    EXPECT_EQ(w.Text3->text(), "101");
    EXPECT_EQ(w.Text4->text(), "甲");
    // Choosing class 2 shows its first student, 201 丙.
    choose(w.Combo2, "2");
    EXPECT_EQ(w.Text3->text(), "201");
    EXPECT_EQ(w.Text4->text(), "丙");
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();

    // A class that has no analysis table: told, and the student shown stays.
    choose(w.Combo2, "5");
    // Class 5 has no analysis table: one box, and the student shown before stays.
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].title, "统计表不全");
    EXPECT_EQ(p.boxes[0].text, TablesMissing);
    EXPECT_EQ(w.Text3->text(), "201");
    EXPECT_EQ(w.Text4->text(), "丙");

    w.Option1->click();
    EXPECT_FALSE(w.Command1->isEnabled());
    EXPECT_FALSE(w.Command4->isEnabled());
    EXPECT_TRUE(w.Command2->isEnabled());
    setConfirmExit(&w, false);
}

TEST(NoticeWindow, BeforeTheAnalysisTheDetailedStyleTellsWhatIsMissing)
{
    GradedYear y;
    y.prepare();
    ScriptedPrompter p;
    Frmcjd w;
    // The marker in Text3 shows that the missing tables leave the student fields untouched.
    w.Text3->setText("x");
    w.Option2->click();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].text, TablesMissing);
    EXPECT_EQ(w.Text3->text(), "x");
    setConfirmExit(&w, false);
}

TEST(NoticeWindow, TheLookupKeepsTheNumberAsTypedAndSelectsTheStudent)
{
    NoticeYear y;
    ScriptedPrompter p;
    Frmcjd w;
    w.Option2->click();
    // Pressed twice, the class list still holds each class once.
    w.Commandsx->click();
    w.Commandsx->click();
    EXPECT_FALSE(w.Framesx->isHidden());
    ASSERT_EQ(w.Framesx->Combobjsx->count(), 30);
    EXPECT_EQ(w.Framesx->Combobjsx->findText("30"), 29);
    EXPECT_EQ(w.Framesx->Combobjsx->currentText(), "1");
    QStringList entries;
    for (int i = 0; i < w.Framesx->Comboxmsx->count(); ++i)
        entries << w.Framesx->Comboxmsx->itemText(i);
    // Each entry is the number, two blanks and the name, in class order by total. 007 keeps its
    // leading zeros.
    EXPECT_EQ(entries, (QStringList{"101  甲", "102  乙", "007  丑"}));
    EXPECT_EQ(w.Framesx->Labelxhsx->text(), "101  甲");

    // Changing the name list updates the label at once, before any confirmation.
    w.Framesx->Comboxmsx->setCurrentIndex(2);
    EXPECT_EQ(w.Framesx->Labelxhsx->text(), "007  丑");
    // Confirming copies the number and name into the window and marks a single student. The panel
    // stays open.
    w.Framesx->Commandqdsx->click();
    EXPECT_EQ(w.Text3->text(), "007");
    EXPECT_EQ(w.Text4->text(), "丑");
    EXPECT_TRUE(w.singleStudent());
    EXPECT_FALSE(w.Framesx->isHidden());
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();

    // Another class chosen in the panel becomes the window's class.
    choose(w.Framesx->Combobjsx, "2");
    EXPECT_EQ(w.Framesx->Labelxhsx->text(), "201  丙");
    w.Framesx->Commandqdsx->click();
    EXPECT_EQ(w.Combo2->currentText(), "2");
    EXPECT_EQ(w.Text3->text(), "201");
    EXPECT_EQ(w.Text4->text(), "丙");

    // The closing button only hides the panel.
    w.Framesx->Commandgbsx->click();
    EXPECT_TRUE(w.Framesx->isHidden());
    setConfirmExit(&w, false);
}

TEST(NoticeWindow, ChoosingAStudentByNumber)
{
    NoticeYear y;
    ScriptedPrompter p;
    Frmcjd w;
    w.Option2->click();
    // Empty: nothing happens.
    w.Text3->setText("  ");
    w.Command6->click();
    EXPECT_TRUE(p.boxes.isEmpty());
    EXPECT_FALSE(w.singleStudent());

    w.Text3->setText("999");
    w.Command6->click();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].title, "操作提示");
    EXPECT_EQ(p.boxes[0].text, "没有你要的人，请确认班级选择是否正确！");
    EXPECT_FALSE(w.singleStudent());

    // The number is matched without its surrounding blanks. The box count is still the one from
    // 999.
    w.Text3->setText(" 102 ");
    w.Command6->click();
    EXPECT_EQ(w.Text4->text(), "乙");
    EXPECT_TRUE(w.singleStudent());
    EXPECT_EQ(p.boxes.size(), 1);
    setConfirmExit(&w, false);
}

TEST(NoticeWindow, LookupEntriesListAClassByTheClassRuleAsStored)
{
    Fixture fx;
    // Class values as stored: "1", "1班" and " 01" count as class 1, "11" does not, and "2" is
    // class 2.
    auto db = fx.gradeDb("g.mdb", {{"语文"}});
    Fixture::addStudent(*db, "007", "甲", "1", {1});
    Fixture::addStudent(*db, "2", "乙", "2", {1});
    Fixture::addStudent(*db, "0012", "丙", "1班", {1});
    Fixture::addStudent(*db, "13", "丁", " 01", {1});
    Fixture::addStudent(*db, "14", "戊", "11", {1});
    // Entries keep the order in which students were added and the number as stored, zeros
    // included. A class with no students gives an empty list.
    EXPECT_EQ(lookupEntries(*db, 1), (QStringList{"007  甲", "0012  丙", "13  丁"}));
    EXPECT_EQ(lookupEntries(*db, 2), QStringList{"2  乙"});
    EXPECT_TRUE(lookupEntries(*db, 5).isEmpty());
}

TEST(NoticeWindow, TenCoursesAreRefusedByEveryPrintNineArePrinted)
{
    // Each run builds its own database and window, so the nine-course run leaves nothing for the
    // ten-course run.
    for (int count : {9, 10}) {
        Fixture fx;
        auto db = gradeWithCourses(fx, count);
        Prompts p;
        Previews previews;
        Frmcjd w;
        // Answers in order: no title on the concise print, an empty title on the class print, no
        // title on the student print, then no on its next-student box.
        if (count == 9)
            p.no().text("").no().no();
        w.Command2->click();  // 打印简洁式成绩单
        w.Option2->click();
        w.Command4->click();  // 一键打印
        w.Command1->click();  // 打印详细型成绩单
        if (count == 10) {
            // With ten courses every print refuses before any preview, so no answers are scripted.
            ASSERT_EQ(p.boxes.size(), 3);
            for (const Box &b : p.boxes) {
                EXPECT_EQ(b.title, "无法完整打印");
                EXPECT_EQ(b.text, TooManyCourses);
            }
            EXPECT_TRUE(previews.texts.isEmpty());
        } else {
            // The four boxes are the concise title question, the class print's input, the student
            // title question and the next-student box.
            EXPECT_EQ(p.kinds(), (QStringList{"ask", "input", "ask", "ask"}));
            ASSERT_EQ(previews.texts.size(), 3);
            // Each preview carries the window title as caption, and each holds the ninth course,
            // 地理.
            EXPECT_EQ(previews.captions, QStringList(3, "打印学生成绩通知单"));
            EXPECT_EQ(previews.withText("地理"), 3);
        }
        setConfirmExit(&w, false);
    }
}

TEST(NoticeWindow, TheConcisePrintNamesAMissingSchoolAndAsksForItsTitle)
{
    NoticeYear y;
    gs().SchoolName.clear();
    Prompts p;
    Previews previews;
    Frmcjd w;
    // Yes to the title question, then a title padded with blanks.
    p.yes().text("  一中成绩单  ");
    w.Command2->click();
    // The placeholder is for this title alone: other prints never take it as the school.
    EXPECT_EQ(gs().SchoolName, "");
    ASSERT_EQ(p.boxes.size(), 2);
    EXPECT_EQ(p.boxes[0].title, "打印询问");
    // The concise print writes a blank between the class number and 班.
    EXPECT_EQ(p.boxes[0].text, "您即将打印的是一个经过处理的九年级1 班学生成绩通知单。  \n想要给打印的成绩通知单添上一个标题吗？\n"
                               "如：某某学校九年级1 班成绩通知单");
    EXPECT_EQ(p.boxes[1].title, "打印学生成绩表的标题");
    EXPECT_EQ(p.boxes[1].text, "请输入你需要打印的标题：");
    EXPECT_EQ(p.defaults, QStringList{"某某学校九年级1 班成绩通知单"});
    ASSERT_EQ(previews.texts.size(), 1);
    EXPECT_TRUE(previews.texts[0].contains("一中成绩单"));
    // The single concise document holds the whole class, so each number appears in exactly one
    // document.
    for (const char *number : {"101", "102", "007"})
        EXPECT_EQ(previews.withText(QLatin1String(number)), 1) << number;

    // A class without analysis: the print's own message, nothing shown.
    p.clear();
    // Class 7 has no analysis: the concise print shows its own message and no further preview.
    choose(w.Combo1, "7");
    w.Command2->click();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].title, "统计表不全");
    EXPECT_TRUE(p.boxes[0].text.startsWith("我需要的表不存在，无法打印！"));
    EXPECT_EQ(previews.texts.size(), 1);
    setConfirmExit(&w, false);
}

// The term of a day: February to July is the spring term, August to January
// the autumn term of the year it began in.
TEST(NoticeWindow, TheDefaultNotesSpeakOfTheTermOfTheDay)
{
    // The cases sit on both borders of a term. January 20 still belongs to the autumn term of
    // 2026; February 1 and July 31 are spring; August 1 starts the autumn of 2027.
    const struct {
        QDate day;
        const char *term, *holiday;
    } cases[] = {
        {QDate(2026, 12, 13), "2026年秋季学期", "寒假"}, {QDate(2027, 1, 20), "2026年秋季学期", "寒假"},
        {QDate(2027, 2, 1), "2027年春季学期", "暑假"},   {QDate(2027, 7, 31), "2027年春季学期", "暑假"},
        {QDate(2027, 8, 1), "2027年秋季学期", "寒假"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(termOf(c.day), QString::fromUtf8(c.term)) << c.day.toString().toStdString();
        for (const QString &note : {defaultConciseNote(c.day), defaultDetailedNote(c.day)}) {
            EXPECT_TRUE(note.contains(QString::fromUtf8(c.term))) << note.toStdString();
            EXPECT_TRUE(note.contains(QString::fromUtf8(c.holiday))) << note.toStdString();
            // No default note may name a fixed year.
            EXPECT_FALSE(note.contains("2009")) << note.toStdString();
        }
    }
}

// The teacher's 附言, 评语 and titles are kept in the grade database for the
// next opening of the window; the class (and student) of the next print
// take their place in a kept title. 取消 on a title box stops the print.
TEST(NoticeWindow, TheTeachersTextsAndTitlesAreKeptAndCancelStopsThePrint)
{
    NoticeYear y;
    Prompts p;
    Previews previews;
    const QDate today(2026, 12, 13);
    {
        Frmcjd w(nullptr, today);
        w.Text1->setText("1月20日返校领取寒假作业。");
        w.Text2->setPlainText("学习认真。");
        // Yes to the title question, then 取消 on the title box: two boxes were asked, and nothing
        // is printed.
        p.yes().cancel();
        w.Command2->click();
        EXPECT_EQ(p.kinds(), (QStringList{"ask", "input"}));
        EXPECT_TRUE(previews.texts.isEmpty());  // 取消: nothing printed
        p.clear();
        p.yes().text("一中九年级1班期末成绩通知单");
        w.Command2->click();
        ASSERT_EQ(previews.texts.size(), 1);
        EXPECT_TRUE(previews.texts[0].contains("一中九年级1班期末成绩通知单"));
        // An empty 确定 prints without a title and keeps the title of before.
        p.clear();
        // An empty 确定 prints a second document with no title.
        p.yes().text("");
        w.Command2->click();
        EXPECT_EQ(previews.texts.size(), 2);
        EXPECT_FALSE(previews.texts[1].contains("一中九年级1班期末成绩通知单"));
        // The detailed class print: 取消 stops it.
        w.Option2->click();
        p.clear();
        // 取消 on the class print's only box stops it: still two previews.
        p.cancel();
        w.Command4->click();
        EXPECT_EQ(previews.texts.size(), 2);
        setConfirmExit(&w, false);
    }
    p.clear();
    p.defaults.clear();
    // A new window on the same database reads back Text1 and Text2. Text5 was never changed, so it
    // shows the default.
    Frmcjd again(nullptr, today);
    EXPECT_EQ(again.Text1->text(), "1月20日返校领取寒假作业。");
    EXPECT_EQ(again.Text2->toPlainText(), "学习认真。");
    EXPECT_EQ(again.Text5->toPlainText(), defaultDetailedNote(today));  // never changed: the default
    choose(again.Combo1, "2");
    p.yes().text("");
    again.Command2->click();
    // The kept title's class part follows the class chosen: 1班 becomes 2班 in the suggested
    // default.
    EXPECT_EQ(p.defaults, QStringList{"一中九年级2班期末成绩通知单"});
    // Put back as it was, the default follows the day again.
    again.Text1->setText(defaultConciseNote(today));
    p.yes().text("");
    again.Command2->click();
    setConfirmExit(&again, false);
    Frmcjd later(nullptr, QDate(2027, 6, 1));
    EXPECT_EQ(later.Text1->text(), defaultConciseNote(QDate(2027, 6, 1)));
    setConfirmExit(&later, false);
}

TEST(NoticeWindow, TheClassPrintAsksOnceForTheSchoolAndGrade)
{
    NoticeYear y;
    Prompts p;
    Previews previews;
    Frmcjd w;
    w.Option2->click();
    // The class print asks a single input box, with no yes/no question first.
    p.text("一中九年级1班");
    w.Command4->click();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].title, "打印学生成绩通知单的标题");
    EXPECT_EQ(p.boxes[0].text, "请输入你需要打印的学校、年级名称（班级和学生的基本信息，将由我自动为你添加）：");
    EXPECT_EQ(p.defaults, QStringList{"一中九年级1班"});
    ASSERT_EQ(previews.texts.size(), 1);
    // One document for the whole class, with one title per student, each made of the typed text,
    // the name and 的成绩通知单.
    for (const char *title : {"一中九年级1班甲 的成绩通知单", "一中九年级1班乙 的成绩通知单", "一中九年级1班丑 的成绩通知单"})
        EXPECT_TRUE(previews.texts[0].contains(QString::fromUtf8(title))) << title;
    // The student-by-student print has not moved.
    EXPECT_EQ(w.runningPosition(), 0);
    setConfirmExit(&w, false);
}

TEST(NoticeWindow, TheStudentPrintWalksTheClassAndStartsAgainAfterItsLast)
{
    NoticeYear y;
    Prompts p;
    Previews previews;
    Frmcjd w;
    w.Option2->click();

    // Yes, the title, then no on the next-student box: three boxes in all.
    p.yes().text(" 甲的通知 ").no();
    w.Command1->click();
    ASSERT_EQ(p.boxes.size(), 3);
    EXPECT_EQ(p.boxes[0].title, "打印询问");
    EXPECT_EQ(p.boxes[0].text, "您即将打印的是一个经过处理的九年级1班甲 的成绩通知单。 \n想要给打印的成绩通知单添上一个标题吗？\n"
                               "如：一中九年级1班甲 的成绩通知单");
    // The suggested default has a blank between 班 and the name, while the question text above has
    // none.
    EXPECT_EQ(p.defaults, QStringList{"一中九年级1班 甲 的成绩通知单"});
    EXPECT_EQ(p.boxes[2].title, "请准备下一个将打印的内容");
    EXPECT_EQ(p.boxes[2].text, "您接下来要打印的是九年级1班乙 的成绩通知单。 \n"
                               "请继续更改该学生的“教师评语”或“附言”，然后再按打印");
    ASSERT_EQ(previews.texts.size(), 1);
    EXPECT_TRUE(previews.texts[0].contains("甲的通知"));
    EXPECT_EQ(previews.withText("101"), 1);
    // After a print, the next student of the class is shown and the walk moves to 1.
    EXPECT_EQ(w.Text3->text(), "102");
    EXPECT_EQ(w.Text4->text(), "乙");
    EXPECT_EQ(w.runningPosition(), 1);

    p.clear();
    // Here the next-student box is answered yes, yet the walk still moves on to 007, as it did
    // after no.
    p.no().yes();
    w.Command1->click();
    EXPECT_EQ(previews.withText("102"), 1);
    EXPECT_EQ(w.Text3->text(), "007");

    // The last student: the completion box; the last one printed stays shown.
    p.clear();
    // For the last student a completion box replaces the next-student box.
    p.no().no();
    w.Command1->click();
    ASSERT_EQ(p.boxes.size(), 2);
    EXPECT_EQ(p.boxes[1].title, "打印完成");
    EXPECT_EQ(p.boxes[1].text, "您要打印的九年级1 班的成绩通知单已经完成。 ");
    EXPECT_EQ(previews.withText("007"), 1);
    // 007 stays shown, and the walk goes back to 0.
    EXPECT_EQ(w.Text3->text(), "007");
    EXPECT_EQ(w.Text4->text(), "丑");
    EXPECT_EQ(w.runningPosition(), 0);

    // The next press starts again at the first student.
    p.clear();
    p.no().no();
    // The next press prints 101 again and moves on to 102.
    w.Command1->click();
    EXPECT_EQ(previews.texts.size(), 4);
    EXPECT_EQ(previews.withText("101"), 2);
    EXPECT_EQ(w.Text3->text(), "102");
    // No notice for a statistic row in any of them.
    EXPECT_EQ(previews.withText("******"), 0);
    setConfirmExit(&w, false);
}

TEST(NoticeWindow, AClosedPreviewKeepsThePositionAndTheChosenStudent)
{
    NoticeYear y;
    Prompts p;
    Previews previews;
    Frmcjd w;
    w.Option2->click();
    // A closed preview counts as not printed: the walk and the shown student do not move, and only
    // the title question was asked.
    previews.answer = PreviewOutcome::Closed;
    p.no();
    w.Command1->click();
    EXPECT_EQ(previews.texts.size(), 1);
    EXPECT_EQ(p.boxes.size(), 1);  // only the title question
    EXPECT_EQ(w.runningPosition(), 0);
    EXPECT_EQ(w.Text3->text(), "101");

    // A student chosen alone stays chosen until his notice is printed or saved.
    w.Text3->setText("007");
    w.Command6->click();
    ASSERT_TRUE(w.singleStudent());
    p.clear();
    p.no();
    w.Command1->click();
    // A closed preview keeps the single student chosen.
    EXPECT_TRUE(w.singleStudent());
    // A saved PDF counts as done. Only 007 is printed, no next-student box appears, the single
    // choice ends and the walk stays at 0.
    previews.answer = PreviewOutcome::SavedPdf;
    p.clear();
    p.no();
    w.Command1->click();
    EXPECT_EQ(p.kinds(), QStringList{"ask"});  // no next-student box
    ASSERT_EQ(previews.texts.size(), 3);
    EXPECT_TRUE(previews.texts[2].join('\n').contains("007"));
    EXPECT_FALSE(previews.texts[2].join('\n').contains("101"));
    EXPECT_FALSE(w.singleStudent());
    EXPECT_EQ(w.runningPosition(), 0);
    EXPECT_EQ(w.Text3->text(), "007");

    // Back to walking the class from where it was.
    p.clear();
    p.no().no();
    // The walk goes on from its kept position: 101, then position 1.
    w.Command1->click();
    EXPECT_TRUE(previews.texts[3].join('\n').contains("101"));
    EXPECT_EQ(w.runningPosition(), 1);
    setConfirmExit(&w, false);
}

TEST(NoticeWindow, PrintingAStudentLookedUpInTheSameClassKeepsTheWalk)
{
    NoticeYear y;
    Prompts p;
    Previews previews;
    Frmcjd w;
    w.Option2->click();
    p.no().no();
    // After the first print the walk sits at 1.
    w.Command1->click();  // 101 甲; 102 乙 is next
    ASSERT_EQ(w.runningPosition(), 1);
    w.Commandsx->click();
    w.Framesx->Comboxmsx->setCurrentIndex(2);
    w.Framesx->Commandqdsx->click();  // 007 丑 of the same class
    ASSERT_TRUE(w.singleStudent());
    // Looking up a student of the same class leaves the walk's position alone.
    EXPECT_EQ(w.runningPosition(), 1);
    p.no();
    w.Command1->click();
    EXPECT_FALSE(w.singleStudent());
    // The single notice is 007's, with number and name separated by a tab.
    EXPECT_EQ(previews.withText(QStringLiteral("007\t丑")), 1);
    // The walk goes on where it was.
    p.no().no();
    w.Command1->click();
    // The walk then prints 102 and moves to 2.
    EXPECT_EQ(previews.withText(QStringLiteral("102\t乙")), 1);
    EXPECT_EQ(w.runningPosition(), 2);
    // Every scripted answer was used up, so no box went unasked.
    EXPECT_TRUE(p.answers.empty());
    setConfirmExit(&w, false);
}

TEST(NoticeWindow, AnotherClassOrContentStartsTheWalkAgain)
{
    NoticeYear y;
    Prompts p;
    Previews previews;
    Frmcjd w;
    w.Option2->click();
    p.no().no();
    w.Command1->click();
    ASSERT_EQ(w.runningPosition(), 1);
    // Choosing the same class again still restarts the walk and shows 101, because choose always
    // emits activated.
    choose(w.Combo2, "1");  // the same class chosen again
    EXPECT_EQ(w.runningPosition(), 0);
    EXPECT_EQ(w.Text3->text(), "101");

    p.no().no();
    w.Command1->click();
    ASSERT_EQ(w.runningPosition(), 1);
    // Changing the content option also restarts the walk.
    w.Optionwzf->click();
    EXPECT_EQ(w.runningPosition(), 0);
    EXPECT_TRUE(p.answers.empty());
    setConfirmExit(&w, false);
}

TEST(NoticeWindow, PositionScoresNeedTheirTablesAndAskWithTheirOwnWords)
{
    NoticeYear y;
    Prompts p;
    Previews previews;
    Frmcjd w;
    w.Option2->click();
    // Real scores with position scores need the position tables. Without them the class print
    // shows its own missing-table message.
    w.Optionsjwzf->click();
    w.Command4->click();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].title, "统计表不全");
    EXPECT_TRUE(p.boxes[0].text.startsWith("我需要的位置分分析表不存在，无法打印！")) << p.boxes[0].text.toStdString();
    EXPECT_TRUE(previews.texts.isEmpty());

    // Two rules per course for 语文 and 数学. Converting and then counting builds the tables the
    // position prints read.
    writeRules(*y.db, {{"定比", "语文", "", "50", "A"}, {"定比", "语文", "", "50", "B"},
                       {"定比", "数学", "", "50", "A"}, {"定比", "数学", "", "50", "B"}});
    ASSERT_TRUE(convertPositions(*y.db).ok);
    ASSERT_TRUE(positionStatistics(*y.db, PositionStatOptions{}).ok);

    // Real and position scores: "班" and the name without a blank, and its own next-student words.
    p.clear();
    // With real and position scores, the default has no blank between 班 and the name, and the
    // next-student text ends with “打印”。.
    p.yes().text("").no();
    w.Command1->click();
    ASSERT_EQ(p.boxes.size(), 3);
    EXPECT_EQ(p.defaults, QStringList{"一中九年级1班甲 的成绩通知单"});
    EXPECT_EQ(p.boxes[2].text, "您接下来要打印的是九年级1班乙 的成绩通知单。 \n"
                               "请继续更改该学生的“教师评语”或“附言”，然后再按“打印”。");
    ASSERT_EQ(previews.texts.size(), 1);
    EXPECT_EQ(previews.withText("位置分"), 1);

    // Position scores only: the title's default has the blank again.
    w.Optionwzf->click();
    p.clear();
    p.defaults.clear();
    p.yes().text("").no();
    w.Command1->click();
    ASSERT_EQ(p.defaults.size(), 1);
    EXPECT_TRUE(p.defaults[0].startsWith("一中九年级1班 ")) << p.defaults[0].toStdString();
    EXPECT_TRUE(p.boxes[2].text.endsWith("然后再按打印"));
    setConfirmExit(&w, false);
}

TEST(NoticeWindow, HelpOpensTheNoticePage)
{
    NoticeYear y;
    ScriptedPrompter p;
    // The help folder is found two levels up from this file's directory, so the page is read from
    // the source tree.
    gs().ProgramFolder = QDir::cleanPath(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/../../help");
    Frmcjd w;
    w.Commandhelp->click();
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    // Help opens in the program's one help window, on the notice page.
    HelpWindow *h = HelpWindow::current();
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->Browser->source().toLocalFile().endsWith("/readme/cjd.htm"));
    EXPECT_TRUE(h->Browser->toPlainText().contains("一键打印"));
    h->close();
    setConfirmExit(&w, false);
}

TEST(NoticeWindow, ReachedFromTheAnalysisWindowAndBack)
{
    GradedYear y;
    y.prepare();
    ScriptedPrompter p;
    // The window flow starts empty, and the notice window is made by a registered factory.
    resetWindowFlow();
    registerWindow(Win::Notices, [] { return new Frmcjd; });
    {
        Frmcjfx a;
        // 生成成绩通知单 waits for 生成统计表.
        EXPECT_FALSE(a.Command8->isEnabled());
        a.Command1->click();
        EXPECT_TRUE(a.Command8->isEnabled());
        a.show();
        // Opening the notices hides the analysis window.
        a.Command8->click();
        EXPECT_FALSE(a.isVisible());
    }
    // openWindow gives back the notice window already made and shown, and it opens without a box.
    auto *w = qobject_cast<Frmcjd *>(openWindow(Win::Notices));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();

    // 回到“成绩分析”页: no exit question, the analysis window comes back.
    QWidget *analysis = nullptr;
    // The factory records the widget it makes, so the test can check that openWindow returns that
    // same instance.
    registerWindow(Win::Analysis, [&analysis] { return analysis = new QWidget; });
    // Going back asks no exit question.
    w->Command7->click();
    EXPECT_TRUE(p.boxes.isEmpty());
    ASSERT_NE(analysis, nullptr);
    EXPECT_EQ(openWindow(Win::Analysis), analysis);
    delete analysis;

    // 退  出 asks the program's exit question; No keeps the window.
    auto *again = qobject_cast<Frmcjd *>(showWindow(Win::Notices));
    ASSERT_NE(again, nullptr);
    // No on the exit question keeps the window shown. The test then deletes it and empties the
    // flow for later tests.
    p.no();
    again->Command3->click();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].kind, "ask");
    EXPECT_TRUE(again->isVisible());
    delete again;
    resetWindowFlow();
}
