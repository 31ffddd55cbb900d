// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <array>
#include <optional>

// The wheel's own artwork for one user of it: each image decoded from the
// program's resources when first needed, and one copy of it kept scaled to
// the size last asked for. A user that keeps what it drew lets go of the
// scaled copy, or of the decoded image once its scaled copies are made.
class BuiltinImages
{
public:
    enum Image { Background, Ring, Disc, Badge, Pointer, imageCount };

    static QString path(Image image);

    // The decoded image; decoded on first use, and again after forgetDecoded().
    QImage source(Image image);
    // Lets go of the decoded image until its next use decodes it again: for
    // the large artwork, once its user keeps the scaled copies it needs.
    void forgetDecoded(Image image);

    // True when no pixel of the image lets what is below show through.
    bool isOpaque(Image image);

    // The image scaled to size ignoring its aspect ratio without smoothing,
    // as the wheel draws it; rescaled only when size changes.
    const QImage &scaled(Image image, QSize size);
    // Forgets the scaled copy, for a user that keeps what it drew from it.
    void release(Image image);

private:
    struct Kept
    {
        QImage decoded;
        std::optional<bool> opaque; // stays known when the decoded image goes
        QSize scaledSize;
        QImage scaled;
    };

    std::array<Kept, imageCount> m_images;
};
