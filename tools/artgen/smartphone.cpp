// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/artgen/artwork.h"
#include "tools/artgen/paintkit.h"

#include <QPainter>

namespace Artwork {

namespace {

// Paints a tilted phone above a level shadow. The parts are laid out upright around x = 128, and a
// rotation set on the painter tilts them all together. Body, screen, icons and reflection are
// painted in that order, each over the one before. The screen rectangle is derived from the body,
// but the buttons' heights, the icon rows and the dark pill use fixed coordinates and have to be
// adjusted by hand if the body moves.
const QRectF bodyRect(74, 14, 108, 224);
const QRectF screenRect = bodyRect.adjusted(7, 7, -7, -7);
constexpr double tilt = -9.0; // degrees; a slight tilt makes it look picked up

// Needs at least appColumns * appRows entries, as the grid reads it by row and column up to index
// 3 * 3 + 2 = 11.
constexpr QRgb appRgb[] = {0xFF5A5F, 0xFFB400, 0x3CCB6C, 0x2E9BFF, 0xA46BFF, 0xFF7AC8,
                           0x00C2C7, 0xFF8C2E, 0x5D6BFF, 0x8BD34A, 0xFF4D8D, 0x31B6F5};
constexpr int appColumns = 3;
constexpr int appRows = 4;
constexpr double appSide = 22;
constexpr double appPitch = 30;

void drawBody(QPainter &painter)
{
    painter.setPen(QPen(QColor(0x9A, 0xA4, 0xB4), 2));
    painter.setBrush(shadedGradient(bodyRect.topLeft(), bodyRect.topRight(), QColor(0x2E, 0x33, 0x40), 0.2));
    painter.drawPath(roundedRect(bodyRect, 20));
    // Side buttons.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x6A, 0x72, 0x80));
    // The buttons overlap the body by 1 unit, so no gap shows between them and its edge.
    painter.drawPath(roundedRect(QRectF(bodyRect.right() - 1, 62, 4, 26), 2));
    painter.drawPath(roundedRect(QRectF(bodyRect.left() - 3, 56, 4, 16), 2));
    painter.drawPath(roundedRect(QRectF(bodyRect.left() - 3, 78, 4, 16), 2));
}

void drawScreen(QPainter &painter)
{
    QLinearGradient wallpaper(screenRect.topLeft(), screenRect.bottomRight());
    wallpaper.setColorAt(0.0, QColor(0x6A, 0x3C, 0xE0));
    wallpaper.setColorAt(0.5, QColor(0x2F, 0x7B, 0xF0));
    wallpaper.setColorAt(1.0, QColor(0x16, 0xD2, 0xD0));
    // The pen stays off after this method; drawApps and drawGlare set only brushes and would
    // otherwise outline their shapes.
    painter.setPen(Qt::NoPen);
    painter.setBrush(wallpaper);
    painter.drawPath(roundedRect(screenRect, 14));
    painter.setBrush(QColor(0x0C, 0x0E, 0x14));
    painter.drawPath(roundedRect(QRectF(112, 26, 32, 9), 4.5));
    painter.setBrush(QColor(0x24, 0x40, 0x70));
    painter.drawEllipse(QPointF(137, 30.5), 2.5, 2.5);
}

void drawApps(QPainter &painter)
{
    // Centres the columns on the screen: 128 - 30 - 11 = 87, so the icons start at 87, 117 and 147
    // and the last ends at 169.
    const double left = screenRect.center().x() - (appColumns - 1) * appPitch / 2 - appSide / 2;
    for (int row = 0; row < appRows; ++row) {
        for (int col = 0; col < appColumns; ++col) {
            const QRectF r(left + col * appPitch, 50 + row * appPitch, appSide, appSide);
            const QColor c(appRgb[row * appColumns + col]);
            painter.setBrush(shadedGradient(r.topLeft(), r.bottomLeft(), c, 0.15));
            painter.drawPath(roundedRect(r, 6));
        }
    }
    const QRectF dock(screenRect.left() + 8, screenRect.bottom() - 38, screenRect.width() - 16, 28);
    painter.setBrush(QColor(255, 255, 255, 70));
    painter.drawPath(roundedRect(dock, 9));
    for (int col = 0; col < appColumns; ++col) {
        const QRectF r(left + col * appPitch, dock.top() + 3, appSide, appSide);
        // Repeats the colours of grid entries 0, 4 and 8, one from each of the first three rows.
        painter.setBrush(shadedGradient(r.topLeft(), r.bottomLeft(), QColor(appRgb[col * 4 % 12]), 0.15));
        painter.drawPath(roundedRect(r, 6));
    }
}

// A diagonal reflection across the glass.
void drawGlare(QPainter &painter)
{
    // The clip keeps the band within the rounded screen corners, and save and restore stop it from
    // affecting later drawing.
    painter.save();
    painter.setClipPath(roundedRect(screenRect, 14));
    QPainterPath band;
    band.moveTo(screenRect.left(), screenRect.top() + 70);
    band.lineTo(screenRect.right(), screenRect.top());
    band.lineTo(screenRect.right(), screenRect.top() + 40);
    band.lineTo(screenRect.left(), screenRect.top() + 130);
    band.closeSubpath();
    QLinearGradient g(screenRect.topLeft(), screenRect.bottomLeft());
    g.setColorAt(0.0, QColor(255, 255, 255, 90));
    g.setColorAt(1.0, QColor(255, 255, 255, 10));
    painter.setBrush(g);
    painter.drawPath(band);
    painter.restore();
}

} // namespace

QImage smartphone()
{
    QImage image = canvas(pictureSide, pictureSide);
    QPainter painter(&image);
    smooth(painter);
    groundShadow(painter, QRectF(60, 226, 140, 22), 80);
    // Drawn after the shadow, so the shadow stays level. The three calls turn the phone about
    // (128, 128) instead of the origin; a negative angle is anticlockwise, and the top middle
    // (128, 14) lands near (110, 15).
    painter.translate(128, 128);
    painter.rotate(tilt);
    painter.translate(-128, -128);
    drawBody(painter);
    drawScreen(painter);
    drawApps(painter);
    drawGlare(painter);
    painter.end();
    return finished(image);
}

} // namespace Artwork
