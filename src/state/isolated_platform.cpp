#include "state/isolated_platform.h"

// Address sanitizers reserve terabytes of address space: no limit there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QV_ADDRESS_SPACE_RESERVED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define QV_ADDRESS_SPACE_RESERVED 1
#endif
#endif

#if defined(Q_OS_WIN)

// Not yet built or run on Windows: written from the Win32 documentation.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace qv::isolated {

std::FILE *takeAnswerStream()
{
    if (_setmode(_fileno(stdin), _O_BINARY) == -1)
        return nullptr;
    std::fflush(stdout);
    const int answer = _dup(_fileno(stdout));
    if (answer < 0 || _setmode(answer, _O_BINARY) == -1)
        return nullptr;
    const int nul = _open("NUL", _O_WRONLY);
    if (nul >= 0) {
        _dup2(nul, _fileno(stdout));
        _dup2(nul, _fileno(stderr));
        _close(nul);
    }
    return _fdopen(answer, "wb");
}

void dieWithParent()
{
    // Windows has no such request; the watch on standard input does it.
}

bool limitMemory(qint64 bytes)
{
#if defined(QV_ADDRESS_SPACE_RESERVED)
    Q_UNUSED(bytes);
    return false;
#else
    // A job of this process alone, with a limit on its committed memory. The
    // handle stays open for the life of the process.
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job)
        return false;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION info = {};
    info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    info.ProcessMemoryLimit = SIZE_T(bytes);
    return SetInformationJobObject(job, JobObjectExtendedLimitInformation, &info, sizeof info) &&
           AssignProcessToJobObject(job, GetCurrentProcess());
#endif
}

bool memoryCanBeLimited()
{
#if defined(QV_ADDRESS_SPACE_RESERVED)
    return false;
#else
    return true;
#endif
}

}  // namespace qv::isolated

#else

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#if defined(Q_OS_LINUX)
#include <csignal>
#include <sys/prctl.h>
#endif

namespace qv::isolated {

std::FILE *takeAnswerStream()
{
    std::fflush(stdout);
    const int answer = ::dup(STDOUT_FILENO);
    if (answer < 0)
        return nullptr;
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(devNull, STDERR_FILENO);
        ::close(devNull);
    }
    return ::fdopen(answer, "wb");
}

void dieWithParent()
{
#if defined(Q_OS_LINUX)
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
}

bool limitMemory(qint64 bytes)
{
#if defined(QV_ADDRESS_SPACE_RESERVED)
    Q_UNUSED(bytes);
    return false;
#else
    // The address space: what malloc can get, whatever way it asks.
    rlimit limit{};
    limit.rlim_cur = rlim_t(bytes);
    limit.rlim_max = rlim_t(bytes);
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
#endif
}

bool memoryCanBeLimited()
{
    // macOS takes the limit but does not hold processes to it.
#if defined(QV_ADDRESS_SPACE_RESERVED) || defined(Q_OS_MACOS)
    return false;
#else
    return true;
#endif
}

}  // namespace qv::isolated

#endif
