// Export and print of the main window's current view.
#include "entry/frmmain.h"

#include "ui/data_grid.h"
#include "ui/export.h"
#include "ui/grid_print.h"
#include "state/schema.h"

namespace qv {

// The table as the last 查 看 filters and orders it (all of xscj in table
// order before the first one), whatever a search has put in the grid since.
void Frmmain::exportToExcel()
{
    qv::exportToExcel(database(), ExportSource::table(ViewQuery), exporttexts::mainWindow(),
                      QStringLiteral("sheet1"), Framezt);
}

void Frmmain::printPreview() { printGrid(TDBGrid1, gridprint::mainWindow()); }

}  // namespace qv
