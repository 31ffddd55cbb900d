// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

#ifdef Q_OS_LINUX

#include <QFile>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

// Makes a folder read-only until it goes out of scope, even for root, whom
// permission bits do not stop: while it lives, root's file accesses from
// this thread are checked as those of an unprivileged user (setfsuid, which
// takes away root's power to override permissions and gives it back after).
// The folders above the folder must be open to others for that user to reach
// it, as the system's temporary folder is.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &path)
        : m_path(QFile::encodeName(path))
    {
        struct stat st {};
        if (::stat(m_path.constData(), &st) != 0 || ::chmod(m_path.constData(), 0555) != 0)
            return;
        m_mode = st.st_mode & 07777;
        m_changed = true;
        if (::geteuid() != 0) {
            m_available = true;
            return;
        }
        // setfsuid answers with the old value whether or not it changed it;
        // a second call tells which.
        ::setfsuid(unprivileged);
        m_available = ::setfsuid(unprivileged) == int(unprivileged);
        m_asUser = m_available;
        if (!m_available)
            ::setfsuid(0);
    }
    ~ReadOnlyFolder()
    {
        if (m_asUser)
            ::setfsuid(0);
        if (m_changed)
            ::chmod(m_path.constData(), m_mode);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // False where the folder could not be made read-only for this process
    // (root without the right to change its file-system user).
    bool available() const { return m_available; }

private:
    static constexpr uid_t unprivileged = 65534; // "nobody" on Debian

    QByteArray m_path;
    mode_t m_mode = 0;
    bool m_changed = false;
    bool m_available = false;
    bool m_asUser = false;
};

#else

// Elsewhere a folder's permissions are not bits a test can set and undo
// (Windows keeps access lists), so tests that need it are skipped.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &) {}
    bool available() const { return false; }
};

#endif
