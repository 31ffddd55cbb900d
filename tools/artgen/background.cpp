// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/artgen/artwork.h"
#include "tools/artgen/paintkit.h"

#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace Artwork {

namespace {

constexpr int rayCount = 24;
// 15 degrees for each of the 24 rays.
constexpr double raySpan = 360.0 / rayCount;

const QPointF centre(backgroundWidth / 2.0, backgroundHeight / 2.0);

// Bubbles as a fixed table: position, radius and tint, so the picture is the
// same on every run.
struct Bubble
{
    double x, y, r;
    QRgb tint;
};
constexpr Bubble bubbles[] = {
    {34, 40, 22, 0xFFFFFF},  {92, 300, 30, 0xBDF4FF}, {368, 62, 26, 0xFFE3F4},
    {382, 286, 18, 0xFFFFFF}, {22, 196, 13, 0xFFF6C8}, {150, 28, 10, 0xFFFFFF},
    {300, 318, 12, 0xD8FFD8}, {258, 20, 15, 0xD8E8FF},  {398, 170, 11, 0xFFFFFF},
    {60, 118, 9, 0xFFFFFF},   {344, 218, 8, 0xFFFFFF},  {118, 226, 7, 0xFFFFFF},
    {190, 322, 16, 0xFFF0D0}, {316, 114, 6, 0xFFFFFF},  {236, 292, 6, 0xFFFFFF},
    {12, 318, 16, 0xFFD8EC},  {404, 330, 9, 0xFFFFFF},  {76, 10, 7, 0xFFFFFF},
};

// Rays go round the colour wheel; every other ray is paler, as in a classic sunburst.
void drawRays(QPainter &painter)
{
    // The full diagonal, about 535 pixels, is twice the distance from the centre to a corner, so
    // the rays cover the whole picture.
    const double reach = std::hypot(backgroundWidth, backgroundHeight);
    painter.setPen(Qt::NoPen);
    for (int k = 0; k < rayCount; ++k) {
        const QColor hue = QColor::fromHsvF(double(k) / rayCount, 0.78, 1.0);
        const QColor colour = k % 2 == 0 ? hue : lighter(hue, 0.45);
        painter.setBrush(colour);
        // Ray k is centred on k * 15 degrees, so ray 2 starts at 22.5. The extra 0.3 degrees
        // overlaps the next ray, so no seam shows between the antialiased edges.
        painter.drawPath(sectorPath(centre, 0, reach, k * raySpan - raySpan / 2, raySpan + 0.3));
    }
}

void drawGlow(QPainter &painter)
{
    // The radius is about 211 pixels while the corners lie about 267 away. Beyond the last stop
    // the gradient stays fully transparent, leaving the rays there at full strength.
    QRadialGradient g(centre, backgroundHeight * 0.62);
    g.setColorAt(0.0, QColor(255, 255, 250, 235));
    g.setColorAt(0.35, QColor(255, 252, 235, 150));
    g.setColorAt(1.0, QColor(255, 250, 230, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(g);
    painter.drawRect(QRectF(0, 0, backgroundWidth, backgroundHeight));
}

void drawBubble(QPainter &painter, const Bubble &b)
{
    const QPointF p(b.x, b.y);
    const QColor tint(b.tint);
    QRadialGradient body(p, b.r);
    // Opacity climbs from 25 in the middle to 150 near the edge and then falls, which makes a
    // hollow ball with a bright rim.
    body.setColorAt(0.0, withAlpha(tint, 25));
    body.setColorAt(0.75, withAlpha(tint, 55));
    body.setColorAt(0.93, withAlpha(tint, 150));
    body.setColorAt(1.0, withAlpha(tint, 60));
    // The outline grows with the bubble but never drops below 0.8: radius 30 gives 1.2, while
    // radius 6 would give only 0.24.
    painter.setPen(QPen(QColor(255, 255, 255, 170), std::max(0.8, b.r * 0.04)));
    painter.setBrush(body);
    painter.drawEllipse(p, b.r, b.r);
    // A strong highlight at the upper left and a weaker one at the lower right.
    glossSpot(painter, QRectF(b.x - b.r * 0.62, b.y - b.r * 0.66, b.r * 0.6, b.r * 0.42), 220);
    glossSpot(painter, QRectF(b.x + b.r * 0.3, b.y + b.r * 0.38, b.r * 0.28, b.r * 0.2), 120);
}

} // namespace

QImage background()
{
    QImage image = canvas(backgroundWidth, backgroundHeight);
    // An opaque base, so dropping the alpha channel at the end loses nothing.
    image.fill(Qt::white);
    QPainter painter(&image);
    smooth(painter);
    // Painting order matters: the glow softens the rays, and the bubbles lie on top of both.
    drawRays(painter);
    drawGlow(painter);
    for (const Bubble &b : bubbles)
        drawBubble(painter, b);
    // The painter must let go of the image before it is processed and converted.
    painter.end();
    return finished(image).convertToFormat(QImage::Format_RGB32);
}

} // namespace Artwork
