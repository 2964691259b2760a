#include "start/password_target.h"

#include "state/database.h"
#include "state/global_state.h"
#include "ui/prompter.h"

#include <QFileInfo>

namespace qv {

bool choosePasswordTarget()
{
    const std::optional<QString> path =
        prompter().openFile(QStringLiteral("请选择一个需要加密或解密的数据库文件。"),
                            QStringLiteral("所有文件(all files)|*.*|成绩单文件(*.mdb)|*.mdb"), 2, QStringLiteral(".mdb"));
    if (!path || path->isEmpty())
        return false;
    if (!QFileInfo(*path).isFile()) {
        prompter().warn(QStringLiteral("操作提示"), QStringLiteral("这是一个不存在的文件，请选一个已存在的！"));
        return false;
    }
    // Opened once without a password: a protected grade database answers
    // "wrong password"; a file of another kind is told at once, before any
    // password is typed.
    bool protectedFile = false;
    try {
        Database::open(*path);
    } catch (const DbError &e) {
        if (e.number() != dberr::WrongPassword) {
            prompter().warn(QStringLiteral("操作提示"), e.text());
            return false;
        }
        protectedFile = true;
    }
    gs().PasswordTarget = *path;
    gs().HasPassword = protectedFile;
    return true;
}

}  // namespace qv
