// The chart of the comparison windows (see chart_panel.cpp).
#pragma once
