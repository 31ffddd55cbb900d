// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/artgen/artwork.h"
#include "tools/artgen/paintkit.h"

#include <QPainter>
#include <QRadialGradient>

namespace Artwork {

namespace {

// The disc is drawn in a square logical space and squeezed to the slightly
// non-square picture, so that it is round again once the renderer scales it
// to a square.
constexpr double logicalSide = 1000.0;
constexpr double half = logicalSide / 2;
constexpr int sectorCount = 8;
constexpr double sectorSpan = 360.0 / sectorCount;
constexpr double rimOuter = 486.0; // stays inside discOuterFraction * half = 487.5
constexpr double rimInner = 462.0;
constexpr double holeRadius = discHoleFraction * half;
constexpr double hubOuter = 154.0; // gold frame around the badge, which covers up to ~141
constexpr double separatorWidth = 6.0;

const QPointF centre(half, half);

QColor sectorColour(int k)
{
    return QColor(QRgb(sectorRgb[k % 4]));
}

// Flat colour in the middle band where the prize pictures sit, a little
// lighter towards the hub and towards the rim where the names are written.
void drawSector(QPainter &painter, int k)
{
    const QColor c = sectorColour(k);
    QRadialGradient g(centre, rimInner);
    g.setColorAt(holeRadius / rimInner, lighter(c, 0.30));
    g.setColorAt(0.45, c);
    g.setColorAt(0.74, c);
    g.setColorAt(0.93, lighter(c, 0.42));
    g.setColorAt(1.0, lighter(c, 0.30));
    painter.setPen(Qt::NoPen);
    painter.setBrush(g);
    painter.drawPath(sectorPath(centre, holeRadius - 2, rimInner + 2, k * sectorSpan - sectorSpan / 2,
                                sectorSpan));
}

void drawSeparators(QPainter &painter)
{
    for (int k = 0; k < sectorCount; ++k) {
        const double a = k * sectorSpan - sectorSpan / 2;
        painter.setPen(QPen(QColor(0, 0, 0, 40), separatorWidth + 4, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(polar(centre, hubOuter, a), polar(centre, rimInner, a));
        painter.setPen(QPen(QColor(255, 255, 255, 235), separatorWidth, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(polar(centre, hubOuter, a), polar(centre, rimInner, a));
    }
}

// A soft inner shadow along the rim gives the disc a little depth.
void drawRimShadow(QPainter &painter)
{
    QRadialGradient g(centre, rimInner);
    g.setColorAt(0.93, QColor(0, 0, 0, 0));
    g.setColorAt(1.0, QColor(0, 0, 0, 38));
    painter.setPen(Qt::NoPen);
    painter.setBrush(g);
    painter.drawEllipse(centre, rimInner + 1, rimInner + 1);
}

void drawGoldRing(QPainter &painter, double inner, double outer)
{
    QRadialGradient g(centre, outer);
    const double a = inner / outer;
    const double mid = (a + 1.0) / 2;
    g.setColorAt(a, QColor(0x9A, 0x6A, 0x08));
    g.setColorAt(a + (mid - a) * 0.45, QColor(0xF2, 0xC2, 0x3A));
    g.setColorAt(mid, QColor(0xFF, 0xF1, 0xA8));
    g.setColorAt(mid + (1.0 - mid) * 0.55, QColor(0xE0, 0xA8, 0x22));
    g.setColorAt(1.0, QColor(0x8A, 0x5C, 0x06));
    painter.setPen(Qt::NoPen);
    painter.setBrush(g);
    QPainterPath ring;
    ring.addEllipse(centre, outer, outer);
    ring.addEllipse(centre, inner, inner);
    painter.drawPath(ring);
}

// Small gold studs on the rim at the sector boundaries.
void drawStuds(QPainter &painter)
{
    const double r = (rimInner + rimOuter) / 2;
    for (int k = 0; k < sectorCount; ++k) {
        const QPointF p = polar(centre, r, k * sectorSpan - sectorSpan / 2);
        QRadialGradient g(p + QPointF(-2.5, -2.5), 9.0);
        g.setColorAt(0.0, QColor(0xFF, 0xFF, 0xF0));
        g.setColorAt(0.45, QColor(0xFF, 0xD8, 0x50));
        g.setColorAt(1.0, QColor(0xA0, 0x6C, 0x08));
        painter.setPen(QPen(QColor(0x7A, 0x4E, 0x04), 1.2));
        painter.setBrush(g);
        painter.drawEllipse(p, 7.5, 7.5);
    }
}

void cutHole(QPainter &painter)
{
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(centre, holeRadius, holeRadius);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

bool outsideAllowed(double x, double y)
{
    const double u = (x - discWidth / 2.0) / (discWidth / 2.0);
    const double v = (y - discHeight / 2.0) / (discHeight / 2.0);
    const double d2 = u * u + v * v;
    const double outer = discOuterFraction * discOuterFraction;
    const double hole = discClearHoleFraction * discClearHoleFraction;
    return d2 > outer || d2 < hole;
}

} // namespace

QImage sectorDisc()
{
    QImage image = canvas(discWidth, discHeight);
    QPainter painter(&image);
    smooth(painter);
    painter.scale(discWidth / logicalSide, discHeight / logicalSide);
    // An opaque base, so that the antialiased seams between sectors let nothing through.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, rimInner + 1, rimInner + 1);
    for (int k = 0; k < sectorCount; ++k)
        drawSector(painter, k);
    drawRimShadow(painter);
    drawSeparators(painter);
    drawGoldRing(painter, holeRadius - 1, hubOuter);
    drawGoldRing(painter, rimInner, rimOuter);
    drawStuds(painter);
    cutHole(painter);
    painter.end();
    clearWhere(image, outsideAllowed);
    return finished(image);
}

} // namespace Artwork
