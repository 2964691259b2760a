/*
 * Reads a ChartData's value grid, treating NaN as no value and any position outside the grid as
 * NaN, and builds a one-column chart from a plain list. minValue and maxValue scan every row and
 * skip NaN; when nothing is left they return 0.
 */
#include "output/chart_data.h"

#include <cmath>
#include <limits>

namespace qv {

double ChartData::value(int row, int column) const
{
    if (row < 0 || row >= values.size() || column < 0 || column >= values[row].size())
        return std::numeric_limits<double>::quiet_NaN();
    return values[row][column];
}

double ChartData::minValue() const
{
    bool any = false;
    double lo = 0;
    for (const QVector<double> &row : values)
        for (double v : row)
            if (!std::isnan(v)) {
                // The first non-NaN value seeds lo, so a chart of only negative values reports its
                // real minimum rather than 0.
                lo = any ? std::min(lo, v) : v;
                any = true;
            }
    return lo;
}

double ChartData::maxValue() const
{
    bool any = false;
    double hi = 0;
    for (const QVector<double> &row : values)
        for (double v : row)
            if (!std::isnan(v)) {
                hi = any ? std::max(hi, v) : v;
                any = true;
            }
    return hi;
}

ChartData ChartData::singleSeries(const QString &title, const QStringList &labels, const QVector<double> &values,
                                  Kind kind, const QString &seriesName)
{
    ChartData d;
    d.title = title;
    d.kind = kind;
    d.rowLabels = labels;
    d.columnLabels = {seriesName};
    for (int i = 0; i < labels.size(); ++i)
        d.values.push_back({i < values.size() ? values[i] : std::numeric_limits<double>::quiet_NaN()});
    return d;
}

}  // namespace qv
