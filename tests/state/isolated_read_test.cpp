// Reading in a child process: the answer comes back whole, a crash or a
// hang of the reader is a failure of the read, never of the program.
#include "state/isolated_read.h"

#include <QtGlobal>
#include <csignal>
#include <gtest/gtest.h>

using namespace qv;

#if !defined(Q_OS_WIN)

TEST(IsolatedRead, AnswerComesBackWhole)
{
    QByteArray big(3'000'000, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    const std::optional<QByteArray> got = runIsolated([&] { return big; }, 4'000'000, 60);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, big);
    EXPECT_EQ(runIsolated([] { return QByteArray(); }, 10, 60), QByteArray());
}

TEST(IsolatedRead, CrashHangOrTooMuchIsAFailure)
{
    EXPECT_FALSE(runIsolated(
        [] {
            std::raise(SIGSEGV);
            return QByteArray("never");
        },
        100, 60));
    EXPECT_FALSE(runIsolated([]() -> QByteArray { throw std::runtime_error("read failed"); }, 100, 60));
    EXPECT_FALSE(runIsolated([] { return QByteArray(101, 'x'); }, 100, 60));
    // A reader that never ends is stopped after its time.
    EXPECT_FALSE(runIsolated(
        [] {
            for (;;)
                std::raise(SIGSTOP);
            return QByteArray();
        },
        100, 1));
}

#endif
