// 新建：从EXCEL文件导入 and 新建：从ACCESS文件导入 of the start window: the
// dialogs, the messages and the new grade database they make.
#pragma once

namespace qv {

class BusyBanner;

// Each runs its whole command; true when the new grade database is made and
// the course settings window should take over (DatabasePath, OpenMode,
// ImportPending and ImportColumns are set then). On false the start window
// stays and no new file is left behind.
bool importFromSheet(BusyBanner *banner);
bool importFromDatabase(BusyBanner *banner);

}  // namespace qv
