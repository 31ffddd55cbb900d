// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Whole-file reads and writes for test fixtures.
namespace TestFiles {

// The file's bytes, or an empty array when it cannot be read.
QByteArray read(const QString &path);

// Replaces the file's contents; false when it cannot be written whole.
bool write(const QString &path, const QByteArray &bytes);

} // namespace TestFiles
