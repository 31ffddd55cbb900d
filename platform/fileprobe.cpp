// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fileprobe.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QDateTime>
#include <QUuid>
#endif

namespace {

#ifdef Q_OS_UNIX

// Answers to the path it was opened for, although it was opened from a
// descriptor, so that an image reader tries the format its suffix names.
class NamedFile : public QFile
{
public:
    explicit NamedFile(const QString &name) : m_name(name) {}
    QString fileName() const override { return m_name; }

private:
    QString m_name;
};

void setTimes(const struct stat &st, FileProbe::Identity &id)
{
#if defined(Q_OS_LINUX)
    id.mtimeSec = st.st_mtim.tv_sec;
    id.mtimeNsec = st.st_mtim.tv_nsec;
    id.ctimeSec = st.st_ctim.tv_sec;
    id.ctimeNsec = st.st_ctim.tv_nsec;
#elif defined(Q_OS_DARWIN)
    id.mtimeSec = st.st_mtimespec.tv_sec;
    id.mtimeNsec = st.st_mtimespec.tv_nsec;
    id.ctimeSec = st.st_ctimespec.tv_sec;
    id.ctimeNsec = st.st_ctimespec.tv_nsec;
#else
    // POSIX promises whole seconds only; size, inode and ctime still change
    // with nearly every replacement.
    id.mtimeSec = st.st_mtime;
    id.ctimeSec = st.st_ctime;
#endif
}

#else

void setTimes(const QDateTime &time, std::int64_t &sec, std::int64_t &nsec)
{
    if (!time.isValid())
        return;
    const qint64 ms = time.toMSecsSinceEpoch();
    sec = ms / 1000;
    nsec = ms % 1000 * 1000000;
    if (nsec < 0) {
        --sec;
        nsec += 1000000000;
    }
}

#endif

} // namespace

bool FileProbe::Identity::operator==(const Identity &o) const
{
    return exists == o.exists && regular == o.regular && device == o.device && inode == o.inode
        && size == o.size && mtimeSec == o.mtimeSec && mtimeNsec == o.mtimeNsec
        && ctimeSec == o.ctimeSec && ctimeNsec == o.ctimeNsec;
}

#ifdef Q_OS_UNIX

FileProbe::Identity FileProbe::identity(const QString &path)
{
    Identity id;
    struct stat st;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return id;
    id.exists = true;
    id.regular = S_ISREG(st.st_mode);
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    setTimes(st, id);
    return id;
}

std::unique_ptr<QFile> FileProbe::openRegular(const QString &path)
{
    if (path.isEmpty())
        return nullptr;
    // O_NONBLOCK: opening a pipe returns at once instead of waiting for a
    // writer, and the fstat below turns it away.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    auto file = std::make_unique<NamedFile>(path);
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

bool FileProbe::replace(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

#else

FileProbe::Identity FileProbe::identity(const QString &path)
{
    Identity id;
    if (path.isEmpty())
        return id;
    const QFileInfo info(path);
    if (!info.exists())
        return id;
    id.exists = true;
    id.regular = info.isFile();
    id.size = info.size();
    setTimes(info.lastModified(), id.mtimeSec, id.mtimeNsec);
    setTimes(info.metadataChangeTime(), id.ctimeSec, id.ctimeNsec);
    return id;
}

std::unique_ptr<QFile> FileProbe::openRegular(const QString &path)
{
    // Folders are not opened at all; a device or a pipe that passes for a
    // file is sequential once opened, and is closed unread.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return nullptr;
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly) || file->isSequential())
        return nullptr;
    return file;
}

bool FileProbe::replace(const QString &from, const QString &to)
{
    // No portable call replaces a file in one step, so the old file steps
    // aside first and comes back should the new one fail to take its place.
    const QFileInfo old(to);
    if (old.isDir())
        return false; // as a rename would, rather than moving the folder aside
    if (!old.exists() && !old.isSymLink())
        return QFile::rename(from, to);
    const QString aside = to + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!QFile::rename(to, aside))
        return false;
    if (!QFile::rename(from, to)) {
        QFile::rename(aside, to);
        return false;
    }
    QFile::remove(aside);
    return true;
}

#endif
