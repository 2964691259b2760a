/*
 * Helpers shared by the command runners: writing lines to the terminal, reading the arguments
 * after the command, turning a database error number into an exit code and opening a grade
 * database. A runner usually calls parse, then openGradeDb, and on a DbError returns exitCodeOf
 * its number. usage, fileThere and openGradeDb print their own messages, so the caller only
 * returns the code they give.
 */
#include "cli/cli_common.h"

#include "state/database.h"
#include "state/numbers.h"
#include "state/schema.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace qv::cli {

// The line is converted to UTF-8 and written with a single fputs, so Chinese text reaches the
// terminal as UTF-8 bytes.
void out(const QString &text) { std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stdout); }
void err(const QString &text) { std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stderr); }

int usage(const QString &why)
{
    err(why);
    err(QStringLiteral("用 qorvane-cli --help 查看用法。"));
    return Usage;
}

// Always three decimals: 1234 ms gives "1.234 秒" and 50 ms gives "0.050 秒".
QString seconds(qint64 ms) { return QString::number(double(ms) / 1000.0, 'f', 3) + QStringLiteral(" 秒"); }

int exitCodeOf(int errorNumber)
{
    // Any number not listed here, including 0, gives Failed (5).
    switch (errorNumber) {
    case dberr::FileNotFound:
        return NoFile;
    case dberr::WrongPassword:
        return BadPassword;
    case dberr::NotGradeDatabase:
        return NotGradeDb;
    case dberr::FileInUse:
        return InUse;
    default:
        return Failed;
    }
}

// A value option takes the next argument whatever it looks like, so "--password --score" stores
// "--score" as the password. Any other word starting with "--" that is not listed is refused,
// while a single-dash word such as -h ends up among the positional arguments.
std::optional<Args> parse(const QStringList &args, const QStringList &valueOptions, const QStringList &flagOptions,
                          QString *problem)
{
    Args a;
    for (int i = 0; i < args.size(); ++i) {
        const QString &s = args[i];
        if (valueOptions.contains(s)) {
            if (i + 1 >= args.size()) {
                *problem = QStringLiteral("选项 %1 后面缺少它的值。").arg(s);
                return std::nullopt;
            }
            // Assigning over an existing key is why a repeated option keeps its last value.
            a.values[s] = args[++i];
        } else if (flagOptions.contains(s)) {
            a.flags << s;
        } else if (s.startsWith(QLatin1String("--"))) {
            *problem = QStringLiteral("不认识的选项：%1").arg(s);
            return std::nullopt;
        } else {
            a.positional << s;
        }
    }
    return a;
}

bool fileThere(const QString &path)
{
    if (QFileInfo(path).isFile())
        return true;
    err(QStringLiteral("找不到文件“%1”。").arg(path));
    return false;
}

std::unique_ptr<Database> openGradeDb(const QString &path, const QString &password, int *exitCode)
{
    // Checked first so that a missing file gives NoFile (2) with a plain message, whatever
    // Database::open would make of it.
    if (!fileThere(path)) {
        *exitCode = NoFile;
        return nullptr;
    }
    std::unique_ptr<Database> db;
    try {
        db = Database::open(path, password);
        QStringList missing;
        // Both missing tables are gathered before reporting, so a file lacking both gets one
        // message naming kcinfo and xscj together.
        if (!db->tableExists(tbl::kcinfo))
            missing << QStringLiteral("课程设置表 kcinfo");
        if (!db->tableExists(tbl::xscj))
            missing << QStringLiteral("学生成绩表 xscj");
        if (!missing.isEmpty()) {
            err(QStringLiteral("“%1”不是成绩数据库：里面没有%2。").arg(path, missing.join(QStringLiteral(" 和"))));
            *exitCode = NotGradeDb;
            return nullptr;
        }
    } catch (const DbError &e) {
        *exitCode = exitCodeOf(e.number());
        if (e.number() == dberr::WrongPassword)
            err(password.isEmpty()
                    ? QStringLiteral("打不开“%1”：密码不对，或者这不是成绩数据库文件。如果它有密码，请用 --password 给出。")
                          .arg(path)
                    : QStringLiteral("打不开“%1”：密码不对，或者这不是成绩数据库文件。").arg(path));
        else if (e.description().contains(QDir::toNativeSeparators(path)))
            err(e.description());
        else
            err(QStringLiteral("打不开“%1”：%2").arg(path, e.description()));
        return nullptr;
    }
    return db;
}

QString tsvCell(const QVariant &v)
{
    QString t = shownText(v);
    // "a\tb\r\nc" comes out as "a b c": the tab and \n become blanks and the \r is dropped.
    t.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    t.remove(QLatin1Char('\r'));
    return t;
}

}  // namespace qv::cli
