// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The wheel's own artwork, from the program's resources. Each call decodes
// anew and hands its image over: whoever asks owns what it gets, and the
// memory goes with its owner. Decoded images never outlive the call that
// scales them, unless a caller keeps one itself.
class BuiltinImages
{
public:
    enum Image { Background, Ring, Disc, Badge, Pointer, imageCount };

    static QString path(Image image);

    // The image as the resources hold it.
    static QImage decoded(Image image);
    // decoded scaled to size ignoring its aspect ratio without smoothing,
    // as the wheel draws it; null for an empty size, which draws nothing.
    static QImage scaled(const QImage &decoded, QSize size);
    // The image decoded and scaled to size.
    static QImage scaled(Image image, QSize size) { return scaled(decoded(image), size); }

    // True when no pixel of image lets what is below show through.
    static bool isOpaque(const QImage &image);
};
