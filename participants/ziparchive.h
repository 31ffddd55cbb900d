// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIODevice>
#include <QString>

#include <memory>

// A zip file read through minizip (zlib's own contrib, which Debian and the
// Windows tool chain both build): the container an .xlsx workbook is. The
// archive reads from a QIODevice rather than a path, so that the file is
// opened by the program's own means (an ordinary file only, a Chinese path
// on Windows too).
class ZipArchive
{
public:
    // device stays the caller's and must outlive the archive.
    explicit ZipArchive(QIODevice &device);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    // Whether the device holds a zip's directory that minizip can read.
    bool isOpen() const { return m_zip != nullptr; }

    // How opening an entry went.
    enum class Open { Done, Missing, Encrypted, Broken };
    // The entry at name (a path inside the archive, case ignored, as Excel
    // ignores it) as a device that reads its uncompressed bytes, and fails
    // (read() returning -1, overLimit() true) past limit bytes: a small zip
    // that unpacks to gigabytes is stopped there. Only one entry can be open
    // at a time; the device must go before another is opened.
    std::unique_ptr<QIODevice> open(const QString &name, qint64 limit, Open *how = nullptr);

    // Whether the last entry opened was stopped at its limit.
    bool overLimit() const { return m_overLimit; }

private:
    class Entry;

    void *m_zip = nullptr;
    bool m_overLimit = false;
};
