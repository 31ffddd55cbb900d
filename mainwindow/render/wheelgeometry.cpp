// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/render/wheelgeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A pixel whose centre lies half a diagonal outside a shape may still be
// covered by it; rotated sampling adds up to one more half diagonal.
constexpr double samplingMargin = 1.5;

double farthestCorner(const QRect &r)
{
    // QRect's right() and bottom() are one short of the far edge.
    const double xs[] = { double(r.x()), double(r.x()) + r.width() };
    const double ys[] = { double(r.y()), double(r.y()) + r.height() };
    double reach = 0;
    for (double x : xs)
        for (double y : ys)
            reach = std::max(reach, std::hypot(x, y));
    return reach;
}

// 2 × fontSize, held within half the int range: a hand-edited prize file may
// hold any 32-bit size, and QRect adds the height to the top edge itself.
// Such a band is far taller than any window either way.
int nameBandHeight(int fontSize)
{
    constexpr long long limit = std::numeric_limits<int>::max() / 2;
    return int(std::clamp(2LL * fontSize, -limit, limit));
}

// A square of side Trunc(side) around the origin, its corner at Trunc(-side / 2).
QRect centredSquare(double side)
{
    const int offset = int(-(side * 0.5));
    return QRect(offset, offset, int(side), int(side));
}

} // namespace

WheelGeometry WheelGeometry::compute(int width, int height, int fontSize)
{
    WheelGeometry g;
    g.window = QSize(width, height);
    const double s = std::min(width, height);
    g.wheelSize = s;
    g.centre = QPoint(width / 2, height / 2);

    g.ring = centredSquare(s * ringFactor);
    g.disc = centredSquare(s * discFactor);
    g.badge = centredSquare(s * badgeFactor);

    // The pointer's size stays unrounded until the end: its height is
    // Trunc(2 × size), not 2 × Trunc(size).
    const double p = s * pointerFactor;
    g.pointer = QRect(int(-(p * 0.5)), int(-(p * pointerLift)), int(p), int(p + p));

    const int pictureSide = int(s * pictureFactor);
    g.picture = QRect(int(s * pictureXFactor), int(s * pictureYFactor), pictureSide, pictureSide);
    g.nameBand = QRect(int(s * nameXFactor), int(s * nameYFactor), int(s * nameWidthFactor),
                       nameBandHeight(fontSize));
    return g;
}

double WheelGeometry::innerReach() const
{
    return std::max({ farthestCorner(badge), farthestCorner(pointer), farthestCorner(picture),
                      farthestCorner(nameBand) });
}

bool WheelGeometry::innerPartsClearOf(double radius) const
{
    return nameBand.height() >= 0 && innerReach() + samplingMargin < radius;
}
