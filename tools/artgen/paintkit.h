// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef PAINTKIT_H
#define PAINTKIT_H

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPointF>

#include <functional>

class QPainter;

// Small drawing helpers shared by the artwork functions.
namespace Artwork {

// A transparent premultiplied canvas; painting is fastest and cleanest there.
QImage canvas(int width, int height);

// Turns on every smoothing render hint the pictures need.
void smooth(QPainter &painter);

QColor mix(const QColor &a, const QColor &b, double t);
QColor lighter(const QColor &c, double towardsWhite);
QColor darker(const QColor &c, double towardsBlack);
QColor withAlpha(QColor c, int alpha);

// Point at a distance from the centre, at an angle in degrees measured
// clockwise from straight up, as on the wheel.
QPointF polar(QPointF centre, double radius, double degrees);

// Star with `points` tips, the first tip at `degrees` (clockwise from up).
QPainterPath starPath(QPointF centre, double outer, double inner, int points, double degrees);

// Annular sector between two radii, from `fromDegrees` clockwise over `spanDegrees`.
QPainterPath sectorPath(QPointF centre, double inner, double outer, double fromDegrees,
                        double spanDegrees);

QPainterPath roundedRect(const QRectF &rect, double radius);

// Polished gold across a line: dark edges, a bright band left of the middle.
QLinearGradient goldGradient(QPointF from, QPointF to);

// Brushed metal across a line.
QLinearGradient silverGradient(QPointF from, QPointF to);

// A light band along a surface: `base` from one end to the other with a lighter
// stripe at `highlightAt` (0..1) and darker ends.
QLinearGradient shadedGradient(QPointF from, QPointF to, const QColor &base, double highlightAt);

// A soft elliptic shadow under an object standing on the ground.
void groundShadow(QPainter &painter, const QRectF &ellipse, int alpha);

// A soft white gloss spot, the highlight of a shiny surface.
void glossSpot(QPainter &painter, const QRectF &ellipse, int alpha);

// Sets every pixel whose centre (x + 0.5, y + 0.5) satisfies `outside` to
// fully transparent; the exact guarantee antialiased clearing cannot give.
void clearWhere(QImage &image, const std::function<bool(double x, double y)> &outside);

// Converts the painted canvas to the straight-alpha format the PNGs are written from.
QImage finished(const QImage &painted);

} // namespace Artwork

#endif
