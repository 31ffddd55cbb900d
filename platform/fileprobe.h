// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>

// What the program asks of the file system before it opens a file that the
// operator names: prize pictures and the prize file. Anything but an ordinary
// file is turned away unopened, so a folder, a device or a pipe put in their
// place can never block the window. The calls differ by system, and this is
// the only place that makes them.
class FileProbe
{
public:
    // What one look at a path (through links) tells: enough to notice that
    // the file was replaced or changed. Where the system gives no device and
    // inode numbers they stay 0, and a file put in place of another with the
    // same size and times goes unnoticed; where it gives no nanoseconds the
    // times are as fine as it gives them.
    struct Identity
    {
        bool exists = false;
        bool regular = false;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t mtimeSec = 0;
        std::int64_t mtimeNsec = 0;
        std::int64_t ctimeSec = 0;
        std::int64_t ctimeNsec = 0;

        bool operator==(const Identity &o) const;
        bool operator!=(const Identity &o) const { return !(*this == o); }
    };

    static Identity identity(const QString &path);

    // The file at path opened for reading, or null when it is not an
    // ordinary file (possibly behind a link) or cannot be opened. The check
    // is made on the opened file itself, so a pipe that replaced the file
    // after an earlier look is still turned away, and the open never waits.
    // The file's fileName() is path, so a reader can go by its suffix.
    static std::unique_ptr<QFile> openRegular(const QString &path);

    // Puts the file from in to's place, replacing what is there. Where the
    // system can, in one step: to names the old file or the new one, never
    // nothing. False, with both left as they were, when it fails.
    static bool replace(const QString &from, const QString &to);

    // How giving one file another's permission bits went.
    enum class ModeCopy {
        Done,
        NotKept, // the file system keeps no such bits (a FAT stick through FUSE, some shares)
        Failed,
    };
    // Gives the open file to the permission bits of the file at from.
    static ModeCopy copyMode(const QString &from, QFile &to);
};
