// Runs a reader of outside files where a crash cannot take the program with
// it. Libraries written in C that read files from users (libmdb for Access
// files) may crash, loop or eat memory on a damaged file; the work then runs
// in a child process, and the program only hears that it failed.
//
// The child is this program's own executable started through QProcess with
// a hidden command: every program that reads through here (qorvane,
// qorvane-cli, the test programs) calls serveIsolatedChild first thing in
// its main. A work is a function registered under a name; its inputs go to
// the child on its standard input, its answer comes back on its standard
// output as a length and the bytes. The child has at most about 1 GB of
// memory and 60 s, and ends when the program that started it ends.
// The calls that differ between systems are in isolated_platform.cpp.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

// A work the child can run: its inputs in, its answer out. It may throw;
// it must not touch windows or open databases.
using IsolatedWork = QByteArray (*)(const QStringList &args);

// Registers `work` under `name`, from the initializer of a file-scope
// constant in the file that owns the work (so that a program that can ask
// for the work can also serve it). Returns true.
bool registerIsolatedWork(const char *name, IsolatedWork work);

constexpr qint64 IsolatedMemoryBytes = qint64(1) << 30;
constexpr int IsolatedSeconds = 60;

// Runs the work `name` on `args` in a child and returns its answer; nullopt
// when the child could not start, crashed, ran out of `maxMemory`, did not
// finish within `seconds`, or answered more than `maxBytes` bytes.
std::optional<QByteArray> runIsolated(const char *name, const QStringList &args, qint64 maxBytes,
                                      int seconds = IsolatedSeconds, qint64 maxMemory = IsolatedMemoryBytes);

// To be called first thing in main: when this process was started as a
// child by runIsolated, it serves the work and ends the process here;
// otherwise it returns at once and does nothing.
void serveIsolatedChild(int argc, char **argv);

// The executable started as the child. By default the running program
// (QCoreApplication::applicationFilePath(), so an application object must
// exist); a program whose own executable cannot serve sets another one.
void setIsolatedProgram(const QString &path);

// True when this system holds the child to its memory limit (Linux and
// Windows; not macOS, and not in builds with address sanitizers, which
// reserve more address space than the limit).
bool isolatedMemoryIsCapped();

// The hidden command that starts the child, and the request it reads on
// its standard input (runIsolated sends it; a test drives a child with it).
extern const char IsolatedChildCommand[];
QByteArray isolatedRequest(const char *name, const QStringList &args, qint64 maxMemory = IsolatedMemoryBytes);

}  // namespace qv
