// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Scheduling of the program's own threads. Where the system lets a single
// thread run at a lower priority than the rest of the process (Linux,
// Windows), a background thread gives way to the window's thread on a busy
// machine; elsewhere nothing changes.
class ThreadPriority
{
public:
    // Lowers the calling thread to background priority, and with it the
    // threads it starts from now on.
    static void makeCurrentBackground();
};
