// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/artgen/artwork.h"
#include "tools/artgen/paintkit.h"

#include <QPainter>

namespace Artwork {

namespace {

// Paints a red gift box with gold ribbon and bow, working from back to front on one shared
// painter. The order matters: the lid overlaps the box, the ribbon crosses both, and the bow sits
// over the ribbon. The shapes use fixed pixel positions and are symmetric about x = 128, which the
// bow's mirroring relies on.
const QColor boxRed(0xE8, 0x1E, 0x3C);
const QColor ribbonEdge(0x9A, 0x64, 0x04);

void drawBody(QPainter &painter)
{
    const QRectF body(50, 122, 156, 112);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadedGradient(body.topLeft(), body.topRight(), boxRed, 0.25));
    painter.drawPath(roundedRect(body, 5));
    // Polka dots, clipped to the box.
    painter.save();
    // The dots overrun the right edge at x 206: even rows end with a dot centred on 202, which
    // reaches 206.5, and odd rows have their seventh at 214, wholly outside.
    painter.setClipRect(body);
    painter.setBrush(QColor(255, 255, 255, 70));
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 7; ++col)
            painter.drawEllipse(QPointF(58 + col * 24 + (row % 2) * 12, 140 + row * 22), 4.5, 4.5);
    }
    painter.restore();
    // Shadow the lid throws on the box.
    QLinearGradient shade(0, 124, 0, 140);
    shade.setColorAt(0.0, QColor(0, 0, 0, 90));
    shade.setColorAt(1.0, QColor(0, 0, 0, 0));
    painter.setBrush(shade);
    // The strip starts at y 124, just under the lid's lower edge at 126, so no gap shows between
    // lid and shadow.
    painter.drawRect(QRectF(50, 124, 156, 16));
}

void drawLid(QPainter &painter)
{
    const QRectF lid(40, 94, 176, 32);
    painter.setPen(QPen(darker(boxRed, 0.45), 1.2));
    painter.setBrush(shadedGradient(lid.topLeft(), lid.bottomLeft(), lighter(boxRed, 0.08), 0.25));
    painter.drawPath(roundedRect(lid, 6));
}

void drawRibbons(QPainter &painter)
{
    painter.setPen(QPen(ribbonEdge, 1));
    painter.setBrush(goldGradient(QPointF(112, 0), QPointF(144, 0)));
    painter.drawRect(QRectF(113, 92, 30, 142));
    // Where the ribbon folds over the lid's edge it catches the light.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x7A, 0x4C, 0x02, 110));
    // Straddles the lid's lower edge at y 126. It is half a unit narrower on both sides than the
    // ribbon and translucent, so the ribbon's outline and gradient stay visible.
    painter.drawRect(QRectF(113.5, 124, 29, 5));
}

QPainterPath loop(bool left)
{
    QPainterPath path;
    path.moveTo(128, 88);
    path.cubicTo(96, 40, 50, 44, 56, 72);
    path.cubicTo(60, 92, 100, 96, 128, 88);
    // Mirrors about x = 128 by mapping x to 256 - x: the far point (56, 72) becomes (200, 72),
    // while the start at 128 stays put and both loops meet there.
    return left ? path : QTransform(-1, 0, 0, 1, 256, 0).map(path);
}

void drawBow(QPainter &painter)
{
    QPainterPath tails;
    tails.moveTo(124, 90);
    tails.lineTo(96, 128);
    tails.lineTo(106, 126);
    tails.lineTo(110, 136);
    tails.lineTo(128, 94);
    tails.lineTo(146, 136);
    tails.lineTo(150, 126);
    tails.lineTo(160, 128);
    tails.lineTo(132, 90);
    tails.closeSubpath();
    painter.setPen(QPen(ribbonEdge, 1.2));
    painter.setBrush(goldGradient(QPointF(96, 0), QPointF(160, 0)));
    painter.drawPath(tails);
    for (bool left : {true, false}) {
        // Both gradients run from left to right, so the right loop is a mirrored shape but is not
        // lit in mirror image.
        painter.setBrush(goldGradient(QPointF(left ? 52 : 130, 50), QPointF(left ? 126 : 204, 94)));
        painter.drawPath(loop(left));
    }
    // The inner fold of each loop.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x8A, 0x58, 0x04, 130));
    painter.drawEllipse(QRectF(72, 62, 24, 14));
    painter.drawEllipse(QRectF(160, 62, 24, 14));
    painter.setPen(QPen(ribbonEdge, 1.2));
    painter.setBrush(goldGradient(QPointF(114, 0), QPointF(142, 0)));
    // The knot comes last because it covers the joints: the tails begin at y 90 to 94 and the
    // loops meet at 88, inside its span of 74 to 98.
    painter.drawPath(roundedRect(QRectF(114, 74, 28, 24), 8));
}

} // namespace

QImage giftBox()
{
    QImage image = canvas(pictureSide, pictureSide);
    QPainter painter(&image);
    smooth(painter);
    groundShadow(painter, QRectF(30, 222, 196, 26), 90);
    drawBody(painter);
    drawLid(painter);
    drawRibbons(painter);
    drawBow(painter);
    glossSpot(painter, QRectF(56, 97, 44, 10), 150);
    glossSpot(painter, QRectF(60, 140, 12, 70), 80);
    painter.end();
    return finished(image);
}

} // namespace Artwork
