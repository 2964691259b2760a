// The page writer: positions, fonts, tab stops, rules, pages, parts; the
// recorded document painted as a PDF; the preview window's print and PDF
// commands and what it says the user did.
#include "output/page_render.h"
#include "output/page_writer.h"
#include "ui/page_writer_qt.h"
#include "support/scripted_prompter.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>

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

TEST(PageWriter, PreviewShowsOnePageAtATimeAndTurnsThePages)
{
    // A long document: a black bar at a height of its own on each page.
    RecordingPageWriter doc;
    constexpr int Pages = 400;
    for (int page = 1; page <= Pages; ++page) {
        if (page > 1)
            doc.newPage();
        doc.setLineWidth(1);
        doc.line(20, 10 + page % 200, 180, 10 + page % 200);
    }
    doc.endDoc();
    ASSERT_EQ(doc.pageCount(), Pages);
    // One page drawn alone, as a whole white A4 sheet with that page's bar.
    const double dpmm = 2.0;
    const QImage two = renderPage(doc, 2, dpmm);
    EXPECT_EQ(two.size(), QSize(420, 594));
    const auto dark = [&](const QImage &img, double yMm) {
        // The printable area begins 5 mm in from the sheet's edges.
        return qGray(img.pixel(int(100 * dpmm), int((yMm + 5) * dpmm))) < 128;
    };
    EXPECT_TRUE(dark(two, 12));
    EXPECT_FALSE(dark(two, 14.5));
    EXPECT_TRUE(dark(renderPage(doc, 3, dpmm), 13));

    ScriptedPrompter p;
    QStringList labels;
    bool drawn = false;
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        auto *label = d->findChild<QLabel *>(QStringLiteral("pageLabel"));
        auto *view = d->findChild<QLabel *>(QStringLiteral("pageView"));
        ASSERT_NE(label, nullptr);
        ASSERT_NE(view, nullptr);
        labels << label->text().trimmed();
        drawn = !view->pixmap().isNull();
        d->findChild<QAction *>(QStringLiteral("nextAction"))->trigger();
        labels << label->text().trimmed();
        d->findChild<QAction *>(QStringLiteral("prevAction"))->trigger();
        d->findChild<QAction *>(QStringLiteral("prevAction"))->trigger();
        labels << label->text().trimmed();
        d->accept();
    });
    EXPECT_EQ(showPreview(doc, QStringLiteral("登分册")), PreviewOutcome::Closed);
    EXPECT_TRUE(drawn);
    EXPECT_EQ(labels, (QStringList{"第 1 / 400 页", "第 2 / 400 页", "第 1 / 400 页"}));
    EXPECT_TRUE(p.boxes.isEmpty());
}

// The pieces of a printed line, by column: a header's piece that runs on
// over a column is followed by "\t", as fitTabStops takes it.
struct Fitted {
    QVector<double> stops;
    PageOp header, values;
};

Fitted printFitted(const QStringList &headerByColumn, const QString &header, const QStringList &valuesByColumn,
                   double right)
{
    RecordingPageWriter w;
    w.setFontSize(12);
    Fitted f;
    f.stops = PageWriter::fitTabStops(20, {headerByColumn, valuesByColumn}, 12, right);
    w.setTabStops(f.stops);
    w.setX(20);
    w.print(header);
    w.setX(20);
    w.print(valuesByColumn.join(QLatin1Char('\t')));
    f.header = w.ops[0];
    f.values = w.ops[1];
    return f;
}

// Each piece starts behind the end of the one before it.
void expectNoOverlap(const PageOp &line, double points)
{
    RecordingPageWriter w;
    w.setFontSize(points);
    const QStringList pieces = line.pieces();
    ASSERT_EQ(pieces.size(), line.pieceX.size());
    for (int i = 1; i < pieces.size(); ++i)
        EXPECT_GT(line.pieceX[i], line.pieceX[i - 1] + w.textWidth(pieces[i - 1])) << pieces[i].toStdString();
}

// The identity line: a wide 学号, a four-character name, and "班级名次" over
// the class rank and an empty column; the header's one tab after it lands on
// the grade rank printed after two tabs. With room, columns are 15 mm at
// least; without it, narrower.
TEST(PageWriter, FittedStopsLineUpAnIdentityLineWhoseRankHeaderRunsOverTwoColumns)
{
    const QStringList header{"学号", "姓名", "班级", "班级名次", "\t", "年级名次"};
    const QStringList values{"20261234", "欧阳小明", "12", "5", "", "123"};
    for (const double right : {185.0, 110.0}) {
        SCOPED_TRACE(right);
        const Fitted f = printFitted(header, QStringLiteral("学号\t姓名\t班级\t班级名次\t年级名次"), values, right);
        ASSERT_EQ(f.stops.size(), 5);
        ASSERT_EQ(f.header.pieceX.size(), 5);
        ASSERT_EQ(f.values.pieceX.size(), 6);
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ(f.header.pieceX[i], f.values.pieceX[i]) << i;
        EXPECT_DOUBLE_EQ(f.header.pieceX[4], f.values.pieceX[5]);
        EXPECT_DOUBLE_EQ(f.values.pieceX[5], f.stops[4]);
        expectNoOverlap(f.header, 12);
        expectNoOverlap(f.values, 12);
        EXPECT_LT(f.stops.back(), right);
        const double narrowest = std::min({f.stops[0] - 20, f.stops[1] - f.stops[0], f.stops[2] - f.stops[1]});
        if (right > 150)
            EXPECT_GE(narrowest, 15.0);
        else
            EXPECT_LT(narrowest, 15.0);
    }
}

// The course header and score line: four-character course names among
// two-character ones. Fifteen millimetres a column would pass the right
// limit, so the columns narrow to their widest piece; header and values
// still line up.
TEST(PageWriter, FittedStopsLineUpFourCharacterCourseNames)
{
    const struct {
        QStringList courses;
        bool narrowed;
    } cases[] = {
        {{"语文", "数学", "英语", "思想品德", "信息技术"}, false},
        {{"语文", "数学", "英语", "物理", "化学", "思想品德", "信息技术", "生物学科", "历史地理"}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.courses.join(QLatin1Char(' ')).toStdString());
        QStringList header{QString()}, values{QStringLiteral("位置分")};
        for (const QString &course : c.courses) {
            header << course;
            values << QStringLiteral("100.5");
        }
        header << QStringLiteral("总分");
        values << QStringLiteral("888.5");
        const Fitted f = printFitted(header, header.join(QLatin1Char('\t')), values, PageWriter::RuleRight);
        ASSERT_EQ(f.stops.size(), c.courses.size() + 1);
        ASSERT_EQ(f.header.pieceX.size(), header.size());
        EXPECT_EQ(f.header.pieceX, f.values.pieceX);
        EXPECT_EQ(f.values.pieceX.mid(1), f.stops);
        expectNoOverlap(f.header, 12);
        expectNoOverlap(f.values, 12);
        EXPECT_LT(f.stops.back(), PageWriter::RuleRight);
        double narrowest = f.stops[0] - 20;
        for (int i = 1; i < f.stops.size(); ++i)
            narrowest = std::min(narrowest, f.stops[i] - f.stops[i - 1]);
        EXPECT_EQ(narrowest < 15.0, c.narrowed) << narrowest;
    }
}

// newPart at the very start only begins part 1; later ones start a new
// sheet numbered 1 again.
TEST(PageWriter, PartsRestartThePageNumberOnANewSheet)
{
    RecordingPageWriter w;
    w.newPart();
    EXPECT_EQ(w.part(), 1);
    EXPECT_EQ(w.page(), 1);
    EXPECT_TRUE(w.ops.isEmpty());
    w.print(QStringLiteral("张三"));
    w.newPage();
    w.print(QStringLiteral("张三续") + w.pageText());
    w.moveTo(30, 100);
    w.newPart();
    EXPECT_DOUBLE_EQ(w.x(), 0);
    EXPECT_DOUBLE_EQ(w.y(), 0);
    EXPECT_EQ(w.pageText(), QStringLiteral(" 1"));
    w.print(QStringLiteral("李四") + w.pageText());
    w.newPage();
    w.print(QStringLiteral("李四续") + w.pageText());
    w.endDoc();
    EXPECT_EQ(w.pageCount(), 4);
    EXPECT_EQ(w.partCount(), 2);
    EXPECT_EQ(w.partPages(1), (QVector<int>{1, 2}));
    EXPECT_EQ(w.partPages(2), (QVector<int>{3, 4}));
    EXPECT_EQ(w.texts(2), QStringList{QStringLiteral("张三续 2")});
    EXPECT_EQ(w.texts(3), QStringList{QStringLiteral("李四 1")});
    EXPECT_EQ(w.texts(4), QStringList{QStringLiteral("李四续 2")});
    const PageOp *second = w.find(QStringLiteral("李四 1"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->part, 2);
    EXPECT_EQ(second->number, 1);
    EXPECT_EQ(second->page, 3);
}

TEST(PageWriter, PrintDateIsTheShortChineseDate)
{
    RecordingPageWriter w;
    EXPECT_EQ(w.printDate(), QDate::currentDate());
    const struct {
        QDate date;
        const char *text;
    } cases[] = {{QDate(2026, 12, 13), "2026/12/13"}, {QDate(2027, 1, 5), "2027/1/5"}};
    for (const auto &c : cases) {
        w.setPrintDate(c.date);
        EXPECT_EQ(w.printDateText(), QString::fromUtf8(c.text));
    }
}

// What the preview says the user did: saving a PDF, a save dialog
// cancelled, closing it without anything, printing refused without a
// printer.
TEST(PageWriter, PreviewTellsWhatTheUserDid)
{
    const bool noPrinter = QPrinterInfo::availablePrinters().isEmpty();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("成绩通知单.pdf"));
    const struct {
        const char *name;
        const char *action;  // the toolbar action triggered, or none
        bool answer;         // the save dialog answers the path, else is cancelled
        PreviewOutcome outcome;
        QStringList kinds;
    } cases[] = {
        {"saved", "pdfAction", true, PreviewOutcome::SavedPdf, {"save", "notice"}},
        {"save cancelled", "pdfAction", false, PreviewOutcome::Closed, {"save"}},
        {"closed", nullptr, false, PreviewOutcome::Closed, {}},
        {"no printer", "printAction", false, PreviewOutcome::Closed, {"warn"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (QByteArray(c.name) == "no printer" && !noPrinter)
            continue;
        QFile::remove(pdf);
        ScriptedPrompter p;
        if (c.answer)
            p.text(pdf);
        else if (c.action && QByteArray(c.action) == "pdfAction")
            p.cancel();
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            shown = true;
            if (c.action)
                d->findChild<QAction *>(QString::fromLatin1(c.action))->trigger();
            d->reject();
        });
        QtPageWriter w;
        EXPECT_EQ(w.outcome(), PreviewOutcome::Closed);
        writeSample(w);
        EXPECT_TRUE(shown);
        EXPECT_EQ(w.outcome(), c.outcome);
        EXPECT_EQ(p.kinds(), c.kinds);
        EXPECT_EQ(QFile::exists(pdf), c.outcome == PreviewOutcome::SavedPdf);
    }
}

// The text layer of a saved PDF reads as the characters printed: names and
// course names that share their glyphs with radicals (生, 黄, 文), blanks,
// digits and signs, in both document fonts, plain, bold and italic.
TEST(PageWriter, SavedPdfTextReadsAsTheCharactersPrinted)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const QStringList lines{
        QStringLiteral("人儿入八 学生 黄敏 语文 0123456789"),
        QStringLiteral("一中九年级学生成绩表"),
        QStringLiteral("数学 英语 物理 化学 总分 98.5 -3"),
        QStringLiteral("* 此表由“Qorvane”自动生成。"),
        QStringLiteral("黄敏 龙飞 马力 长江 見 门"),
    };
    ScriptedPrompter p;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("成绩.pdf"));
    p.text(pdf);
    QTimer::singleShot(0, [] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->findChild<QAction *>(QStringLiteral("pdfAction"))->trigger();
        d->accept();
    });
    QtPageWriter w;
    double y = 10;
    const struct {
        const char *font;
        bool bold, italic;
    } faces[] = {{"宋体", false, false}, {"黑体", false, false}, {"宋体", true, false}, {"黑体", false, true}, {"宋体", false, true}};
    for (int i = 0; i < lines.size(); ++i) {
        w.setFont(QString::fromUtf8(faces[i].font), 12);
        w.setBold(faces[i].bold);
        w.setItalic(faces[i].italic);
        if (i % 2 == 0) {
            w.moveTo(20, y);
            w.print(lines[i]);
        } else {
            w.box(QRectF(20, y, 170, 8), lines[i], Qt::AlignLeft | Qt::AlignVCenter);
        }
        y += 20;
    }
    w.endDoc();
    ASSERT_EQ(p.kinds(), (QStringList{"save", "notice"}));
    ASSERT_TRUE(QFile::exists(pdf));

    QProcess run;
    run.start(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(run.waitForFinished(30000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    QStringList read;
    for (const QString &line : QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!line.trimmed().remove(QLatin1Char('\f')).isEmpty())
            read << line.trimmed().remove(QLatin1Char('\f'));
    EXPECT_EQ(read.join(QLatin1Char('\n')).toStdString(), lines.join(QLatin1Char('\n')).toStdString());
}

// A document of two parts saved as a PDF: three sheets, the page numbers
// printed from 1 in each part.
TEST(PageWriter, SavedPdfOfTwoPartsNumbersEachPartFromOne)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    RecordingPageWriter w;
    auto footer = [&] {
        w.setFontSize(9);
        w.moveTo(30, 272);
        w.print(QStringLiteral("打印时间：2026/12/13\t页号：") + w.pageText());
    };
    for (const QString &name : {QStringLiteral("张三"), QStringLiteral("李四")}) {
        w.newPart();
        w.setFontSize(12);
        w.moveTo(20, 20);
        w.print(name);
        footer();
        if (name == QStringLiteral("张三")) {
            w.newPage();
            footer();
        }
    }
    w.endDoc();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("两部分.pdf"));
    ASSERT_TRUE(renderToPdf(w, pdf));
    QProcess run;
    run.start(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(run.waitForFinished(30000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(run.readAllStandardOutput());
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts).filter(QStringLiteral("页号"));
    ASSERT_EQ(pages.size(), 3) << text.toStdString();
    const char *expected[] = {"页号： 1", "页号： 2", "页号： 1"};
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(pages[i].contains(QString::fromUtf8(expected[i]))) << i << pages[i].toStdString();
    EXPECT_EQ(text.count(QStringLiteral("页号： 1")), 2);
}

}  // namespace
