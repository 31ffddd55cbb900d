// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/artgen/artwork.h"
#include "tools/artgen/paintkit.h"

#include <QPainter>

namespace Artwork {

namespace {

// Paints headphones from back to front: the band, then a metal slider at both of its ends, then
// the cups over the sliders. bandCentre and bandRadius place the band and the sliders together,
// but the cups have their own fixed coordinates, so moving the band means moving the cups as well.
const QColor shellRed(0xE8, 0x22, 0x44);
const QColor cushion(0x2A, 0x2A, 0x30);
const QPointF bandCentre(128, 132);
constexpr double bandRadius = 92;

void drawBand(QPainter &painter)
{
    const QRectF arc(bandCentre.x() - bandRadius, bandCentre.y() - bandRadius, 2 * bandRadius,
                     2 * bandRadius);
    QPainterPath path;
    path.arcMoveTo(arc, 180);
    // Qt angles run counter-clockwise from three o'clock, so this starts at nine o'clock and the
    // negative sweep goes over the top to three o'clock.
    path.arcTo(arc, 180, -180);
    // Without this a filled half disc could appear under the strokes, as the open arcs would be
    // closed for filling.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0x18, 0x18, 0x1C), 20, Qt::SolidLine, Qt::FlatCap));
    painter.drawPath(path);
    // The same path in a 14-wide pen over the 20-wide one leaves a dark edge of 3 on both sides.
    painter.setPen(QPen(QColor(0x44, 0x46, 0x50), 14, Qt::SolidLine, Qt::FlatCap));
    painter.drawPath(path);
    // Padding under the top of the band.
    QPainterPath pad;
    const QRectF inner = arc.adjusted(12, 12, -12, -12);
    pad.arcMoveTo(inner, 140);
    // From 140 down to 40 degrees, which is centred on the top at 90.
    pad.arcTo(inner, 140, -100);
    painter.setPen(QPen(shellRed, 9, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(pad);
    painter.setPen(QPen(QColor(255, 255, 255, 110), 3, Qt::SolidLine, Qt::RoundCap));
    QPainterPath shine;
    shine.arcMoveTo(arc.adjusted(-3, -3, 3, 3), 150);
    shine.arcTo(arc.adjusted(-3, -3, 3, 3), 150, -45);
    painter.drawPath(shine);
}

void drawSlider(QPainter &painter, double x)
{
    painter.setPen(QPen(QColor(0x60, 0x66, 0x70), 1));
    painter.setBrush(silverGradient(QPointF(x - 6, 0), QPointF(x + 6, 0)));
    // The slider ends at y 150 and the cups start at 134, so its lower 16 units disappear behind a
    // cup.
    painter.drawPath(roundedRect(QRectF(x - 6, 120, 12, 30), 3));
}

void drawCup(QPainter &painter, bool left)
{
    const double outerX = left ? 20 : 236;
    const double dir = left ? 1 : -1;
    const QRectF shell(left ? outerX : outerX - 56, 134, 56, 100);
    // The cushion is painted first and the shell hides 10 of its 22 units, leaving 12 towards the
    // head: the left one spans x 66 to 88 against a shell ending at 76.
    const QRectF pad(left ? shell.right() - 10 : shell.left() - 12, 140, 22, 88);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadedGradient(QPointF(pad.left(), 0), QPointF(pad.right(), 0), cushion, 0.4));
    painter.drawPath(roundedRect(pad, 10));
    painter.setPen(QPen(darker(shellRed, 0.5), 1.2));
    // The ends are swapped for the right cup, so the highlight lies near the outer side of both.
    painter.setBrush(shadedGradient(QPointF(left ? shell.left() : shell.right(), 0),
                                    QPointF(left ? shell.right() : shell.left(), 0), shellRed, 0.3));
    painter.drawPath(roundedRect(shell, 24));
    // A glossy cap in a silver ring on the outside of the cup.
    const QRectF cap = shell.adjusted(9, 14, -9, -14);
    painter.setPen(QPen(QBrush(silverGradient(cap.topLeft(), cap.bottomRight())), 3.5));
    painter.setBrush(shadedGradient(cap.topLeft(), cap.bottomLeft(), lighter(shellRed, 0.1), 0.2));
    painter.drawPath(roundedRect(cap, 14));
    // dir moves the gloss outwards from the cup's middle: centred on x 36 at the left and 220 at
    // the right.
    glossSpot(painter, QRectF(shell.center().x() - 12 * dir - 5, 152, 10, 40), 190);
}

} // namespace

QImage headphones()
{
    QImage image = canvas(pictureSide, pictureSide);
    QPainter painter(&image);
    smooth(painter);
    groundShadow(painter, QRectF(20, 226, 216, 22), 70);
    drawBand(painter);
    drawSlider(painter, bandCentre.x() - bandRadius);
    drawSlider(painter, bandCentre.x() + bandRadius);
    drawCup(painter, true);
    drawCup(painter, false);
    painter.end();
    return finished(image);
}

} // namespace Artwork
