// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

#include <QtGlobal>

// Whole-file reads and writes for test fixtures, and the pieces that test
// pictures are made of byte by byte.
namespace TestFiles {

// The file's bytes, or an empty array when it cannot be read.
QByteArray read(const QString &path);

// Replaces the file's contents; false when it cannot be written whole.
bool write(const QString &path, const QByteArray &bytes);

// v in four bytes, most significant first, as PNG stores its numbers.
QByteArray bigEndian32(quint32 v);

// A PNG chunk: its length, type, data and the CRC-32 over type and data.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data);

// A baseline JPEG of size (up to 65535 pixels a side) in one colour, coded
// with Huffman tables of its own so that each 8 x 8 block takes two bits per
// colour component: a 16000 x 12000 photo's header in 2.3 MB, made in
// milliseconds, where a phone photo of that size takes tens of megabytes.
QByteArray plainJpeg(QSize size, QRgb colour);

} // namespace TestFiles
