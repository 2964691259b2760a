#include "app/windows.h"

#include "entry/frmmain.h"
#include "settings/frmcjkc.h"
#include "state/frmks.h"
#include "state/window_flow.h"

namespace qv {

void registerAllWindows()
{
    registerWindow(Win::Start, [] { return new Frmks; });
    registerWindow(Win::CourseSettings, [] { return new Frmcjkc; });
    registerWindow(Win::Main, [] { return new Frmmain; });
}

}  // namespace qv
