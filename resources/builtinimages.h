// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <array>

// The wheel's own artwork: each image decoded once for the whole program (or
// again, where its user let it go), and one scaled copy per image kept for
// the size the window last asked for.
class BuiltinImages
{
public:
    enum Image { Background, Ring, Disc, Badge, Pointer, imageCount };

    static QString path(Image image);

    // The decoded image, shared by every user; decoded on first use.
    static QImage source(Image image);
    // Lets go of the decoded image until its next use decodes it again: for
    // the large artwork, once its user keeps the scaled copies it needs.
    static void forgetDecoded(Image image);

    // True when no pixel of the decoded image lets what is below show through.
    static bool isOpaque(Image image);

    // The image scaled to size ignoring its aspect ratio without smoothing,
    // as the wheel draws it; rescaled only when size changes.
    const QImage &scaled(Image image, QSize size);
    // Forgets the scaled copy, for a user that keeps what it drew from it.
    void release(Image image);

private:
    struct Decoded
    {
        bool done = false;
        QImage image;
        bool opacityKnown = false;
        bool opaque = false;
    };

    struct Scaled
    {
        QSize size;
        QImage image;
    };

    static Decoded &decoded(Image image);

    // The artwork never changes while the program runs, so every renderer
    // shares one decode of it.
    static std::array<Decoded, imageCount> s_decoded;
    std::array<Scaled, imageCount> m_scaled;
};
