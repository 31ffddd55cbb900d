// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Scheduling of the program's own threads. Where the system lets a single
// thread run at a lower priority than the rest of the process (Linux,
// Windows), a background thread gives way to the window's thread on a busy
// machine; elsewhere nothing changes.
class ThreadPriority
{
public:
    // A thread's priority as the system states it: its nice value on Linux,
    // its priority within the process's class on Windows.
    struct Level
    {
        int value = 0;
    };

    // The calling thread's priority.
    static Level current();

    // Lowers the calling thread to background priority below starter, the
    // priority of the thread that handed it its work: a program started at
    // a lower priority (under nice, say) keeps its decodes below its window.
    // Called again with the same starter, it leaves the thread where it is.
    static void makeCurrentBackground(Level starter);
};
