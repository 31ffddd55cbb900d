// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/appendfile.h"

#include <QFile>

#include <algorithm>
#include <initializer_list>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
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

// What each of the system's error numbers means for the operator; any other
// is Failure::Other. Each system has its own numbers, looked up alike.
template <typename Code>
struct Meaning
{
    AppendFile::Failure failure;
    std::initializer_list<Code> codes;
};

template <typename Code>
AppendFile::Failure failureIn(std::initializer_list<Meaning<Code>> meanings, Code error)
{
    for (const Meaning<Code> &m : meanings)
        if (std::find(m.codes.begin(), m.codes.end(), error) != m.codes.end())
            return m.failure;
    return AppendFile::Failure::Other;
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
    using F = AppendFile::Failure;
    return failureIn<int>({ { F::NoFolder, { ENOENT, ENOTDIR } },
                            { F::NotAFile, { EISDIR, ENXIO /* a pipe no one reads */, ENODEV } },
                            { F::NoPermission, { EACCES, EPERM, EROFS, ETXTBSY } },
                            { F::NoSpace, { ENOSPC, EFBIG, EDQUOT } } },
                          error);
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
    // Read as well: what another writer appended is read through the same
    // handle, under its lock.
    handle->fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC,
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
    const off_t before = ::fstat(m_handle->fd, &st) == 0 ? st.st_size : -1;
    const char *at = bytes.constData();
    std::size_t left = std::size_t(bytes.size());
    while (left > 0) {
        const ssize_t written = ::write(m_handle->fd, at, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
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
    if (::fsync(m_handle->fd) != 0) {
        tellErrno(errno, failure, systemReason);
        return false;
    }
    tell(Failure::None, QString(), failure, systemReason);
    return true;
}

// flock, not fcntl's locks: those belong to the process and go as soon as it
// closes any handle of the file, which reading the record does.
bool AppendFile::tryLock(Failure *failure, QString *systemReason)
{
    while (::flock(m_handle->fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error == EWOULDBLOCK) {
            tell(Failure::Locked, QString::fromLocal8Bit(std::strerror(error)), failure, systemReason);
            return false;
        }
        // A file system without locks (some network and FUSE ones): the
        // program's own lock of the folder still keeps a second copy out.
        if (error == ENOLCK || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL)
            break;
        tellErrno(error, failure, systemReason);
        return false;
    }
    tell(Failure::None, QString(), failure, systemReason);
    return true;
}

qint64 AppendFile::size() const
{
    struct stat st;
    return ::fstat(m_handle->fd, &st) == 0 ? qint64(st.st_size) : -1;
}

QByteArray AppendFile::readAt(qint64 offset, qint64 length) const
{
    QByteArray bytes(int(std::max<qint64>(length, 0)), Qt::Uninitialized);
    qint64 got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(m_handle->fd, bytes.data() + got, std::size_t(bytes.size() - got), off_t(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    bytes.truncate(int(got));
    return bytes;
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
    using F = AppendFile::Failure;
    return failureIn<DWORD>({ { F::NoFolder, { ERROR_PATH_NOT_FOUND, ERROR_FILE_NOT_FOUND } },
                              { F::InUse, { ERROR_SHARING_VIOLATION } },
                              { F::Locked, { ERROR_LOCK_VIOLATION } },
                              { F::NoPermission, { ERROR_ACCESS_DENIED, ERROR_WRITE_PROTECT } },
                              { F::NoSpace, { ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL, ERROR_FILE_TOO_LARGE } } },
                            error);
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
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        tell(Failure::NotAFile, QString(), failure, systemReason);
        return nullptr;
    }
    // Others may read it meanwhile (a viewer, a copy), and another writer of
    // the record may open it too, to wait for its lock; a program that
    // holds it without letting others write (a spreadsheet) keeps it out.
    auto handle = std::make_unique<Handle>();
    handle->h = ::CreateFileW(native.c_str(), FILE_APPEND_DATA | FILE_READ_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle->h == INVALID_HANDLE_VALUE) {
        tellError(::GetLastError(), failure, systemReason);
        return nullptr;
    }
    LARGE_INTEGER size;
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

namespace {

// Windows' locks keep others from reading what they cover: the lock is of
// one byte far past any record's end, which every writer of the record
// takes and no reader ever reads.
constexpr DWORD lockOffsetHigh = 0x7FFFFFFF;

} // namespace

bool AppendFile::tryLock(Failure *failure, QString *systemReason)
{
    OVERLAPPED at {};
    at.OffsetHigh = lockOffsetHigh;
    if (!::LockFileEx(m_handle->h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        const DWORD error = ::GetLastError();
        // A share that cannot lock: the folder's own lock still keeps a
        // second copy out.
        if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) {
            tell(Failure::None, QString(), failure, systemReason);
            return true;
        }
        tellError(error, failure, systemReason);
        return false;
    }
    tell(Failure::None, QString(), failure, systemReason);
    return true;
}

qint64 AppendFile::size() const
{
    LARGE_INTEGER size;
    return ::GetFileSizeEx(m_handle->h, &size) ? qint64(size.QuadPart) : -1;
}

QByteArray AppendFile::readAt(qint64 offset, qint64 length) const
{
    QByteArray bytes(int(std::max<qint64>(length, 0)), Qt::Uninitialized);
    qint64 got = 0;
    while (got < bytes.size()) {
        OVERLAPPED at {};
        at.Offset = DWORD(quint64(offset + got) & 0xFFFFFFFFu);
        at.OffsetHigh = DWORD(quint64(offset + got) >> 32);
        DWORD n = 0;
        if (!::ReadFile(m_handle->h, bytes.data() + got, DWORD(bytes.size() - got), &n, &at) || n == 0)
            break;
        got += n;
    }
    bytes.truncate(int(got));
    return bytes;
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
    if (!handle->file.open(QIODevice::ReadWrite | QIODevice::Append) || handle->file.isSequential()) {
        tell(Failure::Other, handle->file.errorString(), failure, systemReason);
        return nullptr;
    }
    const qint64 size = handle->file.size();
    tell(Failure::None, QString(), failure, systemReason);
    return std::unique_ptr<AppendFile>(new AppendFile(std::move(handle), size));
}

bool AppendFile::append(const QByteArray &bytes, Failure *failure, QString *systemReason)
{
    if (m_handle->file.write(bytes) != bytes.size() || !m_handle->file.flush()) {
        tell(Failure::Other, m_handle->file.errorString(), failure, systemReason);
        return false;
    }
    tell(Failure::None, QString(), failure, systemReason);
    return true;
}

bool AppendFile::tryLock(Failure *failure, QString *systemReason)
{
    tell(Failure::None, QString(), failure, systemReason);
    return true;
}

qint64 AppendFile::size() const
{
    return m_handle->file.size();
}

QByteArray AppendFile::readAt(qint64 offset, qint64 length) const
{
    if (!m_handle->file.seek(offset))
        return QByteArray();
    return m_handle->file.read(length);
}

#endif

// The size stays as open() found it; append() does not update it.
AppendFile::AppendFile(std::unique_ptr<Handle> handle, qint64 size)
    : m_handle(std::move(handle)), m_sizeAtOpen(size)
{
}

// Defined here, where Handle is complete, because unique_ptr needs the full type to delete it.
AppendFile::~AppendFile() = default;
