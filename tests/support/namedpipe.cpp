// SPDX-License-Identifier: GPL-3.0-or-later
#include "namedpipe.h"

#include <QFile>

#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
