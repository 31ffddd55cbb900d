// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// A file that is only ever appended to, each piece reaching the disk before
// the call returns: a record no crash or power cut can take a finished
// line from. Anything but an ordinary file at the path (a folder, a device,
// a pipe) is turned away, and the open never waits. While it is locked no
// other process that locks it too (another copy of the program, another
// machine on a shared folder) can lock or append to it, and what others
// appended before can be read. The calls differ by system; elsewhere Qt's
// own, which can neither force the disk nor lock.
//
// Used by one thread at a time, whichever that is.
class AppendFile
{
public:
    // Why a file could not be opened or written.
    enum class Failure {
        None,
        NoFolder,     // the folder it would be in does not exist
        NotAFile,     // a folder, a device or a pipe stands at the path
        NoPermission, // a read-only folder or file, or no right to write
        NoSpace,      // the disk is full, or the file as large as it may grow
        InUse,        // another program holds it open and lets no one write (Windows)
        Locked,       // another process holds its lock
        Other,
    };

    ~AppendFile();
    AppendFile(const AppendFile &) = delete;
    AppendFile &operator=(const AppendFile &) = delete;

    // The file at path opened for appending, made if it is not there; null,
    // with the failure and the system's words for it, when it cannot be.
    static std::unique_ptr<AppendFile> open(const QString &path, Failure *failure = nullptr,
                                            QString *systemReason = nullptr);

    // Its size when it was opened.
    qint64 sizeAtOpen() const { return m_sizeAtOpen; }

    // Takes the file's lock for this handle, without waiting: false, with
    // the failure (Locked where another process holds it), when it cannot.
    // The lock goes with the handle.
    bool tryLock(Failure *failure = nullptr, QString *systemReason = nullptr);
    // Its size now, as others may have appended to it; -1 when not known.
    qint64 size() const;
    // Up to length bytes from offset on.
    QByteArray readAt(qint64 offset, qint64 length) const;

    // Writes bytes at the end in one piece and waits until they are on the
    // disk. False, with the failure, when they could not be written whole.
    bool append(const QByteArray &bytes, Failure *failure = nullptr, QString *systemReason = nullptr);

private:
    struct Handle;
    explicit AppendFile(std::unique_ptr<Handle> handle, qint64 size);

    std::unique_ptr<Handle> m_handle;
    qint64 m_sizeAtOpen = 0;
};
