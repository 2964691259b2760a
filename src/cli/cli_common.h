// What every qorvane-cli command shares: the exit codes, writing to the
// terminal, reading the arguments after the command and opening the grade
// database it works on.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace qv {
class Database;
}

namespace qv::cli {

enum Exit { Ok = 0, Usage = 1, NoFile = 2, BadPassword = 3, NotGradeDb = 4, Failed = 5, InUse = 6 };

// One line to standard output or standard error.
void out(const QString &text);
void err(const QString &text);

// Tells what is wrong with the command line and where the usage is; Usage.
int usage(const QString &why);

// "1.234 秒".
QString seconds(qint64 ms);

// The exit code for a failure of the database itself, by its DbError number.
int exitCodeOf(int errorNumber);

// Arguments after the command: positional ones and --name value options.
struct Args {
    QStringList positional;
    QHash<QString, QString> values;
    QSet<QString> flags;
};

// Reads the arguments; a missing value or an unknown option gives nullopt and
// the message in *problem. A repeated option keeps its last value.
std::optional<Args> parse(const QStringList &args, const QStringList &valueOptions, const QStringList &flagOptions,
                          QString *problem);

// False, after saying so, when there is no file at the path.
bool fileThere(const QString &path);

// Opens a grade database, telling the user plainly why it cannot be used
// (null, with the exit code in *exitCode). The --password hint is left out
// when a password was given, the file name when the error already names it.
std::unique_ptr<Database> openGradeDb(const QString &path, const QString &password, int *exitCode);

// A stored value as one cell of a tab-separated line: shown as the grids
// show it, a tab or line break inside it turned into a blank.
QString tsvCell(const QVariant &v);

}  // namespace qv::cli
