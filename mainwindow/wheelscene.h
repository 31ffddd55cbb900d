#pragma once

#include "mainwindow/wheelgeometry.h"
#include "prizes/prizetable.h"

#include <QImage>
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

    // Each image already at the size WheelGeometry gives its part; a null
    // image draws nothing.
    QImage background;
    QImage ring;
    QImage disc;
    QImage badge;
    QImage pointer;
    Pictures pictures;

    // All layers, leaving the painter's state as it was.
    void draw(QPainter &painter, const WheelGeometry &g, const Angles &angles, const PrizeTable &table,
              const QFont &labelFont) const;

    static void drawBackground(QPainter &painter, const WheelGeometry &g, const QImage &background);
    static void drawRing(QPainter &painter, const WheelGeometry &g, const QImage &ring, qreal angle);
    static void drawDisc(QPainter &painter, const WheelGeometry &g, const QImage &disc, qreal angle);
    static void drawBadgeAndPointer(QPainter &painter, const WheelGeometry &g, const QImage &badge,
                                    const QImage &pointer);
    static void drawLabels(QPainter &painter, const WheelGeometry &g, qreal angle, const PrizeTable &table,
                           const Pictures &pictures, const QFont &labelFont);

private:
    static QString drawnName(const QString &name);
};
