// 打印 / 预览 of grids: the boxes, the title, the grid's caption, and the
// pages handed to the preview.
#include "entry/frmmain.h"
#include "ui/data_grid.h"
#include "ui/grid_print.h"
#include "output/page_writer.h"
#include "ui/page_writer_qt.h"
#include "settings/frmcjkc.h"
#include "state/database.h"
#include "state/global_state.h"
#include "ui/window_flow.h"
#include "support/fixtures.h"
#include "support/scripted_prompter.h"

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::Fixture;
using qv::test::ScriptedPrompter;

namespace {

// This is the caption the preview receives for grid prints.
const QString PreviewCaption = QStringLiteral("提示：记得在表中调整好列宽，再打印，不然一张纸可能打不下。");

// Also keeps the default text of each input box.
struct Prompts : ScriptedPrompter {
    // Each input box's default text is kept, then the call is passed on so scripted answers still
    // apply.
    QStringList defaults;
    std::optional<QString> input(const QString &title, const QString &prompt, const QString &def) override
    {
        defaults << def;
        return ScriptedPrompter::input(title, prompt, def);
    }
};

// Stands in for the preview window: keeps what it was shown.
struct PreviewSpy {
    int shown = 0;
    QString caption;
    // This holds the grid's caption as read while the preview was up; the main-window tests expect
    // it empty there and restored afterwards.
    QString gridCaptionMeanwhile;
    RecordingPageWriter doc;
    explicit PreviewSpy(DataGrid *grid)
    {
        // The hook replaces the preview window and returns Printed. It captures this and the grid,
        // so neither may be destroyed while the hook is set.
        setPreviewHook([this, grid](const RecordingPageWriter &d, const QString &c) {
            ++shown;
            caption = c;
            gridCaptionMeanwhile = grid->caption();
            // The ops are copied so they can be inspected after the hook returns.
            doc.ops = d.ops;
            return PreviewOutcome::Printed;
        });
    }
    // An empty hook is installed so no later print calls into a destroyed spy.
    ~PreviewSpy() { setPreviewHook({}); }
    // Box operations with this text.
    QVector<PageOp> boxes(const QString &text) const
    {
        // Only Box operations whose text matches exactly are returned.
        QVector<PageOp> out;
        for (const PageOp &o : doc.ops)
            if (o.kind == PageOp::Box && o.text == text)
                out << o;
        return out;
    }
    int pages() const
    {
        // Counting starts at 1, so a document with no operations still counts as one page.
        int n = 1;
        for (const PageOp &o : doc.ops)
            n = std::max(n, o.page);
        return n;
    }
};

// SchoolName and GradeName feed the default title, "一中" + "九年级" + "学生成绩表".
struct MainWindowPrint : ::testing::Test {
    Fixture f;
    Prompts p;
    std::unique_ptr<Database> db;
    void SetUp() override
    {
        resetWindowFlow();
        db = f.gradeDb(QStringLiteral("g.mdb"), {{QStringLiteral("语文")}, {QStringLiteral("数学")}});
        // Two students are enough for the names 张三 and 李四 checked below.
        Fixture::addSmallClass(*db, 2);
        gs().SchoolName = QStringLiteral("一中");
        gs().GradeName = QStringLiteral("九年级");
    }
    void TearDown() override { resetWindowFlow(); }
};

TEST_F(MainWindowPrint, DefaultTitleBecomesTheItalicHeaderAndTheCaptionComesBack)
{
    Frmmain w;
    const QString caption = w.TDBGrid1->caption();
    ASSERT_FALSE(caption.isEmpty());
    PreviewSpy spy(w.TDBGrid1);
    // The answered title has surrounding blanks, and the header box expects them trimmed.
    p.yes().text(QStringLiteral("  一中九年级学生成绩表  "));
    QTest::mouseClick(w.Commandprintpreview, Qt::LeftButton);

    // A warning comes first, then the title question, then the title input.
    ASSERT_EQ(p.kinds(), (QStringList{"warn", "ask", "input"}));
    EXPECT_EQ(p.boxes[0].title, QStringLiteral("操作提示"));
    EXPECT_EQ(p.boxes[0].text, gridprint::warningW3());
    EXPECT_EQ(p.boxes[1].title, QStringLiteral("打印询问"));
    EXPECT_EQ(p.boxes[1].text, QStringLiteral("您即将打印的是一个没有经过太多处理的原始成绩表，\n"
                                              "如果要打印带有分析结果的表，建议到“成绩分析”中去。\n"
                                              "想要给打印的成绩表添上一个标题吗？\n"
                                              "如：一中九年级学生成绩表"));
    EXPECT_EQ(p.boxes[2].title, QStringLiteral("打印学生成绩表的标题"));
    EXPECT_EQ(p.boxes[2].text, QStringLiteral("请输入你需要打印的标题："));
    EXPECT_EQ(p.defaults, QStringList{QStringLiteral("一中九年级学生成绩表")});

    EXPECT_EQ(spy.shown, 1);
    EXPECT_EQ(spy.caption, PreviewCaption);
    // The grid's caption is empty while the preview is shown and is restored afterwards.
    EXPECT_EQ(spy.gridCaptionMeanwhile, QString());
    EXPECT_EQ(w.TDBGrid1->caption(), caption);

    const auto header = spy.boxes(QStringLiteral("一中九年级学生成绩表"));
    ASSERT_EQ(header.size(), 1);
    // The title becomes an italic, left-aligned header box.
    EXPECT_TRUE(header[0].italic);
    EXPECT_TRUE(header[0].align & Qt::AlignLeft);
    // The footer mark box is left-aligned, and the page-number box is centred.
    const auto mark = spy.boxes(QStringLiteral("* Qorvane"));
    ASSERT_EQ(mark.size(), 1);
    EXPECT_TRUE(mark[0].align & Qt::AlignLeft);
    const auto number = spy.boxes(QStringLiteral("第1页 / 共1页"));
    ASSERT_EQ(number.size(), 1);
    EXPECT_TRUE(number[0].align & Qt::AlignHCenter);
    // The grid itself: column headers and cells as shown.
    for (const char *t : {"学号", "语文", "总分", "张三", "李四", "170"})
        EXPECT_EQ(spy.boxes(QString::fromUtf8(t)).size(), 1) << t;
    EXPECT_TRUE(spy.boxes(QStringLiteral("学号"))[0].bold);
}

TEST_F(MainWindowPrint, NoTitleLeavesTheHeaderEmptyAndTheMenuDoesTheSame)
{
    Frmmain w;
    PreviewSpy spy(w.TDBGrid1);
    // Answering no to the title question skips the input box, so no operation is italic.
    p.no();
    QAction *item = nullptr;
    // The print menu item is found by text and must reach the preview just like the button.
    for (QAction *a : w.menuBar()->findChildren<QAction *>())
        if (a->text() == QStringLiteral("打印"))
            item = a;
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_EQ(p.kinds(), (QStringList{"warn", "ask"}));
    EXPECT_EQ(spy.shown, 1);
    for (const PageOp &o : spy.doc.ops)
        EXPECT_FALSE(o.italic) << o.text.toStdString();
    EXPECT_EQ(spy.boxes(QStringLiteral("* Qorvane")).size(), 1);
    EXPECT_EQ(spy.boxes(QStringLiteral("第1页 / 共1页")).size(), 1);
}

// 取消 on the title box stops the print; an empty 确定 prints without a title.
TEST_F(MainWindowPrint, CancelledTitleStopsThePrintAndAnEmptyOneGivesAnEmptyHeader)
{
    Frmmain w;
    PreviewSpy spy(w.TDBGrid1);
    const QString caption = w.TDBGrid1->caption();
    // Cancelling the title input stops the print before any preview and leaves the caption as it
    // was.
    p.yes().cancel();
    QTest::mouseClick(w.Commandprintpreview, Qt::LeftButton);
    EXPECT_EQ(p.kinds(), (QStringList{"warn", "ask", "input"}));
    EXPECT_EQ(spy.shown, 0);
    EXPECT_EQ(w.TDBGrid1->caption(), caption);
    p.clear();
    // A blank-only title still prints, but with no italic header.
    p.yes().text("  ");
    QTest::mouseClick(w.Commandprintpreview, Qt::LeftButton);
    EXPECT_EQ(p.kinds(), (QStringList{"warn", "ask", "input"}));
    EXPECT_EQ(spy.shown, 1);
    for (const PageOp &o : spy.doc.ops)
        EXPECT_FALSE(o.italic);
}

// The course window uses the same warning as the main window, with its own question, title and
// default.
TEST_F(MainWindowPrint, CourseSettingsWindowPrintsItsGrid)
{
    Frmcjkc w;
    ASSERT_TRUE(w.Commandprintpreview->isEnabled());
    PreviewSpy spy(w.TDBGrid1);
    p.yes().text(QStringLiteral("一中九年级课程设置信息"));
    QTest::mouseClick(w.Commandprintpreview, Qt::LeftButton);
    ASSERT_EQ(p.kinds(), (QStringList{"warn", "ask", "input"}));
    EXPECT_EQ(p.boxes[0].text, gridprint::warningW3());
    EXPECT_EQ(p.boxes[1].text, QStringLiteral("您即将打印的是一个课程设置信息表。想要给打印的表添上一个标题吗？\n"
                                              "如：一中九年级课程设置信息"));
    EXPECT_EQ(p.boxes[2].title, QStringLiteral("打印课程设置信息的标题"));
    EXPECT_EQ(p.defaults, QStringList{QStringLiteral("一中九年级课程设置信息")});
    EXPECT_EQ(spy.boxes(QStringLiteral("一中九年级课程设置信息")).size(), 1);
    EXPECT_EQ(spy.boxes(QStringLiteral("数学")).size(), 1);
}

// A grid of its own on a query of the fixture database.
struct GridPrint : ::testing::Test {
    Fixture f;
    Prompts p;
    std::unique_ptr<Database> db;
    // This grid is standalone, with no window around it.
    DataGrid grid;
    void SetUp() override { db = f.gradeDb(QStringLiteral("g.mdb"), {{QStringLiteral("语文")}}); }
    // refresh() loads the rows; totalRows() is only meaningful after it.
    void show(const TableQuery &query)
    {
        grid.setCaption(QStringLiteral("表"));
        grid.setDatabase(f.file(QStringLiteral("g.mdb")), {});
        grid.setTable(query);
        grid.refresh();
    }
};

// The band-settings print shows warning W1, and its footer has the page number but no mark box.
TEST_F(GridPrint, BandSettingsFooterHasOnlyThePageNumber)
{
    show(TableQuery(QStringLiteral("fsdinfo")));
    PreviewSpy spy(&grid);
    p.no();
    printGrid(&grid, gridprint::bandSettings());
    EXPECT_EQ(p.boxes[0].text, gridprint::warningW1());
    EXPECT_EQ(spy.boxes(QStringLiteral("* Qorvane")).size(), 0);
    EXPECT_EQ(spy.boxes(QStringLiteral("第1页 / 共1页")).size(), 1);
}

TEST_F(GridPrint, WideAndLongGridsGoOnAcrossAndDownThePages)
{
    // 100 rows of 12 columns, each column 45 mm wide on the screen.
    QStringList cols;
    for (int c = 0; c < 12; ++c)
        cols << QStringLiteral("'r' || i || 'c%1' as \"列%1\"").arg(c);
    db->exec(QStringLiteral("create table wide as with recursive n(i) as (select 1 union all select i + 1 from n where i < 100) "
                            "select %1 from n")
                 .arg(cols.join(QLatin1Char(','))));
    show(TableQuery(QStringLiteral("wide")));
    ASSERT_EQ(grid.totalRows(), 100);
    // This converts 45 mm to pixels, for example 45 / 25.4 × 96 dpi ≈ 170 px; twelve such columns
    // are far wider than one page.
    const int px = int(45 / 25.4 * grid.view()->logicalDpiX());
    for (int c = 0; c < 12; ++c)
        grid.view()->setColumnWidth(c, px);
    PreviewSpy spy(&grid);
    p.no();
    printGrid(&grid, gridprint::mainWindow());

    const int pages = spy.pages();
    EXPECT_GE(pages, 6);  // at least three column groups, two row bands
    // Every page carries "page n of total" and at least one "列" header, so headers repeat on each
    // column group and row band.
    for (int page = 1; page <= pages; ++page) {
        EXPECT_EQ(spy.boxes(QStringLiteral("第%1页 / 共%2页").arg(page).arg(pages)).size(), 1) << page;
        int headers = 0;
        for (const PageOp &o : spy.doc.ops)
            if (o.page == page && o.kind == PageOp::Box && o.text.startsWith(QStringLiteral("列")))
                ++headers;
        EXPECT_GE(headers, 1) << page;
    }
    // Every cell printed once, within the page's width.
    for (int r = 1; r <= 100; r += 33)
        for (int c = 0; c < 12; ++c) {
            const auto cell = spy.boxes(QStringLiteral("r%1c%2").arg(r).arg(c));
            ASSERT_EQ(cell.size(), 1) << r << " " << c;
            EXPECT_LE(cell[0].x2, PageWriter::PageWidth);
            EXPECT_LE(cell[0].y2, PageWriter::PageHeight);
        }
}

// A grid on a table that does not exist is printed through the teacher settings.
TEST_F(GridPrint, FailingGridIsReportedAndKeepsItsCaption)
{
    grid.setCaption(QStringLiteral("表"));
    grid.setDatabase(f.file(QStringLiteral("g.mdb")), {});
    grid.setTable(QStringLiteral("没有这个表"));
    grid.refresh();
    PreviewSpy spy(&grid);
    p.no();
    printGrid(&grid, gridprint::teacher());
    // The second warning reports the failure after the title question.
    ASSERT_EQ(p.kinds(), (QStringList{"warn", "ask", "warn"}));
    EXPECT_EQ(p.boxes[0].text, gridprint::warningW2());
    EXPECT_TRUE(p.last().text.contains(QStringLiteral("没有这个表"))) << p.last().text.toStdString();
    // The message names the table but, unlike the export's database failures, carries no error
    // number.
    EXPECT_FALSE(p.last().text.contains(QStringLiteral("3078"))) << p.last().text.toStdString();
    // The caption must survive the failed print.
    EXPECT_EQ(grid.caption(), QStringLiteral("表"));
}

}  // namespace
