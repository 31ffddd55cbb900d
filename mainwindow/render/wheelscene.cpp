// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/render/wheelscene.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <QTextOption>
#include <QTransform>

#include <algorithm>

namespace {

const QColor labelColour(0, 160, 230);
// A prize gone: its name grey, its picture faint, a red stamp across it.
const QColor goneNameColour(150, 150, 150);
constexpr qreal gonePictureOpacity = 0.3;
const QColor stampColour(215, 25, 32);
const QColor stampFill(255, 255, 255, 215);
constexpr qreal stampDegrees = -18;
constexpr double stampWidth = 1.25; // of the picture's side
constexpr double stampHeight = 0.46;
constexpr double stampTextHeight = 0.64; // of the stamp's height
// Each prize label sits one sector further on, whatever the wheel's step size.
constexpr qreal labelSpacingDegrees = 45;
// Laying out a name costs time in proportion to its length, at every wheel
// step: a megabyte name from a hand-edited file would freeze the spin for
// seconds. No band shows anywhere near this many characters.
constexpr int maxDrawnNameLength = 1024;

} // namespace

WheelScene::Decoded WheelScene::decoded()
{
    Decoded images;
    for (int image = 0; image < BuiltinImages::imageCount; ++image)
        images[image] = BuiltinImages::decoded(BuiltinImages::Image(image));
    return images;
}

WheelScene WheelScene::scaledFor(const WheelGeometry &g, const Decoded &decoded)
{
    WheelScene s;
    s.background = BuiltinImages::scaled(decoded[BuiltinImages::Background], g.window);
    s.ring = BuiltinImages::scaled(decoded[BuiltinImages::Ring], g.ring.size());
    s.disc = BuiltinImages::scaled(decoded[BuiltinImages::Disc], g.disc.size());
    s.badge = BuiltinImages::scaled(decoded[BuiltinImages::Badge], g.badge.size());
    s.pointer = BuiltinImages::scaled(decoded[BuiltinImages::Pointer], g.pointer.size());
    return s;
}

void WheelScene::draw(QPainter &painter, const WheelGeometry &g, const Angles &angles, const PrizeTable &table,
                      const Pictures &pictures, const Gone &gone, const QFont &labelFont) const
{
    painter.save();
    drawBackground(painter, g, background);
    drawRing(painter, g, ring, angles.ring);
    drawDisc(painter, g, disc, angles.disc);
    drawBadgeAndPointer(painter, g, badge, pointer);
    drawLabels(painter, g, angles.labels, table, pictures, gone, labelFont);
    painter.restore();
}

void WheelScene::drawBackground(QPainter &painter, const WheelGeometry &g, const QImage &background)
{
    painter.resetTransform();
    painter.translate(g.centre);
    painter.drawImage(-g.centre, background);
}

void WheelScene::drawRing(QPainter &painter, const WheelGeometry &g, const QImage &ring, qreal angle)
{
    drawTurned(painter, g, ring, g.ring.topLeft(), angle);
}

void WheelScene::drawDisc(QPainter &painter, const WheelGeometry &g, const QImage &disc, qreal angle)
{
    drawTurned(painter, g, disc, g.disc.topLeft(), angle);
}

void WheelScene::drawTurned(QPainter &painter, const WheelGeometry &g, const QImage &image, QPoint topLeft,
                            qreal angle)
{
    painter.resetTransform();
    painter.translate(g.centre);
    painter.rotate(angle);
    painter.drawImage(topLeft, image);
}

// The frame's painter turns about the centre, then scales to device pixels;
// the strip's moves that up by the strip's first row.
void WheelScene::drawTurnedIntoRows(QImage &rows, int top, qreal ratio, QPoint centre, const QImage &image,
                                    QPoint topLeft, qreal angle)
{
    QTransform turned;
    turned.translate(centre.x(), centre.y());
    turned.rotate(angle);
    if (ratio != 1)
        turned *= QTransform::fromScale(ratio, ratio);
    QPainter painter(&rows);
    painter.setWorldTransform(turned * QTransform::fromTranslate(0, -top));
    painter.drawImage(topLeft, image);
}

void WheelScene::drawBadgeAndPointer(QPainter &painter, const WheelGeometry &g, const QImage &badge,
                                     const QImage &pointer)
{
    painter.resetTransform();
    painter.translate(g.centre);
    painter.drawImage(g.badge.topLeft(), badge);
    painter.drawImage(g.pointer.topLeft(), pointer);
}

QString WheelScene::drawnName(const QString &name)
{
    if (name.size() <= maxDrawnNameLength)
        return name;
    int length = maxDrawnNameLength;
    if (name.at(length - 1).isHighSurrogate())
        --length; // keep a character outside the BMP whole
    return name.left(length);
}

void WheelScene::drawLabels(QPainter &painter, const WheelGeometry &g, qreal angle, const PrizeTable &table,
                            const Pictures &pictures, const Gone &gone, const QFont &labelFont)
{
    painter.resetTransform();
    painter.translate(g.centre);
    painter.rotate(angle);
    painter.setFont(labelFont);
    // Word wrap stays on; a name that does not fit is cut off at the band's edges.
    const QTextOption centred(Qt::AlignCenter);
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        if (k != 0)
            painter.rotate(labelSpacingDegrees);
        painter.setPen(gone[k] ? goneNameColour : labelColour);
        painter.drawText(g.nameBand, drawnName(table.prizes[k].name), centred);
        if (!gone[k]) {
            painter.drawImage(g.picture.topLeft(), pictures[k]);
            continue;
        }
        painter.setOpacity(gonePictureOpacity);
        painter.drawImage(g.picture.topLeft(), pictures[k]);
        painter.setOpacity(1);
        drawGoneStamp(painter, g, labelFont);
    }
}

// Across the picture, turned a little as a stamp is, and smooth: it shows
// only with rules set, where nothing asks for the wheel's unsmoothed look.
void WheelScene::drawGoneStamp(QPainter &painter, const WheelGeometry &g, const QFont &labelFont)
{
    const double side = g.picture.width();
    if (side < 1)
        return;
    const QRectF stamp(-side * stampWidth / 2, -side * stampHeight / 2, side * stampWidth, side * stampHeight);
    QFont font = labelFont;
    font.setBold(true);
    font.setPixelSize(std::max(1, int(stamp.height() * stampTextHeight)));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(QRectF(g.picture).center());
    painter.rotate(stampDegrees);
    painter.setPen(QPen(stampColour, std::max(1.0, stamp.height() / 12)));
    painter.setBrush(stampFill);
    painter.drawRoundedRect(stamp, stamp.height() / 6, stamp.height() / 6);
    painter.setFont(font);
    painter.drawText(stamp, QStringLiteral("已抽完"), QTextOption(Qt::AlignCenter));
    painter.restore();
}
