// The 临界生 window as a teacher drives it: opened beside the analysis
// window, a line by score and by place, bad input told, one class viewed,
// exported and printed.
#include "analysis/frmcjfx.h"
#include "analysis/window_fixture.h"
#include "comparison/borderline.h"
#include "comparison/formljs.h"
#include "output/page_writer.h"
#include "ui/page_writer_qt.h"
#include "output/sheet_reader.h"
#include "ui/grid_print.h"
#include "ui/window_flow.h"
#include "year_support.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace qv;
using namespace qv::test;

TEST(BorderlineWindow, BesideTheAnalysisWindowFindsViewsExportsAndPrintsTheStudents)
{
    Fixture fx;
    // The year built here holds seven students, as the last bad-input message states; every count
    // below rests on that number.
    const QString path = makeBorderlineYear(fx);  // the current database
    ScriptedPrompter p;
    QVector<QStringList> docs;
    // Each preview is recorded as its page texts and closed at once, so printing runs with no
    // dialog; the hook stays set until it is cleared after the print step.
    setPreviewHook([&](const RecordingPageWriter &doc, const QString &) {
        docs << doc.texts();
        return PreviewOutcome::Closed;
    });
    resetWindowFlow();
    // Registering a factory for Win::Borderline lets Commandljs on the analysis window open a
    // Formljs, which openWindow then returns for the checks.
    registerWindow(Win::Borderline, [] { return new Formljs; });
    Frmcjfx a;
    a.show();
    ASSERT_TRUE(a.Commandljs->isEnabled());
    a.Commandljs->click();
    auto *w = qobject_cast<Formljs *>(openWindow(Win::Borderline));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(a.isVisible());
    EXPECT_EQ(w->windowTitle(), "临界生");
    // Defaults: 按分数线 is chosen, so the place box is disabled, and the band is 10 on each side.
    EXPECT_TRUE(w->Optionfs->isChecked());
    EXPECT_FALSE(w->Textmc->isEnabled());
    EXPECT_EQ(w->Textsx->text(), "10");
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();

    // Bad input is told and nothing is made.
    const struct {
        bool byRank;
        QString value, band, told;
    } bad[] = {
        {false, "", "10", "请在“按分数线”后面填入一个分数，如 450。"},
        {true, "2.5", "10", "请在“按名次”后面填入一个不小于 1 的整数名次，如 100。"},
        {false, "270", "-1", "请在“上下各”后面填入一个不小于 0 的整数，如 10。"},
        {true, "8", "10", "全年级只有 7 名学生，没有第 8 名。请输入 1 到 7 之间的名次。"},
    };
    // Each case checks one mode and fills only that mode's box; exactly one message must appear,
    // and it must be the one listed.
    for (const auto &c : bad) {
        p.clear();
        (c.byRank ? w->Optionmc : w->Optionfs)->setChecked(true);
        (c.byRank ? w->Textmc : w->Textfs)->setText(c.value);
        w->Textsx->setText(c.band);
        w->Command1->click();
        EXPECT_EQ(p.texts(), QStringList{c.told});
    }
    // After four refusals the grid still has no caption, which shows that no table was built.
    EXPECT_TRUE(w->TDBGrid1->caption().isEmpty());

    // By score: 270, two places above and below the line's rank 4.
    p.clear();
    w->Optionfs->setChecked(true);
    EXPECT_TRUE(w->Textfs->isEnabled());
    w->Textfs->setText("270");
    w->Textsx->setText("2");
    w->Command1->click();
    EXPECT_TRUE(p.boxes.isEmpty()) << p.texts().join('|').toStdString();
    // Rank 4 with 2 on each side covers ranks 2 to 6, which is the 5 students the label counts and
    // the grid lists first.
    EXPECT_EQ(w->Labelxx->text(), "分数线 270 分（总分正好在线上的学生排第 4 名），上下各 2 名以内，共 5 名临界生。");
    EXPECT_EQ(w->TDBGrid1->caption(), "全年级临界生表");
    EXPECT_EQ(column(w->TDBGrid1, "姓名").mid(0, 5), (QStringList{"B", "D", "G", "E", "C"}));

    // Class 3 ("3班", "03", "3"): its students and its two count rows.
    w->Combobj->setCurrentIndex(3);
    // setCurrentIndex does not emit activated, and activated is what changes the view, so the
    // signal is sent by hand.
    Q_EMIT w->Combobj->activated(3);
    EXPECT_EQ(w->TDBGrid1->caption(), "3班临界生表");
    EXPECT_EQ(column(w->TDBGrid1, "姓名"), (QStringList{"B", "G", "C", "线上人数", "线下人数"}));
    // The two count rows keep their numbers in 总分: 1 above the line and 2 below, and 1 + 2 = 3
    // matches B, G and C.
    EXPECT_EQ(column(w->TDBGrid1, "总分").mid(3), (QStringList{"1", "2"}));

    // By place, with Enter in the box.
    w->Optionmc->setChecked(true);
    w->Textmc->setText("3");
    w->Textsx->setText("1");
    // Enter in the place box runs the same search as Command1.
    Q_EMIT w->Textmc->returnPressed();
    EXPECT_TRUE(w->Labelxx->text().startsWith("分数线 290.5 分（总分正好在线上的学生排第 2 名）")) << w->Labelxx->text().toStdString();
    EXPECT_EQ(column(w->TDBGrid1, "薄弱学科").first(), "物理、化学");

    // 导出为EXCEL文件 and 打印/预览: the class shown.
    p.clear();
    const QString xlsx = fx.file("临界生.xlsx");
    // The queued text answers the save dialog, and the notice then repeats that path.
    p.text(xlsx);
    w->Commandexcel->click();
    ASSERT_EQ(p.kinds(), (QStringList{"save", "notice"})) << p.texts().join('|').toStdString();
    EXPECT_EQ(p.boxes[1].text, "临界生表，已经成功导出为一个EXCEL文件！它的路径是：" + xlsx);
    const Sheet sheet = SheetReader::read(xlsx);
    EXPECT_EQ(sheet.columns, borderline::columns());
    ASSERT_EQ(sheet.rows.size(), 3);
    EXPECT_EQ(sheet.rows[0][1].toString(), "B");
    EXPECT_EQ(sheet.rows[0][5].toDouble(), 0);

    p.clear();
    // The No answers the title question shown before the preview, which is the second box checked
    // below.
    p.no();
    w->Commandprintpreview->click();
    setPreviewHook({});
    ASSERT_EQ(docs.size(), 1) << p.texts().join('|').toStdString();
    EXPECT_TRUE(docs[0].contains("B"));
    EXPECT_TRUE(docs[0].contains("薄弱学科"));
    EXPECT_TRUE(p.boxes[1].text.startsWith("您即将打印的是一个3班临界生表。")) << p.boxes[1].text.toStdString();

    w->Commandcjfx->click();
    EXPECT_FALSE(w->isVisible());
    setConfirmExit(&a, false);
    // The test has no event loop, so pending deleteLater deletions are run here before the window
    // flow is reset.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    resetWindowFlow();
}
