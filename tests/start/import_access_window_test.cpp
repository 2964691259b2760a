// 新建：从ACCESS文件导入 with a legacy Access file (written by our own Jet 4 writer).
#include "start/frmks.h"
#include "state/database.h"
#include "state/global_state.h"
#include "state/schema.h"
#include "ui/window_flow.h"
#include "support/fixtures.h"
#include "support/jet_writer.h"
#include "support/scripted_prompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace qv;
using test::JetColumn;
using test::JetTable;

// A legacy file is read without a password prompt; a table it lacks is told
// and leaves no file; the right one hands over with 考号 as a candidate.
TEST(ImportWindow, LegacyAccessFileNeedsNoPassword)
{
    resetWindowFlow();
    int shown = 0;
    registerWindow(Win::CourseSettings, [&shown] {
        ++shown;
        return new QWidget;
    });
    test::ScriptedPrompter p;
    test::Fixture fx;
    JetTable t{QStringLiteral("学生"),
               {{"学号", JetColumn::Text, 20}, {"姓名", JetColumn::Text, 10}, {"考号", JetColumn::Text, 10},
                {"班级", JetColumn::Integer}, {"语文", JetColumn::Double}},
               {{"2024001", "张三", "0101", 3, 88.0}}};
    const QString source = fx.file(QStringLiteral("旧.mdb"));
    ASSERT_TRUE(test::writeJet4(source, {t}));
    const QString target = fx.file(QStringLiteral("new.mdb"));
    gs().reset();
    Frmks w;

    p.text(source).text(QStringLiteral("成绩")).text(target);
    w.Commandcscdr->click();
    EXPECT_EQ(p.kinds(), (QStringList{"open", "choose", "save", "notice"}));
    EXPECT_EQ(p.lastItems, QStringList{"学生"});
    EXPECT_EQ(p.last().title, "导入失败");
    EXPECT_EQ(p.last().text, "所选Access文件中没有表 “成绩”，请用Access打开刚才的Access文件，确定这表名是不是填错了？"
                             "然后重新导入！");
    EXPECT_FALSE(QFileInfo::exists(target));

    p.clear();
    p.text(source).text(QStringLiteral("学生")).text(target);
    w.Commandcscdr->click();
    EXPECT_EQ(p.kinds(), (QStringList{"open", "choose", "save", "warn"}));
    EXPECT_EQ(p.last().text, QStringLiteral("新建的数据文件已经完成,但你还必须完成后续的设置！刚新建的文件在： ") +
                                 QDir::toNativeSeparators(target));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(gs().ImportColumns[3], "考号");
    EXPECT_EQ(gs().ImportColumns[5], "语文");
    EXPECT_TRUE(gs().ImportColumns[1].isEmpty());
    auto db = Database::open(target);
    EXPECT_EQ(db->rowCount(tbl::TestTable), 1);

    // The same file cut short is told right after it is chosen, before a
    // table or a new file is asked for.
    const QString cut = fx.file(QStringLiteral("cut.mdb"));
    ASSERT_TRUE(QFile::copy(source, cut));
    ASSERT_TRUE(QFile::resize(cut, 2048));
    p.clear();
    p.text(cut);
    w.Commandcscdr->click();
    EXPECT_EQ(p.kinds(), (QStringList{"open", "warn"}));
    EXPECT_EQ(p.last().title, "导入失败");
    EXPECT_EQ(shown, 1);
    resetWindowFlow();
}
