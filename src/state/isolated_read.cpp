/*
 * Runs a registered work in a child copy of this executable and brings its bytes back. In the
 * parent, runIsolated starts the program with IsolatedChildCommand and writes on the child's
 * standard input the request from isolatedRequest: an 8-byte little-endian length, then the magic,
 * the work name, the arguments and the memory cap. In the child, serveIsolatedChild calls serve,
 * which looks the name up in the registry that registerIsolatedWork fills, runs the work and
 * writes the answer the same way: 8 length bytes, then the bytes. The exit code tells the parent
 * the outcome, and only Answered with an exactly matching length is accepted.
 */
#include "state/isolated_read.h"

#include "state/isolated_platform.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QHash>
#include <QIODevice>
#include <QProcess>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace qv {

const char IsolatedChildCommand[] = "--qv-isolated-child";

namespace {

constexpr quint32 RequestMagic = 0x51564931;  // "QVI1"
// The request body may be at most 1 MiB; serve refuses a larger length before it allocates.
constexpr quint64 MaxRequestBytes = 1 << 20;

// How the child ends; only Answered comes with an answer.
enum ChildExit { Answered = 0, WorkFailed = 1, BadRequest = 2, ParentGone = 3 };

// A function-local static is built on first use, so registrations made from file-scope
// initializers in other files find it ready, whatever order those initializers run in.
QHash<QByteArray, IsolatedWork> &works()
{
    static QHash<QByteArray, IsolatedWork> all;
    return all;
}

QString &programOverride()
{
    static QString path;
    return path;
}

// Little-endian, low byte first: 300 (0x12C) gives 2C 01 00 00 00 00 00 00.
QByteArray lengthBytes(quint64 size)
{
    QByteArray head(8, '\0');
    for (int i = 0; i < 8; ++i)
        head[i] = char((size >> (8 * i)) & 0xff);
    return head;
}

quint64 lengthOf(const char *head)
{
    quint64 size = 0;
    for (int i = 0; i < 8; ++i)
        size |= quint64(quint8(head[i])) << (8 * i);
    return size;
}

// The child: reads its request, runs the work, writes the answer.
int serve()
{
    // This comes first, so anything printed after it goes to the null device and not into the
    // answer.
    std::FILE *answer = isolated::takeAnswerStream();
    if (!answer)
        return BadRequest;
    isolated::dieWithParent();
    char head[8];
    if (std::fread(head, 1, 8, stdin) != 8)
        return BadRequest;
    const quint64 size = lengthOf(head);
    if (size > MaxRequestBytes)
        return BadRequest;
    QByteArray request(qsizetype(size), '\0');
    if (size > 0 && std::fread(request.data(), 1, size_t(size), stdin) != size)
        return BadRequest;
    QDataStream s(request);
    s.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    QByteArray name;
    QStringList args;
    qint64 memory = 0;
    // The read order must match isolatedRequest. On short or damaged data the stream status turns
    // bad, and an unknown name gives a null function pointer; the next line refuses all of these.
    s >> magic >> name >> args >> memory;
    const IsolatedWork work = works().value(name);
    if (s.status() != QDataStream::Ok || magic != RequestMagic || !work)
        return BadRequest;
    // The parent holds the other end of standard input open while it waits:
    // when it ends, so does the child, wherever the work is.
    std::thread([] {
        char c;
        while (std::fread(&c, 1, 1, stdin) == 1) {
        }
        std::_Exit(ParentGone);
    }).detach();
    // The cap is set only after the request is read, and a failure to set it is ignored.
    if (memory > 0)
        isolated::limitMemory(memory);
    QByteArray out;
    try {
        out = work(args);
    } catch (...) {
        return WorkFailed;
    }
    // The flush is needed because serveIsolatedChild ends with std::_Exit, which does not flush
    // stdio buffers.
    const QByteArray length = lengthBytes(quint64(out.size()));
    const bool sent = std::fwrite(length.constData(), 1, 8, answer) == 8 &&
                      std::fwrite(out.constData(), 1, size_t(out.size()), answer) == size_t(out.size()) &&
                      std::fflush(answer) == 0;
    return sent ? Answered : WorkFailed;
}

// Each wait lasts at most 1 s, so the loop rechecks the deadline and the size limit often; it is 0
// once the deadline has passed.
int remainingMs(const QDeadlineTimer &deadline) { return int(qBound(qint64(0), deadline.remainingTime(), qint64(1000))); }

}  // namespace

bool registerIsolatedWork(const char *name, IsolatedWork work)
{
    // A later registration under the same name replaces the earlier one.
    works().insert(QByteArray(name), work);
    return true;
}

void setIsolatedProgram(const QString &path) { programOverride() = path; }

bool isolatedMemoryIsCapped() { return isolated::memoryCanBeLimited(); }

QByteArray isolatedRequest(const char *name, const QStringList &args, qint64 maxMemory)
{
    QByteArray request;
    QDataStream s(&request, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_0);
    s << RequestMagic << QByteArray(name) << args << maxMemory;
    return lengthBytes(quint64(request.size())) + request;
}

void serveIsolatedChild(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], IsolatedChildCommand) == 0)
        std::_Exit(serve());
}

std::optional<QByteArray> runIsolated(const char *name, const QStringList &args, qint64 maxBytes, int seconds,
                                      qint64 maxMemory)
{
    QString program = programOverride();
    if (program.isEmpty() && QCoreApplication::instance())
        program = QCoreApplication::applicationFilePath();
    if (program.isEmpty())
        return std::nullopt;
    // One deadline covers the start, the write and all the reading.
    const QDeadlineTimer deadline(qint64(seconds) * 1000);
    QProcess child;
    child.setProgram(program);
    child.setArguments({QString::fromLatin1(IsolatedChildCommand)});
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QIODevice::ReadWrite);
    if (!child.waitForStarted(int(qMax<qint64>(deadline.remainingTime(), 0))))
        return std::nullopt;
    // The write channel is left open, so the child's watch on its standard input keeps it alive
    // while this side waits.
    child.write(isolatedRequest(name, args, maxMemory));
    QByteArray got;
    bool failed = false;
    for (;;) {
        if (deadline.hasExpired()) {
            failed = true;
            break;
        }
        const bool more = child.waitForReadyRead(remainingMs(deadline));
        got += child.readAllStandardOutput();
        // The 8 extra bytes are the length header: with maxBytes 100, up to 108 bytes are taken.
        if (got.size() > maxBytes + 8) {
            failed = true;
            break;
        }
        if (child.state() == QProcess::NotRunning)
            break;
        // When no data came in the slice, this waits up to one slice for the exit, so that a
        // finished child is seen on the next pass.
        if (!more)
            child.waitForFinished(remainingMs(deadline));
    }
    if (failed) {
        child.kill();
        child.waitForFinished(5000);
        return std::nullopt;
    }
    // This collects output that arrived between the last read and the exit.
    got += child.readAllStandardOutput();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != Answered || got.size() < 8)
        return std::nullopt;
    // Truncated output and extra output are both refused.
    if (lengthOf(got.constData()) != quint64(got.size() - 8))
        return std::nullopt;
    return got.mid(8);
}

}  // namespace qv
