// The page writer: positions, fonts, tab stops, rules, pages; the recorded
// document painted as a PDF; the preview window's print and PDF commands.
#include "output/page_writer.h"
#include "support/scripted_prompter.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::ScriptedPrompter;

namespace {

constexpr double Pt = 25.4 / 72.0;

// A notice-like page: title, header and value lines, a rule, a new page.
void writeSample(PageWriter &w)
{
    w.setFont(QStringLiteral("黑体"), 16);
    w.moveTo(50, 12);
    w.print(QStringLiteral("某某学校九年级3 班成绩通知单"));
    w.setFontSize(12);
    w.setX(20);
    w.stepDown(2);
    w.print(QStringLiteral("学号\t姓名\t班级\t班级名次\t年级名次"));
    w.setFontName(QStringLiteral("宋体"));
    w.setX(20);
    w.print(QStringLiteral("1001\t张三\t3\t5\t\t12"));
    w.rule();
    w.newPage();
    w.setFontSize(9);
    w.moveTo(30, 272);
    w.print(QStringLiteral("* 此表由“Qorvane”自动生成。\t页号：") + w.pageText());
    w.newPage();
    w.print(QStringLiteral("第三页"));
    w.endDoc();
}

TEST(PageWriter, RecordsPositionsFontsTabsRulesAndPages)
{
    RecordingPageWriter w;
    writeSample(w);
    ASSERT_TRUE(w.ended);
    EXPECT_EQ(w.pageCount(), 3);
    EXPECT_EQ(w.texts(2), QStringList{QStringLiteral("* 此表由“Qorvane”自动生成。\t页号： 2")});

    const PageOp *title = w.find(QStringLiteral("某某学校"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->page, 1);
    EXPECT_DOUBLE_EQ(title->x, 50);
    EXPECT_DOUBLE_EQ(title->y, 12);
    EXPECT_EQ(title->font, QStringLiteral("黑体"));
    EXPECT_DOUBLE_EQ(title->size, 16);

    const PageOp *header = w.find(QStringLiteral("学号"));
    const PageOp *values = w.find(QStringLiteral("1001"));
    ASSERT_TRUE(header && values);
    EXPECT_DOUBLE_EQ(header->y, 12 + 16 * Pt + 2);  // one 16-point line, then 2 mm down
    EXPECT_DOUBLE_EQ(values->y, header->y + 12 * Pt);
    EXPECT_EQ(header->font, QStringLiteral("黑体"));
    EXPECT_EQ(values->font, QStringLiteral("宋体"));
    // Columns line up: the header's 年级名次 (after the wide 班级名次) stands
    // over the grade rank that follows two tabs in the value line.
    ASSERT_EQ(header->pieceX.size(), 5);
    ASSERT_EQ(values->pieceX.size(), 6);
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(header->pieceX[i], values->pieceX[i]) << i;
    EXPECT_DOUBLE_EQ(header->pieceX[4], values->pieceX[5]);
    EXPECT_DOUBLE_EQ(header->pieceX[0], 20);
    EXPECT_DOUBLE_EQ(header->pieceX[1], 35);

    // The rule under the value line, ending where the position is left.
    const PageOp *rule = nullptr;
    for (const PageOp &o : w.ops)
        if (o.kind == PageOp::Line)
            rule = &o;
    ASSERT_NE(rule, nullptr);
    EXPECT_DOUBLE_EQ(rule->x, 20);
    EXPECT_DOUBLE_EQ(rule->x2, 185);
    EXPECT_DOUBLE_EQ(rule->y, values->y + 12 * Pt + 1);
    EXPECT_DOUBLE_EQ(rule->y2, rule->y);
    EXPECT_EQ(rule->page, 1);

    const PageOp *third = w.find(QStringLiteral("第三页"));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->page, 3);
    EXPECT_DOUBLE_EQ(third->x, 0);
    EXPECT_DOUBLE_EQ(third->y, 0);
}

TEST(PageWriter, PositionAfterLinesRulesAndSteps)
{
    RecordingPageWriter w;
    w.setFontSize(12);
    w.moveTo(25, 40);
    w.print(QStringLiteral("附言："));
    EXPECT_DOUBLE_EQ(w.x(), 0);
    EXPECT_DOUBLE_EQ(w.y(), 40 + 12 * Pt);
    w.rule();
    EXPECT_DOUBLE_EQ(w.x(), 185);
    EXPECT_DOUBLE_EQ(w.y(), 40 + 12 * Pt + 1);
    w.stepDown();
    EXPECT_DOUBLE_EQ(w.y(), 40 + 12 * Pt + 2);
    w.line(20, 19, 185, 19);
    EXPECT_DOUBLE_EQ(w.x(), 185);
    EXPECT_DOUBLE_EQ(w.y(), 19);
    // Explicit stops, then regular steps from the last one.
    w.setTabStops({60, 100});
    w.setX(20);
    w.print(QStringLiteral("a\tb\tc\td"));
    EXPECT_EQ(w.ops.back().pieceX, (QVector<double>{20, 60, 100, 115}));
    EXPECT_EQ(w.pageText(), QStringLiteral(" 1"));
}

TEST(PageWriter, RecordedDocumentPaintsAsAPdfOfItsPages)
{
    RecordingPageWriter w;
    writeSample(w);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("通知单.pdf"));
    ASSERT_TRUE(renderToPdf(w, path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_EQ(pdf.count(QByteArray("/Type /Page\n")) + pdf.count(QByteArray("/Type /Page\r")) +
                  pdf.count(QByteArray("/Type /Page ")) + pdf.count(QByteArray("/Type /Page/")),
              3);
}

TEST(PageWriter, PreviewRefusesToPrintWithoutPrinterAndSavesPdf)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed here";
    ScriptedPrompter p;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("预览.pdf"));
    p.text(pdf);
    QString caption;
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        caption = d->windowTitle();
        d->findChild<QAction *>(QStringLiteral("printAction"))->trigger();
        d->findChild<QAction *>(QStringLiteral("pdfAction"))->trigger();
        d->accept();
    });
    QtPageWriter w(QStringLiteral("预览的标题"));
    writeSample(w);  // ends the document: the preview opens and waits
    EXPECT_EQ(caption, QStringLiteral("预览的标题"));
    ASSERT_EQ(p.kinds(), (QStringList{"warn", "save", "notice"}));
    EXPECT_EQ(p.boxes[0].title, QStringLiteral("错误提示"));
    EXPECT_EQ(p.boxes[0].text, QStringLiteral("没有发现打印机。请确定打印机是开着的，并且正确安装了打印机驱动程序！"));
    EXPECT_TRUE(QFile::exists(pdf));
}

}  // namespace
