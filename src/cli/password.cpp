// qorvane-cli password: adds, changes or removes the password of a grade
// database file, through the same engine as the password window.
#include "state/database.h"
#include "state/password.h"

#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

using namespace qv;

enum Exit { Ok = 0, Usage = 1, NoFile = 2, BadPassword = 3, NotGradeDb = 4, Failed = 5, InUse = 6 };

void out(const QString &text) { std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stdout); }
void err(const QString &text) { std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stderr); }

int usage(const QString &why)
{
    err(why);
    err(QStringLiteral("用 qorvane-cli --help 查看用法。"));
    return Usage;
}

int exitCodeOf(int errorNumber)
{
    switch (errorNumber) {
    case dberr::FileNotFound: return NoFile;
    case dberr::WrongPassword: return BadPassword;
    case dberr::NotGradeDatabase: return NotGradeDb;
    case dberr::FileInUse: return InUse;
    default: return Failed;
    }
}

}  // namespace

// qorvane-cli password FILE [--old PW] [--new PW]
int runPassword(const QStringList &args)
{
    QStringList positional;
    QString oldPassword, newPassword;
    bool haveOld = false, haveNew = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &s = args[i];
        if (s == QLatin1String("--old") || s == QLatin1String("--new")) {
            if (i + 1 >= args.size())
                return usage(QStringLiteral("选项 %1 后面缺少它的值。").arg(s));
            const bool old = s == QLatin1String("--old");
            (old ? oldPassword : newPassword) = args[++i].trimmed();
            (old ? haveOld : haveNew) = true;
        } else if (s.startsWith(QLatin1String("--"))) {
            return usage(QStringLiteral("不认识的选项：%1").arg(s));
        } else {
            positional << s;
        }
    }
    if (positional.size() != 1)
        return usage(QStringLiteral("password 需要一个成绩数据库文件名。"));
    if (!haveOld && !haveNew)
        return usage(QStringLiteral("请用 --new 给出新密码（加密码），或用 --old 给出原密码（改密码或删除密码）。"));
    if (haveOld && oldPassword.isEmpty())
        return usage(QStringLiteral("--old 的原密码不能为空。"));
    if (haveNew && newPassword.isEmpty())
        return usage(QStringLiteral("--new 的新密码不能为空；要删除密码，请只给出 --old。"));

    const QString path = positional.first();
    if (!QFileInfo(path).isFile()) {
        err(QStringLiteral("找不到文件“%1”。").arg(path));
        return NoFile;
    }
    try {
        switch (setDatabasePassword(path, oldPassword, newPassword)) {
        case PasswordChange::Added: out(QStringLiteral("已给“%1”加上密码。").arg(path)); break;
        case PasswordChange::Changed: out(QStringLiteral("已更改“%1”的密码。").arg(path)); break;
        case PasswordChange::Removed: out(QStringLiteral("已删除“%1”的密码。").arg(path)); break;
        }
    } catch (const DbError &e) {
        if (e.number() == dberr::WrongPassword && !haveOld)
            err(QStringLiteral("“%1”已经有密码（或者不是成绩数据库文件）：要更改或删除它的密码，请用 --old 给出原密码。")
                    .arg(path));
        else
            err(QStringLiteral("没有改动“%1”：%2").arg(path, e.description()));
        return exitCodeOf(e.number());
    }
    return Ok;
}
