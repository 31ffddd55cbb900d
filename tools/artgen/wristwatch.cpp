// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/artgen/artwork.h"
#include "tools/artgen/paintkit.h"

#include <QPainter>
#include <QRadialGradient>

namespace Artwork {

namespace {

// Paints a wristwatch seen from the front, stacked from the strap up to the glass. Each layer
// hides the inner part of the one below: the case covers the strap ends, the dial covers the
// middle of the case, and the hands and reflection lie on top. Case, dial, hands and glass are
// placed from the shared centre, while the strap and the winding knob use fixed coordinates and do
// not follow it.
const QPointF centre(128, 128);
constexpr double caseRadius = 70;
constexpr double dialRadius = 56;
const QColor leather(0x8A, 0x4A, 0x1E);
const QColor handColour(0x1C, 0x2A, 0x48);

void drawStrap(QPainter &painter, bool top)
{
    // Both halves run well under the case, which spans y = 58 to 198, so 52 units of strap show
    // above and below it.
    const QRectF strap(98, top ? 6 : 160, 60, 90);
    painter.setPen(QPen(darker(leather, 0.5), 1.2));
    painter.setBrush(shadedGradient(strap.topLeft(), strap.topRight(), leather, 0.3));
    painter.drawPath(roundedRect(strap, 10));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0xF0, 0xD0, 0xA0, 170), 1.2, Qt::DashLine));
    painter.drawPath(roundedRect(strap.adjusted(5, 5, -5, -5), 7));
    if (!top) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(darker(leather, 0.6));
        for (double y : {214.0, 228.0})
            painter.drawEllipse(QPointF(128, y), 3, 3);
    }
}

void drawCase(QPainter &painter)
{
    painter.setPen(QPen(QColor(0x7A, 0x50, 0x04), 1.2));
    painter.setBrush(goldGradient(QPointF(194, 122), QPointF(204, 134)));
    // The knob starts 4 units inside the case's right edge at 198 and is drawn first, so the case
    // covers the joint.
    painter.drawPath(roundedRect(QRectF(194, 118, 14, 20), 3));
    painter.setBrush(goldGradient(centre + QPointF(-caseRadius, -caseRadius),
                                  centre + QPointF(caseRadius, caseRadius)));
    painter.drawEllipse(centre, caseRadius, caseRadius);
    // Runs the gold the opposite way to the outer case, so this ring looks like a bevel sloping
    // inwards. The dial later leaves only its outer 6 units visible.
    painter.setBrush(goldGradient(centre + QPointF(caseRadius, caseRadius),
                                  centre + QPointF(-caseRadius, -caseRadius)));
    painter.drawEllipse(centre, dialRadius + 6, dialRadius + 6);
}

void drawDial(QPainter &painter)
{
    QRadialGradient face(centre + QPointF(-12, -16), dialRadius * 1.3);
    face.setColorAt(0.0, QColor(0xFF, 0xFF, 0xFF));
    face.setColorAt(0.7, QColor(0xF2, 0xEE, 0xE4));
    face.setColorAt(1.0, QColor(0xD4, 0xCC, 0xBC));
    painter.setPen(QPen(QColor(0x9A, 0x8A, 0x6A), 1));
    painter.setBrush(face);
    painter.drawEllipse(centre, dialRadius, dialRadius);
    for (int h = 0; h < 12; ++h) {
        const bool major = h % 3 == 0;
        painter.setPen(QPen(major ? handColour : QColor(0x6A, 0x70, 0x80), major ? 5 : 2.5,
                            Qt::SolidLine, Qt::RoundCap));
        // Marks start at radius 50 and run inwards to 40 at 12, 3, 6 and 9, and to 44 at the other
        // hours.
        painter.drawLine(polar(centre, dialRadius - 6, h * 30), polar(centre, dialRadius - (major ? 16 : 12), h * 30));
    }
}

void hand(QPainter &painter, double degrees, double length, double width, const QColor &colour)
{
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    // The negative radius puts the first end on the opposite side of the centre, as a short tail:
    // a hand of length 44 gets about 7.9.
    painter.drawLine(polar(centre, -length * 0.18, degrees), polar(centre, length, degrees));
}

// Ten past ten, the classic watch-advert time.
void drawHands(QPainter &painter)
{
    // At 10:10 the hour hand has moved on past ten: (10 + 10 / 60) * 30 = 305 degrees, while the
    // minute hand is at 10 * 6 = 60. The cap is painted last to hide the crossing.
    hand(painter, 305, 30, 6, handColour);
    hand(painter, 60, 44, 4.5, handColour);
    hand(painter, 170, 48, 1.6, QColor(0xE8, 0x20, 0x30));
    painter.setPen(Qt::NoPen);
    painter.setBrush(goldGradient(centre + QPointF(-5, -5), centre + QPointF(5, 5)));
    painter.drawEllipse(centre, 5, 5);
}

void drawGlass(QPainter &painter)
{
    QPainterPath crescent;
    crescent.addEllipse(centre, dialRadius - 2, dialRadius - 2);
    QPainterPath cut;
    cut.addEllipse(centre + QPointF(14, 18), dialRadius, dialRadius);
    QLinearGradient g(centre + QPointF(-dialRadius, -dialRadius), centre);
    g.setColorAt(0.0, QColor(255, 255, 255, 150));
    g.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(g);
    // Subtracting a circle shifted down and to the right leaves a crescent at the upper left,
    // about 21 units wide at its thickest, which fades out towards the centre.
    painter.drawPath(crescent.subtracted(cut));
}

} // namespace

QImage wristWatch()
{
    QImage image = canvas(pictureSide, pictureSide);
    QPainter painter(&image);
    smooth(painter);
    drawStrap(painter, true);
    drawStrap(painter, false);
    drawCase(painter);
    drawDial(painter);
    drawHands(painter);
    drawGlass(painter);
    painter.end();
    return finished(image);
}

} // namespace Artwork
