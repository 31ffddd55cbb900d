// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/artgen/artwork.h"
#include "tools/artgen/paintkit.h"

#include <QPainter>
#include <QRadialGradient>

namespace Artwork {

namespace {

// Builds a sitting bear from overlapping shaded ellipses, painted from back to front. The body
// comes first, then the head over its top, the face on the head, and the bow tie last, over the
// place where chin and chest meet. All positions are fixed coordinates mirrored about x = 128,
// apart from highlights and some of the bow's dots, so moving one part means moving those that
// overlap it.
const QColor fur(0xC0, 0x7C, 0x3C);
const QColor muzzle(0xF4, 0xD8, 0xB0);
const QColor bowRed(0xE8, 0x1E, 0x4C);

// A furry ball lit from the upper left.
void ball(QPainter &painter, QPointF c, double rx, double ry, const QColor &colour)
{
    // The gradient is circular even for a flat ellipse, so its radius follows the longer
    // half-axis. This call also leaves its own pen and brush on the painter; callers have to set
    // theirs again afterwards.
    QRadialGradient g(c + QPointF(-rx * 0.35, -ry * 0.4), std::max(rx, ry) * 1.3);
    g.setColorAt(0.0, lighter(colour, 0.3));
    g.setColorAt(0.6, colour);
    g.setColorAt(1.0, darker(colour, 0.3));
    painter.setPen(QPen(darker(colour, 0.5), 1.2));
    painter.setBrush(g);
    painter.drawEllipse(c, rx, ry);
}

void drawBody(QPainter &painter)
{
    ball(painter, QPointF(62, 178), 22, 30, fur);
    ball(painter, QPointF(194, 178), 22, 30, fur);
    ball(painter, QPointF(128, 188), 60, 54, fur);
    ball(painter, QPointF(128, 196), 36, 32, muzzle);
    for (double x : {86.0, 170.0}) {
        ball(painter, QPointF(x, 228), 26, 20, fur);
        ball(painter, QPointF(x, 230), 14, 11, muzzle);
    }
}

void drawHead(QPainter &painter)
{
    // The ears come before the head, which then hides their lower inner parts.
    for (double x : {72.0, 184.0}) {
        ball(painter, QPointF(x, 50), 26, 26, fur);
        ball(painter, QPointF(x, 52), 14, 14, muzzle);
    }
    ball(painter, QPointF(128, 98), 64, 58, fur);
    ball(painter, QPointF(128, 120), 30, 23, muzzle);
    // Removes the outline pen left by ball, which would draw a hard edge around the translucent
    // cheeks.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0x70, 0x90, 70));
    painter.drawEllipse(QPointF(86, 118), 12, 8);
    painter.drawEllipse(QPointF(170, 118), 12, 8);
}

void drawFace(QPainter &painter)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1A, 0x10, 0x0A));
    // The dark brush is set once for both eyes, so glossSpot has to leave pen and brush unchanged
    // for the second eye to match.
    for (double x : {102.0, 154.0}) {
        painter.drawEllipse(QPointF(x, 92), 8, 9);
        glossSpot(painter, QRectF(x - 5, 85, 6, 6), 255);
    }
    painter.setBrush(QColor(0x2A, 0x18, 0x10));
    painter.drawEllipse(QPointF(128, 111), 11, 8);
    glossSpot(painter, QRectF(121, 105, 8, 5), 200);
    QPainterPath mouth;
    mouth.moveTo(128, 119);
    mouth.lineTo(128, 127);
    mouth.moveTo(116, 126);
    mouth.quadTo(128, 136, 140, 126);
    // The mouth consists of open lines; with a brush, the fill would close the smile into a solid
    // shape.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0x2A, 0x18, 0x10), 2.2, Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(mouth);
}

void drawBowTie(QPainter &painter)
{
    QPainterPath tie;
    tie.moveTo(128, 156);
    tie.lineTo(100, 144);
    tie.quadTo(94, 158, 100, 172);
    tie.closeSubpath();
    tie.moveTo(128, 156);
    tie.lineTo(156, 144);
    tie.quadTo(162, 158, 156, 172);
    tie.closeSubpath();
    painter.setPen(QPen(darker(bowRed, 0.45), 1.2));
    painter.setBrush(shadedGradient(QPointF(0, 144), QPointF(0, 172), bowRed, 0.25));
    painter.drawPath(tie);
    // The knot reuses the loops' pen and brush. The gradient is tied to the picture's coordinates,
    // so its shading lines up with theirs.
    painter.drawEllipse(QPointF(128, 157), 8, 8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 200));
    for (const QPointF &p : {QPointF(108, 152), QPointF(110, 164), QPointF(146, 152), QPointF(146, 164)})
        painter.drawEllipse(p, 2.2, 2.2);
}

} // namespace

QImage teddyBear()
{
    QImage image = canvas(pictureSide, pictureSide);
    QPainter painter(&image);
    smooth(painter);
    groundShadow(painter, QRectF(40, 232, 176, 20), 80);
    drawBody(painter);
    drawHead(painter);
    drawFace(painter);
    drawBowTie(painter);
    painter.end();
    return finished(image);
}

} // namespace Artwork
