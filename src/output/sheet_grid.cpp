#include "output/sheet_grid.h"

#include "state/numbers.h"

namespace qv::sheetread {

CellGrid::CellGrid(QString sheetName, qint64 maxCells) : name(std::move(sheetName)), maxCells_(maxCells) {}

void CellGrid::set(qint64 row, qint64 col, QVariant v)
{
    // No program writes a cell outside the largest sheet.
    if (row < 0 || col < 0 || row >= XlsxMaxRows || col >= XlsxMaxColumns)
        damaged();
    const qint64 rows = std::max(rows_, row + 1);
    const qint64 columns = std::max(columns_, col + 1);
    if (rows * columns > maxCells_)
        throw ReadFailure(ReadFailure::TooBig, name, rows, columns);
    rows_ = rows;
    columns_ = columns;
    if (row >= grid_.size())
        grid_.resize(row + 1);
    auto &r = grid_[row];
    if (col >= r.size())
        r.resize(col + 1);
    r[col] = std::move(v);
}

QVariant CellGrid::at(qint64 row, qint64 col) const
{
    if (row < 0 || row >= grid_.size() || col < 0 || col >= grid_[row].size())
        return {};
    return grid_[row][col];
}

Sheet CellGrid::finish() &&
{
    qsizetype width = 0;
    qsizetype height = 0;
    for (qsizetype r = 0; r < grid_.size(); ++r)
        for (qsizetype c = 0; c < grid_[r].size(); ++c)
            if (!grid_[r][c].isNull()) {
                width = std::max(width, c + 1);
                height = r + 1;
            }
    grid_.resize(height);
    for (auto &row : grid_)
        row.resize(width);
    Sheet s;
    s.name = name;
    if (!grid_.isEmpty()) {
        for (const QVariant &v : grid_.front()) {
            if (v.isNull())
                s.columns << QString();
            else if (v.typeId() == QMetaType::Double)
                s.columns << numberText(v.toDouble());
            else
                s.columns << v.toString();
        }
        grid_.removeFirst();
    }
    s.rows = std::move(grid_);
    return s;
}

}  // namespace qv::sheetread
