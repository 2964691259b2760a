#include "ui/open_prompts.h"

#include "state/database.h"
#include "state/global_state.h"
#include "state/open_database.h"
#include "state/schema.h"
#include "ui/prompter.h"
#include "ui/window_behaviours.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qv {

namespace {
const QString Title = QStringLiteral("操作提示");
}  // namespace

std::unique_ptr<Database> openWithPasswordPrompt(const QString &path, QString &password)
{
    bool asked = false;
    for (;;) {
        try {
            return Database::open(path, password);
        } catch (const DbError &e) {
            // Only a file that may be encrypted asks for a password; what
            // cannot be a grade database, or cannot be read now, is told once.
            if (e.number() != dberr::WrongPassword) {
                prompter().warn(Title, e.description());
                return nullptr;
            }
            if (asked)
                prompter().warn(Title, QStringLiteral("密码错误！"));
        }
        password = prompter().password();
        asked = true;
        if (password.isEmpty())
            return nullptr;
    }
}

}  // namespace qv
