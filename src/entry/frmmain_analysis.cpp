// The one-key exports of the analysis tables from the main window's menu.
#include "entry/frmmain.h"

namespace qv {

void Frmmain::exportAllAnalysis() {}

void Frmmain::exportAllComparison() {}

}  // namespace qv
