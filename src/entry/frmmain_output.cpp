// Export and print of the main window's current view.
#include "entry/frmmain.h"

namespace qv {

void Frmmain::exportToExcel() {}

void Frmmain::printPreview() {}

}  // namespace qv
