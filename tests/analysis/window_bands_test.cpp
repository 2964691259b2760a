// The score band settings frame of the analysis window: opening it, the
// grid, and the commands 新加入, 修改, 删除, 清空右表设置 and 复位自动设置 with
// their questions, messages and refusals.
#include "window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

// The sentence that several refusals append, telling how to edit the grid directly once its lock
// is removed.
const QString Unlock = QStringLiteral("当然，如果想要修改，就请把表下面的“锁定上表”的勾去掉，然后直接在表中修改。");

// A graded year, not prepared, with the analysis window open and its band frame shown; the
// prompter is cleared, so each test starts with no recorded boxes.
struct BandWindow : GradedYear {
    ScriptedPrompter p;
    std::unique_ptr<Frmcjfx> w;

    BandWindow()
    {
        w = std::make_unique<Frmcjfx>();
        // A click on the 设置 label is what opens the band frame here.
        QTest::mouseClick(w->Labelfsdsz, Qt::LeftButton);
        p.clear();
    }

    // Puts a band number, course and bounds into the frame's inputs; the course goes in through
    // the edit text, not by choosing an index.
    void fill(const QString &band, const QString &course, const QString &lo, const QString &hi)
    {
        w->Textqj->setText(band);
        w->Combo3->setEditText(course);
        w->Textmin->setText(lo);
        w->Textmax->setText(hi);
    }

    // 最小 >= and 最大 < of a band, "" when it is not there.
    QString band(const QString &number, const QString &course)
    {
        // Looks up one band of fsdinfo by its number and course, with both bound as parameters.
        const QueryResult r = db->query("select \"最小 >=\", \"最大 <\" from fsdinfo where \"区间\"=? and \"课程\"=?",
                                        {number, course});
        // A missing band gives an empty string, which the tests compare against "".
        if (r.rows.isEmpty())
            return {};
        // For example, band 2 of 语文 gives "108-120".
        return r.rows[0][0].toString() + "-" + r.rows[0][1].toString();
    }
};

}  // namespace

TEST(AnalysisBands, OpeningShowsTheBandsAndTheGridFillsTheInputs)
{
    BandWindow b;
    EXPECT_FALSE(b.w->Framefsdfb->isHidden());
    EXPECT_TRUE(b.p.boxes.isEmpty());
    EXPECT_EQ(b.w->TDBGrid2->totalRows(), 18);  // six bands for 语文, 数学 and 总分
    // Checkjs is ticked by default, so the grid starts locked; unticking it unlocks the grid.
    EXPECT_TRUE(b.w->TDBGrid2->locked());
    b.w->Checkjs->setChecked(false);
    EXPECT_FALSE(b.w->TDBGrid2->locked());

    // Choosing a course filters the grid.
    b.w->Combo3->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which a user's pick would, so the signal is emitted
    // by hand to run the filter.
    Q_EMIT b.w->Combo3->activated(2);
    EXPECT_EQ(column(b.w->TDBGrid2, "课程"), QStringList(6, "数学"));
    b.w->Combo3->setCurrentIndex(0);
    // Index 0 is 全部, which brings back all 18 rows.
    Q_EMIT b.w->Combo3->activated(0);
    EXPECT_EQ(b.w->TDBGrid2->totalRows(), 18);

    // After a click, moving in the grid copies the band into the inputs.
    b.w->show();
    // The window has to be on screen so the view has cell geometry for visualRect and the click.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(b.w.get()));
    QTableView *view = b.w->TDBGrid2->view();
    // Row 1 of the unfiltered grid is band 2 of 语文, which is 108 to 120.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(b.w->TDBGrid2->model()->index(1, 0)).center());
    EXPECT_EQ(b.w->Textqj->text(), "2");
    EXPECT_EQ(b.w->Combo3->currentText(), "语文");
    EXPECT_EQ(b.w->Textmin->text(), "108");
    EXPECT_EQ(b.w->Textmax->text(), "120");

    // Command10 closes the band frame.
    b.w->Command10->click();
    EXPECT_TRUE(b.w->Framefsdfb->isHidden());
    // Turned off before the shown window is destroyed at the end of the test.
    setConfirmExit(b.w.get(), false);
}

TEST(AnalysisBands, MissingSettingsTableIsReportedAndCreated)
{
    GradedYear y;
    // Without fsdinfo, opening the frame warns once and creates the table empty, so reset can fill
    // it later.
    y.db->dropTable("fsdinfo");
    ScriptedPrompter p;
    Frmcjfx w;
    p.clear();
    w.openBandFrame();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].kind, "warn");
    EXPECT_EQ(p.boxes[0].title, "操作提示");
    EXPECT_EQ(p.boxes[0].text, "您的数据库中并不存在“分数段分布设置表”。你可以通过“复位自动设置”功能帮你完成。");
    EXPECT_TRUE(y.db->tableExists("fsdinfo"));
    EXPECT_EQ(y.db->rowCount("fsdinfo"), 0);
}

TEST(AnalysisBands, BadInputsAreRefusedAndNothingChanges)
{
    // Each case gives a command, the four inputs and the single warning that command must raise.
    const struct {
        const char *command;  // add, modify, delete
        QString band, course, lo, hi;
        QString message;
    } cases[] = {
        {"add", "", "语文", "90", "100", "区间号为空，如何添加！？" + Unlock + "或为它编个没有重复的区间号，再行添加。"},
        {"add", "7", "全部", "90", "100", "课程选择错误，如何添加！？" + Unlock + "或为它编个没有重复的区间号，再行添加。"},
        {"add", "31", "语文", "90", "100", "分数段区间“31”不对，如何添加！？区间号只能是0到30之间的整数。"},
        {"add", "2.5", "语文", "90", "100", "分数段区间“2.5”不对，如何添加！？区间号只能是0到30之间的整数。"},
        {"add", "7", "语文", "九十", "100",
         "分数段的最小值“九十”不是一个数，如何添加！？请在“分 =< 设定分数 <”左边的框中填入一个数。"},
        {"add", "7", "语文", "90", "",
         "分数段的最大值还没有填写，如何添加！？请在“分 =< 设定分数 <”右边的框中填入一个数。"},
        {"add", "7", "语文", "100", "90",
         "分数段的最小值（100）大于最大值（90），如何添加！？请重新填写。最小值等于最大值时，统计的是正好等于这个分数的人数。"},
        {"modify", "", "语文", "90", "100", "区间号为空，如何修改！？" + Unlock},
        {"modify", "2", "全部", "90", "100", "课程选择错误，如何修改！？" + Unlock},
        {"modify", "2", "语文", "100分", "120",
         "分数段的最小值“100分”不是一个数，如何修改！？请在“分 =< 设定分数 <”左边的框中填入一个数。"},
        {"modify", "2", "语文", "110", "100.5",
         "分数段的最小值（110）大于最大值（100.5），如何修改！？请重新填写。最小值等于最大值时，统计的是正好等于这个分数的人数。"},
        {"delete", "", "语文", "", "", "区间号为空，如何删除！？" + Unlock},
        {"delete", "2", "全部", "", "", "课程选择错误，如何删除！？" + Unlock},
    };
    BandWindow b;
    // Every refusal must raise exactly one 警告 and leave fsdinfo untouched: still 18 rows, with
    // band 2 of 语文 still 108-120.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.band.toStdString() + " " + c.lo.toStdString());
        b.p.clear();
        b.fill(c.band, c.course, c.lo, c.hi);
        // Command3 adds, Command6 modifies and Command9 deletes.
        if (QLatin1String(c.command) == QLatin1String("add"))
            b.w->Command3->click();
        else if (QLatin1String(c.command) == QLatin1String("modify"))
            b.w->Command6->click();
        else
            b.w->Command9->click();
        ASSERT_EQ(b.p.boxes.size(), 1);
        EXPECT_EQ(b.p.boxes[0].kind, "warn");
        EXPECT_EQ(b.p.boxes[0].title, "警告");
        EXPECT_EQ(b.p.boxes[0].text, c.message);
        EXPECT_EQ(b.db->rowCount("fsdinfo"), 18);
        EXPECT_EQ(b.band("2", "语文"), "108-120");
    }
}

TEST(AnalysisBands, AddModifyDeleteWithTheirQuestions)
{
    BandWindow b;
    const QString ask = "操作询问";

    // 新加入: No adds nothing; Yes adds; a second time it exists.
    b.fill(" 7 ", "语文", "90", "90");
    // The first question is answered No, so nothing is added.
    b.p.no();
    b.w->Command3->click();
    EXPECT_EQ(b.band("7", "语文"), "");
    // Two Yes answers: the first click asks and adds; the second click asks again and then
    // refuses, because the band now exists.
    b.p.yes().yes();
    b.w->Command3->click();
    b.w->Command3->click();
    // The number typed as " 7 " is stored as 7, and a minimum equal to the maximum is accepted.
    EXPECT_EQ(b.band("7", "语文"), "90-90");
    EXPECT_EQ(b.w->TDBGrid2->totalRows(), 19);
    // The five boxes are: question (No), question (Yes), success, question (Yes), already exists.
    ASSERT_EQ(b.p.boxes.size(), 5);
    EXPECT_EQ(b.p.boxes[0].title, ask);
    EXPECT_EQ(b.p.boxes[0].text, "您即将要添加的是：分数段设置表中，区间为7语文的数据记录！");
    EXPECT_EQ(b.p.boxes[2].kind, "warn");
    EXPECT_EQ(b.p.boxes[2].title, "提示");
    EXPECT_EQ(b.p.boxes[2].text, "区间为7语文的数据成功添加！");
    EXPECT_EQ(b.p.boxes[4].title, "警告");
    EXPECT_EQ(b.p.boxes[4].text, "这个数据设置已经存在，如何添加！？当然，如果是要修改这个，就请你按“修改”键吧。 \n"
                                 "或者把表下面的“锁定上表”的勾去掉，然后直接在表中改。");

    // 修改
    b.p.clear();
    b.fill("7", "语文", "85.5", "95");
    b.p.yes();
    b.w->Command6->click();
    EXPECT_EQ(b.band("7", "语文"), "85.5-95");
    // Band 8 does not exist: modify still asks first, and only then says the band is not there.
    b.fill("8", "语文", "1", "2");
    b.p.yes();
    b.w->Command6->click();
    EXPECT_EQ(b.band("8", "语文"), "");
    EXPECT_EQ(b.p.texts(), (QStringList{"您即将要修改的是：分数段设置表中，区间为7语文的数据记录！", "区间为7语文的数据成功修改！",
                                        "您即将要修改的是：分数段设置表中，区间为8语文的数据记录！",
                                        "这个数据不存在，如何修改！？ \n也可把表下面的“锁定上表”的勾去掉，然后直接在表中改。"}));
    EXPECT_EQ(b.p.boxes[1].title, "提示");

    // 删除: also "succeeds" for a band that is not there.
    b.p.clear();
    b.fill("7", "语文", "", "");
    // The first delete is declined and the second goes through, so both questions are recorded.
    b.p.no().yes();
    b.w->Command9->click();
    EXPECT_EQ(b.band("7", "语文"), "85.5-95");
    b.w->Command9->click();
    EXPECT_EQ(b.band("7", "语文"), "");
    // Band 9 of 数学 does not exist, yet delete reports success.
    b.fill("9", "数学", "", "");
    b.p.yes();
    b.w->Command9->click();
    EXPECT_EQ(b.p.texts(), (QStringList{"您即将要删除的是：分数段设置表中，区间为7语文的数据记录！",
                                        "您即将要删除的是：分数段设置表中，区间为7语文的数据记录！", "区间为7语文的数据成功删除！",
                                        "您即将要删除的是：分数段设置表中，区间为9数学的数据记录！", "区间为9数学的数据成功删除！"}));
    // Back to 18 rows, after one band was added and then deleted.
    EXPECT_EQ(b.w->TDBGrid2->totalRows(), 18);
}

TEST(AnalysisBands, ClearAllThenResetRestoresTheDefaults)
{
    BandWindow b;
    // Clearing asks nothing and empties both the table and the grid.
    b.w->Commanddelall->click();
    EXPECT_TRUE(b.p.boxes.isEmpty());
    EXPECT_EQ(b.db->rowCount("fsdinfo"), 0);
    EXPECT_EQ(b.w->TDBGrid2->totalRows(), 0);

    b.w->Commandreset->click();
    EXPECT_EQ(b.db->rowCount("fsdinfo"), 18);
    EXPECT_EQ(b.w->TDBGrid2->totalRows(), 18);
    // Band 1 of 总分 has equal bounds, so it counts the students at exactly 220.
    EXPECT_EQ(b.band("1", "总分"), "220-220");
    EXPECT_EQ(b.band("6", "语文"), "60-72");
    ASSERT_EQ(b.p.boxes.size(), 1);
    EXPECT_EQ(b.p.boxes[0].kind, "warn");
    EXPECT_EQ(b.p.boxes[0].title, "警告");
    EXPECT_EQ(b.p.boxes[0].text, "复位成功，分数段统计区间的数据已回复到软件的默认设置！\n"
                                 "再要修改，也可把表下面的“锁定上表”的勾去掉，然后直接在表中修改。如果不知如何修改，那就别改了，枉费了我的一番苦心。 ^O^");
}

TEST(AnalysisBands, ClearedBandsGiveNoBandRows)
{
    BandWindow b;
    // BandWindow does not prepare the year, so prepare runs here before 生成统计表.
    b.prepare();
    b.w->Commanddelall->click();
    ASSERT_EQ(b.db->rowCount("fsdinfo"), 0);
    b.w->Command1->click();
    // The statistic rows of the options are there; no band row follows them,
    // in the grade table or in a class table.
    const QStringList statistics{"科人平分", "科最高分", "及格率 %", "优生率 %"};
    EXPECT_EQ(column(b.w->TDBGrid3, "姓名"), statistics);
    // The grade table and classes 1 and 3; the statistic rows are those whose 学号 is ******, read
    // in rowid order so the row order shows.
    for (const QString table : {"级名次", "1", "3"}) {
        QStringList names;
        for (const auto &row : b.db->query(QString("select `姓名` from %1 where `学号`='******' order by rowid")
                                               .arg(quoteName(table)))
                                   .rows)
            names << row[0].toString();
        EXPECT_EQ(names, statistics) << table.toStdString();
    }
}
