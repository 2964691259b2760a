// The one-key exports of the analysis tables from the main window's menu.
#include "ui/one_key_commands.h"
#include "entry/frmmain.h"
#include "ui/prompter.h"
#include "state/database.h"
#include "state/global_state.h"

namespace qv {

namespace {
// The window's connection, or a fresh one when it has none.
template <typename Command>
void withDatabase(Database *db, BusyBanner *banner, Command command)
{
    if (db) {
        command(*db, banner);
        return;
    }
    try {
        std::unique_ptr<Database> own = openCurrent();
        command(*own, banner);
    } catch (const DbError &e) {
        prompter().warn(QStringLiteral("操作提示"), e.text());
    }
}
}  // namespace

void Frmmain::exportAllAnalysis() { withDatabase(database(), Framezt, oneKeyExportAllAnalysis); }

void Frmmain::exportAllComparison() { withDatabase(database(), Framezt, oneKeyExportAllComparison); }

}  // namespace qv
