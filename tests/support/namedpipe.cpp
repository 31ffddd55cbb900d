// SPDX-License-Identifier: GPL-3.0-or-later
#include "namedpipe.h"

#include <QFile>

#include <chrono>

#ifdef Q_OS_WIN
#include <QDir>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN

// Windows keeps named pipes in their own namespace: path must be \\.\pipe\<name>.
// A client's open returns at once and its reads wait for data, so the
// watchdog waits for a client, and once the grace period is over cuts it off.
NamedPipe::NamedPipe(const QString &path, int graceSeconds)
    : m_path(path)
{
    const HANDLE pipe = ::CreateNamedPipeW(QDir::toNativeSeparators(path).toStdWString().c_str(),
                                           PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 0, 0, nullptr);
    if (pipe != INVALID_HANDLE_VALUE)
        m_thread = std::thread(&NamedPipe::watch, this, graceSeconds, pipe);
}

NamedPipe::~NamedPipe()
{
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // The watchdog may wait for a client; this one releases it.
    const HANDLE client = ::CreateFileW(QDir::toNativeSeparators(m_path).toStdWString().c_str(), GENERIC_READ, 0,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    m_thread.join();
    if (client != INVALID_HANDLE_VALUE)
        ::CloseHandle(client);
}

void NamedPipe::watch(int graceSeconds, void *handle)
{
    const HANDLE pipe = handle;
    const bool connected = ::ConnectNamedPipe(pipe, nullptr) || ::GetLastError() == ERROR_PIPE_CONNECTED;
    std::unique_lock<std::mutex> lock(m_mutex);
    if (connected && !m_stop) {
        m_unblocked = true; // the code under test opened it: a read would wait
        m_wake.wait_for(lock, std::chrono::seconds(graceSeconds), [this] { return m_stop; });
        ::DisconnectNamedPipe(pipe);
    }
    ::CloseHandle(pipe);
}

#else

NamedPipe::NamedPipe(const QString &path, int graceSeconds)
    : m_path(path)
{
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) == 0)
        m_thread = std::thread(&NamedPipe::watch, this, graceSeconds);
}

NamedPipe::~NamedPipe()
{
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void NamedPipe::watch(int graceSeconds)
{
    const QByteArray path = QFile::encodeName(m_path);
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_wake.wait_for(lock, std::chrono::seconds(graceSeconds), [this] { return m_stop; }))
        return;
    // A reader may open the pipe again after each release, so this goes on
    // until the test is done with the pipe.
    do {
        // Without O_NONBLOCK this open would itself wait when no one reads;
        // with it, it succeeds exactly when a reader has the pipe open.
        const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            m_unblocked = true;
            ::close(fd);
        }
    } while (!m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_stop; }));
}

#endif
