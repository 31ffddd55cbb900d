// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// A path as a C library that opens files with fopen() can be given it. On
// Windows fopen() takes a name in the ANSI code page only, so a folder whose
// name that code page cannot spell (a Chinese user name on a Western
// Windows) has to be named by its short 8.3 alias, which is plain ASCII.
// Elsewhere a name is bytes and every path can be given.
namespace NarrowPath {

// The bytes that open the existing file or folder at path through fopen(),
// or an empty array when there are none (no short alias on that volume).
QByteArray of(const QString &path);

} // namespace NarrowPath
