// The exam preparation window as a teacher drives it: the settings, the
// generation and its refusals, the views by class and course, the find, the
// prints and export, the next grade database, and the way in and out.
#include "analysis/frmcjfx.h"
#include "entry/frmmain.h"
#include "exam/frmxyc.h"
#include "output/page_writer.h"
#include "ui/page_writer_qt.h"
#include "start/open_existing.h"
#include "state/database.h"
#include "state/global_state.h"
#include "support/fixtures.h"
#include "support/scripted_prompter.h"
#include "ui/data_grid.h"
#include "ui/help_window.h"
#include "ui/window_behaviours.h"
#include "ui/window_flow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// The title of every plain notice box of this window.
const QString Tip = QStringLiteral("操作提示");
// Shown whenever the room table is needed and has not been generated, including once when the
// window first opens.
const QString NoRooms = QStringLiteral("考场考号信息不存在，请先点击左边的“生成考场考号、登分册”！");
// The success text of a generation in grade or number order; the random order has its own text.
const QString Generated = QStringLiteral("考场、考号信息表、登分册都已经成功生成，请先点击右边的“查看”项或选择打印！");

// Seven students of classes 1, 2 and 3 (written "1", "02", "3班" …), two courses.
struct ExamYear {
    // Seven students in three classes. Class 1 is 甲 and 戊. Class 2 is 乙, the quoted name with 学号
    // 3, and 己, written "2" or "02". Class 3 is 丁, written "3班", and 庚. 学号 is text, so "10" sorts
    // before "2".
    Fixture fx;
    std::unique_ptr<Database> db;
    ExamYear()
    {
        // Window flow is reset here and again in the destructor, so a test neither inherits nor
        // leaves window-flow state.
        resetWindowFlow();
        db = fx.gradeDb(QStringLiteral("year.mdb"), {{QStringLiteral("语文")}, {QStringLiteral("数学")}});
        Fixture::addStudent(*db, "2", "甲", "1", {90, 80}, 170);
        Fixture::addStudent(*db, "10", "乙", "2", {70, 60}, 130);
        Fixture::addStudent(*db, "3", "O'Neil", "02", {95, 99}, 194);
        Fixture::addStudent(*db, "4", "丁", "3班", {50, 50}, 100);
        Fixture::addStudent(*db, "5", "戊", "1", {60, 60}, 120);
        Fixture::addStudent(*db, "6", "己", "2", {88, 88}, 176);
        Fixture::addStudent(*db, "7", "庚", "3", {77, 77}, 154);
        // The school and grade names feed the print titles, such as 一中九年级全年级考场信息.
        gs().SchoolName = QStringLiteral("一中");
        gs().GradeName = QStringLiteral("九年级");
    }
    ~ExamYear() { resetWindowFlow(); }
};

// The window on the screen, its first view done.
std::unique_ptr<Frmxyc> openExamWindow()
{
    auto w = std::make_unique<Frmxyc>();
    // The window is shown and given one pass of the event loop, so its first view and the
    // missing-rooms notice have happened before the test looks.
    w->show();
    QApplication::processEvents();
    return w;
}

QStringList gridColumn(DataGrid *grid, const QString &name)
{
    SqlTableModel *m = grid->model();
    // Rows are fetched up to the model's total first, so rowCount counts every row and not only
    // those fetched so far.
    m->ensureFetched(m->totalRows());
    QStringList out;
    const int c = m->columnIndex(name);
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->data(m->index(r, c)).toString();
    return out;
}

QStringList tableColumn(Database &db, const QString &table, const QString &column)
{
    QStringList out;
    for (const auto &r : db.query(QStringLiteral("select %1 from %2 order by rowid").arg(quoteName(column), quoteName(table))).rows)
        out << r[0].toString();
    return out;
}

// Generates by student number with rooms of 3 and the prefix 2019.
void generateByNumber(Frmxyc &w)
{
    // Checkxh picks number order. Option2 enables Text1 for a room size of 3, and Checkkhqz
    // enables Textkhqz for the prefix. Seven students in rooms of three fill rooms 1, 1, 1, 2, 2,
    // 2, 3.
    w.Checkxh->click();
    w.Option2->click();
    w.Text1->setText(QStringLiteral("3"));
    w.Checkkhqz->click();
    w.Textkhqz->setText(QStringLiteral("2019"));
    w.Commandkcjd->click();
}

QList<QPushButton *> viewCommands(Frmxyc &w)
{
    // The six buttons that need generated tables; they stay disabled until a generation succeeds.
    return {w.Command8, w.Command9, w.Commandexcel, w.Command2, w.Command4, w.Commandprintdfc};
}

// The preview: keeps each document it is shown.
struct Previews {
    struct Doc {
        QStringList texts;
        int pages = 0, parts = 0;
        QString caption;
    };
    QVector<Doc> docs;
    Previews()
    {
        // The hook records the texts, page and part counts and caption of each document, then
        // answers Closed so no preview window stays open. The destructor removes the hook.
        setPreviewHook([this](const RecordingPageWriter &doc, const QString &caption) {
            docs.push_back({doc.texts(), doc.pageCount(), doc.partCount(), caption});
            return PreviewOutcome::Closed;
        });
    }
    ~Previews() { setPreviewHook({}); }
};

}  // namespace

TEST(ExamWindow, OpensWithEveryControlItsDefaultsAndTheMissingRoomsMessage)
{
    ExamYear y;
    ScriptedPrompter p;
    auto w = openExamWindow();
    EXPECT_EQ(w->windowTitle(), "准备下一次考试");
    // Opening with no room table gives exactly one notice.
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].kind, "notice");
    EXPECT_EQ(p.boxes[0].title, Tip);
    EXPECT_EQ(p.boxes[0].text, NoRooms);
    // Every control with its caption (or text) and tooltip; an empty tooltip: none.
    const struct {
        const char *name, *caption, *tip;
    } controls[] = {
        {"Frame3", "考场考号设置", ""},
        {"Checkcj", "按成绩序分布考场", "按成绩的好坏来编排考场，也就是将成绩好的学生与差的所在考场分开。"},
        {"Checkxh", "按学号序分布考场", "按学号的顺序来分考场。"},
        {"Checksj", "随机分布考场",
         "采用了真正的全随机方式编排考场，如果一旦确定了，就不要再按“生成考场考号、登分册”按钮，因为每次随机都不一样的。"},
        {"Option1", "默认为每考场30人", ""},
        {"Option2", "自定义每考场的人数", ""},
        {"Text1", "48", "在此填数字。最后一个考场的人数可能不足。"},
        // The box's long caption is a label beside it, with the box's tooltip.
        {"Checkkhqz.caption",
         "给考号加前缀(要数字的，不能以0开头，可以是1至5位数，它是统考时用于区分地区、学校、年级的。如果只是校内考试可不加。)",
         "给考号加前缀。如，加的前缀是2019，则第1考场的第1名学生的考号是“20190001”。"},
        {"Textkhqz", "2019", "请在此填入1个至5个数字作为考号的前缀。"},
        {"Commandkcjd", "生成考场考号、登分册", "就是生成与设置对应的考场、考号和登分册。"},
        {"Commandjsq", "计算器", ""},
        {"Frame1", "查看详细选项", ""},
        {"Label1", "班级：", ""},
        {"Checkdk", "使用单科登分册", ""},
        {"Command7", "查看考场考号", ""},
        {"Command6", "查看登分册", "就是用于填写成绩的登分册。"},
        {"Commandfind", "查找学生", ""},
        {"Commandhelp", "帮助", ""},
        {"Framefind", "查找内容", ""},
        {"Optionxh", "按学号查", ""},
        {"Optionxm", "按姓名查", ""},
        {"Textxh", "", "在此填入学号"},
        {"Textxm", "", "在此填入姓名"},
        {"Commandcha", "确定", ""},
        {"Commandgb", "关闭", ""},
        {"Frame2", "自动打印", ""},
        {"Command2", "打印考场号", "打印的是用于贴在考场门上的考场名称号(如：第8考场)。"},
        {"Command9", "打印考号单", "打印的是用于贴在考场座位上的考号单。"},
        {"Command8", "打印考场信息", "打印的是用于通知各班学生自己所在考场和考号的信息。"},
        {"Commandprintdfc", "打印各科登分册", "打印的是用于试卷改完后，登记每门课分数的表。挺费纸的，不太建议用。"},
        {"Label2",
         "注：以上前三项是一个正式考试所必需的打印内容。当然你也可选择下面的功能(“导出为EXCEL文件”或“打印/预览”)"
         "去手动打印左表中你看见的内容。",
         ""},
        {"Commandexcel", "导出为EXCEL文件", ""},
        {"Commandprintpreview", "打印/预览", ""},
        {"Command4", "新建下次的数据库", "为下次考试新建一个用于录入和处理成绩的数据库。"},
        {"Command11", "回到 录入页", ""},
        {"Command12", "回到 开始页", ""},
        {"Command13", "退   出", ""},
        {"Checkps", "给表配色", ""},
    };
    // Reads the text a user sees on each kind of control. Any other kind returns a marker that
    // matches no expected caption.
    const auto caption = [](QWidget *c) {
        if (auto *b = qobject_cast<QAbstractButton *>(c))
            return b->text();
        if (auto *g = qobject_cast<QGroupBox *>(c))
            return g->title();
        if (auto *l = qobject_cast<QLabel *>(c))
            return l->text();
        if (auto *t = qobject_cast<QLineEdit *>(c))
            return t->text();
        return QStringLiteral("(no caption)");
    };
    for (const auto &c : controls) {
        auto *widget = w->findChild<QWidget *>(QLatin1String(c.name));
        ASSERT_NE(widget, nullptr) << c.name;
        EXPECT_EQ(caption(widget), QString::fromUtf8(c.caption)) << c.name;
        EXPECT_EQ(widget->toolTip(), QString::fromUtf8(c.tip)) << c.name;
    }
    for (const char *name : {"Combobj", "Combokc", "Frame4", "TDBGrid1", "Framezt"})
        EXPECT_NE(w->findChild<QWidget *>(QLatin1String(name)), nullptr) << name;
    // Combobj holds 全部 followed by classes 1 to 30, hence 31 items with "30" last.
    ASSERT_EQ(w->Combobj->count(), 31);
    EXPECT_EQ(w->Combobj->currentText(), "全部");
    EXPECT_EQ(w->Combobj->itemText(30), "30");
    // Combokc lists the two courses and stays disabled until the single-course sheet is ticked.
    EXPECT_EQ(w->Combokc->count(), 2);
    EXPECT_EQ(w->Combokc->currentText(), "语文");
    EXPECT_FALSE(w->Combokc->isEnabled());
    EXPECT_TRUE(w->Checkcj->isChecked());
    EXPECT_FALSE(w->Checkxh->isChecked() || w->Checksj->isChecked() || w->Checkkhqz->isChecked());
    EXPECT_TRUE(w->Option1->isChecked());
    EXPECT_FALSE(w->Text1->isEnabled());
    EXPECT_FALSE(w->Textkhqz->isEnabled());
    for (QPushButton *b : viewCommands(*w))
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(w->Commandkcjd->isEnabled());
    EXPECT_TRUE(w->Framefind->isHidden());
    EXPECT_TRUE(w->Framezt->isHidden());
    EXPECT_TRUE(w->Checkps->isChecked());
    EXPECT_TRUE(w->Optionxh->isChecked());
    EXPECT_FALSE(w->Textxm->isEnabled());
    EXPECT_TRUE(w->viewState().table.isEmpty());
    // A freshly opened window asks before exiting. Each test turns this off at its end.
    EXPECT_TRUE(confirmExit(w.get()));

    // 帮助 opens the window's page in the help window.
    gs().ProgramFolder = QDir::cleanPath(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/../../help");
    w->Commandhelp->click();
    ASSERT_NE(HelpWindow::current(), nullptr);
    EXPECT_TRUE(HelpWindow::current()->Browser->source().toLocalFile().endsWith("/readme/xyc.htm"));
    EXPECT_TRUE(HelpWindow::current()->Browser->toPlainText().contains("考号单"));
    HelpWindow::current()->close();
    // Opening help adds no box.
    EXPECT_EQ(p.boxes.size(), 1);

    // Before the first generation the views, the find and the prints say what is missing.
    p.clear();
    w->Command7->click();
    w->Command6->click();
    w->Commandcha->click();
    // (the print commands are disabled; their work is called as such)
    w->printSeatCards();
    w->printMarkSheets();
    ASSERT_TRUE(w->Commandprintpreview->isEnabled());
    w->Commandprintpreview->click();
    const QString noSheet = QStringLiteral("登分册 不存在，请先点击左边的“生成考场考号、登分册”！");
    // Each action gives one notice. The room view, the find and the seat-card print need the room
    // table. The mark-sheet view and its print need 登分册. 打印/预览, with nothing on view, names the
    // room table.
    EXPECT_EQ(p.texts(), (QStringList{NoRooms, noSheet, NoRooms, NoRooms, noSheet, NoRooms}));
    // None of these failed actions enables a view command.
    for (QPushButton *b : viewCommands(*w))
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();

    // The grid takes the window's width less 2300 twips; the command frames
    // on the right start 2100 twips before its right edge.
    for (int width : {1100, 1400}) {
        // Two widths show the layout follows each resize rather than one fixed size.
        w->resize(width, 720);
        QApplication::processEvents();
        EXPECT_EQ(w->TDBGrid1->width(), width - twips(2300));
        EXPECT_EQ(w->Frame2->mapTo(w.get(), QPoint()).x(), width - twips(2100));
        EXPECT_EQ(w->Frame4->mapTo(w.get(), QPoint()).x(), width - twips(2100));
    }
    // Turned off so the window closes without the exit question when the test ends.
    setConfirmExit(w.get(), false);
}

TEST(ExamWindow, NoStudentsGiveTwoEmptyTablesAndTheSuccessMessage)
{
    ExamYear y;
    y.db->exec(QStringLiteral("delete from xscj"));
    ScriptedPrompter p;
    auto w = openExamWindow();
    p.clear();
    // Generation with no students still succeeds. The mark sheet carries one column per course,
    // and the grid switches to the empty room table.
    w->Commandkcjd->click();
    ASSERT_EQ(p.boxes.size(), 1) << p.texts().join('|').toStdString();
    // Success is told with the information icon.
    EXPECT_EQ(p.boxes[0].kind, "info");
    EXPECT_EQ(p.boxes[0].title, "操作提示：给下一次考试准备的表都已成功生成!");
    EXPECT_EQ(p.boxes[0].text, Generated);
    EXPECT_EQ(y.db->columnNames("登分册"), (QStringList{"考号", "学号", "姓名", "班级", "语文", "数学", "总分"}));
    EXPECT_EQ(y.db->rowCount("登分册"), 0);
    EXPECT_EQ(y.db->rowCount("考场考号信息"), 0);
    EXPECT_EQ(w->TDBGrid1->caption(), "为下次考试准备的“考场考号信息”一览表");
    EXPECT_EQ(w->viewState().table, "考场考号信息");
    EXPECT_EQ(w->TDBGrid1->model()->columnNames(), (QStringList{"考号", "考场", "学号", "姓名", "班级"}));
    EXPECT_EQ(w->TDBGrid1->totalRows(), 0);
    setConfirmExit(w.get(), false);
}

TEST(ExamWindow, SettingsAreOneOrderChoiceAndTheBoxesFollowTheirOptions)
{
    ExamYear y;
    ScriptedPrompter p;
    auto w = openExamWindow();
    p.clear();
    // The three order boxes act as one choice: ticking one unticks the others, yet clicking the
    // ticked one again leaves none ticked.
    w->Checkxh->click();
    EXPECT_TRUE(w->Checkxh->isChecked());
    EXPECT_FALSE(w->Checkcj->isChecked() || w->Checksj->isChecked());
    w->Checksj->click();
    EXPECT_FALSE(w->Checkcj->isChecked() || w->Checkxh->isChecked());
    w->Checksj->click();
    EXPECT_FALSE(w->Checkcj->isChecked() || w->Checkxh->isChecked() || w->Checksj->isChecked());
    w->Option2->click();
    EXPECT_TRUE(w->Text1->isEnabled());
    w->Option1->click();
    EXPECT_FALSE(w->Option2->isChecked());
    EXPECT_FALSE(w->Text1->isEnabled());
    w->Checkkhqz->click();
    EXPECT_TRUE(w->Textkhqz->isEnabled());
    w->Checkkhqz->click();
    EXPECT_FALSE(w->Textkhqz->isEnabled());
    // The box's long caption beside it ticks and unticks it too.
    auto *caption = w->findChild<QLabel *>("Checkkhqz.caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->text().startsWith("给考号加前缀(要数字的"));
    QTest::mouseClick(caption, Qt::LeftButton);
    EXPECT_TRUE(w->Checkkhqz->isChecked());
    EXPECT_TRUE(w->Textkhqz->isEnabled());
    QTest::mouseClick(caption, Qt::LeftButton);
    EXPECT_FALSE(w->Checkkhqz->isChecked());
    EXPECT_FALSE(w->Textkhqz->isEnabled());

    // Nothing chosen: told, 按成绩序 ticked again, nothing made.
    w->Commandkcjd->click();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].text, "没有选择一个考场的分布方式，我就不晓得你的意图呀，请在三个中必须选一个！");
    EXPECT_EQ(p.boxes[0].title, Tip);
    // The refusal ticks 按成绩序 again, so the next attempt has an order.
    EXPECT_TRUE(w->Checkcj->isChecked());
    EXPECT_FALSE(y.db->tableExists(QStringLiteral("登分册")));

    // Refused with nothing on view before: the grid is left empty, not on
    // the student grade table, and 打印/预览 has nothing to print.
    p.clear();
    w->Option2->click();
    w->Text1->setText(QStringLiteral("0"));
    w->Commandkcjd->click();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].text, "每考场的人数不是一个大于0的整数，请更改！");
    EXPECT_TRUE(w->TDBGrid1->model()->columnNames().isEmpty());
    EXPECT_EQ(w->TDBGrid1->model()->rowCount(), 0);
    EXPECT_TRUE(w->viewState().table.isEmpty());
    p.clear();
    // With the grid empty, 打印/预览 asks for the room table.
    w->Commandprintpreview->click();
    EXPECT_EQ(p.texts(), QStringList{NoRooms});
    setConfirmExit(w.get(), false);
}

TEST(ExamWindow, GenerationByNumberWithPrefixAndRoomSizeAndRefusalsKeepTheTables)
{
    ExamYear y;
    ScriptedPrompter p;
    auto w = openExamWindow();
    p.clear();
    generateByNumber(*w);
    ASSERT_EQ(p.boxes.size(), 1) << p.texts().join('|').toStdString();
    EXPECT_EQ(p.boxes[0].title, "操作提示：给下一次考试准备的表都已成功生成!");
    EXPECT_EQ(p.boxes[0].text, Generated);
    EXPECT_EQ(w->TDBGrid1->caption(), "为下次考试准备的“考场考号信息”一览表");
    EXPECT_EQ(w->viewState().table, "考场考号信息");
    // 学号 as text: "10" before "2".
    EXPECT_EQ(gridColumn(w->TDBGrid1, "学号"), (QStringList{"10", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(gridColumn(w->TDBGrid1, "考号"),
              (QStringList{"20190001", "20190002", "20190003", "20190004", "20190005", "20190006", "20190007"}));
    // Rooms of three: seats 1 to 3 in room 1, 4 to 6 in room 2, and the seventh alone in room 3.
    EXPECT_EQ(gridColumn(w->TDBGrid1, "考场"),
              (QStringList{"第1考场", "第1考场", "第1考场", "第2考场", "第2考场", "第2考场", "第3考场"}));
    // A successful generation enables every view and print command.
    for (QPushButton *b : viewCommands(*w))
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();

    // A room size that is no positive whole number, or a bad prefix: told,
    // and the tables of the last generation stay as they were.
    const QStringList before = tableColumn(*y.db, "考场考号信息", "考号");
    const struct {
        QString size, prefix, message;
    } refusals[] = {{"0", "2019", "每考场的人数不是一个大于0的整数，请更改！"},
                    {"abc", "2019", "每考场的人数不是一个大于0的整数，请更改！"},
                    {"3", "123456", "考号的前缀要是1至5位数字，并且不能以0开头，请更改！"},
                    {"3", "0123", "考号的前缀要是1至5位数字，并且不能以0开头，请更改！"},
                    {"3", "abc", "考号的前缀要是1至5位数字，并且不能以0开头，请更改！"}};
    // Text1 and Textkhqz stay enabled from generateByNumber, so each bad value is typed straight
    // into them. The grid must still show the previous exam numbers.
    for (const auto &r : refusals) {
        p.clear();
        w->Text1->setText(r.size);
        w->Textkhqz->setText(r.prefix);
        w->Commandkcjd->click();
        ASSERT_EQ(p.boxes.size(), 1);
        EXPECT_EQ(p.boxes[0].text, r.message);
        EXPECT_EQ(tableColumn(*y.db, "考场考号信息", "考号"), before);
        EXPECT_EQ(y.db->rowCount("登分册"), 7);
        EXPECT_EQ(gridColumn(w->TDBGrid1, "考号"), before);
    }

    // The random order seats every student once.
    p.clear();
    w->Checksj->click();
    // Ticking Checksj unticks number order, and clicking Checkkhqz again drops the prefix, so the
    // numbers are bare seats 1 to 7. The seed makes the shuffle repeatable.
    w->Checkkhqz->click();
    w->setSeed(7);
    w->Commandkcjd->click();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].title, "操作提示：给下一次考试准备的表都已成功随机生成!");
    EXPECT_TRUE(p.boxes[0].text.startsWith("考场、考号信息表、登分册都已经成功生成！\n由于你选择了“随机方式”"));
    QStringList seated = gridColumn(w->TDBGrid1, "学号");
    seated.sort();
    EXPECT_EQ(seated, (QStringList{"10", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(gridColumn(w->TDBGrid1, "考号"), (QStringList{"1", "2", "3", "4", "5", "6", "7"}));

    // 生成 again over the random seating asks first; 否 keeps every seat.
    const QStringList randomSeats = tableColumn(*y.db, "登分册", "学号");
    p.clear();
    p.no();
    // The seed is changed so a new seating would differ. The unchanged 学号 column shows that
    // answering 否 stopped it.
    w->setSeed(9);
    w->Commandkcjd->click();
    ASSERT_EQ(p.kinds(), QStringList{"ask"});
    EXPECT_EQ(p.boxes[0].title, "操作询问");
    EXPECT_EQ(p.boxes[0].text, exam::replaceRandomSeatingQuestion());
    EXPECT_EQ(tableColumn(*y.db, "登分册", "学号"), randomSeats);

    // A course of kcinfo that xscj lacks: told by name, the tables stay.
    y.db->exec(QStringLiteral("insert into kcinfo values('物理',100,60,80,30)"));
    p.clear();
    // Answering yes gets past the question, so the course check runs and its notice is the second
    // box.
    p.yes();
    w->setSeed(8);
    w->Commandkcjd->click();
    ASSERT_EQ(p.boxes.size(), 2);
    EXPECT_EQ(p.boxes[0].kind, "ask");
    p.boxes.removeFirst();
    EXPECT_EQ(p.boxes[0].kind, "notice");
    EXPECT_EQ(p.boxes[0].title, "操作提示");
    EXPECT_EQ(p.boxes[0].text, "课程设置里的“物理”在学生成绩表中没有，请先在“课程信息设置”中检查课程设置！");
    EXPECT_EQ(tableColumn(*y.db, "登分册", "学号"), randomSeats);
    EXPECT_FALSE(y.db->hasColumn("登分册", "物理"));

    // The database fails half-way (the work table's name is taken by a
    // view): a warning with the engine's error, the tables and the view on
    // the grid as they were.
    y.db->exec(QStringLiteral("delete from kcinfo where 课程 = '物理'"));
    y.db->exec(QStringLiteral("drop table tempkcjd"));
    y.db->exec(QStringLiteral("create view tempkcjd as select 1 as x"));
    p.clear();
    p.yes();
    w->Commandkcjd->click();
    // After the question, answered yes, the failure is told as a warning, not a notice. The grid
    // stays on the room table with the same 学号 as the table.
    ASSERT_EQ(p.kinds(), (QStringList{"ask", "warn"}));
    p.boxes.removeFirst();
    EXPECT_EQ(p.boxes[0].kind, "warn");
    EXPECT_TRUE(p.boxes[0].text.startsWith("生成考场考号、登分册时出错，原有的表都没有改动。\n")) << p.boxes[0].text.toStdString();
    EXPECT_EQ(tableColumn(*y.db, "登分册", "学号"), randomSeats);
    EXPECT_EQ(w->viewState().table, "考场考号信息");
    EXPECT_EQ(gridColumn(w->TDBGrid1, "学号"), tableColumn(*y.db, "考场考号信息", "学号"));
    setConfirmExit(w.get(), false);
}

TEST(ExamWindow, ViewsByClassAndCourseAndTheFindAreBound)
{
    ExamYear y;
    ScriptedPrompter p;
    auto w = openExamWindow();
    generateByNumber(*w);
    p.clear();

    // Class 2 is "2" and "02".
    w->Combobj->setCurrentText("2");
    // Class 2 is 乙, the student with 学号 3, and 己, listed in seat order. With 学号 sorted as text
    // they hold seats 1, 3 and 6.
    w->Command7->click();
    EXPECT_EQ(gridColumn(w->TDBGrid1, "姓名"), (QStringList{"乙", "O'Neil", "己"}));
    // Ticking Checkdk switches the grid to the mark sheet with only the course in Combokc, still
    // filtered to class 2.
    w->Checkdk->click();
    EXPECT_TRUE(w->Combokc->isEnabled());
    EXPECT_EQ(w->TDBGrid1->caption(), "为下次考试准备的“登分册”一览表");
    EXPECT_EQ(w->TDBGrid1->model()->columnNames(), (QStringList{"考号", "学号", "姓名", "班级", "语文"}));
    EXPECT_EQ(gridColumn(w->TDBGrid1, "姓名"), (QStringList{"乙", "O'Neil", "己"}));
    EXPECT_EQ(w->viewState().table, "登分册");

    // A course typed that is no column of 登分册 shows nothing new.
    for (const QString &typed : {QStringLiteral("' or '1'='1"), QStringLiteral("语文 from 登分册 --"), QString()}) {
        p.clear();
        // setEditText puts any text into the editable box, so the window itself must check it
        // against the mark sheet's courses.
        w->Combokc->setEditText(typed);
        w->Command6->click();
        ASSERT_EQ(p.boxes.size(), 1) << typed.toStdString();
        EXPECT_EQ(p.boxes[0].title, Tip);
        EXPECT_TRUE(p.boxes[0].text.startsWith(typed.isEmpty() ? "请在下拉列表中选择一门课程！" : "登分册里没有"))
            << p.boxes[0].text.toStdString();
        // The grid keeps the previous one-course view.
        EXPECT_EQ(w->TDBGrid1->model()->columnNames(), (QStringList{"考号", "学号", "姓名", "班级", "语文"}));
    }
    // Refused over the rooms: they stay on view under their own caption.
    w->Command7->click();
    p.clear();
    w->Combokc->setEditText(QStringLiteral("物理"));
    w->Command6->click();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(w->TDBGrid1->caption(), "为下次考试准备的“考场考号信息”一览表");
    EXPECT_EQ(w->viewState().table, "考场考号信息");
    // A real course brings the mark sheet back. Unticking Checkdk then disables Combokc and shows
    // all seven columns.
    w->Combokc->setEditText(QStringLiteral("语文"));
    w->Command6->click();
    w->Checkdk->click();
    EXPECT_FALSE(w->Combokc->isEnabled());
    EXPECT_EQ(w->TDBGrid1->model()->columnNames().size(), 7);

    // The find: a name with a quote is found; a statement typed as a name is not.
    p.clear();
    w->Commandfind->click();
    EXPECT_FALSE(w->Framefind->isHidden());
    w->Optionxm->click();
    EXPECT_TRUE(w->Textxm->isEnabled());
    EXPECT_FALSE(w->Textxh->isEnabled());
    w->Textxm->setText("O'Neil");
    w->Commandcha->click();
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    // A match shows only that student, on the room table.
    EXPECT_EQ(gridColumn(w->TDBGrid1, "姓名"), QStringList{"O'Neil"});
    EXPECT_EQ(w->viewState().table, "考场考号信息");
    w->Textxm->setText("' or '1'='1");
    w->Commandcha->click();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].kind, "warn");
    EXPECT_EQ(p.boxes[0].text, "查无此人，请更换一个姓名！");
    // After an unmatched name the grid shows all seven rows again.
    EXPECT_EQ(w->TDBGrid1->totalRows(), 7);
    p.clear();
    w->Optionxh->click();
    // Switching to search by number clears the name box.
    EXPECT_TRUE(w->Textxm->text().isEmpty());
    w->Textxh->setText("007");
    // "007" finds 学号 7, which is 庚.
    w->Commandcha->click();
    EXPECT_TRUE(p.boxes.isEmpty());
    EXPECT_EQ(gridColumn(w->TDBGrid1, "姓名"), QStringList{"庚"});
    w->Textxh->setText("99");
    w->Commandcha->click();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].text, "查无此人，请更换一个学号！");
    EXPECT_EQ(w->TDBGrid1->totalRows(), 7);
    // 关闭 hides the find frame again.
    w->Commandgb->click();
    EXPECT_TRUE(w->Framefind->isHidden());
    setConfirmExit(w.get(), false);
}

TEST(ExamWindow, ThePrintsGoToOnePreviewEachWithTheirTitles)
{
    ExamYear y;
    ScriptedPrompter p;
    Previews previews;
    auto w = openExamWindow();
    generateByNumber(*w);
    p.clear();

    // The scripted prompter answers the title question with yes and gives the title to print in
    // the input box.
    p.yes().text("一中九年级期末考场考号单");
    w->Command9->click();
    ASSERT_EQ(p.boxes.size(), 2);
    EXPECT_EQ(p.boxes[0].title, "打印询问");
    EXPECT_EQ(p.boxes[0].text, "您即将打印的是一个经过处理的九年级本次考试用于考场座位上的考号单。  \n"
                               "想要给打印的表添上一个标题吗？\n如：一中九年级考号单");
    EXPECT_EQ(p.boxes[1].kind, "input");
    // 取消 on the title box stops the print; an empty 确定 prints without a title.
    p.yes().cancel();
    w->Command9->click();
    // The cancelled print made no preview. The empty title still printed; that document is dropped
    // so the indexes below start at the titled one.
    EXPECT_EQ(previews.docs.size(), 1);
    p.yes().text("");
    w->Command9->click();
    ASSERT_EQ(previews.docs.size(), 2);
    EXPECT_FALSE(previews.docs[1].texts.join('|').contains("一中九年级期末考场考号单"));
    previews.docs.removeLast();
    // Three seat-card prints asked two boxes each. All but the first two are erased, so the later
    // count shows whether the next prints asked anything.
    ASSERT_EQ(p.boxes.size(), 6);
    p.boxes.erase(p.boxes.begin() + 2, p.boxes.end());
    w->Combobj->setCurrentText("全部");
    w->Command8->click();
    w->Commandprintdfc->click();
    w->Command2->click();
    // These three prints ask no title; their titles are built from the school and grade names.
    ASSERT_EQ(previews.docs.size(), 4);
    const auto count = [](const QStringList &texts, const QString &start) {
        return int(std::count_if(texts.begin(), texts.end(), [&](const QString &t) { return t.startsWith(start); }));
    };
    EXPECT_EQ(count(previews.docs[0].texts, "一中九年级期末考场考号单"), 1);
    // The seat cards and the room list each carry all seven prefixed numbers.
    EXPECT_EQ(count(previews.docs[0].texts, "2019000"), 7);
    EXPECT_EQ(count(previews.docs[1].texts, "一中九年级全年级考场信息"), 1);
    EXPECT_EQ(count(previews.docs[1].texts, "2019000"), 7);
    // The mark sheets form one part per course, each with its own title.
    EXPECT_EQ(previews.docs[2].parts, 2);
    EXPECT_EQ(count(previews.docs[2].texts, "一中九年级语文登分册"), 1);
    EXPECT_EQ(count(previews.docs[2].texts, "一中九年级数学登分册"), 1);
    // The room-name print has three pages, as many as the rooms of this seating.
    EXPECT_EQ(previews.docs[3].pages, 3);
    EXPECT_TRUE(previews.docs[3].texts.contains("考号：20190007"));
    EXPECT_EQ(p.boxes.size(), 2) << p.texts().join('|').toStdString();

    // The room list of one class.
    w->Combobj->setCurrentText("3");
    w->Command8->click();
    ASSERT_EQ(previews.docs.size(), 5);
    // With class 3 chosen, only its two students appear, and the title names the class.
    EXPECT_EQ(count(previews.docs[4].texts, "一中九年级3 班考场信息"), 1);
    EXPECT_EQ(count(previews.docs[4].texts, "2019000"), 2);
    // Each preview is named after its document.
    QStringList captions;
    for (const auto &d : previews.docs)
        captions << d.caption;
    EXPECT_EQ(captions, (QStringList{"考场座位表", "全年级考场信息", "各科登分册", "考场号", "3 班考场信息"}));

    // No school set: the titles leave it out, with no made-up school.
    gs().SchoolName.clear();
    w->Command8->click();
    w->Commandprintdfc->click();
    ASSERT_EQ(previews.docs.size(), 7);
    EXPECT_EQ(count(previews.docs[5].texts, "九年级3 班考场信息"), 1);
    EXPECT_EQ(count(previews.docs[6].texts, "九年级语文登分册"), 1);
    for (int i : {5, 6})
        for (const QString &t : previews.docs[i].texts)
            EXPECT_FALSE(t.contains("某某学校")) << t.toStdString();
    gs().SchoolName = QStringLiteral("一中");
    // The two documents of this check are dropped, so the next preview is the sixth.
    previews.docs.resize(5);

    // 打印/预览: the grid as it is, with this window's words.
    p.clear();
    p.no();
    w->Commandprintpreview->click();
    // 打印/预览 gives a warning before its title question. Answering 否 prints the grid without a
    // title.
    ASSERT_EQ(p.kinds(), (QStringList{"warn", "ask"}));
    EXPECT_TRUE(p.boxes[1].text.startsWith("您即将打印的是一个考场考号信息表。想要给打印的表添上一个标题吗？\n如：一中九年级考场考号信息表"))
        << p.boxes[1].text.toStdString();
    ASSERT_EQ(previews.docs.size(), 6);
    // The grid still shows the room table, so the preview holds all seven numbers.
    EXPECT_EQ(count(previews.docs[5].texts, "2019000"), 7);
    setConfirmExit(w.get(), false);
}

TEST(ExamWindow, DocumentsWithNothingToPrintSaySoInsteadOfAnEmptyPreview)
{
    ExamYear y;
    ScriptedPrompter p;
    Previews previews;
    auto w = openExamWindow();
    generateByNumber(*w);

    // Class 5 has no student.
    p.clear();
    // No student is in class 5, so the room list refuses to print.
    w->Combobj->setCurrentText("5");
    w->Command8->click();
    EXPECT_EQ(p.texts(), QStringList{"考场考号信息 里没有5班的学生，没有可以打印的内容！"});

    // No course: no mark sheet.
    y.db->exec(QStringLiteral("delete from kcinfo"));
    p.clear();
    w->Commandprintdfc->click();
    EXPECT_EQ(p.texts(), QStringList{"还没有设置任何课程，没有可以打印的登分册！"});

    // Both tables without a student.
    y.db->exec(QStringLiteral("delete from %1").arg(quoteName("考场考号信息")));
    y.db->exec(QStringLiteral("delete from %1").arg(quoteName("登分册")));
    // One course is added back, so the mark-sheet print reaches its empty-table check instead of
    // the no-course one.
    y.db->exec(QStringLiteral("insert into kcinfo values('语文',100,60,80,30)"));
    p.clear();
    w->Combobj->setCurrentText("全部");
    w->Command2->click();
    w->Command9->click();
    w->Command8->click();
    w->Commandprintdfc->click();
    const QString noRows = QStringLiteral("考场考号信息 里没有任何学生，没有可以打印的内容！");
    EXPECT_EQ(p.texts(), (QStringList{noRows, noRows, noRows, "登分册 里没有任何学生，没有可以打印的内容！"}));
    // Every refusal is a plain notice, and no preview is opened.
    EXPECT_EQ(p.kinds(), (QStringList{"notice", "notice", "notice", "notice"}));
    EXPECT_TRUE(previews.docs.isEmpty());
    setConfirmExit(w.get(), false);
}

TEST(ExamWindow, ExportOfTheView)
{
    ExamYear y;
    ScriptedPrompter p;
    auto w = openExamWindow();
    generateByNumber(*w);
    p.clear();
    const QString file = y.fx.file("rooms.xls");
    // The scripted answer gives the save dialog the file path.
    p.text(file);
    w->Commandexcel->click();
    EXPECT_TRUE(QFileInfo::exists(file));
    ASSERT_FALSE(p.boxes.isEmpty());
    // The last box reports the export of the room table on view.
    EXPECT_TRUE(p.last().text.startsWith("考场考号信息表，已经成功导出为一个EXCEL文件！")) << p.last().text.toStdString();
    setConfirmExit(w.get(), false);
}

TEST(ExamWindow, TheNextDatabaseIsMadeOnceAndOpensFromTheStartWindow)
{
    ExamYear y;
    ScriptedPrompter p;
    auto w = openExamWindow();
    generateByNumber(*w);
    p.clear();

    // Cancelled: nothing made, nothing said.
    p.cancel();
    w->Command4->click();
    // Cancelling the save dialog ends the command with no further box.
    EXPECT_EQ(p.kinds(), QStringList{"save"});
    EXPECT_EQ(p.lastTitle, "新建一个成绩单数据库，请为它命个名吧。");
    EXPECT_EQ(p.lastFilter, "所有文件(all files)|*.*|成绩单文件(*.mdb)|*.mdb");
    // Filter index 2 selects the *.mdb entry, the second pair of the filter string.
    EXPECT_EQ(p.lastIndex, 2);
    EXPECT_EQ(p.lastExt, ".mdb");

    const QString next = y.fx.file("next.mdb");
    p.clear();
    p.text(next);
    w->Command4->click();
    ASSERT_EQ(p.boxes.size(), 2);
    EXPECT_EQ(p.boxes[1].kind, "info");
    EXPECT_EQ(p.boxes[1].title, Tip);
    EXPECT_TRUE(p.boxes[1].text.startsWith("你为下次考试新建的数据文件已经成功完成！")) << p.boxes[1].text.toStdString();
    EXPECT_TRUE(p.boxes[1].text.contains(QDir::toNativeSeparators(QFileInfo(next).absoluteFilePath())));
    // The new file is a plain SQLite database.
    EXPECT_TRUE(plainSqliteHeader(next));

    // Chosen again: the file is there and stays as it is.
    const QByteArray made = fileBytes(next);
    p.clear();
    p.text(next);
    w->Command4->click();
    ASSERT_EQ(p.boxes.size(), 2);
    EXPECT_EQ(p.boxes[1].kind, "warn");
    EXPECT_EQ(p.boxes[1].text, "你新建的文件已经存在，请更换一个新的！");
    EXPECT_EQ(fileBytes(next), made);
    setConfirmExit(w.get(), false);
    // The window is destroyed before the new file is opened on its own.
    w.reset();

    // 打开原有数据 takes it like any grade database.
    p.clear();
    p.no();
    // Opening the new file asks one question, answered no, and succeeds.
    EXPECT_TRUE(openExistingGradeDatabase(next, nullptr));
    EXPECT_EQ(p.kinds(), QStringList{"ask"}) << p.texts().join('|').toStdString();
    auto opened = Database::open(next);
    // The new file's xscj has the mark sheet's columns, 考号 first, with the students in seat order.
    EXPECT_EQ(opened->columnNames("xscj"), (QStringList{"考号", "学号", "姓名", "班级", "语文", "数学", "总分"}));
    EXPECT_EQ(tableColumn(*opened, "xscj", "学号"), (QStringList{"10", "2", "3", "4", "5", "6", "7"}));
}

TEST(ExamWindow, ReachedFromTheMainAndAnalysisWindowsAndLeftByItsCommands)
{
    ExamYear y;
    ScriptedPrompter p;
    // Each window kind is registered with a factory, so the flow can create it when asked.
    registerWindow(Win::ExamPrep, [] { return new Frmxyc; });
    registerWindow(Win::Main, [] { return new Frmmain; });
    registerWindow(Win::Analysis, [] { return new Frmcjfx; });

    auto *main = showWindow(Win::Main);
    ASSERT_NE(main, nullptr);
    auto *command5 = main->findChild<QPushButton *>("Command5");
    ASSERT_NE(command5, nullptr);
    ASSERT_TRUE(command5->isEnabled());
    // Command5 of the main window opens the exam window.
    command5->click();
    QApplication::processEvents();
    auto *exam = qobject_cast<Frmxyc *>(qv::openWindow(Win::ExamPrep));
    ASSERT_NE(exam, nullptr);
    EXPECT_TRUE(exam->isVisible());

    // 回到 录入页, then the main window's menu item 准备下一次考试.
    exam->Command11->click();
    QApplication::processEvents();
    // 回到 录入页 closes the exam window and opens the main one.
    EXPECT_EQ(qv::openWindow(Win::ExamPrep), nullptr);
    auto *back = qobject_cast<QMainWindow *>(qv::openWindow(Win::Main));
    ASSERT_NE(back, nullptr);
    QAction *item = nullptr;
    for (QAction *menu : back->menuBar()->actions())
        for (QAction *a : menu->menu()->actions())
            if (a->text() == "准备下一次考试")
                item = a;
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    p.clear();
    // The menu item opens the exam window and closes the main window.
    item->trigger();
    QApplication::processEvents();
    exam = qobject_cast<Frmxyc *>(qv::openWindow(Win::ExamPrep));
    ASSERT_NE(exam, nullptr);
    EXPECT_TRUE(exam->isVisible());
    EXPECT_EQ(qv::openWindow(Win::Main), nullptr);

    // 回到 开始页: the start window, without the exit question.
    QWidget *start = nullptr;
    // The start window is a plain widget kept through the captured pointer, so the test can check
    // it is the one shown and delete it afterwards.
    registerWindow(Win::Start, [&start] { return start = new QWidget; });
    p.clear();
    exam->Command12->click();
    QApplication::processEvents();
    // Leaving for the start window asks nothing.
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(qv::openWindow(Win::Start), start);
    EXPECT_TRUE(start->isVisible());
    EXPECT_EQ(qv::openWindow(Win::ExamPrep), nullptr);
    delete start;

    // The analysis window's 准备下一次考试.
    auto *analysis = showWindow(Win::Analysis);
    ASSERT_NE(analysis, nullptr);
    QApplication::processEvents();
    auto *command2 = analysis->findChild<QPushButton *>("Command2");
    ASSERT_NE(command2, nullptr);
    ASSERT_TRUE(command2->isEnabled());
    // The analysis window's Command2 opens the exam window as well.
    command2->click();
    QApplication::processEvents();
    exam = qobject_cast<Frmxyc *>(qv::openWindow(Win::ExamPrep));
    ASSERT_NE(exam, nullptr);

    // 退出 asks; No keeps the window.
    p.clear();
    p.no();
    exam->Command13->click();
    ASSERT_EQ(p.kinds(), QStringList{"ask"});
    // Answering 否 to the exit question keeps the window. The loop after it closes every window
    // without asking.
    EXPECT_TRUE(exam->isVisible());
    for (Win w : {Win::Main, Win::Analysis, Win::ExamPrep})
        closeWithoutQuestion(w);
}
