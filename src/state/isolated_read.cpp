#include "state/isolated_read.h"

#include <QDeadlineTimer>
#include <QtGlobal>

#if defined(Q_OS_WIN)

namespace qv {

std::optional<QByteArray> runIsolated(const std::function<QByteArray()> &work, qint64 maxBytes, int)
{
    // No fork on Windows: the work runs here. Its answer is still bounded.
    QByteArray out = work();
    if (out.size() > maxBytes)
        return std::nullopt;
    return out;
}

}  // namespace qv

#else

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <poll.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qv {

namespace {

// Writes all bytes; false when the reader went away.
bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(qMin<qint64>(size, 1 << 20)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

}  // namespace

std::optional<QByteArray> runIsolated(const std::function<QByteArray()> &work, qint64 maxBytes, int seconds)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        // The child: do the work, send its length and bytes, leave without
        // running the program's exit handlers.
        ::close(fds[0]);
        // What the library says about a damaged file is of no use here.
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            ::dup2(devNull, 1);
            ::dup2(devNull, 2);
        }
        QByteArray out;
        try {
            out = work();
        } catch (...) {
            ::_exit(1);
        }
        const quint64 size = quint64(out.size());
        char head[8];
        for (int i = 0; i < 8; ++i)
            head[i] = char((size >> (8 * i)) & 0xff);
        const bool ok = writeAll(fds[1], head, 8) && writeAll(fds[1], out.constData(), out.size());
        ::close(fds[1]);
        ::_exit(ok ? 0 : 1);
    }
    ::close(fds[1]);
    QByteArray got;
    bool failed = false;
    const QDeadlineTimer deadline(qint64(seconds) * 1000);
    char buf[65536];
    for (;;) {
        if (deadline.hasExpired()) {
            failed = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int r = ::poll(&p, 1, int(qMin<qint64>(deadline.remainingTime(), 1000)));
        if (r < 0 && errno != EINTR) {
            failed = true;
            break;
        }
        if (r <= 0)
            continue;
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0)
            break;
        got.append(buf, qsizetype(n));
        if (got.size() > maxBytes + 8) {
            failed = true;
            break;
        }
    }
    ::close(fds[0]);
    if (failed)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || got.size() < 8)
        return std::nullopt;
    quint64 size = 0;
    for (int i = 0; i < 8; ++i)
        size |= quint64(quint8(got[i])) << (8 * i);
    if (size != quint64(got.size() - 8))
        return std::nullopt;
    return got.mid(8);
}

}  // namespace qv

#endif
