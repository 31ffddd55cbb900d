// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/threadpriority.h"

#include <QtGlobal>

#if defined(Q_OS_LINUX)
#include <cerrno>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

#include <algorithm>

namespace {

#if defined(Q_OS_LINUX)
// Ten nice levels below: a tenth of the share of the thread it gives way to,
// so background work still progresses on a loaded machine.
constexpr int backgroundNiceStep = 10;
constexpr int lowestNice = 19;

id_t currentTid()
{
    return static_cast<id_t>(::syscall(SYS_gettid));
}
#endif

} // namespace

ThreadPriority::Level ThreadPriority::current()
{
    Level level;
#if defined(Q_OS_LINUX)
    // On Linux the nice value belongs to the thread; -1 is a nice value too,
    // so only errno tells a failure.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, currentTid());
    if (errno == 0)
        level.value = nice;
#elif defined(Q_OS_WIN)
    const int priority = ::GetThreadPriority(::GetCurrentThread());
    if (priority != THREAD_PRIORITY_ERROR_RETURN)
        level.value = priority;
#endif
    return level;
}

void ThreadPriority::makeCurrentBackground(Level starter)
{
    // A failure leaves the thread as it was.
#if defined(Q_OS_LINUX)
    const int nice = std::min(starter.value + backgroundNiceStep, lowestNice);
    (void)::setpriority(PRIO_PROCESS, currentTid(), nice);
    // A starter at the lowest nice value already has nothing below it but
    // the idle policy, which runs only on a CPU nothing else wants.
    if (nice <= starter.value) {
        const sched_param none {};
        (void)::sched_setscheduler(0, SCHED_IDLE, &none);
    }
#elif defined(Q_OS_WIN)
    // Within the process's priority class, whichever it was started in: two
    // steps below the starter, and the idle level below the lowest.
    const int priority = starter.value <= THREAD_PRIORITY_LOWEST
        ? THREAD_PRIORITY_IDLE
        : std::clamp(starter.value - 2, THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_HIGHEST);
    (void)::SetThreadPriority(::GetCurrentThread(), priority);
#else
    Q_UNUSED(starter)
#endif
}
