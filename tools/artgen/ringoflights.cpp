// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/artgen/artwork.h"
#include "tools/artgen/paintkit.h"

#include <QPainter>
#include <QRadialGradient>

namespace Artwork {

namespace {

// Paints a ring of coloured lamps with stars between them on a transparent square. The band goes
// down first, then lamps and stars are placed around its middle radius, all measured from the
// shared centre. Last, once the painter has ended, a per-pixel pass clears whatever lies outside
// the permitted radii. The radii below depend on each other: the lamps have to fit the band, and
// the band has to fit the limits of that pass.
constexpr double radius = ringSide / 2.0;
constexpr double bandInner = 474.0; // inside ringInnerFraction * radius = 470.6
constexpr double bandOuter = 517.0; // inside radius - 1
constexpr double goldEdge = 3.5;
// Comes to 495.5, so a halo of 20.5 reaches from 475 to 516, just within the band's 474 to 517.
constexpr double lampRadius = (bandInner + bandOuter) / 2;
constexpr int lampCount = 36;
constexpr double lampStep = 360.0 / lampCount;
constexpr double bulbRadius = 11.5;
constexpr double socketRadius = 14.0;
constexpr double haloRadius = 20.5; // stays inside the band
constexpr double starOuter = 9.0;
constexpr double starInner = 3.8;

const QPointF centre(radius, radius);

// Four lamp colours, repeating every fourth lamp (every 40 degrees).
constexpr QRgb lampRgb[4] = {0xFF3B5C, 0x35E06E, 0x3AA8FF, 0xA452FF};

// The default odd-even fill rule turns the inner circle into a hole; with winding fill the whole
// disc would be painted.
QPainterPath annulus(double inner, double outer)
{
    QPainterPath path;
    path.addEllipse(centre, outer, outer);
    path.addEllipse(centre, inner, inner);
    return path;
}

// Deep violet tube between two thin gold edges, so that the lamps glow against it.
void drawBand(QPainter &painter)
{
    QRadialGradient gold(centre, bandOuter);
    // Gradient stops are fractions of the outer radius, so the band starts at 474 / 517, about
    // 0.917, and the stops below that are not needed.
    const double in = bandInner / bandOuter;
    const double edge = goldEdge / bandOuter;
    gold.setColorAt(in, QColor(0x9A, 0x6A, 0x08));
    gold.setColorAt(in + edge * 0.5, QColor(0xFF, 0xE7, 0x8A));
    gold.setColorAt(in + edge, QColor(0xC8, 0x90, 0x18));
    gold.setColorAt(1.0 - edge, QColor(0xC8, 0x90, 0x18));
    gold.setColorAt(1.0 - edge * 0.5, QColor(0xFF, 0xE7, 0x8A));
    gold.setColorAt(1.0, QColor(0x9A, 0x6A, 0x08));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gold);
    painter.drawPath(annulus(bandInner, bandOuter));

    QRadialGradient tube(centre, bandOuter - goldEdge);
    const double a = (bandInner + goldEdge) / (bandOuter - goldEdge);
    tube.setColorAt(a, QColor(0x2A, 0x06, 0x4A));
    tube.setColorAt((a + 1.0) / 2, QColor(0x6A, 0x16, 0x8C));
    tube.setColorAt(1.0, QColor(0x24, 0x04, 0x40));
    painter.setBrush(tube);
    painter.drawPath(annulus(bandInner + goldEdge, bandOuter - goldEdge));
}

void drawLamp(QPainter &painter, QPointF p, const QColor &colour)
{
    QRadialGradient halo(p, haloRadius);
    halo.setColorAt(0.0, withAlpha(lighter(colour, 0.3), 230));
    halo.setColorAt(socketRadius / haloRadius, withAlpha(colour, 150));
    halo.setColorAt(1.0, withAlpha(colour, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(halo);
    painter.drawEllipse(p, haloRadius, haloRadius);

    // The bulb of radius 11.5 covers the socket's middle, leaving a gold rim 2.5 wide; the first
    // stop, at about 10.9, therefore lies just under the bulb's edge.
    QRadialGradient socket(p, socketRadius);
    socket.setColorAt(0.78, QColor(0xFF, 0xE7, 0x8A));
    socket.setColorAt(1.0, QColor(0x9A, 0x6A, 0x08));
    painter.setBrush(socket);
    painter.drawEllipse(p, socketRadius, socketRadius);

    // The gradient is centred up and to the left of the bulb. The far edge lies beyond its radius
    // of about 14.4 and keeps the darkest colour, which gives the shaded side.
    QRadialGradient bulb(p + QPointF(-3.5, -3.5), bulbRadius * 1.25);
    bulb.setColorAt(0.0, Qt::white);
    bulb.setColorAt(0.28, lighter(colour, 0.45));
    bulb.setColorAt(0.75, colour);
    bulb.setColorAt(1.0, darker(colour, 0.35));
    painter.setBrush(bulb);
    painter.drawEllipse(p, bulbRadius, bulbRadius);
    glossSpot(painter, QRectF(p.x() - 7, p.y() - 8, 7, 5), 230);
}

// The caller passes the star's own angle on the ring as degrees, so one tip points straight away
// from the ring's centre.
void drawStar(QPainter &painter, QPointF p, double degrees)
{
    QRadialGradient glow(p, starOuter * 1.7);
    glow.setColorAt(0.0, QColor(255, 240, 120, 120));
    glow.setColorAt(1.0, QColor(255, 240, 120, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(p, starOuter * 1.7, starOuter * 1.7);

    QRadialGradient fill(p, starOuter);
    fill.setColorAt(0.0, QColor(0xFF, 0xFF, 0xD0));
    fill.setColorAt(0.45, QColor(0xFF, 0xE4, 0x2A));
    fill.setColorAt(1.0, QColor(0xF5, 0xB8, 0x00));
    painter.setPen(QPen(QColor(0xB0, 0x70, 0x00), 0.9));
    painter.setBrush(fill);
    painter.drawPath(starPath(p, starOuter, starInner, 5, degrees));
}

// Compares squared distances, which avoids a square root for each pixel. A pixel exactly on either
// limit is kept.
bool outsideBand(double x, double y)
{
    const double dx = x - radius;
    const double dy = y - radius;
    const double d2 = dx * dx + dy * dy;
    const double inner = ringInnerFraction * radius;
    const double outer = radius - 1;
    return d2 < inner * inner || d2 > outer * outer;
}

} // namespace

QImage ringOfLights()
{
    QImage image = canvas(ringSide, ringSide);
    QPainter painter(&image);
    smooth(painter);
    drawBand(painter);
    // Each star sits half a step after its lamp: lamp 1 is at 10 degrees and its star at 15. Since
    // 36 is a multiple of 4, the colours also continue without a break from lamp 35 to lamp 0.
    for (int k = 0; k < lampCount; ++k) {
        const double lamp = k * lampStep;
        const double star = lamp + lampStep / 2;
        drawLamp(painter, polar(centre, lampRadius, lamp), QColor(lampRgb[k % 4]));
        drawStar(painter, polar(centre, lampRadius, star), star);
    }
    painter.end();
    clearWhere(image, outsideBand);
    return finished(image);
}

} // namespace Artwork
