/*
 * Binds each window id of Win to a factory that creates that window. Each lambda allocates a new
 * window only when it is called, so registering constructs nothing. main calls registerAllWindows
 * before it shows Win::Start, so the start window has a factory when it is first asked for.
 */
#include "app/windows.h"

#include "analysis/frmcjfx.h"
#include "analysis/frmdjfz.h"
#include "comparison/formchart.h"
#include "comparison/formcjzs.h"
#include "comparison/formjtb.h"
#include "comparison/formljs.h"
#include "comparison/formmcd.h"
#include "comparison/formxddb.h"
#include "comparison/frmdbtj.h"
#include "entry/frmdklr.h"
#include "entry/frmfind.h"
#include "entry/frmmain.h"
#include "exam/frmxyc.h"
#include "notices/frmcjd.h"
#include "positions/formwzf.h"
#include "settings/frmcjkc.h"
#include "settings/frmfzsz.h"
#include "settings/frmteacher.h"
#include "settings/frmwzf.h"
#include "start/frmks.h"
#include "start/frmlogin.h"
#include "ui/window_flow.h"

namespace qv {

// Each id gets one factory here. Adding a window means adding its include and a line in this list.
void registerAllWindows()
{
    registerWindow(Win::Start, [] { return new Frmks; });
    registerWindow(Win::Password, [] { return new FrmLogin; });
    registerWindow(Win::CourseSettings, [] { return new Frmcjkc; });
    registerWindow(Win::Main, [] { return new Frmmain; });
    registerWindow(Win::SingleSubject, [] { return new Frmdklr; });
    registerWindow(Win::Find, [] { return new Frmfind; });
    registerWindow(Win::Analysis, [] { return new Frmcjfx; });
    registerWindow(Win::Teacher, [] { return new Frmteacher; });
    registerWindow(Win::PositionSettings, [] { return new Frmwzf; });
    registerWindow(Win::Positions, [] { return new Formwzf; });
    registerWindow(Win::Notices, [] { return new Frmcjd; });
    registerWindow(Win::RankSegments, [] { return new Formmcd; });
    registerWindow(Win::StudentCompare, [] { return new Formxddb; });
    registerWindow(Win::ExamPrep, [] { return new Frmxyc; });
    registerWindow(Win::ClassCompare, [] { return new Frmdbtj; });
    registerWindow(Win::ClassChart, [] { return new Formchart; });
    registerWindow(Win::Trend, [] { return new Formcjzs; });
    registerWindow(Win::Progress, [] { return new Formjtb; });
    registerWindow(Win::Borderline, [] { return new Formljs; });
    registerWindow(Win::LevelScores, [] { return new Frmdjfz; });
    registerWindow(Win::LevelSettings, [] { return new Frmfzsz; });
}

}  // namespace qv
