// The chart panel: series drawn from the chart data, clicked points, PNG
// files and printing through the page writer.
#include "output/chart_data.h"
#include "output/page_render.h"
#include "output/page_writer.h"
#include "ui/chart_panel.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace qv;

namespace {
// Three rows (the grade, class 1 and class 2) over two columns; class 1 has no 数学 value, which is
// held as NaN.
ChartData twoColumns(ChartData::Kind kind)
{
    ChartData d;
    d.title = QStringLiteral("对比图");
    d.kind = kind;
    d.rowLabels = {QStringLiteral("全年级"), QStringLiteral("1"), QStringLiteral("2")};
    d.columnLabels = {QStringLiteral("语文"), QStringLiteral("数学")};
    d.values = {{70, 80}, {75, std::nan("")}, {65, 90}};
    return d;
}
}  // namespace

TEST(ChartData, SingleSeriesIsOneColumnOverTheLabels)
{
    const ChartData d = ChartData::singleSeries(QStringLiteral("t"), {QStringLiteral("a"), QStringLiteral("b")},
                                                {3, 5}, ChartData::Line, QStringLiteral("s"));
    // A single series lays the values down one column, one row per label. Reading row 2, past the
    // last row, gives NaN, and maxValue is 5.
    EXPECT_EQ(d.rowCount(), 2);
    ASSERT_EQ(d.columnCount(), 1);
    EXPECT_EQ(d.value(1, 0), 5);
    EXPECT_TRUE(std::isnan(d.value(2, 0)));
    EXPECT_EQ(d.maxValue(), 5);
}

TEST(ChartPanel, BarChartHasOneBarSetPerColumnOverTheRows)
{
    ChartPanel panel;
    panel.setData(twoColumns(ChartData::Bar));
    // A bar chart is one QBarSeries holding a bar set per column, each with one value per row: set
    // 1 is 数学, and its value at row 2 is 90.
    ASSERT_EQ(panel.chart()->series().size(), 1);
    auto *bars = qobject_cast<QBarSeries *>(panel.chart()->series().first());
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->count(), 2);
    EXPECT_EQ(bars->barSets()[1]->label(), QStringLiteral("数学"));
    ASSERT_EQ(bars->barSets()[1]->count(), 3);
    EXPECT_EQ(bars->barSets()[1]->at(2), 90);
    EXPECT_EQ(panel.chart()->title(), QStringLiteral("对比图"));

    // The prefix goes before the clicked value: a click on set 0 at index 1 is class 1's 语文, 75,
    // giving 数值：75.
    panel.setValuePrefix(QStringLiteral("数值："));
    QSignalSpy texts(&panel, &ChartPanel::valueTextChanged);
    Q_EMIT bars->barSets()[0]->clicked(1);  // a click on class 1's 语文 bar
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0][0].toString(), QStringLiteral("数值：75"));
    // clickPoint reports false where the value is NaN, here class 1's 数学.
    EXPECT_FALSE(panel.clickPoint(1, 1));  // no value there
}

TEST(ChartPanel, LineChartHasALinePerColumnBrokenWhereAValueIsMissing)
{
    ChartPanel panel;
    panel.setData(twoColumns(ChartData::Line));
    // 语文 one line over the three rows; 数学 has no value for class 1, so
    // its line stops there: two pieces, one point each, in one colour and
    // named once in the legend.
    const QList<QAbstractSeries *> all = panel.chart()->series();
    ASSERT_EQ(all.size(), 3);
    QList<QLineSeries *> lines;
    for (QAbstractSeries *s : all) {
        lines << qobject_cast<QLineSeries *>(s);
        ASSERT_NE(lines.last(), nullptr);
        EXPECT_TRUE(lines.last()->pointsVisible());
    }
    EXPECT_EQ(lines[0]->count(), 3);
    ASSERT_EQ(lines[1]->count(), 1);
    ASSERT_EQ(lines[2]->count(), 1);
    // x is the row index: the first 数学 piece holds row 0's 80, and the second holds row 2's 90.
    EXPECT_EQ(lines[1]->at(0), QPointF(0, 80));
    EXPECT_EQ(lines[2]->at(0), QPointF(2, 90));
    EXPECT_EQ(lines[2]->color(), lines[1]->color());
    EXPECT_NE(lines[1]->color(), lines[0]->color());
    // Only one legend marker per column stays visible, so the second 数学 piece adds no entry: 2 in
    // all.
    int named = 0;
    for (QLegendMarker *m : panel.chart()->legend()->markers())
        named += m->isVisible() ? 1 : 0;
    EXPECT_EQ(named, 2);

    QLineSeries *line = lines[2];
    QSignalSpy points(&panel, &ChartPanel::pointClicked);
    // pointClicked carries row, column and value; the column is 1 for 数学 even though this piece is
    // the third series.
    Q_EMIT line->clicked(line->at(0));
    ASSERT_EQ(points.size(), 1);
    EXPECT_EQ(points[0][0].toInt(), 2);
    EXPECT_EQ(points[0][1].toInt(), 1);
    EXPECT_EQ(points[0][2].toDouble(), 90);
}

TEST(ChartPanel, StudentsWithTheSameOrNoNameKeepOneCategoryEach)
{
    // Two students named 张伟, one without a name and one whose name looks
    // like the counter: every row keeps its own place on the axis.
    ChartData d;
    d.rowLabels = {QStringLiteral("张伟"), QStringLiteral("李四"), QStringLiteral("张伟"), QString(),
                   QStringLiteral("张伟(2)"), QStringLiteral(" ")};
    d.columnLabels = {QStringLiteral("总分")};
    d.values = {{500}, {480}, {460}, {440}, {420}, {400}};
    // Repeats get (2) appended, and empty or blank names become （无）. The given 张伟(2) is already
    // taken by the second 张伟, so it becomes 张伟(2)(2). The blank name finds （无） taken and becomes
    // （无）(2).
    const QStringList expected{QStringLiteral("张伟"),    QStringLiteral("李四"),    QStringLiteral("张伟(2)"),
                               QStringLiteral("（无）"), QStringLiteral("张伟(2)(2)"), QStringLiteral("（无）(2)")};
    for (ChartData::Kind kind : {ChartData::Bar, ChartData::Line}) {
        d.kind = kind;
        ChartPanel panel;
        panel.setData(d);
        const auto axes = panel.chart()->axes(Qt::Horizontal);
        ASSERT_EQ(axes.size(), 1);
        auto *axis = qobject_cast<QBarCategoryAxis *>(axes.first());
        ASSERT_NE(axis, nullptr);
        EXPECT_EQ(axis->categories(), expected);
        // There is one category per row, in row order, so max() is the last label.
        EXPECT_EQ(axis->count(), d.rowCount());
        EXPECT_EQ(axis->max(), expected.last());
        // The data keeps the names as they are.
        EXPECT_EQ(panel.data().rowLabels[2], QStringLiteral("张伟"));
    }
}

TEST(ChartPanel, SavesAPngAndPrintsAnImage)
{
    QTemporaryDir dir;
    ChartPanel panel;
    panel.setData(twoColumns(ChartData::Bar));
    const QString png = dir.filePath(QStringLiteral("c.png"));
    // A panel never shown draws at the asked size, also one larger than
    // the screen, and the chart fills the whole picture.
    for (const QSize size : {QSize(), QSize(1600, 1200)}) {
        const QImage big = panel.image(size);
        // An invalid size falls back to defaultImageSize.
        const QSize expected = size.isValid() ? size : ChartPanel::defaultImageSize();
        ASSERT_EQ(big.size(), expected);
        bool colouredRight = false;
        // Only the right quarter is scanned, since a picture drawn smaller and not stretched would
        // leave it blank. A pixel counts as coloured when red or green differs from blue by over
        // 40, which white, grey and black never do.
        for (int y = 0; y < big.height() && !colouredRight; y += 2)
            for (int x = big.width() * 3 / 4; x < big.width() && !colouredRight; x += 2) {
                const QColor c = big.pixelColor(x, y);
                colouredRight = std::abs(c.red() - c.blue()) > 40 || std::abs(c.green() - c.blue()) > 40;
            }
        EXPECT_TRUE(colouredRight) << expected.width() << "x" << expected.height();
    }
    ASSERT_TRUE(panel.savePng(png, QSize(400, 300)));
    const QImage img(png);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(400, 300));
    // Not a blank picture: the bars are drawn in colour.
    bool coloured = false;
    for (int y = 0; y < img.height() && !coloured; y += 2)
        for (int x = 0; x < img.width() && !coloured; x += 2) {
            const QColor c = img.pixelColor(x, y);
            coloured = std::abs(c.red() - c.blue()) > 40 || std::abs(c.green() - c.blue()) > 40;
        }
    EXPECT_TRUE(coloured);
    // Saving into a folder that does not exist returns false.
    EXPECT_FALSE(panel.savePng(dir.filePath(QStringLiteral("no/such/folder/c.png"))));

    RecordingPageWriter doc;
    // The writer's y is set first so the test can check where the image lands and that y moves
    // down past it.
    doc.setY(20);
    panel.printTo(doc);
    ASSERT_EQ(doc.ops.size(), 1);
    EXPECT_EQ(doc.ops[0].kind, PageOp::Image);
    EXPECT_EQ(doc.ops[0].y, 20);
    EXPECT_FALSE(QImage::fromData(doc.ops[0].image, "PNG").isNull());
    // y must end above 100, at least 80 below where it started, so whatever is written next lands
    // under the picture.
    EXPECT_GT(doc.y(), 100);

    // The preview's PDF holds the picture.
    doc.endDoc();
    // The document is ended before rendering, and the resulting PDF must hold an image object.
    const QString pdf = dir.filePath(QStringLiteral("c.pdf"));
    ASSERT_TRUE(renderToPdf(doc, pdf));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("/Subtype /Image"));
}

TEST(ChartPanel, ManyColumnsKeepStrongColoursOfTheirOwnAndCrowdedLabelsStandUpright)
{
    ChartData d;
    d.title = QStringLiteral("各科年级前100名的各班人数分布对比图");
    for (int r = 1; r <= 30; ++r)
        d.rowLabels << QStringLiteral("%1班").arg(r);
    for (int c = 1; c <= 17; ++c)
        d.columnLabels << QStringLiteral("课程%1").arg(c);
    // Thirty classes by 17 courses, every value 5.
    d.values.fill(QVector<double>(17, 5.0), 30);
    ChartPanel panel;
    panel.resize(1000, 300);
    panel.setData(d);
    auto *bars = qobject_cast<QBarSeries *>(panel.chart()->series().value(0));
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->count(), 17);
    // Each of the 17 bar sets gets a colour of its own, and a lightness under 200 keeps pale
    // shades out.
    QSet<QRgb> colours;
    for (QBarSet *set : bars->barSets()) {
        colours.insert(set->color().rgb());
        EXPECT_LT(set->color().lightness(), 200) << set->label().toStdString();  // not a pale shade
    }
    EXPECT_EQ(colours.size(), 17);

    // Thirty class labels of one series do not fit side by side in a narrow
    // panel and stand upright; three do.
    ChartData one = ChartData::singleSeries(d.title, d.rowLabels, QVector<double>(30, 5.0), ChartData::Bar);
    // At 600 pixels, thirty labels turn to -90 degrees.
    panel.resize(600, 300);
    panel.setData(one);
    auto *axis = qobject_cast<QBarCategoryAxis *>(panel.chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->labelsAngle(), -90);
    // d keeps its 17 columns while its rows drop to three, and the labels then stay level at 0.
    d.rowLabels = d.rowLabels.mid(0, 3);
    d.values.resize(3);
    panel.setData(d);
    axis = qobject_cast<QBarCategoryAxis *>(panel.chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->labelsAngle(), 0);
}

namespace {
// The relative luminance of a colour (sRGB), and its CIE L*a*b* value.
double channel(double c)
{
    // Turns one sRGB channel from 0 to 255 into a linear value from 0 to 1.
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double luminance(const QColor &c)
{
    // Relative luminance weights the linear channels, green most; white gives 1.
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}
std::array<double, 3> lab(const QColor &c)
{
    const double r = channel(c.red()), g = channel(c.green()), b = channel(c.blue());
    // XYZ from linear RGB, with x and z divided by the white point so that white maps to 1 on each
    // axis.
    const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
    // Below 0.008856 a straight line replaces the cube root near black.
    const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}
double difference(const QColor &a, const QColor &b)
{
    const auto p = lab(a), q = lab(b);
    // The straight-line distance in L*a*b*; the test below asks for at least 25 between any two
    // series.
    return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}
}  // namespace

TEST(ChartPanel, EverySeriesHasAStrongColourOfItsOwnInBarsAndLines)
{
    // The palette must hold at least 20 colours, so that the largest n, 20, can give every series
    // its own.
    ASSERT_GE(ChartPanel::palette().size(), 20);
    for (const int n : {5, 9, 10, 11, 20}) {
        SCOPED_TRACE(n);
        ChartData d;
        d.rowLabels = {QStringLiteral("甲"), QStringLiteral("乙")};
        for (int c = 0; c < n; ++c)
            d.columnLabels << QStringLiteral("课程%1").arg(c + 1);
        d.values.fill(QVector<double>(n, 60.0), 2);
        for (const ChartData::Kind kind : {ChartData::Bar, ChartData::Line}) {
            d.kind = kind;
            ChartPanel panel;
            panel.setData(d);
            QVector<QColor> drawn;
            // Bar colours come from the bar sets and line colours from each series; with no
            // missing values, each column is exactly one line series.
            if (kind == ChartData::Bar) {
                auto *bars = qobject_cast<QBarSeries *>(panel.chart()->series().value(0));
                ASSERT_NE(bars, nullptr);
                for (QBarSet *set : bars->barSets())
                    drawn << set->color();
            } else {
                for (QAbstractSeries *s : panel.chart()->series())
                    drawn << qobject_cast<QLineSeries *>(s)->color();
            }
            ASSERT_EQ(drawn.size(), n);
            // White's luminance is 1, so the contrast is (1 + 0.05) / (L + 0.05), and 3 or more
            // needs L of at most 0.3. Each pair of series is then compared once, j after i.
            for (int i = 0; i < n; ++i) {
                // Dark enough on the white page: a contrast of at least 3:1.
                EXPECT_GE(1.05 / (luminance(drawn[i]) + 0.05), 3.0) << drawn[i].name().toStdString();
                // Told apart from every other series at a glance.
                for (int j = i + 1; j < n; ++j)
                    EXPECT_GE(difference(drawn[i], drawn[j]), 25.0)
                        << drawn[i].name().toStdString() << " " << drawn[j].name().toStdString();
            }
        }
    }
}

TEST(ChartPanel, ThirtyClassesOfTenCoursesKeepReadableBarsAndScrollSideways)
{
    ChartData d;
    d.kind = ChartData::Bar;
    for (int r = 1; r <= 30; ++r)
        d.rowLabels << QStringLiteral("%1班").arg(r);
    for (int c = 1; c <= 10; ++c)
        d.columnLabels << QStringLiteral("课程%1").arg(c);
    d.values.fill(QVector<double>(10, 5.0), 30);
    ChartPanel panel;
    panel.resize(1100, 400);
    panel.setData(d);
    // Showing the panel and running events lays the chart out, so plotArea has a real width.
    panel.show();
    QCoreApplication::processEvents();
    auto *bars = qobject_cast<QBarSeries *>(panel.chart()->series().value(0));
    ASSERT_NE(bars, nullptr);
    const double plot = panel.chart()->plotArea().width();
    ASSERT_GT(plot, 0);
    // Each bar's width on the screen.
    const double bar = plot / 30 * bars->barWidth() / 10;
    // Each class gets a thirtieth of the plot, and barWidth is the share its ten sets fill. A
    // 900-pixel plot with barWidth 0.8 gives 900 / 30 × 0.8 / 10 = 2.4 pixels per bar. Half a
    // pixel is allowed for rounding.
    EXPECT_GE(bar, ChartPanel::MinBarWidth - 0.5);
    // The chart is wider than the panel: it scrolls.
    EXPECT_GT(panel.view()->width(), panel.width());
    // A copied picture holds all of it.
    EXPECT_GE(panel.image().width(), panel.view()->width());
}
