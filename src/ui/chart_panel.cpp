#include "ui/chart_panel.h"
