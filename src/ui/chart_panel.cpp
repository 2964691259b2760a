#include "ui/chart_panel.h"

#include "output/page_writer.h"
#include "state/numbers.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QSaveFile>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {
// The value axis runs from 0 (or below the lowest value) to a little above
// the highest value.
void setValueRange(QValueAxis *axis, const ChartData &d)
{
    const double lo = std::min(0.0, d.minValue());
    double hi = std::max(0.0, d.maxValue());
    if (hi <= lo)
        hi = lo + 1;
    axis->setRange(lo, hi + (hi - lo) * 0.05);
    axis->applyNiceNumbers();
}

// A rank axis: rank 1 at the top, down to a round step past the worst rank
// shown; the ticks are 1, 1 + step, 1 + 2 step … so that rank 1 is named.
void setRankRange(QValueAxis *axis, const ChartData &d)
{
    const double worst = std::max(2.0, d.maxValue());
    const double span = worst - 1;
    double step = 1;
    for (double unit = 1;; unit *= 10) {
        if (span <= 6 * unit) { step = unit; break; }
        if (span <= 12 * unit) { step = 2 * unit; break; }
        if (span <= 30 * unit) { step = 5 * unit; break; }
    }
    const int steps = std::max(1, int(std::ceil(span / step - 1e-9)));
    axis->setReverse(true);
    axis->setRange(1, 1 + steps * step);
    axis->setTickCount(steps + 1);
}
}  // namespace

const QList<QColor> &ChartPanel::palette()
{
    // Strong colours, each at least 3:1 against the white page and far
    // enough from the others to tell apart in a legend: the theme's own
    // shades go pale after five lines and after ten bars. Twenty-two, so that
    // twenty courses with 总分 and 级名次 never share a colour.
    static const QList<QColor> colours = {
        QColor(0x1f, 0x5f, 0xbf), QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c), QColor(0xe0, 0x60, 0x0b),
        QColor(0x7b, 0x3f, 0xb5), QColor(0x8c, 0x56, 0x4b), QColor(0xd0, 0x19, 0x8a), QColor(0x55, 0x55, 0x55),
        QColor(0x80, 0x80, 0x00), QColor(0x00, 0x8b, 0x8b), QColor(0x00, 0x00, 0xff), QColor(0xee, 0x00, 0xff),
        QColor(0x00, 0x44, 0x00), QColor(0x66, 0x22, 0x55), QColor(0x00, 0x55, 0xff), QColor(0x44, 0x88, 0xbb),
        QColor(0x77, 0x00, 0x11), QColor(0xee, 0x55, 0x77), QColor(0x55, 0x44, 0x00), QColor(0x00, 0x99, 0x66),
        QColor(0x77, 0x00, 0xcc), QColor(0xbb, 0x77, 0x33)};
    return colours;
}

QColor ChartPanel::seriesColour(int column)
{
    const QList<QColor> &colours = palette();
    return colours[column % int(colours.size())];
}

QStringList ChartPanel::axisLabels(const QStringList &labels)
{
    // The category axis keeps one category per distinct, non-empty text:
    // a second 张伟 or an empty name would lose its place on the axis and
    // every later row would be drawn off it. Repeated names get a counter.
    QStringList out;
    out.reserve(labels.size());
    QSet<QString> seen;
    for (const QString &label : labels) {
        const QString base = label.trimmed().isEmpty() ? QStringLiteral("（无）") : label;
        QString text = base;
        for (int n = 2; seen.contains(text); ++n)
            text = base + QLatin1Char('(') + QString::number(n) + QLatin1Char(')');
        seen.insert(text);
        out << text;
    }
    return out;
}

namespace {

// Below this height (a chart under a table on a small screen) the margins
// around the chart shrink, so that the plot keeps most of the height and its
// values stay readable.
constexpr int ShortChart = 320;

// Fits the chart to a panel or picture of that size: the margins, and the
// row labels turned upright (and, if need be, in a smaller type) when side
// by side they would be cut short (thirty classes along the chart).
void fitChart(QChart *c, const QSize &size)
{
    static const QMargins normal = [] {
        QChart probe;
        return probe.margins();
    }();
    const bool low = size.height() > 0 && size.height() < ShortChart;
    c->setMargins(low ? QMargins(6, 2, 6, 2) : normal);
    for (QAbstractAxis *axis : c->axes(Qt::Horizontal)) {
        auto *categories = qobject_cast<QBarCategoryAxis *>(axis);
        if (!categories || categories->count() == 0)
            continue;
        // The type the theme gave, kept to come back to on a wider panel.
        if (!categories->property("baseFont").isValid())
            categories->setProperty("baseFont", categories->labelsFont());
        const QFont base = categories->property("baseFont").value<QFont>();
        const QFontMetrics metrics(base);
        int widest = 0;
        for (const QString &label : categories->categories())
            widest = std::max(widest, metrics.horizontalAdvance(label));
        // A label's share of the plot's width (the value axis and the
        // margins take about 86 pixels; the axis counts two more places than
        // it has rows), less the padding of 4 pixels on either side.
        const int room = (size.width() - 86) / int(categories->count() + 2) - 8;
        int angle = 0;
        QFont font = base;
        if (widest > room) {
            angle = -90;
            for (int px = QFontInfo(base).pixelSize() - 1; px >= 8 && QFontMetrics(font).height() > room; --px)
                font.setPixelSize(px);
        }
        if (categories->labelsAngle() != angle)
            categories->setLabelsAngle(angle);
        if (categories->labelsFont() != font)
            categories->setLabelsFont(font);
    }
}

}  // namespace

ChartPanel::ChartPanel(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The chart fills the panel; a bar chart too wide for it (thirty classes
    // of ten courses) keeps its bars readable and scrolls sideways.
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("chartScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_ = new QChartView(new QChart, scroll_);
    view_->setObjectName(QStringLiteral("chartView"));
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setBackgroundBrush(Qt::white);
    scroll_->setWidget(view_);
    layout->addWidget(scroll_);
    rebuild();
}

ChartPanel::~ChartPanel() = default;

QChart *ChartPanel::chart() const { return view_->chart(); }

void ChartPanel::setData(const ChartData &data)
{
    data_ = data;
    rebuild();
}

void ChartPanel::rebuild()
{
    auto *old = view_->chart();
    auto *c = new QChart;
    c->setTitle(data_.title);
    QFont titleFont = c->titleFont();
    titleFont.setPointSize(12);
    titleFont.setBold(true);
    c->setTitleFont(titleFont);
    c->setAnimationOptions(QChart::NoAnimation);
    c->setBackgroundRoundness(0);
    c->legend()->setVisible(data_.columnCount() > 1 || (data_.columnCount() == 1 && !data_.columnLabels[0].isEmpty()));
    c->legend()->setAlignment(Qt::AlignBottom);

    if (!data_.isEmpty()) {
        const QStringList labels = axisLabels(data_.rowLabels);
        auto *categories = new QBarCategoryAxis;
        categories->append(labels);
        auto *values = new QValueAxis;
        values->setLabelFormat(QStringLiteral("%g"));
        if (!data_.valueAxisTitle.isEmpty())
            values->setTitleText(data_.valueAxisTitle);
        if (data_.ranks)
            setRankRange(values, data_);
        else
            setValueRange(values, data_);
        c->addAxis(categories, Qt::AlignBottom);
        c->addAxis(values, Qt::AlignLeft);

        if (data_.kind == ChartData::Bar) {
            auto *series = new QBarSeries;
            // Several bars to a label share most of its room.
            series->setBarWidth(data_.columnCount() > 2 ? 0.8 : 0.5);
            for (int col = 0; col < data_.columnCount(); ++col) {
                auto *set = new QBarSet(data_.columnLabels[col]);
                const QColor colour = seriesColour(col);
                set->setColor(colour);
                set->setBorderColor(colour);
                for (int row = 0; row < data_.rowCount(); ++row) {
                    const double v = data_.value(row, col);
                    set->append(std::isnan(v) ? 0.0 : v);
                }
                connect(set, &QBarSet::clicked, this, [this, col](int row) { report(row, col); });
                series->append(set);
            }
            c->addSeries(series);
            series->attachAxis(categories);
            series->attachAxis(values);
        } else {
            for (int col = 0; col < data_.columnCount(); ++col) {
                // A missing value breaks the line: each run of rows with
                // values is a line of its own, in the column's colour, and
                // only the first one is named in the legend.
                QLineSeries *first = nullptr;
                QLineSeries *series = nullptr;
                for (int row = 0; row < data_.rowCount(); ++row) {
                    const double v = data_.value(row, col);
                    if (std::isnan(v)) {
                        series = nullptr;
                        continue;
                    }
                    if (!series) {
                        series = new QLineSeries;
                        series->setName(data_.columnLabels[col]);
                        series->setPointsVisible(true);
                        series->setMarkerSize(8);
                        series->setColor(seriesColour(col));
                        connect(series, &QLineSeries::clicked, this, [this, col](const QPointF &p) {
                            report(int(std::lround(p.x())), col);
                        });
                        c->addSeries(series);
                        series->attachAxis(categories);
                        series->attachAxis(values);
                        if (first) {
                            series->setColor(first->color());
                            for (QLegendMarker *m : c->legend()->markers(series))
                                m->setVisible(false);
                        } else {
                            first = series;
                        }
                    }
                    // On a category axis x is the category's index: the point
                    // of row r sits over the label of row r.
                    series->append(row, v);
                }
            }
            categories->setRange(labels.first(), labels.last());
        }
    }
    view_->setMinimumWidth(chartWidth(data_));
    fitChart(c, chartSize());
    view_->setChart(c);
    delete old;
}

int ChartPanel::chartWidth(const ChartData &data)
{
    if (data.kind != ChartData::Bar || data.isEmpty())
        return 0;
    // Each bar at least MinBarWidth pixels at the bar width set above, plus
    // the value axis and the margins.
    const double share = data.columnCount() > 2 ? 0.8 : 0.5;
    return int(std::ceil(data.rowCount() * data.columnCount() * MinBarWidth / share)) + 120;
}

QSize ChartPanel::chartSize() const { return size().expandedTo(QSize(view_->minimumWidth(), 0)); }

void ChartPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitChart(chart(), chartSize());
}

QString ChartPanel::valueText(double value) const { return prefix_ + numberText(value); }

bool ChartPanel::clickPoint(int row, int column)
{
    if (std::isnan(data_.value(row, column)))
        return false;
    report(row, column);
    return true;
}

void ChartPanel::report(int row, int column)
{
    const double v = data_.value(row, column);
    if (std::isnan(v))
        return;
    Q_EMIT pointClicked(row, column, v);
    Q_EMIT valueTextChanged(valueText(v));
}

QImage ChartPanel::image(const QSize &size) const
{
    QSize s = size;
    if (!s.isValid() || s.isEmpty())
        s = isVisible() && !view_->size().isEmpty() ? view_->size()
                                                    : defaultImageSize().expandedTo(QSize(view_->minimumWidth(), 0));
    // The chart itself is laid out at the asked size and its scene painted
    // into an image of that size. Grabbing the view would not do: a view
    // that was never shown keeps its first size, and a window is never made
    // larger than the screen, so the picture would not have the asked size.
    QChart *c = chart();
    const QRectF before = c->geometry();
    const QRectF target(QPointF(0, 0), QSizeF(s));
    fitChart(c, s);
    c->setGeometry(target);
    if (QGraphicsLayout *layout = c->layout())
        layout->activate();
    QImage img(s, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    {
        QPainter painter(&img);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        if (QGraphicsScene *scene = c->scene())
            scene->render(&painter, target, c->geometry(), Qt::IgnoreAspectRatio);
    }
    fitChart(c, chartSize());
    if (before != target) {
        c->setGeometry(before);
        if (QGraphicsLayout *layout = c->layout())
            layout->activate();
    }
    return img;
}

bool ChartPanel::copyToClipboard() const
{
    QClipboard *clip = QGuiApplication::clipboard();
    if (!clip)
        return false;
    clip->setImage(image());
    return true;
}

bool ChartPanel::savePng(const QString &path, const QSize &size) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!image(size).save(&file, "PNG")) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void ChartPanel::printTo(PageWriter &writer, const QSize &size) const
{
    const QImage img = image(size.isValid() ? size : defaultImageSize());
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    const double width = PageWriter::PageWidth - 2 * 10.0;
    const double height = width * img.height() / std::max(1, img.width());
    writer.image(QRectF(10.0, writer.y(), width, height), png);
}

QByteArray ChartPanel::pngOf(const ChartData &data, const QSize &size)
{
    ChartPanel panel;
    panel.setData(data);
    const QImage img = panel.image(size);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return png;
}

}  // namespace qv
