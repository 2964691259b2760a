// What a chart shows, without the widgets: a title, the labels along the
// category axis (rows), the series (columns) and a value for every row and
// column. Engines build it from their tables; ui/chart_panel.h draws it.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace qv {

struct ChartData {
    enum Kind {
        Bar,   // one bar set per column, grouped over the row labels
        Line,  // one line with markers per column, over the row labels
    };

    QString title;
    QStringList rowLabels;             // along the category axis
    QStringList columnLabels;          // one series each (its legend text)
    QVector<QVector<double>> values;   // [row][column]; NaN: no value there
    Kind kind = Bar;
    QString valueAxisTitle;            // optional title of the value axis
    bool reversedValues = false;       // the value axis runs downwards (ranks: 1 at the top)

    int rowCount() const { return int(rowLabels.size()); }
    int columnCount() const { return int(columnLabels.size()); }
    // The value at a row and column; NaN outside the chart or where none is.
    double value(int row, int column) const;
    bool isEmpty() const { return rowLabels.isEmpty() || columnLabels.isEmpty(); }
    // The lowest and highest value shown (0 and 0 when there is none).
    double minValue() const;
    double maxValue() const;

    // A chart of one value per label: one series (named `seriesName`) over
    // the labels.
    static ChartData singleSeries(const QString &title, const QStringList &labels,
                                  const QVector<double> &values, Kind kind,
                                  const QString &seriesName = {});
};

}  // namespace qv
