// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/appendfile.h"

#include <QFile>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <QDir>
#include <windows.h>
#endif

namespace {

// Opens an ordinary file for appending and adds bytes to its end, with one implementation each for
// Unix, Windows and other systems, chosen at compile time. open() gives an object only once the
// system handle is held and checked, and null otherwise; append() works on that handle until the
// object's destruction closes it. Both report through tell(), on success too, so the caller's
// outputs never keep an earlier failure. On Unix and Windows, failureOf() sorts system error codes
// into Failure kinds, and append() succeeds only after the system was told to put the data on
// disk.
void tell(AppendFile::Failure what, const QString &why, AppendFile::Failure *failure, QString *systemReason)
{
    if (failure)
        *failure = what;
    if (systemReason)
        *systemReason = why;
}

} // namespace

#if defined(Q_OS_UNIX)

struct AppendFile::Handle
{
    // -1 means nothing is open, so a Handle dropped after a failed open closes nothing.
    int fd = -1;
    ~Handle()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

namespace {

AppendFile::Failure failureOf(int error)
{
    switch (error) {
    // O_CREAT makes a missing file, so what is missing here is normally a folder on the way to it.
    case ENOENT:
    case ENOTDIR:
        return AppendFile::Failure::NoFolder;
    case EISDIR:
    case ENXIO: // a pipe no one reads
    case ENODEV:
        return AppendFile::Failure::NotAFile;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return AppendFile::Failure::NoPermission;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return AppendFile::Failure::NoSpace;
    default:
        return AppendFile::Failure::Other;
    }
}

// strerror gives text in the locale's encoding, hence fromLocal8Bit.
void tellErrno(int error, AppendFile::Failure *failure, QString *systemReason)
{
    tell(failureOf(error), QString::fromLocal8Bit(std::strerror(error)), failure, systemReason);
}

} // namespace

std::unique_ptr<AppendFile> AppendFile::open(const QString &path, Failure *failure, QString *systemReason)
{
    // O_NONBLOCK: a pipe at the path fails at once (ENXIO) instead of
    // waiting for a reader; the fstat turns away the rest.
    auto handle = std::make_unique<Handle>();
    // O_APPEND puts each write at the file's current end, even if another process made it longer
    // meanwhile. O_CLOEXEC keeps the descriptor out of programs started later, and the umask
    // narrows 0666.
    handle->fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC,
                        0666);
    if (handle->fd < 0) {
        tellErrno(errno, failure, systemReason);
        return nullptr;
    }
    struct stat st;
    if (::fstat(handle->fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        tellErrno(EISDIR, failure, systemReason);
        return nullptr;
    }
    tell(Failure::None, QString(), failure, systemReason);
    return std::unique_ptr<AppendFile>(new AppendFile(std::move(handle), st.st_size));
}

bool AppendFile::append(const QByteArray &bytes, Failure *failure, QString *systemReason)
{
    struct stat st;
    // The length a failed append is cut back to; -1 when it could not be read, and then nothing is
    // cut.
    const off_t before = ::fstat(m_handle->fd, &st) == 0 ? st.st_size : -1;
    const char *at = bytes.constData();
    std::size_t left = std::size_t(bytes.size());
    while (left > 0) {
        // One write may take only part of the bytes: if 60 of 100 go in, at moves on by 60 and
        // left becomes 40.
        const ssize_t written = ::write(m_handle->fd, at, left);
        // A signal came before any byte was written, so the same piece is tried again.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // Kept before ftruncate, which may overwrite errno. A write that returns 0 sets no
            // errno, so it is reported as a full disk.
            const int error = written < 0 ? errno : ENOSPC;
            // A piece written before the disk filled is taken back, so that
            // no half line stays.
            if (before >= 0)
                (void)::ftruncate(m_handle->fd, before);
            tellErrno(error, failure, systemReason);
            return false;
        }
        at += written;
        left -= std::size_t(written);
    }
    // Written bytes may still be only in the system's cache; fsync waits for the disk and can
    // bring up errors that write did not.
    if (::fsync(m_handle->fd) != 0) {
        tellErrno(errno, failure, systemReason);
        return false;
    }
    tell(Failure::None, QString(), failure, systemReason);
    return true;
}

#elif defined(Q_OS_WIN)

struct AppendFile::Handle
{
    // CreateFileW reports failure with this value, not with null.
    HANDLE h = INVALID_HANDLE_VALUE;
    ~Handle()
    {
        if (h != INVALID_HANDLE_VALUE)
            ::CloseHandle(h);
    }
};

namespace {

AppendFile::Failure failureOf(DWORD error)
{
    switch (error) {
    case ERROR_PATH_NOT_FOUND:
    // OPEN_ALWAYS creates a missing file, so this too points to the folder.
    case ERROR_FILE_NOT_FOUND:
        return AppendFile::Failure::NoFolder;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return AppendFile::Failure::InUse;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return AppendFile::Failure::NoPermission;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
        return AppendFile::Failure::NoSpace;
    default:
        return AppendFile::Failure::Other;
    }
}

void tellError(DWORD error, AppendFile::Failure *failure, QString *systemReason)
{
    // FormatMessageW allocates the text, so LocalFree must release it; it accepts null when no
    // message was found.
    wchar_t *text = nullptr;
    ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    // System messages end in a line break, which trimmed() removes; a code without a message is
    // shown as its number.
    const QString why = text ? QString::fromWCharArray(text).trimmed() : QString::number(error);
    ::LocalFree(text);
    tell(failureOf(error), why, failure, systemReason);
}

} // namespace

std::unique_ptr<AppendFile> AppendFile::open(const QString &path, Failure *failure, QString *systemReason)
{
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    const DWORD attributes = ::GetFileAttributesW(native.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so it is ruled out
    // first; otherwise a file yet to be created would pass for a folder.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        tell(Failure::NotAFile, QString(), failure, systemReason);
        return nullptr;
    }
    // Others may read it meanwhile (a viewer, a copy); no one else writes.
    auto handle = std::make_unique<Handle>();
    // FILE_APPEND_DATA without FILE_WRITE_DATA makes every write land at the end of the file.
    handle->h = ::CreateFileW(native.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle->h == INVALID_HANDLE_VALUE) {
        tellError(::GetLastError(), failure, systemReason);
        return nullptr;
    }
    LARGE_INTEGER size;
    // Turns away consoles, pipes and other devices that CreateFileW opens by name.
    if (::GetFileType(handle->h) != FILE_TYPE_DISK || !::GetFileSizeEx(handle->h, &size)) {
        tell(Failure::NotAFile, QString(), failure, systemReason);
        return nullptr;
    }
    tell(Failure::None, QString(), failure, systemReason);
    return std::unique_ptr<AppendFile>(new AppendFile(std::move(handle), size.QuadPart));
}

bool AppendFile::append(const QByteArray &bytes, Failure *failure, QString *systemReason)
{
    const char *at = bytes.constData();
    DWORD left = DWORD(bytes.size());
    while (left > 0) {
        DWORD written = 0;
        if (!::WriteFile(m_handle->h, at, left, &written, nullptr) || written == 0) {
            tellError(written == 0 && ::GetLastError() == ERROR_SUCCESS ? ERROR_DISK_FULL : ::GetLastError(),
                      failure, systemReason);
            return false;
        }
        at += written;
        left -= written;
    }
    if (!::FlushFileBuffers(m_handle->h)) {
        tellError(::GetLastError(), failure, systemReason);
        return false;
    }
    tell(Failure::None, QString(), failure, systemReason);
    return true;
}

#else

// Qt's own calls: no way to turn away what is not a file before it is
// opened, nor to wait for the disk.
struct AppendFile::Handle
{
    // QFile closes itself when destroyed, so this Handle needs no destructor.
    QFile file;
};

std::unique_ptr<AppendFile> AppendFile::open(const QString &path, Failure *failure, QString *systemReason)
{
    auto handle = std::make_unique<Handle>();
    handle->file.setFileName(path);
    if (!handle->file.open(QIODevice::WriteOnly | QIODevice::Append) || handle->file.isSequential()) {
        tell(Failure::Other, handle->file.errorString(), failure, systemReason);
        return nullptr;
    }
    const qint64 size = handle->file.size();
    tell(Failure::None, QString(), failure, systemReason);
    return std::unique_ptr<AppendFile>(new AppendFile(std::move(handle), size));
}

bool AppendFile::append(const QByteArray &bytes, Failure *failure, QString *systemReason)
{
    // QFile may hold the bytes in its own buffer, so a failed write may show only at flush().
    if (m_handle->file.write(bytes) != bytes.size() || !m_handle->file.flush()) {
        tell(Failure::Other, m_handle->file.errorString(), failure, systemReason);
        return false;
    }
    tell(Failure::None, QString(), failure, systemReason);
    return true;
}

#endif

// The size stays as open() found it; append() does not update it.
AppendFile::AppendFile(std::unique_ptr<Handle> handle, qint64 size)
    : m_handle(std::move(handle)), m_sizeAtOpen(size)
{
}

// Defined here, where Handle is complete, because unique_ptr needs the full type to delete it.
AppendFile::~AppendFile() = default;
