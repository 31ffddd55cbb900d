// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fileprobe.h"

#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <QDir>
#include <QRegularExpression>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <QDateTime>
#include <QUuid>
#endif

namespace {

#if defined(Q_OS_UNIX) || defined(Q_OS_WIN)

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

void closeDescriptor(int fd)
{
#if defined(Q_OS_WIN)
    ::_close(fd);
#else
    ::close(fd);
#endif
}

// The file open at fd, read through Qt as the file at path; the descriptor
// is closed when that fails, or with the file.
std::unique_ptr<QFile> fileOpenAt(int fd, const QString &path)
{
    auto file = std::make_unique<NamedFile>(path);
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        closeDescriptor(fd);
        return nullptr;
    }
    return file;
}

#endif

#if defined(Q_OS_UNIX)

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

#elif defined(Q_OS_WIN)

// Names Windows gives to devices in every folder (CON, NUL, COM1, ...,
// whatever their extension), and paths into the device namespace
// (\\.\pipe\..., \\.\COM1). Opening one could wait on a device or a pipe
// client, so they are turned away by name, unopened.
bool namesADevice(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    if (native.startsWith(QLatin1String("\\\\.\\")))
        return true;
    if (native.startsWith(QLatin1String("\\\\?\\"))) {
        static const QRegularExpression disk(QStringLiteral("^\\\\\\\\\\?\\\\([A-Za-z]:\\\\|UNC\\\\)"),
                                              QRegularExpression::CaseInsensitiveOption);
        if (!disk.match(native).hasMatch())
            return true;
    }
    QString name = native.mid(native.lastIndexOf(QLatin1Char('\\')) + 1);
    static const QRegularExpression suffix(QStringLiteral("[.:].*$"));
    name.remove(suffix);
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    static const QRegularExpression device(
        QStringLiteral("^(CON|PRN|AUX|NUL|CONIN\\$|CONOUT\\$|COM[0-9\\x{00B9}\\x{00B2}\\x{00B3}]|LPT[0-9\\x{00B9}\\x{00B2}\\x{00B3}])$"),
        QRegularExpression::CaseInsensitiveOption);
    return device.match(name).hasMatch();
}

std::wstring nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// Windows counts time in 100 ns ticks since 1601; the identity, as POSIX, from 1970.
constexpr std::int64_t ticksPerSecond = 10000000;
constexpr std::int64_t ticksTo1970 = Q_INT64_C(116444736000000000);

void setTimes(LARGE_INTEGER time, std::int64_t &sec, std::int64_t &nsec)
{
    const std::int64_t ticks = time.QuadPart - ticksTo1970;
    sec = ticks / ticksPerSecond;
    nsec = ticks % ticksPerSecond * 100;
    if (nsec < 0) {
        --sec;
        nsec += 1000000000;
    }
}

// Opens what is at path for the given access, following links; the handle
// is only returned for an ordinary file or folder on a disk.
HANDLE openOnDisk(const QString &path, DWORD access)
{
    if (path.isEmpty() || namesADevice(path))
        return INVALID_HANDLE_VALUE;
    // Backup semantics lets a folder open too, so that it can be told apart.
    const HANDLE h = ::CreateFileW(nativePath(path).c_str(), access,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE && ::GetFileType(h) != FILE_TYPE_DISK) {
        ::CloseHandle(h);
        return INVALID_HANDLE_VALUE;
    }
    return h;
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

#if defined(Q_OS_UNIX)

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
    return fileOpenAt(fd, path);
}

bool FileProbe::replace(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

FileProbe::ModeCopy FileProbe::copyMode(const QString &from, QFile &to)
{
    struct stat st;
    if (::stat(QFile::encodeName(from).constData(), &st) != 0)
        return ModeCopy::Failed;
    if (::fchmod(to.handle(), st.st_mode & 0777) == 0)
        return ModeCopy::Done;
    // The new file is the program's own: a refusal is the file system's.
    const int error = errno;
    return error == ENOSYS || error == EPERM || error == EOPNOTSUPP || error == ENOTSUP ? ModeCopy::NotKept
                                                                                        : ModeCopy::Failed;
}

#elif defined(Q_OS_WIN)

FileProbe::Identity FileProbe::identity(const QString &path)
{
    Identity id;
    if (!path.isEmpty() && namesADevice(path)) {
        id.exists = true; // there is something, and it is no file
        return id;
    }
    const HANDLE h = openOnDisk(path, 0);
    if (h == INVALID_HANDLE_VALUE)
        return id;
    BY_HANDLE_FILE_INFORMATION info;
    FILE_BASIC_INFO times;
    if (::GetFileInformationByHandle(h, &info)
        && ::GetFileInformationByHandleEx(h, FileBasicInfo, &times, sizeof times)) {
        id.exists = true;
        id.regular = !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        id.device = info.dwVolumeSerialNumber;
        id.inode = (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        id.size = (std::int64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        setTimes(times.LastWriteTime, id.mtimeSec, id.mtimeNsec);
        setTimes(times.ChangeTime, id.ctimeSec, id.ctimeNsec);
    }
    ::CloseHandle(h);
    return id;
}

std::unique_ptr<QFile> FileProbe::openRegular(const QString &path)
{
    const HANDLE h = openOnDisk(path, GENERIC_READ);
    if (h == INVALID_HANDLE_VALUE)
        return nullptr;
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::CloseHandle(h);
        return nullptr;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(h);
        return nullptr;
    }
    return fileOpenAt(fd, path);
}

bool FileProbe::replace(const QString &from, const QString &to)
{
    // One step on NTFS: to names the old file or the new one, never nothing.
    return ::MoveFileExW(nativePath(from).c_str(), nativePath(to).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

// Windows keeps a read-only flag where Unix keeps bits; a share or a stick
// that keeps none is no reason to fail.
FileProbe::ModeCopy FileProbe::copyMode(const QString &from, QFile &to)
{
    return to.setPermissions(QFile::permissions(from)) ? ModeCopy::Done : ModeCopy::NotKept;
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

FileProbe::ModeCopy FileProbe::copyMode(const QString &from, QFile &to)
{
    return to.setPermissions(QFile::permissions(from)) ? ModeCopy::Done : ModeCopy::NotKept;
}

#endif
