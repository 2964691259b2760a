// The 等级赋分 settings window: opens on the default levels, refuses levels
// that cannot be used with a clear message and stores nothing then, stores
// levels that can.
#include "analysis/level_scores.h"
#include "settings/frmfzsz.h"
#include "state/database.h"
#include "support/fixtures.h"
#include "support/scripted_prompter.h"

#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

TEST(LevelSettingsWindow, RefusesSharesNotAddingUpAndStoresCorrectedLevels)
{
    Fixture fx;
    auto db = fx.gradeDb("g.mdb", {{"化学"}});
    ScriptedPrompter p;
    Frmfzsz w;
    EXPECT_TRUE(p.boxes.isEmpty());
    ASSERT_EQ(w.Gridfz->rowCount(), 5);
    EXPECT_EQ(w.Gridfz->item(0, 0)->text(), "A");
    EXPECT_EQ(w.Gridfz->item(3, 1)->text(), "13");
    EXPECT_EQ(w.Gridfz->item(4, 3)->text(), "30");

    w.Gridfz->item(4, 1)->setText("1");  // shares now add up to 99
    w.Cmdsave->click();
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_EQ(p.boxes[0].kind, "warn");
    EXPECT_EQ(p.boxes[0].text, "各等级的比例加起来是99%，不是100%。请改正后再保存。\n\n设置没有保存。");
    EXPECT_FALSE(db->tableExists(tbl::fzinfo));

    // Two levels that overlap, then corrected.
    p.clear();
    w.Cmddefault->click();
    w.Gridfz->item(1, 2)->setText("90");
    EXPECT_FALSE(w.save());
    ASSERT_EQ(p.boxes.size(), 1);
    EXPECT_TRUE(p.boxes[0].text.contains("重叠")) << p.boxes[0].text.toStdString();
    p.clear();
    w.Gridfz->item(1, 2)->setText("85");
    w.Gridfz->setCurrentCell(4, 0);
    w.Cmddel->click();
    w.Gridfz->item(3, 1)->setText("15");
    EXPECT_TRUE(w.save());
    EXPECT_EQ(p.texts(), QStringList{"等级赋分设置已经保存。"});
    const QVector<levels::LevelRule> stored = levels::readRules(*db);
    ASSERT_EQ(stored.size(), 4);
    EXPECT_EQ(stored[3].share, "15");
    // Saved: closing asks nothing.
    p.clear();
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(p.boxes.isEmpty());
}
