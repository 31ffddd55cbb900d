// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/threadpriority.h"

#include <QtGlobal>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace {

// Nice 10: a tenth of the share of a thread at the normal priority, so
// background work still progresses on a loaded machine.
constexpr int backgroundNice = 10;

} // namespace

void ThreadPriority::makeCurrentBackground()
{
#if defined(Q_OS_LINUX)
    // On Linux the nice value belongs to the thread, which is what makes
    // this possible at all; a failure leaves the thread as it was.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    (void)::setpriority(PRIO_PROCESS, tid, backgroundNice);
#elif defined(Q_OS_WIN)
    (void)::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_LOWEST);
#endif
}
