// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/artgen/artwork.h"
#include "tools/artgen/paintkit.h"

#include <QFont>
#include <QFontInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace Artwork {

namespace {

// Radii as fractions of the side, so the badge and all icon sizes share one
// drawing. Small icons get a narrower rim, fewer dots and a larger character,
// which keeps them readable at a few pixels.
struct Layout
{
    // The radii must keep the order discRadius, rimInner, rimOuter, outerEdge, or the gold edges
    // vanish. At side 256 the large layout shows 0.015 * 256 = 3.8 pixels of gold outside the rim
    // and 3.6 inside it.
    double outerEdge;
    double rimOuter;
    double rimInner;
    double discRadius;
    // Radius of a dot's solid core; the glow around it reaches 2.2 times as far.
    double dotRadius;
    double glyphHeight;
    int dotCount;
    bool glyphShadow;
};
constexpr Layout largeLayout{0.497, 0.482, 0.352, 0.338, 0.021, 0.40, 16, true};
constexpr Layout smallLayout{0.497, 0.474, 0.376, 0.360, 0.036, 0.50, 8, false};
// The comparison is strict, so side 48 already gets the large layout and 47 the small one.
constexpr int smallSide = 48;

const QString glyph = QStringLiteral("奖");
// main.cpp looks for this same family name before painting, because Qt quietly substitutes another
// font for a missing one and the character's outline would change. Keep the two names equal.
const QString glyphFamily = QStringLiteral("WenQuanYi Micro Hei");

void fillRing(QPainter &painter, QPointF c, double inner, double outer, const QBrush &brush)
{
    // The path's default odd-even fill leaves the area inside both circles empty, which makes the
    // ring. With inner 0 the result is a full disc, as the gold base needs.
    QPainterPath ring;
    ring.addEllipse(c, outer, outer);
    ring.addEllipse(c, inner, inner);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawPath(ring);
}

// One gold disc; the pink rim and the black disc leave two thin gold edges of it.
void drawGoldBase(QPainter &painter, QPointF c, double side, const Layout &l)
{
    QLinearGradient gold(c.x() - side / 2, c.y() - side / 2, c.x() + side / 2, c.y() + side / 2);
    gold.setColorAt(0.0, QColor(0xFF, 0xF1, 0xA8));
    gold.setColorAt(0.5, QColor(0xE0, 0xA8, 0x22));
    gold.setColorAt(1.0, QColor(0x8A, 0x5C, 0x06));
    fillRing(painter, c, 0, l.outerEdge * side, gold);
}

void drawPinkRim(QPainter &painter, QPointF c, double side, const Layout &l)
{
    QRadialGradient pink(c, l.rimOuter * side);
    // A radial gradient is measured from the centre, so the rim's inner edge lies at this fraction
    // of it: 0.352 / 0.482 = 0.73 in the large layout. The brightest pink then falls at 0.865,
    // halfway across the rim.
    const double a = l.rimInner / l.rimOuter;
    pink.setColorAt(a, QColor(0xB0, 0x05, 0x5E));
    pink.setColorAt((a + 1.0) / 2, QColor(0xFF, 0x3C, 0xA6));
    pink.setColorAt(1.0, QColor(0xC2, 0x08, 0x68));
    fillRing(painter, c, l.rimInner * side, l.rimOuter * side, pink);
}

void drawDots(QPainter &painter, QPointF c, double side, const Layout &l)
{
    const double r = l.dotRadius * side;
    const double orbit = (l.rimOuter + l.rimInner) / 2 * side;
    for (int k = 0; k < l.dotCount; ++k) {
        // The half step puts a gap, not a dot, at twelve o'clock: 16 dots start at 11.25 degrees
        // and 8 dots at 22.5.
        const QPointF p = polar(c, orbit, (k + 0.5) * 360.0 / l.dotCount);
        QRadialGradient g(p, r * 2.2);
        g.setColorAt(0.0, QColor(255, 255, 255, 255));
        // White stays solid to 0.45 * 2.2 = 0.99 of the dot radius, then drops quickly into the
        // faint pink glow.
        g.setColorAt(0.45, QColor(255, 255, 255, 255));
        g.setColorAt(0.5, QColor(255, 220, 240, 110));
        g.setColorAt(1.0, QColor(255, 200, 230, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(g);
        painter.drawEllipse(p, r * 2.2, r * 2.2);
    }
}

void drawBlackDisc(QPainter &painter, QPointF c, double side, const Layout &l)
{
    const double r = l.discRadius * side;
    // The centre is raised by 0.35 r and the radius is 1.35 r, so full black is reached exactly at
    // the disc's bottom edge. The disc is painted after the dots because in the small layout their
    // glow reaches inwards past its edge.
    QRadialGradient g(c + QPointF(0, -r * 0.35), r * 1.35);
    g.setColorAt(0.0, QColor(0x3A, 0x3A, 0x40));
    g.setColorAt(0.6, QColor(0x12, 0x12, 0x16));
    g.setColorAt(1.0, QColor(0, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(g);
    painter.drawEllipse(c, r, r);
}

// The character as an outline, so it can carry a gold gradient and a crisp edge.
QPainterPath glyphPath(QPointF c, double side, double height)
{
    QFont font(glyphFamily);
    // A working size only; the outline is rescaled below. Hinting is off so that the shape is not
    // fitted to the pixel grid of this size.
    font.setPixelSize(200);
    font.setHintingPreference(QFont::PreferNoHinting);
    QPainterPath path;
    path.addText(0, 0, font, glyph);
    const QRectF box = path.boundingRect();
    // Scales by the measured outline, not the font's line height, so the character fills the
    // wanted height: 0.40 at side 256 gives 102.4 pixels. The outline must have a height above
    // zero, as it is the divisor.
    const double scale = height * side / box.height();
    QTransform t;
    // Qt applies the last call first: the outline's centre moves to the origin, is scaled there,
    // then moves to c.
    t.translate(c.x(), c.y());
    t.scale(scale, scale);
    t.translate(-box.center().x(), -box.center().y());
    return t.map(path);
}

void drawGlyph(QPainter &painter, QPointF c, double side, const Layout &l)
{
    const QPainterPath path = glyphPath(c, side, l.glyphHeight);
    const QRectF box = path.boundingRect();
    if (l.glyphShadow) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0x60, 0x30, 0x00, 200), side * 0.016, Qt::SolidLine, Qt::RoundCap,
                            Qt::RoundJoin));
        painter.drawPath(path.translated(side * 0.006, side * 0.01));
    }

    QLinearGradient gold(box.topLeft(), box.bottomLeft());
    gold.setColorAt(0.0, QColor(0xFF, 0xF6, 0xB0));
    gold.setColorAt(0.45, QColor(0xFF, 0xD2, 0x2E));
    gold.setColorAt(0.55, QColor(0xE8, 0xA4, 0x10));
    gold.setColorAt(1.0, QColor(0xFF, 0xCC, 0x40));
    // The floor of half a pixel takes over below side 125, where side * 0.004 would be thinner.
    painter.setPen(QPen(QColor(0xFF, 0xF4, 0xC0), std::max(0.5, side * 0.004)));
    painter.setBrush(gold);
    painter.drawPath(path);
}

// A soft reflection over the upper half, as on a glazed enamel badge.
void drawGlaze(QPainter &painter, QPointF c, double side, const Layout &l)
{
    const double r = l.discRadius * side;
    QPainterPath clip;
    clip.addEllipse(c, r, r);
    painter.save();
    // The ellipse reaches 1.05 r above the centre, beyond the disc, so the clip keeps the
    // reflection off the rim. The restore below removes the clip again.
    painter.setClipPath(clip);
    QLinearGradient g(c.x(), c.y() - r, c.x(), c.y());
    g.setColorAt(0.0, QColor(255, 255, 255, 70));
    g.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(g);
    painter.drawEllipse(QPointF(c.x(), c.y() - r * 0.55), r * 0.85, r * 0.5);
    painter.restore();
}

} // namespace

QImage centreBadge(int side)
{
    QImage image = canvas(side, side);
    QPainter painter(&image);
    smooth(painter);
    const QPointF c(side / 2.0, side / 2.0);
    const Layout &layout = side < smallSide ? smallLayout : largeLayout;
    drawGoldBase(painter, c, side, layout);
    drawPinkRim(painter, c, side, layout);
    drawDots(painter, c, side, layout);
    drawBlackDisc(painter, c, side, layout);
    drawGlyph(painter, c, side, layout);
    drawGlaze(painter, c, side, layout);
    painter.end();
    return finished(image);
}

} // namespace Artwork
