// Runs a reader of outside files where a crash cannot take the program with
// it. Libraries written in C that read files from users (libmdb for Access
// files) may crash or loop on a damaged file; the work then runs in a child
// process, and the program only sees that it failed.
//
// The one platform file for this need: on Linux and macOS the work runs in a
// forked child that sends its answer back through a pipe; on Windows, which
// has no fork, it runs in the program itself.
#pragma once

#include <QByteArray>
#include <functional>
#include <optional>

namespace qv {

// Runs `work` and returns the bytes it returned; nullopt when it crashed,
// did not finish within `seconds`, or answered more than `maxBytes` bytes.
// `work` must not throw and must not touch windows or open databases.
std::optional<QByteArray> runIsolated(const std::function<QByteArray()> &work, qint64 maxBytes, int seconds);

}  // namespace qv
