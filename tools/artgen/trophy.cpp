// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/artgen/artwork.h"
#include "tools/artgen/paintkit.h"

#include <QPainter>
#include <QRadialGradient>

namespace Artwork {

namespace {

// Paints a gold cup on a wooden-brown plinth, working from back to front. The handles go first so
// that the cup is painted over their inner ends, and plinth, stem and cup follow from bottom to
// top. Neighbouring parts overlap by about 2 units: the foot ends at y = 202 on a plinth starting
// at 200, and the cup reaches 148 over a stem starting at 146. Keep these overlaps when moving a
// part, or gaps may open.
const QColor goldShadow(0x6E, 0x46, 0x04);

QPainterPath cupPath()
{
    QPainterPath path;
    path.moveTo(56, 40);
    path.cubicTo(56, 112, 96, 146, 128, 148);
    path.cubicTo(160, 146, 200, 112, 200, 40);
    path.closeSubpath();
    return path;
}

void drawHandles(QPainter &painter)
{
    QPainterPath left;
    left.moveTo(62, 56);
    left.cubicTo(10, 44, 14, 118, 84, 122);
    // Mirrors by x' = 256 - x, so the start at 62 becomes 194 and both handles stay symmetric
    // about the cup's axis.
    const QPainterPath right = QTransform(-1, 0, 0, 1, 256, 0).map(left);
    painter.setBrush(Qt::NoBrush);
    for (const QPainterPath &handle : {left, right}) {
        // The wide dark stroke shows 2.5 units on either side of the narrower gold one and so acts
        // as an outline. One gradient spans both handles, so the light falls from one side and is
        // not mirrored.
        painter.setPen(QPen(goldShadow, 15, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(handle);
        painter.setPen(QPen(QBrush(goldGradient(QPointF(14, 0), QPointF(242, 0))), 10, Qt::SolidLine,
                            Qt::RoundCap));
        painter.drawPath(handle);
    }
}

void drawPlinth(QPainter &painter)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadedGradient(QPointF(70, 0), QPointF(186, 0), QColor(0x5C, 0x2C, 0x14), 0.3));
    painter.drawPath(roundedRect(QRectF(70, 200, 116, 40), 6));
    painter.setBrush(QColor(0x3A, 0x18, 0x08));
    // This strip is as high as the corner radius, so it squares off the plinth's rounded lower
    // corners.
    painter.drawRect(QRectF(70, 234, 116, 6));
    painter.setBrush(goldGradient(QPointF(100, 0), QPointF(156, 0)));
    painter.setPen(QPen(goldShadow, 1));
    painter.drawPath(roundedRect(QRectF(100, 210, 56, 17), 3));
}

void drawStem(QPainter &painter)
{
    QPainterPath stem;
    stem.moveTo(114, 146);
    stem.lineTo(142, 146);
    stem.cubicTo(136, 160, 136, 172, 148, 186);
    stem.lineTo(108, 186);
    // Ends on the starting point, which closes the outline without closeSubpath.
    stem.cubicTo(120, 172, 120, 160, 114, 146);
    QPainterPath foot;
    foot.moveTo(104, 184);
    foot.lineTo(152, 184);
    foot.lineTo(168, 202);
    foot.lineTo(88, 202);
    foot.closeSubpath();
    painter.setPen(QPen(goldShadow, 1.2));
    painter.setBrush(goldGradient(QPointF(88, 0), QPointF(168, 0)));
    painter.drawPath(stem);
    painter.drawPath(foot);
    painter.drawEllipse(QPointF(128, 166), 13, 6);
}

void drawCup(QPainter &painter)
{
    painter.setPen(QPen(goldShadow, 1.5));
    painter.setBrush(goldGradient(QPointF(56, 0), QPointF(200, 0)));
    painter.drawPath(cupPath());
    painter.setBrush(goldGradient(QPointF(54, 0), QPointF(202, 0)));
    // The rim spans y = 28 to 50 and hides the straight top edge of the cup at 40; the smaller
    // ellipse after it leaves a gold lip.
    painter.drawEllipse(QRectF(52, 28, 152, 22));
    QLinearGradient inside(0, 32, 0, 46);
    inside.setColorAt(0.0, QColor(0x7A, 0x50, 0x04));
    inside.setColorAt(1.0, QColor(0xD8, 0x9C, 0x18));
    painter.setPen(Qt::NoPen);
    painter.setBrush(inside);
    painter.drawEllipse(QRectF(60, 32, 136, 15));
}

void drawStarEmblem(QPainter &painter)
{
    const QPointF c(128, 88);
    QRadialGradient g(c, 26);
    g.setColorAt(0.0, QColor(0xFF, 0xFF, 0xF0));
    g.setColorAt(1.0, QColor(0xFF, 0xD8, 0x40));
    painter.setPen(QPen(QColor(0xA8, 0x6C, 0x04), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(g);
    painter.drawPath(starPath(c, 26, 11, 5, 0));
}

void drawShine(QPainter &painter)
{
    glossSpot(painter, QRectF(72, 52, 18, 64), 170);
    glossSpot(painter, QRectF(118, 150, 6, 28), 140);
    // This spot and the four-pointed star share the centre (183, 31) and form one sparkle; move
    // them together.
    glossSpot(painter, QRectF(172, 20, 22, 22), 255);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 240));
    painter.drawPath(starPath(QPointF(183, 31), 9, 1.6, 4, 0));
}

} // namespace

QImage trophy()
{
    QImage image = canvas(pictureSide, pictureSide);
    QPainter painter(&image);
    smooth(painter);
    groundShadow(painter, QRectF(40, 228, 176, 24), 90);
    drawHandles(painter);
    drawPlinth(painter);
    drawStem(painter);
    drawCup(painter);
    drawStarEmblem(painter);
    drawShine(painter);
    painter.end();
    return finished(image);
}

} // namespace Artwork
