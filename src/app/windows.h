// Registers every window of the program with the window registry.
#pragma once

namespace qv {
void registerAllWindows();
}
