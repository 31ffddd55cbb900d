// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/narrowpath.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN
#include <windows.h>

#include <vector>
#endif

namespace {

// Whether the narrow bytes name the path itself, not a look-alike with a
// question mark where a character did not fit the code page.
bool spells(const QByteArray &bytes, const QString &path)
{
    return !bytes.isEmpty() && QFile::decodeName(bytes) == path;
}

} // namespace

QByteArray NarrowPath::of(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    const QByteArray plain = QFile::encodeName(native);
    if (spells(plain, native))
        return plain;
#ifdef Q_OS_WIN
    const std::wstring wide = native.toStdWString();
    const DWORD needed = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (needed == 0)
        return {};
    std::vector<wchar_t> buffer(needed);
    const DWORD written = GetShortPathNameW(wide.c_str(), buffer.data(), needed);
    if (written == 0 || written >= needed)
        return {};
    const QString alias = QString::fromWCharArray(buffer.data(), int(written));
    const QByteArray bytes = QFile::encodeName(alias);
    return spells(bytes, alias) ? bytes : QByteArray();
#else
    return {};
#endif
}
