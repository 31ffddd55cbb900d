// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/artgen/artwork.h"
#include "tools/artgen/paintkit.h"

#include <QPainter>

namespace Artwork {

namespace {

// Paints an open laptop: the lid with its lit screen, a chart window, a glare across both, then
// the base and its keys. The helpers share one painter and their order is part of the drawing,
// because drawWindow() and drawGlare() need the empty pen left by drawLid(), and drawKeys() needs
// the one left by drawBase(). Reordering them would put outlines around these shapes.
const QRectF lidRect(42, 34, 172, 124);
// Derived from lidRect, which must stay declared above it so that it is initialised first. The
// result spans x 51 to 205 and y 43 to 146.
const QRectF displayRect = lidRect.adjusted(9, 9, -9, -12);

void drawLid(QPainter &painter)
{
    painter.setPen(QPen(QColor(0x5A, 0x60, 0x6A), 1.5));
    painter.setBrush(QColor(0x22, 0x24, 0x2C));
    painter.drawPath(roundedRect(lidRect, 10));
    QLinearGradient screen(displayRect.topLeft(), displayRect.bottomRight());
    screen.setColorAt(0.0, QColor(0x12, 0xC2, 0xE9));
    screen.setColorAt(0.55, QColor(0x3A, 0x6E, 0xF2));
    screen.setColorAt(1.0, QColor(0x8E, 0x44, 0xEA));
    painter.setPen(Qt::NoPen);
    painter.setBrush(screen);
    painter.drawRect(displayRect);
    painter.setBrush(QColor(0x50, 0x56, 0x60));
    // At y 38.5 the dot sits in the middle of the bezel between the lid's top at 34 and the
    // display at 43.
    painter.drawEllipse(QPointF(128, 38.5), 1.8, 1.8);
}

// A small window with a bar chart on the desktop.
void drawWindow(QPainter &painter)
{
    const QRectF win(70, 56, 116, 74);
    painter.setBrush(QColor(255, 255, 255, 235));
    painter.drawPath(roundedRect(win, 6));
    painter.setBrush(QColor(0xE6, 0xEA, 0xF2));
    // The strip uses the window's own corner radius, so its top corners match the outline beneath.
    painter.drawPath(roundedRect(QRectF(win.left(), win.top(), win.width(), 12), 6));
    const QColor dots[] = {QColor(0xFF, 0x5F, 0x57), QColor(0xFF, 0xBD, 0x2E), QColor(0x28, 0xC8, 0x40)};
    for (int k = 0; k < 3; ++k) {
        painter.setBrush(dots[k]);
        painter.drawEllipse(QPointF(win.left() + 8 + k * 8, win.top() + 6), 2.5, 2.5);
    }
    const double heights[] = {20, 34, 26, 44, 38};
    const QColor bars[] = {QColor(0x2E, 0x9B, 0xFF), QColor(0xFF, 0x5A, 0x7A), QColor(0xFF, 0xB4, 0x00),
                           QColor(0x3C, 0xCB, 0x6C), QColor(0xA4, 0x6B, 0xFF)};
    for (int k = 0; k < 5; ++k) {
        const QRectF bar(win.left() + 14 + k * 19, win.bottom() - 8 - heights[k], 12, heights[k]);
        painter.setBrush(bars[k]);
        painter.drawPath(roundedRect(bar, 2));
    }
}

void drawGlare(QPainter &painter)
{
    painter.save();
    painter.setClipRect(displayRect);
    QPainterPath band;
    band.moveTo(displayRect.left(), displayRect.top() + 40);
    // The two slanted edges are not parallel: the band is 40 wide along both the top and the left
    // side of the display.
    band.lineTo(displayRect.left() + 80, displayRect.top());
    band.lineTo(displayRect.left() + 120, displayRect.top());
    band.lineTo(displayRect.left(), displayRect.top() + 80);
    band.closeSubpath();
    painter.setBrush(QColor(255, 255, 255, 40));
    painter.drawPath(band);
    painter.restore();
}

void drawBase(QPainter &painter)
{
    QPainterPath deck;
    deck.moveTo(lidRect.left() - 2, lidRect.bottom());
    deck.lineTo(lidRect.right() + 2, lidRect.bottom());
    deck.lineTo(244, 206);
    deck.lineTo(12, 206);
    deck.closeSubpath();
    painter.setPen(QPen(QColor(0x80, 0x86, 0x90), 1.2));
    // The gradient starts above the deck and ends below it, so its darkest ends fall outside the
    // shape, which covers y 158 to 206.
    painter.setBrush(silverGradient(QPointF(0, 150), QPointF(0, 214)));
    painter.drawPath(deck);
    painter.setBrush(silverGradient(QPointF(0, 204), QPointF(0, 218)));
    // Starts one unit above the deck's front edge at 206, so no seam shows between them.
    painter.drawPath(roundedRect(QRectF(10, 205, 236, 11), 5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x90, 0x96, 0xA0));
    painter.drawPath(roundedRect(QRectF(108, 205, 40, 4), 2));
}

// Rows of keys narrowing towards the screen, then the touch pad.
void drawKeys(QPainter &painter)
{
    constexpr int rows = 4;
    constexpr int keys = 14;
    painter.setBrush(QColor(0x30, 0x34, 0x3C));
    for (int row = 0; row < rows; ++row) {
        const double top = 164 + row * 8;
        // The inset shrinks by 4.5 a row to follow the deck's slanted sides: the row nearest the
        // screen is 172 - 36 = 136 wide, and the front one 172 - 9 = 163.
        const double inset = 18 - row * 4.5;
        const double left = lidRect.left() + inset;
        const double width = lidRect.width() - 2 * inset;
        const double pitch = width / keys;
        // Taking 0.8 off both sides of a key leaves a gap of 1.6 to its neighbour, whatever the
        // row's pitch.
        for (int k = 0; k < keys; ++k)
            painter.drawPath(roundedRect(QRectF(left + k * pitch + 0.8, top, pitch - 1.6, 6), 1.2));
    }
    painter.setBrush(QColor(0xB4, 0xBA, 0xC4));
    painter.setPen(QPen(QColor(0x98, 0x9E, 0xA8), 1));
    // Fits between the last row of keys, which ends at y 194, and the front edge at 205.
    painter.drawPath(roundedRect(QRectF(104, 197, 48, 7), 2));
}

} // namespace

QImage laptop()
{
    QImage image = canvas(pictureSide, pictureSide);
    QPainter painter(&image);
    smooth(painter);
    groundShadow(painter, QRectF(6, 206, 244, 26), 90);
    drawLid(painter);
    drawWindow(painter);
    drawGlare(painter);
    drawBase(painter);
    drawKeys(painter);
    painter.end();
    return finished(image);
}

} // namespace Artwork
