// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/artgen/artwork.h"
#include "tools/artgen/paintkit.h"

#include <QPainter>
#include <QRadialGradient>

namespace Artwork {

namespace {

// Paints a camera from the front, in layers that hide one another: ground shadow, body, flash,
// lens, then a long gloss over the top. camera() owns the image and passes one painter through the
// helpers, which set their own pen and brush because painter state carries over between calls.
// Coordinates are fixed pixels, so changing pictureSide would not rescale the drawing.
const QRectF bodyRect(22, 78, 212, 136);
const QPointF lensCentre(128, 150);
const QColor bodyDark(0x2A, 0x2C, 0x34);

void drawBody(QPainter &painter)
{
    // The hump, dial and button reach down to y 80 or 82, below the body's top at 78. The body is
    // drawn after them and covers their lower edges, so they seem to grow out of it.
    QPainterPath hump;
    hump.moveTo(88, 82);
    hump.lineTo(100, 54);
    hump.lineTo(156, 54);
    hump.lineTo(168, 82);
    hump.closeSubpath();
    painter.setPen(QPen(QColor(0x10, 0x10, 0x14), 1.5));
    painter.setBrush(shadedGradient(QPointF(0, 54), QPointF(0, 84), bodyDark, 0.2));
    painter.drawPath(hump);
    painter.setBrush(silverGradient(QPointF(40, 0), QPointF(78, 0)));
    painter.drawPath(roundedRect(QRectF(40, 68, 38, 14), 3));
    painter.setBrush(QColor(0xE8, 0x30, 0x3A));
    painter.drawPath(roundedRect(QRectF(184, 66, 30, 14), 5));
    painter.setBrush(shadedGradient(bodyRect.topLeft(), bodyRect.bottomLeft(), bodyDark, 0.12));
    painter.drawPath(roundedRect(bodyRect, 18));
    // The leatherette grip band.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x18, 0x18, 0x1C));
    // The band has square ends but stays inside the outline: with a corner radius of 18 the body's
    // sides are straight from y 96 to 196, and the band runs from 108 to 190.
    painter.drawRect(QRectF(bodyRect.left(), 108, bodyRect.width(), 82));
    painter.setBrush(QColor(255, 255, 255, 14));
    for (int y = 112; y < 188; y += 6) {
        // Integer division numbers the rows, so alternate ones shift by half the pitch: y 112
        // gives 18, even, and starts at x 28; y 118 gives 19, odd, and starts at 31.
        for (int x = 28 + (y / 6 % 2) * 3; x < 230; x += 6)
            painter.drawEllipse(QPointF(x, y), 1.2, 1.2);
    }
}

void drawFlash(QPainter &painter)
{
    const QRectF flash(38, 88, 34, 14);
    QLinearGradient g(flash.topLeft(), flash.bottomLeft());
    g.setColorAt(0.0, QColor(0xFF, 0xFF, 0xFF));
    g.setColorAt(1.0, QColor(0xC8, 0xD4, 0xE0));
    painter.setPen(QPen(QColor(0x80, 0x86, 0x90), 1));
    painter.setBrush(g);
    painter.drawPath(roundedRect(flash, 3));
    painter.setBrush(QColor(0xFF, 0xA0, 0x20));
    painter.drawEllipse(QPointF(206, 96), 4, 4);
}

void drawLens(QPainter &painter)
{
    painter.setPen(QPen(QColor(0x50, 0x54, 0x5C), 1.5));
    painter.setBrush(silverGradient(lensCentre + QPointF(-62, -62), lensCentre + QPointF(62, 62)));
    painter.drawEllipse(lensCentre, 62, 62);
    painter.setBrush(QColor(0x10, 0x10, 0x14));
    painter.drawEllipse(lensCentre, 52, 52);
    painter.setPen(QPen(QColor(0x5A, 0x5E, 0x68), 2));
    painter.drawEllipse(lensCentre, 44, 44);

    QRadialGradient glass(lensCentre + QPointF(-10, -12), 46);
    glass.setColorAt(0.0, QColor(0x4A, 0x78, 0xC8));
    glass.setColorAt(0.45, QColor(0x1A, 0x2E, 0x66));
    glass.setColorAt(1.0, QColor(0x04, 0x06, 0x12));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glass);
    painter.drawEllipse(lensCentre, 38, 38);
    // Coloured coating reflections, then the aperture.
    QRadialGradient coat(lensCentre + QPointF(14, 14), 26);
    coat.setColorAt(0.0, QColor(0xB0, 0x40, 0xFF, 150));
    coat.setColorAt(1.0, QColor(0x30, 0xE0, 0xA0, 0));
    painter.setBrush(coat);
    // The farthest point of this circle is about 14 + 22 = 36 from the lens centre, so the coating
    // stays within the glass radius of 38.
    painter.drawEllipse(lensCentre + QPointF(10, 10), 22, 22);
    painter.setBrush(QColor(0x02, 0x02, 0x06));
    painter.drawEllipse(lensCentre, 13, 13);
    glossSpot(painter, QRectF(lensCentre.x() - 28, lensCentre.y() - 30, 26, 18), 230);
    glossSpot(painter, QRectF(lensCentre.x() + 14, lensCentre.y() + 16, 10, 7), 150);
}

} // namespace

QImage camera()
{
    QImage image = canvas(pictureSide, pictureSide);
    QPainter painter(&image);
    smooth(painter);
    groundShadow(painter, QRectF(16, 204, 224, 28), 90);
    drawBody(painter);
    drawFlash(painter);
    drawLens(painter);
    glossSpot(painter, QRectF(40, 82, 150, 10), 60);
    painter.end();
    return finished(image);
}

} // namespace Artwork
