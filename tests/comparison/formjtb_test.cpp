// The 进退步 window as a teacher drives it: opened beside the analysis
// window, the earlier file chosen, the table made, one class viewed by most
// progress, exported, printed and closed.
#include "analysis/frmcjfx.h"
#include "comparison/formjtb.h"
#include "comparison/progress.h"
#include "analysis/window_fixture.h"
#include "output/page_writer.h"
#include "ui/page_writer_qt.h"
#include "output/sheet_reader.h"
#include "ui/grid_print.h"
#include "ui/window_flow.h"
#include "year_support.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace qv;
using namespace qv::test;

TEST(ProgressWindow, BesideTheAnalysisWindowMakesViewsExportsAndPrintsTheTable)
{
    Fixture fx;
    const ProgressYears y = makeProgressYears(fx);  // the current database is now.mdb
    ScriptedPrompter p;
    QVector<QStringList> docs;
    setPreviewHook([&](const RecordingPageWriter &doc, const QString &) {
        docs << doc.texts();
        return PreviewOutcome::Closed;
    });
    resetWindowFlow();
    registerWindow(Win::Progress, [] { return new Formjtb; });
    Frmcjfx a;
    a.show();
    ASSERT_TRUE(a.Commandjtb->isEnabled());
    a.Commandjtb->click();
    EXPECT_TRUE(a.isVisible());
    auto *w = qobject_cast<Formjtb *>(openWindow(Win::Progress));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "学生成绩进退步");
    EXPECT_EQ(w->Labelbc->text(), "本次成绩：" + QDir::toNativeSeparators(y.now));
    EXPECT_EQ(w->Combobj->count(), 31);
    EXPECT_TRUE(w->TDBGrid1->caption().isEmpty());
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();

    // No earlier file yet; then one chosen in the open dialog.
    w->Command1->click();
    EXPECT_EQ(p.texts(), QStringList{"请先按“文件路径”，选择上次考试的成绩数据库文件，再“生成进退步表”！"});
    p.clear();
    p.text(y.before);
    w->Commandpath->click();
    EXPECT_EQ(w->Textpath->text(), QDir::toNativeSeparators(y.before));
    EXPECT_EQ(p.lastFilter, "所有文件(all files)|*.*|成绩单文件(*.mdb)|*.mdb");

    p.clear();
    w->Command1->click();
    ASSERT_EQ(p.kinds(), QStringList{"info"}) << p.texts().join('|').toStdString();
    EXPECT_EQ(p.boxes[0].text, "进退步表已经生成：本次共 9 名学生，其中 8 名在上次考试中找到。");
    EXPECT_EQ(w->TDBGrid1->caption(), "全年级学生成绩进退步表");
    EXPECT_EQ(column(w->TDBGrid1, "学号").size(), 9 + 16);

    // Class 3 ("3" and "3班"), most progress first, its summary rows after.
    w->Combobj->setCurrentIndex(3);
    w->Combopx->setCurrentIndex(1);
    Q_EMIT w->Combopx->activated(1);
    EXPECT_EQ(w->TDBGrid1->caption(), "3班学生成绩进退步表");
    EXPECT_EQ(column(w->TDBGrid1, "姓名"),
              (QStringList{"戊", "丙", "丁", "进步人数", "退步人数", "持平人数", "平均进退"}));
    EXPECT_EQ(column(w->TDBGrid1, "进退"), (QStringList{"3", "-1", "-8", "1", "2", "0", "-2"}));

    // 导出为EXCEL文件: the rows as they are shown.
    p.clear();
    const QString xls = fx.file("进退步.xls");
    p.text(xls);
    w->Commandexcel->click();
    ASSERT_EQ(p.kinds(), (QStringList{"save", "notice"})) << p.texts().join('|').toStdString();
    EXPECT_EQ(p.boxes[1].text, "进退步表，已经成功导出为一个EXCEL文件！它的路径是：" + xls);
    const Sheet sheet = SheetReader::read(xls);
    EXPECT_EQ(sheet.columns, progress::columns());
    ASSERT_EQ(sheet.rows.size(), 7);
    EXPECT_EQ(sheet.rows[0][1].toString(), "戊");
    EXPECT_EQ(sheet.rows[6][5].toDouble(), -2);

    // 打印/预览: the grid after the warning and the title question.
    p.clear();
    p.no();
    w->Commandprintpreview->click();
    setPreviewHook({});
    ASSERT_EQ(docs.size(), 1) << p.texts().join('|').toStdString();
    EXPECT_TRUE(docs[0].contains("戊"));
    EXPECT_TRUE(docs[0].contains("平均进退"));
    ASSERT_EQ(p.kinds(), (QStringList{"warn", "ask"}));
    EXPECT_EQ(p.boxes[0].text, gridprint::warningW3());
    EXPECT_TRUE(p.boxes[1].text.startsWith("您即将打印的是一个3班学生成绩进退步表。")) << p.boxes[1].text.toStdString();

    // 关  闭 asks; No keeps the window.
    p.clear();
    p.no();
    w->Commandexit->click();
    EXPECT_EQ(p.texts(), QStringList{"您现在确实要关闭当前窗口吗？"});
    EXPECT_TRUE(w->isVisible());
    w->Commandcjfx->click();
    EXPECT_FALSE(w->isVisible());
    setConfirmExit(&a, false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    resetWindowFlow();
}
