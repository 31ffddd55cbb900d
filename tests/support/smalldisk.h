// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

#ifdef Q_OS_LINUX

#include <QDir>
#include <QFile>

#include <sys/mount.h>

// A file system of its own, of bytes bytes, at path (an empty folder) until
// it goes out of scope: a tmpfs, which only root may mount. Where it cannot
// be had, available() is false and tests that need it are skipped.
class SmallDisk
{
public:
    SmallDisk(const QString &path, qint64 bytes) : m_path(QFile::encodeName(path))
    {
        const QByteArray options = "size=" + QByteArray::number(bytes);
        m_mounted = QDir().mkpath(path) && ::mount("tmpfs", m_path.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_path.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool available() const { return m_mounted; }

private:
    QByteArray m_path;
    bool m_mounted = false;
};

#else

class SmallDisk
{
public:
    SmallDisk(const QString &, qint64) {}
    bool available() const { return false; }
};

#endif
