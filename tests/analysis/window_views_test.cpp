// The analysis window: its state at load, 生成统计表 through the button, the
// views of the grade, a class and a single subject, find, the highlight,
// the row counter and the way out.
#include "window_fixture.h"

#include "ui/window_behaviours.h"
#include "ui/window_flow.h"

#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// The 姓名 and 学号 columns of a grid, read through the fixture's column helper.
QStringList names(DataGrid *grid) { return column(grid, QStringLiteral("姓名")); }
QStringList numbers(DataGrid *grid) { return column(grid, QStringLiteral("学号")); }

}  // namespace

TEST(AnalysisWindow, NeverAnalysedLeavesOnlyGenerateAndNavigation)
{
    GradedYear y;
    y.prepare();
    // Records whether the window was on screen when its first message came.
    struct WatchingPrompter : ScriptedPrompter {
        QWidget *window = nullptr;
        bool shownFirst = false;
        void notice(const QString &title, const QString &text) override
        {
            shownFirst = window && window->isVisible();
            ScriptedPrompter::notice(title, text);
        }
    } p;
    Frmcjfx w;
    p.window = &w;
    // Nothing is said before the window shows, nor while it is being shown.
    EXPECT_TRUE(p.boxes.isEmpty());
    // Showing the window alone raises nothing; the notice comes only once pending events are
    // processed, and by then the window is visible.
    w.show();
    EXPECT_TRUE(p.boxes.isEmpty());
    QCoreApplication::processEvents();

    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_TRUE(p.shownFirst);
    EXPECT_EQ(p.boxes[0].kind, "notice");
    EXPECT_EQ(p.boxes[0].title, "操作提示");
    EXPECT_EQ(p.boxes[0].text, NoTablesText);
    EXPECT_EQ(w.windowTitle(), "学生成绩分析");

    // Without analysis tables, only generate, the two ways out, help and Commandjsq stay enabled.
    for (QWidget *on : {static_cast<QWidget *>(w.Command1), static_cast<QWidget *>(w.Command12),
                        static_cast<QWidget *>(w.Command11), static_cast<QWidget *>(w.Commandhelp),
                        static_cast<QWidget *>(w.Commandjsq)})
        EXPECT_TRUE(on->isEnabled()) << on->objectName().toStdString();
    // The commands that need analysis tables start disabled, and so do Command5 and the highlight
    // box.
    for (QWidget *off : {static_cast<QWidget *>(w.Commandcjzs), static_cast<QWidget *>(w.commandwzf),
                         static_cast<QWidget *>(w.Commandxdxs), static_cast<QWidget *>(w.Command8),
                         static_cast<QWidget *>(w.Command5), static_cast<QWidget *>(w.Commandmcd),
                         static_cast<QWidget *>(w.Commandexcel), static_cast<QWidget *>(w.Commandyjdc),
                         static_cast<QWidget *>(w.Commandprintpreview), static_cast<QWidget *>(w.Checktcxs),
                         static_cast<QWidget *>(w.Command2)})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();

    // The view commands say what is missing.
    p.clear();
    // The class view, the single-subject view and a find each say which table is missing; the find
    // frame is shown directly rather than through Commandfind.
    w.Command4->click();
    w.Command7->click();
    w.Framefind->show();
    w.Textxh->setText("101");
    w.Commandcha->click();
    EXPECT_EQ(p.texts(), (QStringList{NoClassTableText, "单科成绩排名表不存在，请先点击左边的“生成统计表”，然后再查看！",
                                      "分析表不存在。请确定：已经先点击过左边的“生成统计表”！"}));
}

TEST(AnalysisWindow, ControlsStartWithTheirDefaults)
{
    GradedYear y;
    ScriptedPrompter p;
    Frmcjfx w;

    // The default tick of each option box, and a check that each box is the window's child under
    // its object name.
    const struct {
        QCheckBox *box;
        bool ticked;
    } options[] = {{w.Check1, false},    {w.Check2, true},  {w.Checkndz, false},  {w.Checkzgf, true},
                   {w.Checkzdf, false},  {w.Check7, false}, {w.Check8, true},     {w.Check5, false},
                   {w.Check6, true},     {w.Checkdfrs, false}, {w.Checkdfl, false}, {w.Check9, false},
                   {w.Checkfsdfb, true}, {w.Check2bhy, false}, {w.Checktcxs, false}, {w.Checkps, true},
                   {w.Checkbj, false},   {w.Checkdk, false}, {w.Checkjs, true},   {w.Check10, true}};
    // findChild returning the same pointer shows the object name is set and is unique enough to
    // find that box.
    for (const auto &o : options) {
        EXPECT_EQ(o.box->isChecked(), o.ticked) << o.box->objectName().toStdString();
        EXPECT_EQ(w.findChild<QCheckBox *>(o.box->objectName()), o.box);
    }
    EXPECT_TRUE(w.Check3->isChecked() && !w.Check3->isEnabled());
    EXPECT_TRUE(w.Check4->isChecked() && !w.Check4->isEnabled());
    EXPECT_EQ(w.Text1->text(), "60");
    EXPECT_FALSE(w.Text1->isEnabled());
    // Ticking Check9 enables the rank input Text1.
    w.Check9->setChecked(true);
    EXPECT_TRUE(w.Text1->isEnabled());
    EXPECT_EQ(w.Textbj->text(), "100");
    EXPECT_EQ(w.Textdk->text(), "100");
    EXPECT_TRUE(w.Textbj->isEnabled());
    // Textbj starts enabled though Checkbj is unticked; only after a tick and an untick does it
    // become disabled.
    w.Checkbj->setChecked(true);
    w.Checkbj->setChecked(false);
    EXPECT_FALSE(w.Textbj->isEnabled());

    // 全部 plus classes 1 to 30 makes 31 entries, and Combo1 ends with 30 as well.
    EXPECT_EQ(w.cmbCombo1->count(), 31);
    EXPECT_EQ(w.cmbCombo1->currentText(), "全部");
    EXPECT_EQ(w.Combo1->itemText(30), "30");
    EXPECT_EQ(w.Combo2->currentText(), "语文");
    EXPECT_EQ(w.Combo2->count(), 2);
    QStringList bandCourses;
    for (int i = 0; i < w.Combo3->count(); ++i)
        bandCourses << w.Combo3->itemText(i);
    // The band course list is 全部, the courses in order, then 总分.
    EXPECT_EQ(bandCourses, (QStringList{"全部", "语文", "数学", "总分"}));
    EXPECT_TRUE(w.Framefsdfb->isHidden());
    EXPECT_TRUE(w.Framefind->isHidden());
    EXPECT_TRUE(w.Optionxh->isChecked());
    EXPECT_FALSE(w.Textxm->isEnabled());
    EXPECT_EQ(w.Labeljl->text(), "共0行");  // no analysis table to list
    // A plain label, as in the main window: nothing drawn around it.
    EXPECT_EQ(w.Labeljl->frameShape(), QFrame::NoFrame);
    // Walks up the parents of the counter label to the window and requires that none of them is a
    // group box.
    for (QWidget *up = w.Labeljl->parentWidget(); up != &w; up = up->parentWidget())
        EXPECT_EQ(qobject_cast<QGroupBox *>(up), nullptr) << up->objectName().toStdString();
    // No view has been shown, since there was no analysis table to show.
    EXPECT_TRUE(w.ViewSource.empty());
}

TEST(AnalysisWindow, BothResultGridsTakeTheWindowsWidthLess150Twips)
{
    GradedYear y;
    y.analyse();
    ScriptedPrompter p;
    Frmcjfx w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // At both widths, each result grid is the window width less 150 twips.
    for (int width : {1300, 1600}) {
        w.resize(width, 820);
        QApplication::processEvents();
        EXPECT_EQ(w.TDBGrid1->width(), w.width() - twips(150)) << width;
        EXPECT_EQ(w.TDBGrid3->width(), w.width() - twips(150)) << width;
    }
    setConfirmExit(&w, false);
}

TEST(AnalysisWindow, HoverOverTheBandLinks)
{
    GradedYear y;
    ScriptedPrompter p;
    Frmcjfx w;
    // ensurePolished applies the style before the palette is read, so the colour seen is the one
    // drawn.
    auto colour = [](QWidget *x) {
        x->ensurePolished();
        return x->palette().color(x->foregroundRole());
    };
    // Green here is (0, 128, 0), not pure green.
    const QColor red(255, 0, 0), green(0, 128, 0);
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);

    EXPECT_EQ(colour(w.Labelfsdsz), green);
    EXPECT_FALSE(w.Labelfsdsz->font().italic());
    // Over the check box its caption turns red, 设置 stays as it was.
    QApplication::sendEvent(w.Checkfsdfb, &enter);
    EXPECT_EQ(colour(w.Checkfsdfb), red);
    EXPECT_TRUE(w.Checkfsdfb->font().bold());
    EXPECT_EQ(colour(w.Labelfsdsz), green);
    QApplication::sendEvent(w.Checkfsdfb, &leave);
    // Over 设置 both turn red, and 设置 leans.
    QApplication::sendEvent(w.Labelfsdsz, &enter);
    EXPECT_EQ(colour(w.Checkfsdfb), red);
    EXPECT_EQ(colour(w.Labelfsdsz), red);
    EXPECT_TRUE(w.Labelfsdsz->font().italic());
    QApplication::sendEvent(w.Labelfsdsz, &leave);
    // On leaving the label, the check box goes back to a colour other than red.
    EXPECT_NE(colour(w.Checkfsdfb), red);
    EXPECT_EQ(colour(w.Labelfsdsz), green);
    EXPECT_FALSE(w.Labelfsdsz->font().italic());

    // The open band frame keeps them emphasised until 关 闭.
    w.openBandFrame();
    EXPECT_TRUE(w.Labelfsdsz->font().italic());
    QApplication::sendEvent(w.Labelfsdsz, &leave);
    EXPECT_EQ(colour(w.Labelfsdsz), red);
    w.Command10->click();
    EXPECT_EQ(colour(w.Labelfsdsz), green);
    EXPECT_FALSE(w.Labelfsdsz->font().italic());
}

TEST(AnalysisWindow, GenerateThroughTheButtonShowsTheGrade)
{
    GradedYear y;
    y.prepare();
    ScriptedPrompter p;
    Frmcjfx w;
    p.clear();

    // Generating through the button on a prepared year raises no message and shows the grade view.
    w.Command1->click();

    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    // Sorted by total, highest first: 220, 176, 171, 155, 54, 52.
    EXPECT_EQ(numbers(w.TDBGrid1), (QStringList{"302", "101", "201", "102", "202", "301"}));
    EXPECT_EQ(w.TDBGrid1->caption(), "全年级学生成绩分析表");
    // With the default options, four statistic rows come first, then one row for each of the six
    // default bands.
    EXPECT_EQ(names(w.TDBGrid3), (QStringList{"科人平分", "科最高分", "及格率 %", "优生率 %", "分数段1", "分数段2",
                                              "分数段3", "分数段4", "分数段5", "分数段6"}));
    // ViewSource records the grade table 级名次 and the view kind 查看统计.
    EXPECT_EQ(w.ViewSource.query.table, "级名次");
    EXPECT_EQ(w.ViewSource.kind, "查看统计");
    for (QWidget *on : {static_cast<QWidget *>(w.Commandexcel), static_cast<QWidget *>(w.Commandyjdc),
                        static_cast<QWidget *>(w.Commandprintpreview), static_cast<QWidget *>(w.Checktcxs)})
        EXPECT_TRUE(on->isEnabled()) << on->objectName().toStdString();
    // Windows that are not part of the program yet stay off.
    EXPECT_FALSE(w.Command5->isEnabled());
    // Generating also creates one table per flagged class, named by its number.
    for (int n : {1, 2, 3})
        EXPECT_TRUE(y.db->tableExists(QString::number(n)));

    // A window opened on an analysed database starts on the grade view.
    p.clear();
    // A window opened on an already analysed database shows the grade view straight away and
    // enables the export.
    Frmcjfx again;
    EXPECT_TRUE(p.boxes.isEmpty());
    EXPECT_EQ(numbers(again.TDBGrid1).size(), 6);
    EXPECT_TRUE(again.Commandexcel->isEnabled());
}

TEST(AnalysisWindow, GenerateReadsTheOptionBoxes)
{
    GradedYear y;
    y.prepare();
    ScriptedPrompter p;
    Frmcjfx w;
    // Changing these boxes changes which statistic rows 生成统计表 writes; the expected set follows
    // below.
    w.Check1->setChecked(true);
    w.Check2->setChecked(false);
    w.Check8->setChecked(false);
    w.Check6->setChecked(false);
    w.Checkzgf->setChecked(false);
    w.Check9->setChecked(true);
    // The rank typed as " 2 " is read as 2, which gives the 第2名 label in the 班级 column.
    w.Text1->setText(" 2 ");
    w.Checkfsdfb->setChecked(false);
    w.Command1->click();

    EXPECT_EQ(names(w.TDBGrid3), (QStringList{"科满分", "有效分", "有效人数", "吻合率 %"}));
    EXPECT_EQ(column(w.TDBGrid3, "班级").at(1), "第2名");
    // 语文 2nd best is 96, the 2nd best total 176.
    EXPECT_EQ(column(w.TDBGrid3, "语文").at(1), "96");
    EXPECT_EQ(column(w.TDBGrid3, "总分").at(1), "176");
}

TEST(AnalysisWindow, SkippedBandSettingsAreToldInOneMessage)
{
    GradedYear y;
    y.prepare();
    // Two band rows with invalid numbers, one not a number and one above 30; both are named in a
    // single warning, and generation still runs.
    y.db->exec("insert into fsdinfo values('abc','语文',1,2)");
    y.db->exec("insert into fsdinfo values('40','数学',1,2)");
    ScriptedPrompter p;
    Frmcjfx w;
    p.clear();
    w.Command1->click();

    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].kind, "warn");
    EXPECT_EQ(p.boxes[0].title, "操作提示");
    EXPECT_EQ(p.boxes[0].text, "分数段设置表中有以下2条设置无法统计，已经跳过，其余的分数段照常统计：\n"
                               "区间“abc”（语文）：区间号不是0～30之间的整数\n"
                               "区间“40”（数学）：区间号不是0～30之间的整数");
    // The run went through, the other bands counted.
    EXPECT_EQ(numbers(w.TDBGrid1).size(), 6);
    EXPECT_TRUE(names(w.TDBGrid3).contains("分数段6"));
}

TEST(AnalysisWindow, ClassViewsLimitsAndTheCombinedView)
{
    GradedYear y;
    y.analyse();
    ScriptedPrompter p;
    Frmcjfx w;

    // Each case sets the class, the limit and the combined box, then checks the student grid, its
    // caption and the table behind it.
    const struct {
        QString klass;
        bool limited;
        QString limit;
        bool combined;
        QStringList students;  // 学号 of the student grid (statistic rows as ******)
        QString caption;
    } cases[] = {
        {"全部", false, "", false, {"302", "101", "201", "102", "202", "301"}, "全年级学生成绩分析表"},
        {"1", false, "", false, {"101", "102"}, "1班学生成绩分析表"},
        {"2", true, "3", false, {"201"}, "2班学生成绩分析表"},        // grade rank 3, not class rank
        {"全部", true, "2", false, {"302", "101"}, "全年级学生成绩分析表"},
        {"3", true, "abc", false, {}, "3班学生成绩分析表"},
        {"全部", true, "2", true, {"302", "101"}, "全年级学生成绩分析表"},  // no statistic rows with a limit
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.klass.toStdString() + " " + c.limit.toStdString());
        // The combined box is set before the view command, so the command already knows whether to
        // merge.
        w.Check2bhy->setChecked(c.combined);
        w.cmbCombo1->setCurrentText(c.klass);
        w.Checkbj->setChecked(c.limited);
        w.Textbj->setText(c.limit);
        p.clear();
        w.Command4->click();
        EXPECT_TRUE(p.boxes.isEmpty());
        EXPECT_EQ(numbers(w.TDBGrid1), c.students);
        EXPECT_EQ(w.TDBGrid1->caption(), c.caption);
        // The grade view reads 级名次, and a class view reads the table named by its class number.
        EXPECT_EQ(w.ViewSource.query.table, c.klass == "全部" ? QString("级名次") : c.klass);
        // Not combined: the statistics grid holds only rows with ****** and has as many as the
        // table does.
        if (!c.combined) {
            // The statistics grid holds the statistic rows of the same table, and only those.
            const QStringList statistics = numbers(w.TDBGrid3);
            EXPECT_EQ(statistics.size(), y.db->scalar(QString("select count(*) from %1 where `学号`='******'")
                                                           .arg(quoteName(w.ViewSource.query.table)))
                                             ->toInt());
            EXPECT_FALSE(statistics.isEmpty());
            EXPECT_EQ(statistics, QStringList(statistics.size(), "******"));
        }
    }

    // Combined, no limit: the class's students followed by its statistic rows,
    // and the statistics grid gives its room away.
    w.Check2bhy->setChecked(true);
    // Combined without a limit: the class's two students come first, then its statistic rows.
    w.Checkbj->setChecked(false);
    w.cmbCombo1->setCurrentText("1");
    w.Command4->click();
    const QStringList rows = numbers(w.TDBGrid1);
    ASSERT_GT(rows.size(), 2);
    EXPECT_EQ(rows.mid(0, 2), (QStringList{"101", "102"}));
    EXPECT_EQ(rows.mid(2), QStringList(rows.size() - 2, "******"));
    // The statistics grid is hidden while combined; unticking shows it again and drops the
    // statistic rows from the student grid without another click.
    EXPECT_TRUE(w.TDBGrid3->isHidden());
    w.Check2bhy->setChecked(false);
    EXPECT_FALSE(w.TDBGrid3->isHidden());
    EXPECT_EQ(numbers(w.TDBGrid1), (QStringList{"101", "102"}));

    // A class without a table.
    p.clear();
    // Class 5 has no table, so the view command gives the missing-class message.
    w.cmbCombo1->setCurrentText("5");
    w.Command4->click();
    EXPECT_EQ(p.texts(), QStringList{NoClassTableText});
}

TEST(AnalysisWindow, SingleSubjectRankingWithClassAndLimit)
{
    GradedYear y;
    y.analyse();
    ScriptedPrompter p;
    Frmcjfx w;
    // 数学: 201 100, 302 100 (a tie keeps the order of xscj), 101 80, 102 60, 202 30, 301 29
    // -> ranks 1 1 3 4 5 6.
    const struct {
        QString klass;
        bool limited;
        QString limit;
        QStringList students;
        QString caption;
    } cases[] = {
        {"全部", false, "", {"201", "302", "101", "102", "202", "301"}, "全年级 数学单科成绩排名"},
        {"全部", true, "1", {"201", "302"}, "全年级 数学单科成绩排名"},
        {"1", true, "3", {"101"}, "1班 数学单科成绩排名"},
        {"3", false, "", {"302", "301"}, "3班 数学单科成绩排名"},
        {"2", true, "abc", {}, "2班 数学单科成绩排名"},
    };
    // The subject is chosen once; each case sets Combo1 and the limit, then runs Command7.
    w.Combo2->setCurrentText("数学");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.klass.toStdString() + " " + c.limit.toStdString());
        // Class 1 with limit 3 keeps 101 (rank 3, score 80) and drops 102 (rank 4); a limit that
        // is not a number keeps nobody.
        w.Combo1->setCurrentText(c.klass);
        w.Checkdk->setChecked(c.limited);
        w.Textdk->setText(c.limit);
        w.Command7->click();
        EXPECT_EQ(numbers(w.TDBGrid1), c.students);
        EXPECT_EQ(w.TDBGrid1->caption(), c.caption);
        EXPECT_EQ(w.ViewSource.kind, "单科成绩排名");
        EXPECT_EQ(w.ViewSource.course, "数学");
        // The single-subject view reads a table named after the course.
        EXPECT_EQ(w.ViewSource.query.table, "数学单科成绩排名");
        // The statistics grid shows the whole grade table.
        EXPECT_EQ(numbers(w.TDBGrid3).size(), y.db->rowCount("级名次"));
    }
    EXPECT_TRUE(p.boxes.isEmpty());
}

TEST(AnalysisWindow, FindByNumberAndByName)
{
    GradedYear y;
    // A second student numbered 201 is added before analysis, so a search for 201 finds both.
    Fixture::addStudent(*y.db, "201", "庚", "2", {50, 50});  // a number two students share
    y.analyse();
    ScriptedPrompter p;
    Frmcjfx w;
    w.Commandfind->click();
    EXPECT_FALSE(w.Framefind->isHidden());

    // The spaces around the typed number are trimmed before the search.
    w.Textxh->setText(" 201 ");
    w.Commandcha->click();
    EXPECT_EQ(names(w.TDBGrid1), (QStringList{"丙", "庚"}));

    w.Textxh->setText("999");
    // Return in the number box searches just as Commandcha does.
    QTest::keyClick(w.Textxh, Qt::Key_Return);
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].kind, "warn");
    EXPECT_EQ(p.boxes[0].text, "查无此人，请更换一个学号！");
    // After a failed search, the grid shows the whole grade table.
    EXPECT_EQ(numbers(w.TDBGrid1).size(), y.db->rowCount("级名次"));  // the whole table

    // Switching to search by name enables the name box and disables and empties the number box.
    w.Optionxm->setChecked(true);
    EXPECT_TRUE(w.Textxm->isEnabled());
    EXPECT_FALSE(w.Textxh->isEnabled());
    EXPECT_TRUE(w.Textxh->text().isEmpty());
    w.Textxm->setText("丁");
    QTest::keyClick(w.Textxm, Qt::Key_Return);
    EXPECT_EQ(numbers(w.TDBGrid1), QStringList{"202"});
    w.Textxm->setText("无名");
    w.Commandcha->click();
    EXPECT_EQ(p.last().text, "查无此人，请更换一个姓名！");

    // Commandgb closes the find frame.
    w.Commandgb->click();
    EXPECT_TRUE(w.Framefind->isHidden());
}

// Classes written "3班" or "03" are class 3 in every view; a number typed
// with leading zeros finds the student by its numeric form.
TEST(AnalysisWindow, ViewsFollowTheClassRuleAndFindTakesTheNumericForm)
{
    GradedYear y;
    // 301 is written as 3班 and 302 as " 03"; both count as class 3, ranked 302 then 301 within it.
    y.db->exec("update xscj set `班级`='3班' where `学号`='301'");
    y.db->exec("update xscj set `班级`=' 03' where `学号`='302'");
    y.analyse();
    ScriptedPrompter p;
    Frmcjfx w;
    w.cmbCombo1->setCurrentText("3");
    w.Command4->click();
    EXPECT_EQ(numbers(w.TDBGrid1), (QStringList{"302", "301"}));
    EXPECT_EQ(column(w.TDBGrid1, "班名次"), (QStringList{"1", "2"}));

    w.Combo2->setCurrentText("数学");
    w.Combo1->setCurrentText("3");
    w.Command7->click();
    EXPECT_EQ(numbers(w.TDBGrid1), (QStringList{"302", "301"}));
    EXPECT_EQ(w.TDBGrid1->caption(), "3班 数学单科成绩排名");

    w.Commandfind->click();
    // "0101" is matched by its numeric form and finds student 101, with no message.
    w.Textxh->setText("0101");
    w.Commandcha->click();
    EXPECT_EQ(names(w.TDBGrid1), QStringList{"甲"});
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
}

TEST(AnalysisWindow, HighlightColoursScoresByTheMarks)
{
    GradedYear y;
    y.analyse();
    ScriptedPrompter p;
    Frmcjfx w;
    w.Checktcxs->setChecked(true);

    SqlTableModel *m = w.TDBGrid1->model();
    const int yw = m->columnIndex("语文");
    const int zf = m->columnIndex("总分");
    // Names the foreground colour of a cell: blue, red or green, or else the colour's hex name;
    // "(thin)" is added when the font is not bold, and "black" means no colour was set.
    auto colour = [&](const QString &xh, int col) -> QString {
        const int r = numbers(w.TDBGrid1).indexOf(xh);
        const QVariant fg = m->data(m->index(r, col), Qt::ForegroundRole);
        const QVariant font = m->data(m->index(r, col), Qt::FontRole);
        if (!fg.isValid())
            return font.isValid() && font.value<QFont>().bold() ? "bold?" : "black";
        const QColor c = fg.value<QBrush>().color();
        const bool bold = font.value<QFont>().bold();
        const QString name = c == QColor(0, 0, 255) ? "blue" : c == QColor(255, 0, 0) ? "red"
                             : c == QColor(0, 255, 0) ? "green" : c.name();
        return bold ? name : name + "(thin)";
    };
    // 语文 marks 72 / 96 / 24; totals against 132 / 176 / 54.
    const struct {
        QString xh;
        int col;
        QString expected;
    } cases[] = {
        {"101", yw, "green"}, {"102", yw, "black"}, {"201", yw, "red"},   {"202", yw, "red"},
        {"301", yw, "blue"},  {"302", yw, "green"}, {"101", zf, "green"}, {"102", zf, "black"},
        {"202", zf, "red"},   {"301", zf, "blue"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(colour(c.xh, c.col), c.expected) << c.xh.toStdString() << " column " << c.col;
    // 学号 and 姓名 are never coloured.
    EXPECT_FALSE(m->data(m->index(0, m->columnIndex("学号")), Qt::ForegroundRole).isValid());

    // A view change unticks it and the colours go.
    w.Command4->click();
    // A view change unticks the highlight, and the colours are removed.
    EXPECT_FALSE(w.Checktcxs->isChecked());
    EXPECT_FALSE(m->data(m->index(numbers(w.TDBGrid1).indexOf("301"), yw), Qt::ForegroundRole).isValid());

    // In the combined view the statistic rows stay uncoloured.
    w.Check2bhy->setChecked(true);
    w.Checktcxs->setChecked(true);
    // In the combined view, colouring stops after the six student rows; from row 6 on are the
    // statistic rows.
    EXPECT_EQ(w.highlightEnd(), 6);
    const QStringList rows = numbers(w.TDBGrid1);
    ASSERT_GT(rows.size(), 6);
    // Row 5 is 301, whose 语文 of 23 is blue.
    EXPECT_TRUE(m->data(m->index(5, yw), Qt::ForegroundRole).isValid());  // 301, blue
    for (int r = 6; r < rows.size(); ++r)
        EXPECT_FALSE(m->data(m->index(r, yw), Qt::ForegroundRole).isValid()) << r;
    w.Checktcxs->setChecked(false);
    EXPECT_FALSE(m->data(m->index(5, yw), Qt::ForegroundRole).isValid());

    // A single-subject view colours its one course.
    w.Check2bhy->setChecked(false);
    w.Combo2->setCurrentText("数学");
    w.Command7->click();
    w.Checktcxs->setChecked(true);
    const int sx = m->columnIndex("数学");
    // In the 数学 ranking, row 5 is 301, whose 29 is below that course's low mark of 30, so it is
    // blue.
    EXPECT_EQ(m->data(m->index(5, sx), Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 0, 255));  // 29 < 30
    EXPECT_TRUE(p.boxes.isEmpty());
}

TEST(AnalysisWindow, RowCounterFollowsAClickInTheStudentGrid)
{
    GradedYear y;
    y.analyse();
    ScriptedPrompter p;
    Frmcjfx w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTableView *view = w.TDBGrid1->view();
    // The counter follows a move of the program too.
    w.TDBGrid1->setCurrentRow(3);
    // The counter shows rows from 1, so current row 3 reads as 第4行.
    EXPECT_EQ(w.Labeljl->text(), "共6行，第4行");
    const QRect cell = view->visualRect(w.TDBGrid1->model()->index(2, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(w.Labeljl->text(), "共6行，第3行");
    // A click in the student grid moves the counter but leaves GridClicked false.
    EXPECT_FALSE(w.GridClicked);
    setConfirmExit(&w, false);
}

TEST(AnalysisWindow, ExitQuestionAndHandOverToTheMainWindow)
{
    GradedYear y;
    y.analyse();
    ScriptedPrompter p;
    {
        Frmcjfx w;
        w.show();
        // No to the exit question refuses the close, and the window stays visible.
        p.no();
        EXPECT_FALSE(w.close());
        EXPECT_TRUE(w.isVisible());
        ASSERT_EQ(p.boxes.size(), 1);
        EXPECT_EQ(p.boxes[0].kind, "ask");
        EXPECT_EQ(p.boxes[0].title, "操作提示");
        EXPECT_EQ(p.boxes[0].text, "您现在确实要完全退出“Qorvane”程序吗？\n"
                                   "如果不是，就按“否”。如果是要切换页面，就选择“回到 X X 页面”功能。");
        p.yes();
        // With Yes queued, Command11 gets past the same question and the window hides.
        w.Command11->click();
        EXPECT_FALSE(w.isVisible());
    }

    p.clear();
    // The window registry is reset, so the factory registered next is the one the return to the
    // main window uses.
    resetWindowFlow();
    QWidget *main = nullptr;
    registerWindow(Win::Main, [&main] { return main = new QWidget; });
    Frmcjfx w;
    w.show();
    // Going back to the main window asks nothing, hides this window and opens the main window
    // through the registered factory.
    w.Command12->click();
    EXPECT_TRUE(p.boxes.isEmpty());
    EXPECT_FALSE(w.isVisible());
    ASSERT_NE(main, nullptr);
    // openWindow gives back the same main window that was already created, not a new one.
    EXPECT_EQ(openWindow(Win::Main), main);
    // The main window is deleted and the registry reset, so no later test sees this one.
    delete main;
    resetWindowFlow();
}
