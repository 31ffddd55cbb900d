// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow/render/wheelgeometry.h"
#include "prizes/prizetable.h"
#include "resources/builtinimages.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QtGlobal>

#include <array>

class QFont;
class QPainter;

// The layers of the wheel and the one order they are drawn in: background,
// ring of lights, sector disc, badge and pointer, then the prize names and
// pictures. Each layer is drawn with the painter's origin at the wheel's
// centre, turned by its own angle, so that any one of them can be drawn
// alone into a frame and give the same pixels as in the whole scene.
class WheelScene
{
public:
    struct Angles
    {
        qreal ring = 0;
        qreal disc = 0;
        qreal labels = 0; // the first prize's; each next one sits a sector further on
    };

    using Pictures = std::array<QImage, PrizeTable::prizeCount>;
    // The prizes none of which is left to draw.
    using Gone = std::array<bool, PrizeTable::prizeCount>;

    // The artwork, each image at the size WheelGeometry gives its part; a
    // null image draws nothing.
    QImage background;
    QImage ring;
    QImage disc;
    QImage badge;
    QImage pointer;

    using Decoded = std::array<QImage, BuiltinImages::imageCount>;

    // The built-in artwork, decoded, in BuiltinImages' order.
    static Decoded decoded();
    // decoded scaled to g's sizes.
    static WheelScene scaledFor(const WheelGeometry &g, const Decoded &decoded = WheelScene::decoded());

    // All layers, with the prizes' pictures given and those gone marked,
    // leaving the painter's state as it was.
    void draw(QPainter &painter, const WheelGeometry &g, const Angles &angles, const PrizeTable &table,
              const Pictures &pictures, const Gone &gone, const QFont &labelFont) const;

    static void drawBackground(QPainter &painter, const WheelGeometry &g, const QImage &background);
    static void drawRing(QPainter &painter, const WheelGeometry &g, const QImage &ring, qreal angle);
    static void drawDisc(QPainter &painter, const WheelGeometry &g, const QImage &disc, qreal angle);
    static void drawBadgeAndPointer(QPainter &painter, const WheelGeometry &g, const QImage &badge,
                                    const QImage &pointer);
    // The names and pictures; a prize gone has both faded and 已抽完 stamped
    // across its picture.
    static void drawLabels(QPainter &painter, const WheelGeometry &g, qreal angle, const PrizeTable &table,
                           const Pictures &pictures, const Gone &gone, const QFont &labelFont);

    // Rows a strip for drawTurnedIntoRows() best has: at 3840 pixels wide a
    // quarter of a MiB, which stays in the cache while an image is turned
    // into it, where the whole frame does not.
    static constexpr int rowsPerStrip = 16;
    // What drawRing() or drawDisc() draws of image (its top-left corner at
    // topLeft from the centre) into a frame of ratio device pixels per window
    // pixel, drawn into a strip of that frame's rows from row top on. The
    // strip must be as wide as the frame: each row of a turned image then
    // starts where it does in the frame, and every pixel comes out the same.
    static void drawTurnedIntoRows(QImage &rows, int top, qreal ratio, QPoint centre, const QImage &image,
                                   QPoint topLeft, qreal angle);

private:
    // image turned by angle about the centre, its top-left corner at
    // topLeft from the centre before it turns.
    static void drawTurned(QPainter &painter, const WheelGeometry &g, const QImage &image, QPoint topLeft,
                           qreal angle);
    static QString drawnName(const QString &name);
    static void drawGoneStamp(QPainter &painter, const WheelGeometry &g, const QFont &labelFont);
};
