/*
 * Builds the texts each window uses to print its data grid, and turns that grid into pages on a
 * PageWriter. printGrid shows the warning and the optional title question and input, hides the
 * grid's caption, builds GridPrintSettings from the title, and hands a QtPageWriter to layoutGrid.
 * The preview appears when endDoc is called on that writer. layoutGrid converts screen pixel sizes
 * to millimetres, splits the visible columns into groups one page wide and the rows into bands one
 * page high, and prints every band once for every group. pageFrame adds the header and footer to
 * each page. Any failure is reported in one warning after the caption is back.
 */
#include "ui/grid_print.h"

#include "ui/data_grid.h"
#include "output/page_writer.h"
#include "ui/page_writer_qt.h"
#include "ui/prompter.h"
#include "state/database.h"
#include "state/global_state.h"

#include <QHeaderView>
#include <QTableView>

namespace qv {

namespace gridprint {

// The three warnings differ only in how they mention the preview; of the windows here, only
// bandSettings uses W1.
QString warningW1()
{
    return QStringLiteral("记得在表中先调整好列宽或行高，再打印，不然一张纸(默认A4纸张)可能打不下一张表中的所有列，"
                          "既不美观又浪费纸张。^O^ ");
}
QString warningW2()
{
    return QStringLiteral("记得在表中先调整好列宽或行高，在预览中觉得可以，再打印，不然一张纸(默认A4纸张)可能打不下一张表中的所有列，"
                          "既不美观又浪费纸张。^O^ ");
}
QString warningW3()
{
    return QStringLiteral("记得在表中先调整好列宽或行高，预览好后再打印，不然一张纸(默认A4纸张)可能打不下一张表中的所有列，"
                          "既不美观又浪费纸张。^O^ ");
}

namespace {
// The sample title under the question is the current school and grade names followed by the table
// word, read from gs() on each call.
QString example(const QString &word) { return QStringLiteral("如：") + gs().SchoolName + gs().GradeName + word; }
}  // namespace

GridPrintTexts mainWindow()
{
    const QString w = QStringLiteral("学生成绩表");
    // Fields in GridPrintTexts order: warning, question, word, input box title, productMark.
    return {warningW3(),
            QStringLiteral("您即将打印的是一个没有经过太多处理的原始成绩表，\n"
                           "如果要打印带有分析结果的表，建议到“成绩分析”中去。\n"
                           "想要给打印的成绩表添上一个标题吗？\n") +
                example(w),
            w, QStringLiteral("打印学生成绩表的标题"), true};
}

// Generic texts for any other grid window; `word` appears both in the question and, through
// example, in the sample title.
GridPrintTexts table(const QString &warning, const QString &word, const QString &inputTitle)
{
    return {warning,
            QStringLiteral("您即将打印的是一个") + word + QStringLiteral("。想要给打印的表添上一个标题吗？\n") + example(word),
            word, inputTitle, true};
}

GridPrintTexts courseSettings()
{
    const QString w = QStringLiteral("课程设置信息");
    return {warningW3(),
            QStringLiteral("您即将打印的是一个课程设置信息表。想要给打印的表添上一个标题吗？\n") + example(w), w,
            QStringLiteral("打印课程设置信息的标题"), true};
}

GridPrintTexts positionSettings()
{
    const QString w = QStringLiteral("位置分分值设定");
    return {warningW2(),
            QStringLiteral("您即将打印的是一个位置分分值设定表。想要给打印的表添上一个标题吗？\n") + example(w), w,
            QStringLiteral("打印位置分分值设定的标题"), true};
}

GridPrintTexts teacher()
{
    const QString w = QStringLiteral("教师任课情况一览");
    return {warningW2(),
            QStringLiteral("您即将打印的是一个教师任课情况一览表。想要给打印的表添上一个标题吗？\n") + example(w), w,
            QStringLiteral("打印教师任课情况一览的标题"), true};
}

GridPrintTexts bandSettings()
{
    const QString w = QStringLiteral("统计分数段的设置表");
    // Of the windows here, only this one turns productMark off, so its footer has no left-hand
    // mark.
    return {warningW1(),
            QStringLiteral("您即将打印的是一个统计分数段的设置表。\n想要给打印的成绩表添上一个标题吗？\n") + example(w), w,
            QStringLiteral("打印表的标题"), false};
}

}  // namespace gridprint

GridPrintSettings gridPrintSettings(const QString &title, bool productMark)
{
    GridPrintSettings s;
    s.header = title;
    s.headerItalic = true;
    // The footer is split at tabs into left, centre and right parts. Without the mark the left
    // part is empty and pageFrame skips it, so the page text stays centred. Page 2 of 5 prints as
    // "第2页 / 共5页".
    s.footer = productMark ? QStringLiteral("* Qorvane\t第\\p页 / 共\\P页") : QStringLiteral("\t第\\p页 / 共\\P页");
    s.previewCaption = QStringLiteral("提示：记得在表中调整好列宽，再打印，不然一张纸可能打不下。");
    return s;
}

namespace {

// Page geometry of a grid print, in mm inside the printable area.
constexpr double Left = 8.0;
// Margins of 8 mm on each side; the usable table width is Right - Left.
constexpr double Right = PageWriter::PageWidth - 8.0;
constexpr double HeaderY = 6.0;
constexpr double TableTop = 16.0;
constexpr double FooterY = PageWriter::PageHeight - 8.0;
// The table stops 3 mm above the footer line so the last row never touches the page numbers.
constexpr double TableBottom = FooterY - 3.0;
constexpr double Padding = 1.0;
const QString CellFont = QStringLiteral("宋体");
const QString TitleFont = QStringLiteral("宋体");

// A printed column: the model's logical column index and its width converted to millimetres.
struct Column {
    int index;
    double width;  // mm
};

// Draws the header and footer of the current page; `pages` is the total used for \P.
void pageFrame(PageWriter &w, const GridPrintSettings &s, int pages)
{
    if (!s.header.isEmpty()) {
        w.setFont(TitleFont, 14);
        w.setBold(false);
        w.setItalic(s.headerItalic);
        w.box(QRectF(Left, HeaderY, Right - Left, 8), s.header, Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Footer: left part, centred part, right part; \p is the page number,
    // \P the number of pages.
    const QStringList parts = s.footer.split(QLatin1Char('\t'));
    w.setFont(TitleFont, 10);
    w.setItalic(false);
    w.setBold(false);
    const int aligns[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    // Only the first three tab-separated parts are used; any further parts are ignored.
    for (int i = 0; i < parts.size() && i < 3; ++i) {
        QString text = parts[i];
        // The replace is case-sensitive, so replacing \p here leaves \P for the next line.
        text.replace(QStringLiteral("\\p"), QString::number(w.page()));
        text.replace(QStringLiteral("\\P"), QString::number(pages));
        if (!text.isEmpty())
            w.box(QRectF(Left, FooterY, Right - Left, 5), text, aligns[i] | Qt::AlignVCenter);
    }
}

}  // namespace

void layoutGrid(PageWriter &w, DataGrid *grid, const GridPrintSettings &s)
{
    QTableView *view = grid->view();
    SqlTableModel *model = grid->model();
    // Fetches every row first so that rowCount below covers the whole table and not just the part
    // loaded for the screen.
    model->ensureFetched(model->totalRows() - 1);
    // Falls back to 96 dpi when the view reports none; at 96 dpi a 100 px column becomes 100 ×
    // 25.4 / 96 ≈ 26.5 mm.
    const double dpi = view->logicalDpiX() > 0 ? view->logicalDpiX() : 96.0;
    const double mmPerPx = 25.4 / dpi;
    const double usable = Right - Left;

    // Visible columns in their screen order, in groups that fit the page width.
    QVector<QVector<Column>> groups;
    QHeaderView *hh = view->horizontalHeader();
    // Walks the header in visual order, so columns the user dragged print where they appear on
    // screen. Hidden columns and zero-width columns are skipped.
    for (int visual = 0; visual < hh->count(); ++visual) {
        const int c = hh->logicalIndex(visual);
        if (c < 0 || view->isColumnHidden(c) || view->columnWidth(c) <= 0)
            continue;
        // A column wider than the page is capped at the usable width, so it gets a page of its own
        // instead of never fitting.
        const double width = std::min(usable, view->columnWidth(c) * mmPerPx);
        double used = 0;
        if (!groups.isEmpty())
            for (const Column &col : groups.back())
                used += col.width;
        // A new group starts when the next column would overflow, with 0.01 mm allowed for
        // rounding. With 194 mm usable, columns of 80, 80 and 50 mm split after the second: 160 +
        // 50 = 210 > 194.
        if (groups.isEmpty() || used + width > usable + 0.01)
            groups.push_back({});
        groups.back().push_back({c, width});
    }

    double fontSize = view->font().pointSizeF();
    if (fontSize <= 0)
        fontSize = 9;
    // The header row is at least 6 mm, taken from the larger of the header height and the default
    // row height.
    const double headerHeight = std::max(6.0, std::max(hh->height(), view->verticalHeader()->defaultSectionSize()) * mmPerPx);
    const int rows = model->rowCount();

    // Row bands: as many rows as fit under the column headers.
    QVector<QPair<int, int>> bands;  // first row, end row
    {
        int first = 0;
        double y = TableTop + headerHeight;
        for (int r = 0; r < rows; ++r) {
            const double h = std::max(3.0, view->rowHeight(r) * mmPerPx);
            // The `r > first` test keeps at least one row in each band, so a row taller than the
            // page still prints and never causes endless empty bands.
            if (y + h > TableBottom && r > first) {
                bands.push_back({first, r});
                first = r;
                y = TableTop + headerHeight;
            }
            y += h;
        }
        // The last band is always added, so a grid with no rows still gives one band {0, 0} and
        // prints its headers.
        bands.push_back({first, rows});
    }
    // With no visible columns, one empty group keeps bands × groups at one page or more.
    if (groups.isEmpty())
        groups.push_back({});

    bool firstPage = true;
    for (const auto &band : bands) {
        for (const auto &group : groups) {
            // The first page is drawn without calling newPage; every later page starts with one.
            if (!firstPage)
                w.newPage();
            firstPage = false;
            // Every page shows the same total: for example, 3 bands × 2 groups gives "共6页".
            pageFrame(w, s, int(bands.size() * groups.size()));
            // The right edge of this group's table, so the horizontal lines span only the columns
            // printed here.
            double right = Left;
            for (const Column &c : group)
                right += c.width;
            // Column headers.
            w.setFont(CellFont, fontSize);
            w.setItalic(false);
            w.setLineWidth(0.2);
            double y = TableTop;
            w.line(Left, y, right, y);
            double x = Left;
            w.setBold(true);
            for (const Column &c : group) {
                w.box(QRectF(x + Padding, y, c.width - 2 * Padding, headerHeight),
                      model->headerData(c.index, Qt::Horizontal).toString(), Qt::AlignHCenter | Qt::AlignVCenter);
                x += c.width;
            }
            w.setBold(false);
            y += headerHeight;
            w.line(Left, y, right, y);
            // Rows.
            for (int r = band.first; r < band.second; ++r) {
                const double h = std::max(3.0, view->rowHeight(r) * mmPerPx);
                x = Left;
                for (const Column &c : group) {
                    const QModelIndex i = model->index(r, c.index);
                    const QVariant a = model->data(i, Qt::TextAlignmentRole);
                    // Each cell takes its alignment from the model, and defaults to left and
                    // vertically centred.
                    const int align = a.isValid() ? a.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter);
                    const QVariant f = model->data(i, Qt::FontRole);
                    // Bold is set for each cell from the model's font, then reset after the row.
                    w.setBold(f.isValid() && f.value<QFont>().bold());
                    w.box(QRectF(x + Padding, y, c.width - 2 * Padding, h), model->data(i, Qt::DisplayRole).toString(),
                          align);
                    x += c.width;
                }
                w.setBold(false);
                y += h;
                w.line(Left, y, right, y);
            }
            // Column lines.
            x = Left;
            // The vertical lines run from the table top down to the bottom of the last printed
            // row.
            w.line(x, TableTop, x, y);
            for (const Column &c : group) {
                x += c.width;
                w.line(x, TableTop, x, y);
            }
        }
    }
}

void printGrid(DataGrid *grid, const GridPrintTexts &texts)
{
    QString failure;
    // The warning is always shown first, before any question.
    prompter().warn(QStringLiteral("操作提示"), texts.warning);
    QString title;
    // Answering no to the question prints without a title and skips the input box.
    if (prompter().ask(QStringLiteral("打印询问"), texts.question)) {
        // The input box is pre-filled with school name + grade name + table word.
        const auto answer = prompter().input(texts.inputTitle, QStringLiteral("请输入你需要打印的标题："),
                                             gs().SchoolName + gs().GradeName + texts.word);
        // 取消 stops the print; an empty 确定 prints without a title.
        if (!answer)
            return;
        title = answer->trimmed();
    }
    // The caption bar of the grid is not printed; it comes back afterwards,
    // whatever happens in between.
    const QString caption = grid->caption();
    grid->setCaption(QString());
    try {
        const GridPrintSettings settings = gridPrintSettings(title, texts.productMark);
        // An error already recorded on the model becomes the failure text, but layout and preview
        // still run; the warning comes afterwards.
        if (grid->model()->lastErrorNumber() != 0)
            failure = DbError(grid->model()->lastErrorNumber(), grid->model()->lastErrorText()).text();
        QtPageWriter writer(settings.previewCaption);
        layoutGrid(writer, grid, settings);
        // endDoc on the Qt writer is what opens the preview dialog.
        writer.endDoc();
    } catch (const DbError &e) {
        failure = e.text();
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    grid->setCaption(caption);
    if (!failure.isEmpty())
        prompter().warn(QStringLiteral("操作提示"), failure);
}

}  // namespace qv
