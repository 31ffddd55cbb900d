// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QPoint>

// How far from the wheel's centre a piece of artwork reaches at any rotation
// about it, measured on the image as it is drawn (its top-left corner at
// topLeft from the centre), pixel centre by pixel centre.
struct ArtworkReach
{
    // The nearest and farthest pixels whose alpha is not zero; -1 for an
    // image with no visible pixel.
    double nearest = -1;
    double farthest = -1;
    // The widest range of distances holding no pixel whose alpha is below
    // the full, within the image's nearest edge: there the image hides what
    // lies under it at any rotation. Both 0 where there is none.
    double opaqueFrom = 0;
    double opaqueTo = 0;

    static ArtworkReach of(const QImage &image, QPoint topLeft);
};
