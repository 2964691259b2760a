// The chart of the comparison windows: draws a ChartData with Qt Charts (bar:
// one QBarSet per column over the row labels; line: one QLineSeries with
// markers per column), tells which point was clicked, copies itself to the
// clipboard, saves a PNG and prints through the page writer as an image.
// It needs the widgets but no window: the command line draws with it on the
// offscreen platform (library qv_chart).
#pragma once

#include "output/chart_data.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QStringList>
#include <QWidget>

class QChart;
class QChartView;
class QScrollArea;

namespace qv {

class PageWriter;

class ChartPanel : public QWidget {
    Q_OBJECT
public:
    explicit ChartPanel(QWidget *parent = nullptr);
    ~ChartPanel() override;

    // Draws the data (an empty chart when it has no rows or columns).
    void setData(const ChartData &data);
    const ChartData &data() const { return data_; }

    QChart *chart() const;
    QChartView *view() const { return view_; }

    // The words put before a clicked point's value ("数值：" …); the text
    // shown is the prefix followed by the value as a text box shows it.
    void setValuePrefix(const QString &prefix) { prefix_ = prefix; }
    QString valuePrefix() const { return prefix_; }
    QString valueText(double value) const;

    // Does what a click on the point of that row and column does (tests and
    // the keyboard use it): emits pointClicked and valueTextChanged.
    // False when there is no value there.
    bool clickPoint(int row, int column);

    // The chart as a picture: at the panel's size, or at `size` when given.
    QImage image(const QSize &size = {}) const;
    // Puts the picture on the clipboard. False when there is no clipboard.
    bool copyToClipboard() const;
    // Saves the picture as a PNG file (an existing file is replaced only
    // when the new one was written whole). False when it could not be.
    bool savePng(const QString &path, const QSize &size = {}) const;
    // Prints the chart on the writer: the picture (size `size`, or a
    // landscape picture 1000 x 640 points) fitted to the page width at the
    // current position, which moves below it. The caller ends the document.
    void printTo(PageWriter &writer, const QSize &size = {}) const;
    // A chart drawn off screen as a PNG picture of that size (the pictures of
    // laid-out pages: the student reports).
    static QByteArray pngOf(const ChartData &data, const QSize &size);

    // The size pictures are drawn at when none is given and the panel has
    // never been shown.
    static QSize defaultImageSize() { return {1000, 640}; }

    // The narrowest a bar is drawn, in pixels: a bar chart needs at least
    // chartWidth(data) pixels and scrolls sideways in a narrower panel.
    static constexpr int MinBarWidth = 4;
    static int chartWidth(const ChartData &data);

    // The texts the category axis shows for these row labels: one distinct
    // text per row, a repeated label followed by "(2)", "(3)" …, an empty
    // one shown as "（无）".
    static QStringList axisLabels(const QStringList &labels);

    // The colours of the series, column 0 first, in every bar and line
    // chart; a chart of more columns than colours starts again.
    static const QList<QColor> &palette();
    static QColor seriesColour(int column);

protected:
    // A short panel trims the margins around the chart to keep the plot readable.
    void resizeEvent(QResizeEvent *event) override;

Q_SIGNALS:
    void pointClicked(int row, int column, double value);
    void valueTextChanged(const QString &text);

private:
    void rebuild();
    QSize chartSize() const;
    void report(int row, int column);

    ChartData data_;
    QScrollArea *scroll_ = nullptr;
    QChartView *view_ = nullptr;
    QString prefix_;
};

}  // namespace qv
