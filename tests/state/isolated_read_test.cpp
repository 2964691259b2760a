// Reading in a child process: the answer comes back whole, a crash, a hang,
// a runaway allocation of the reader is a failure of the read, never of the
// program, and a child whose program went away ends by itself.
#include "state/isolated_read.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtGlobal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <list>
#include <stdexcept>

using namespace qv;

namespace {

// Test works, served by this test program as its own child.

QByteArray pattern(qsizetype size)
{
    QByteArray big(size, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    return big;
}

// The bytes of a pattern as long as its first argument, then the other
// arguments.
QByteArray echo(const QStringList &args)
{
    return pattern(args.value(0).toLongLong()) + args.mid(1).join(QLatin1Char('|')).toUtf8();
}

QByteArray crash(const QStringList &) { std::abort(); }
QByteArray fail(const QStringList &) { throw std::runtime_error("read failed"); }

QByteArray loop(const QStringList &)
{
    for (volatile bool forever = true; forever;) {
    }
    return {};
}

// Takes memory in 32 MB steps (written to, so that it is really used) up
// to the megabytes of its argument.
QByteArray allocate(const QStringList &args)
{
    std::list<QByteArray> held;
    for (qint64 mb = 0; mb < args.value(0).toLongLong(); mb += 32)
        held.emplace_back(32 << 20, 'x');
    return QByteArray("all taken");
}

[[maybe_unused]] const bool registered =
    registerIsolatedWork("test-echo", echo) && registerIsolatedWork("test-crash", crash) &&
    registerIsolatedWork("test-fail", fail) && registerIsolatedWork("test-loop", loop) &&
    registerIsolatedWork("test-allocate", allocate);

}  // namespace

TEST(IsolatedRead, AnswerComesBackWhole)
{
    const std::optional<QByteArray> got = runIsolated("test-echo", {"3000000", "D:/成绩/高一.mdb", "表 1"}, 4'000'000);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, pattern(3'000'000) + QStringLiteral("D:/成绩/高一.mdb|表 1").toUtf8());
    EXPECT_EQ(runIsolated("test-echo", {"0"}, 10), QByteArray());
}

TEST(IsolatedRead, CrashHangOrTooMuchIsAFailure)
{
    EXPECT_FALSE(runIsolated("test-crash", {}, 100));
    EXPECT_FALSE(runIsolated("test-fail", {}, 100));
    EXPECT_FALSE(runIsolated("test-echo", {"101"}, 100));
    EXPECT_FALSE(runIsolated("no-such-work", {}, 100));
    // A reader that never ends is stopped after its time.
    EXPECT_FALSE(runIsolated("test-loop", {}, 100, 1));
}

TEST(IsolatedRead, MemoryOfTheChildIsCapped)
{
    if (!isolatedMemoryIsCapped())
        GTEST_SKIP() << "this system does not hold a process to a memory limit";
    // A limit of 256 MB, as the 1 GB of the readers but quicker to reach.
    const qint64 limit = qint64(256) << 20;
    EXPECT_EQ(runIsolated("test-allocate", {"32"}, 100, IsolatedSeconds, limit), QByteArray("all taken"));
    // Four times the limit is refused long before the time is up.
    EXPECT_FALSE(runIsolated("test-allocate", {"1024"}, 100, IsolatedSeconds, limit));
}

// The child watches its standard input, which the parent holds open while
// it waits: when it closes (the parent ended), the child ends too.
TEST(IsolatedRead, ChildEndsWhenItsParentGoesAway)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(IsolatedChildCommand)});
    ASSERT_TRUE(child.waitForStarted());
    child.write(isolatedRequest("test-loop", {}));
    ASSERT_TRUE(child.waitForBytesWritten());
    EXPECT_FALSE(child.waitForFinished(300));  // looping
    child.closeWriteChannel();
    ASSERT_TRUE(child.waitForFinished(20'000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(child.exitCode(), 0);
}
