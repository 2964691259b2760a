// The 等级赋分 window: the elective courses ticked at the start, the table
// 赋分 made and shown with each course's level counts, a run without a
// course refused.
#include "analysis/frmdjfz.h"
#include "analysis/level_scores.h"
#include "state/database.h"
#include "support/fixtures.h"
#include "support/scripted_prompter.h"
#include "ui/data_grid.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

TEST(LevelScoresWindow, ConvertsTheTickedCoursesAndShowsTheTable)
{
    Fixture fx;
    auto db = fx.gradeDb("g.mdb", {{"语文"}, {"化学"}, {"生物"}});
    for (int i = 0; i < 10; ++i)
        Fixture::addStudent(*db, QString::number(i + 1), QStringLiteral("学生%1").arg(i + 1), "1", {70, 90 - i, 80});
    ScriptedPrompter p;
    Frmdjfz w;
    EXPECT_TRUE(p.boxes.isEmpty());
    EXPECT_EQ(w.chosenCourses(), (QStringList{"化学", "生物"}));

    w.Listkc->item(2)->setCheckState(Qt::Unchecked);  // 生物 left as it is
    w.Cmdrun->click();
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('\n').toStdString();
    EXPECT_EQ(p.beeps, 1);
    // 10 students: A to round(1.5) = 2, B to 5, C to round(8.5) = 9, D to 10.
    EXPECT_EQ(w.Labjg->text(), "化学：A 2 人，B 3 人，C 4 人，D 1 人，E 0 人（共 10 人有成绩）");
    EXPECT_EQ(w.TDBGrid1->model()->rowCount(), 10);
    EXPECT_EQ(db->columnNames(tbl::levelScores),
              (QStringList{"学号", "姓名", "班级", "化学", "化学等级", "化学赋分", "赋分总分", "赋分级名次"}));

    for (int i = 0; i < w.Listkc->count(); ++i)
        w.Listkc->item(i)->setCheckState(Qt::Unchecked);
    w.Cmdrun->click();
    EXPECT_EQ(p.texts(), QStringList{"请至少勾选一门要赋分的课程（如：化学、生物）。"});
    EXPECT_EQ(db->rowCount(tbl::levelScores), 10);
}
