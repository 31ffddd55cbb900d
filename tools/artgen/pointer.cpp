// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/artgen/artwork.h"
#include "tools/artgen/paintkit.h"

#include <QLinearGradient>
#include <QPainter>

namespace Artwork {

namespace {

// Paints a gem-like triangle, tip up, in a fixed order: the two dark faces first, then the gold
// outline and the pale ridge line over them. Faces and outline take their shape from the same
// path, so changing the constants below moves them together. The painter is ended before the
// canvas is converted, as it must no longer be drawing on the image by then.
constexpr double centreX = pointerWidth / 2.0;
constexpr double tipY = 2.0;
constexpr double baseY = pointerHeight - 5.0;
constexpr double baseHalf = pointerWidth / 2.0 - 3.0;
constexpr double edgeWidth = 1.6;

QPainterPath triangle()
{
    QPainterPath path;
    path.moveTo(centreX, tipY);
    path.lineTo(centreX + baseHalf, baseY);
    // A quadratic curve reaches only halfway to its control point, so the base bows 1.5 below
    // baseY in the middle, not 3.
    path.quadTo(centreX, baseY + 3.0, centreX - baseHalf, baseY);
    path.closeSubpath();
    return path;
}

// Left half lit, right half in shade: reads as a ridge, like a cut gem.
void drawFaces(QPainter &painter)
{
    const QPainterPath body = triangle();
    QLinearGradient lit(0, tipY, 0, baseY);
    lit.setColorAt(0.0, QColor(0x5A, 0x5A, 0x66));
    lit.setColorAt(1.0, QColor(0x30, 0x30, 0x3A));
    painter.setPen(Qt::NoPen);
    painter.setBrush(lit);
    painter.drawPath(body);

    // Cut slightly too large on purpose: it runs past the slanted side and below the bowed base,
    // and the intersection with the body trims it. An exact fit could leave a lit sliver along the
    // edge.
    QPainterPath shade;
    shade.moveTo(centreX, tipY);
    shade.lineTo(centreX + baseHalf + 1, baseY);
    shade.lineTo(centreX + baseHalf + 1, baseY + 4);
    shade.lineTo(centreX, baseY + 4);
    shade.closeSubpath();
    QLinearGradient dark(0, tipY, 0, baseY);
    dark.setColorAt(0.0, QColor(0x22, 0x22, 0x28));
    dark.setColorAt(1.0, QColor(0x0C, 0x0C, 0x10));
    painter.setBrush(dark);
    painter.drawPath(body.intersected(shade));
}

void drawEdges(QPainter &painter)
{
    QLinearGradient gold(0, tipY, 0, baseY);
    gold.setColorAt(0.0, QColor(0xFF, 0xF1, 0xA8));
    gold.setColorAt(0.5, QColor(0xF0, 0xB8, 0x2A));
    gold.setColorAt(1.0, QColor(0xB0, 0x78, 0x0C));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(gold), edgeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(triangle());
    painter.setPen(QPen(QColor(255, 255, 255, 90), 1.0));
    painter.drawLine(QPointF(centreX, tipY + 6), QPointF(centreX, baseY - 1));
}

} // namespace

QImage pointer()
{
    QImage image = canvas(pointerWidth, pointerHeight);
    QPainter painter(&image);
    smooth(painter);
    drawFaces(painter);
    drawEdges(painter);
    painter.end();
    return finished(image);
}

} // namespace Artwork
