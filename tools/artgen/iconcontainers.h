// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// Icon files for the platforms whose programs carry their icon in a
// container of several sizes. Both formats accept PNG-encoded entries, so
// each size is the sharp picture drawn at that size.
namespace IconContainers {

// A Windows .ico with one PNG entry per image (sides up to 256).
QByteArray ico(const QList<QImage> &images);

// A macOS .icns with PNG entries for sides 32, 64, 128 and 256.
QByteArray icns(const QList<QImage> &images);

} // namespace IconContainers
