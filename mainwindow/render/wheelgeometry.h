// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Every size and position of the wheel scene for one window size and label
// point size. Positions of the wheel parts are relative to the centre, where
// the painter's origin sits while they are drawn.
struct WheelGeometry
{
    // Factors applied to the wheel size S, the smaller side of the window.
    // The first ones are the doubles nearest to 430/450, 390/450, 110/450 and 20/450.
    static constexpr double ringFactor = 0.9555555555555556;
    static constexpr double discFactor = 0.8666666666666667;
    static constexpr double badgeFactor = 0.24444444444444444;
    static constexpr double pointerFactor = 0.044444444444444446;
    static constexpr double pointerLift = 3.8;
    static constexpr double pictureFactor = 0.12984444444444446;
    static constexpr double pictureXFactor = -0.06491111111111111;
    static constexpr double pictureYFactor = -0.3074222222222222;
    static constexpr double nameXFactor = -0.13333333333333333;
    static constexpr double nameYFactor = -0.38964444444444446;
    static constexpr double nameWidthFactor = 0.26666666666666666;

    QSize window;
    double wheelSize = 0; // S
    QPoint centre;        // (W / 2, H / 2)

    // Where each part is drawn before any rotation, relative to the centre.
    // The ring, the disc and the badge are squares centred on it; the
    // picture and the name band are those of the prize at the top, which
    // the others repeat turned about the centre.
    QRect ring;
    QRect disc;
    QRect badge;
    QRect pointer;
    QRect picture;
    QRect nameBand; // height 2 × fontSize; negative when fontSize is

    static WheelGeometry compute(int width, int height, int fontSize);

    // How far from the centre the badge, the pointer, the prize pictures and
    // the name bands reach at any rotation. The name bands count as their
    // rectangles: text that does not fit is confined to them.
    double innerReach() const;

    // True when nothing of the badge, pointer or labels can touch a pixel
    // whose centre lies at radius or further out, allowing for nearest-pixel
    // sampling. A negative band height gives false: its drawing is left to
    // the toolkit and not bounded here.
    bool innerPartsClearOf(double radius) const;
};
