// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// A named pipe made at a path, for tests that the code under test never waits
// on one. Opening a pipe for reading waits for a writer, and a test that did
// so would hang until ctest gives up on it. So once the grace period is over a
// watchdog thread keeps opening and closing the pipe's write end: a reader
// blocked in open() then returns, and its reads see the end of the file. The
// watchdog records that it had to, for the test to fail with a clear message.
// On Windows, where pipes live in a namespace of their own, path names one
// there (\\.\pipe\<name>); opening one returns at once but a read waits, so
// any client that opens it counts, and is cut off after the grace period.
class NamedPipe
{
public:
    explicit NamedPipe(const QString &path, int graceSeconds = 10);
    ~NamedPipe();
    NamedPipe(const NamedPipe &) = delete;
    NamedPipe &operator=(const NamedPipe &) = delete;

    // False when the pipe could not be made; there is no watchdog then.
    bool isValid() const { return m_thread.joinable(); }
    QString path() const { return m_path; }

    // True once the watchdog found a reader waiting on the pipe.
    bool unblockedAReader() const { return m_unblocked; }

private:
#ifdef Q_OS_WIN
    void watch(int graceSeconds, void *pipe);
#else
    void watch(int graceSeconds);
#endif

    QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::atomic<bool> m_unblocked { false };
    std::thread m_thread;
};
