// qorvane-cli password: adds, changes or removes the password of a grade
// database file, through the same engine as the password window.
#include "cli/cli_common.h"

#include "state/database.h"
#include "state/password.h"

#include <QStringList>

using namespace qv;
using namespace qv::cli;

// qorvane-cli password FILE [--old PW] [--new PW]
int runPassword(const QStringList &args)
{
    // parse takes the option names that carry a value first and the flags second, and this command
    // has no flags. It returns nothing when the arguments don't fit, with the reason in problem.
    QString problem;
    const auto a = parse(args, {"--old", "--new"}, {}, &problem);
    if (!a)
        return usage(problem);
    const QStringList &positional = a->positional;
    const bool haveOld = a->values.contains("--old");
    const bool haveNew = a->values.contains("--new");
    // The passwords are trimmed, so a password of only spaces counts as empty and is refused
    // below. An option that was not given yields an empty string here.
    const QString oldPassword = a->values.value("--old").trimmed();
    const QString newPassword = a->values.value("--new").trimmed();
    if (positional.size() != 1)
        return usage(QStringLiteral("password 需要一个成绩数据库文件名。"));
    // At least one option is needed. --new alone adds a password, --old with --new changes it, and
    // --old alone removes it, as the usage texts say.
    if (!haveOld && !haveNew)
        return usage(QStringLiteral("请用 --new 给出新密码（加密码），或用 --old 给出原密码（改密码或删除密码）。"));
    if (haveOld && oldPassword.isEmpty())
        return usage(QStringLiteral("--old 的原密码不能为空。"));
    if (haveNew && newPassword.isEmpty())
        return usage(QStringLiteral("--new 的新密码不能为空；要删除密码，请只给出 --old。"));

    const QString path = positional.first();
    if (!fileThere(path))
        return NoFile;
    try {
        // The empty string of an option that was not given goes to setDatabasePassword as it is.
        // Its result picks which of the three confirmations is printed.
        switch (setDatabasePassword(path, oldPassword, newPassword)) {
        case PasswordChange::Added: out(QStringLiteral("已给“%1”加上密码。").arg(path)); break;
        case PasswordChange::Changed: out(QStringLiteral("已更改“%1”的密码。").arg(path)); break;
        case PasswordChange::Removed: out(QStringLiteral("已删除“%1”的密码。").arg(path)); break;
        }
    } catch (const DbError &e) {
        // WrongPassword without --old means the file already has a password or is not a grade
        // database. The user gets a hint to give --old instead of the engine's bare description.
        if (e.number() == dberr::WrongPassword && !haveOld)
            err(QStringLiteral("“%1”已经有密码（或者不是成绩数据库文件）：要更改或删除它的密码，请用 --old 给出原密码。")
                    .arg(path));
        else
            err(QStringLiteral("没有改动“%1”：%2").arg(path, e.description()));
        // Each failure maps the engine's error number to the process exit code.
        return exitCodeOf(e.number());
    }
    return Ok;
}
