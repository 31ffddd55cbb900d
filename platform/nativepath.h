// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A path as the operator is told it in a message: whole, from the root, with
// the system's own separators (C:\…\jilu.csv on Windows), so that it can be
// typed into a file manager as it reads.
namespace NativePath {

// The file path names, made absolute.
QString absolute(const QString &path);
// The folder of the file path names, made absolute.
QString folderOf(const QString &path);

} // namespace NativePath
