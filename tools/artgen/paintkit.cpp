// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/artgen/paintkit.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace Artwork {

namespace {
// Shared drawing tools for the pictures: canvas() starts an image, the colour, path and gradient
// helpers supply shapes and brushes, and finished() turns the result into the form that is saved.
// Angles given to polar(), starPath() and sectorPath() run clockwise from twelve o'clock, unlike
// Qt's own. groundShadow() and glossSpot() save and restore the painter, so they can be called
// between other steps without changing their pen, brush or transform.
constexpr double degreesToRadians = M_PI / 180.0;
}

QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so the fill is required.
    image.fill(Qt::transparent);
    return image;
}

void smooth(QPainter &painter)
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform
                           | QPainter::TextAntialiasing);
}

QColor mix(const QColor &a, const QColor &b, double t)
{
    // Linear per channel: t 0 gives a and 1 gives b. Keep t within 0 to 1, or a channel can leave
    // the range that fromRgbF accepts.
    const auto blend = [t](double x, double y) { return x + (y - x) * t; };
    return QColor::fromRgbF(blend(a.redF(), b.redF()), blend(a.greenF(), b.greenF()),
                            blend(a.blueF(), b.blueF()), blend(a.alphaF(), b.alphaF()));
}

QColor lighter(const QColor &c, double towardsWhite)
{
    // White takes the colour's own alpha, so only the hue channels move: a red of 232 lightened by
    // 0.08 becomes 232 + 23 * 0.08, about 234.
    return mix(c, QColor(255, 255, 255, c.alpha()), towardsWhite);
}

QColor darker(const QColor &c, double towardsBlack)
{
    return mix(c, QColor(0, 0, 0, c.alpha()), towardsBlack);
}

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

QPointF polar(QPointF centre, double radius, double degrees)
{
    const double a = degrees * degreesToRadians;
    // Sine goes to x and negative cosine to y because y grows downwards: 0 degrees is straight up
    // and 90 is to the right.
    return centre + QPointF(radius * std::sin(a), -radius * std::cos(a));
}

QPainterPath starPath(QPointF centre, double outer, double inner, int points, double degrees)
{
    QPainterPath path;
    // Outer and inner corners alternate at half the spacing of the tips: 5 points give 10 corners
    // 36 degrees apart, the first being a tip at the given angle. points must be above zero.
    const double step = 180.0 / points;
    for (int k = 0; k < 2 * points; ++k) {
        const QPointF p = polar(centre, k % 2 == 0 ? outer : inner, degrees + k * step);
        if (k == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

QPainterPath sectorPath(QPointF centre, double inner, double outer, double fromDegrees,
                        double spanDegrees)
{
    // QPainterPath angles run counter-clockwise from three o'clock.
    const double start = 90.0 - fromDegrees;
    QPainterPath path;
    const QRectF outerRect(centre.x() - outer, centre.y() - outer, 2 * outer, 2 * outer);
    const QRectF innerRect(centre.x() - inner, centre.y() - inner, 2 * inner, 2 * inner);
    path.arcMoveTo(outerRect, start);
    // The minus sign makes the sweep clockwise. A sector from 0 spanning 90 runs from Qt's 90
    // degrees down to 0, that is from twelve to three o'clock.
    path.arcTo(outerRect, start, -spanDegrees);
    if (inner > 0)
        path.arcTo(innerRect, start - spanDegrees, spanDegrees);
    else
        path.lineTo(centre); // arcTo ignores an empty rectangle
    path.closeSubpath();
    return path;
}

QPainterPath roundedRect(const QRectF &rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QLinearGradient goldGradient(QPointF from, QPointF to)
{
    QLinearGradient g(from, to);
    g.setColorAt(0.0, QColor(0x9A, 0x68, 0x08));
    g.setColorAt(0.22, QColor(0xF6, 0xC8, 0x3C));
    g.setColorAt(0.36, QColor(0xFF, 0xF4, 0xB8));
    g.setColorAt(0.52, QColor(0xF5, 0xC0, 0x2A));
    g.setColorAt(0.8, QColor(0xC8, 0x8A, 0x10));
    g.setColorAt(1.0, QColor(0x86, 0x58, 0x06));
    return g;
}

QLinearGradient silverGradient(QPointF from, QPointF to)
{
    QLinearGradient g(from, to);
    g.setColorAt(0.0, QColor(0x8A, 0x90, 0x98));
    g.setColorAt(0.3, QColor(0xF4, 0xF6, 0xF8));
    g.setColorAt(0.55, QColor(0xC4, 0xCA, 0xD2));
    g.setColorAt(1.0, QColor(0x70, 0x76, 0x80));
    return g;
}

QLinearGradient shadedGradient(QPointF from, QPointF to, const QColor &base, double highlightAt)
{
    QLinearGradient g(from, to);
    g.setColorAt(0.0, darker(base, 0.35));
    g.setColorAt(highlightAt, lighter(base, 0.35));
    // The plain colour follows the highlight by a quarter of the length. With highlightAt at 0.75
    // or more it lands on 1.0, where the dark stop set next replaces it.
    g.setColorAt(std::min(1.0, highlightAt + 0.25), base);
    g.setColorAt(1.0, darker(base, 0.4));
    return g;
}

void groundShadow(QPainter &painter, const QRectF &ellipse, int alpha)
{
    painter.save();
    painter.translate(ellipse.center());
    // Squashing the y axis turns a round gradient into an elliptical one: a shadow of 224 by 28 is
    // drawn as a circle of radius 112 at a y scale of 0.125. The width must not be zero, as it is
    // the divisor.
    painter.scale(1.0, ellipse.height() / ellipse.width());
    const double r = ellipse.width() / 2;
    QRadialGradient g(QPointF(0, 0), r);
    g.setColorAt(0.0, QColor(0, 0, 0, alpha));
    g.setColorAt(0.6, QColor(0, 0, 0, alpha / 2));
    g.setColorAt(1.0, QColor(0, 0, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(g);
    painter.drawEllipse(QPointF(0, 0), r, r);
    painter.restore();
}

void glossSpot(QPainter &painter, const QRectF &ellipse, int alpha)
{
    painter.save();
    painter.translate(ellipse.center());
    painter.scale(1.0, ellipse.height() / ellipse.width());
    const double r = ellipse.width() / 2;
    QRadialGradient g(QPointF(0, 0), r);
    // Fades evenly to nothing at the rim, while the ground shadow holds half its strength out to
    // 0.6.
    g.setColorAt(0.0, QColor(255, 255, 255, alpha));
    g.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(g);
    painter.drawEllipse(QPointF(0, 0), r, r);
    painter.restore();
}

void clearWhere(QImage &image, const std::function<bool(double x, double y)> &outside)
{
    for (int y = 0; y < image.height(); ++y) {
        // The cast needs a format with 32 bits per pixel, such as the one canvas() makes. Zero
        // means fully transparent there.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The test is made at the pixel's centre, so the top left pixel is judged at (0.5,
            // 0.5). Pixels are cleared whole, without antialiasing.
            if (outside(x + 0.5, y + 0.5))
                line[x] = 0;
        }
    }
}

QImage finished(const QImage &painted)
{
    // Painting uses premultiplied colour, but PNG stores plain colour with separate alpha, so the
    // conversion happens here.
    QImage image = painted.convertToFormat(QImage::Format_ARGB32);
    // The PNG writer stores the resolution; fix it so the bytes never depend on the screen.
    constexpr int dotsPerMeter = 3780; // 96 dpi
    // 96 dots per inch divided by 0.0254 metres is 3779.5, rounded up to 3780.
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

} // namespace Artwork
