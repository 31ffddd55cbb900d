// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow/bandpalette.h"

#include <QHash>
#include <QImage>
#include <QPair>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QVector>

#include <vector>

// The annulus of frame pixels the ring of lights can reach, and the finished
// pixels of that annulus (background with the ring on top) for every ring
// angle seen so far. Outside the annulus the ring leaves the frame untouched,
// so moving the ring on only means copying its band into the frame. With no
// hole the annulus is a whole disc, which keeps what lies under the wheel.
class RingBand
{
public:
    // The pixels of a frame of the given size whose centres lie between
    // inner and outer (inclusive) from centre; an inner radius of zero or
    // less leaves no hole. Forgets all stored angles.
    void reset(QSize frame, QPointF centre, double inner, double outer);

    bool has(int angle) const { return m_angles.contains(angle); }
    // The rows the annulus holds pixels in: from firstRow() to before endRow().
    int firstRow() const { return m_spans.isEmpty() ? 0 : m_spans.first().y; }
    int endRow() const { return m_spans.isEmpty() ? 0 : m_spans.last().y + 1; }
    int storedCount() const { return m_angles.size(); }
    // Rectangles that together cover every pixel of the annulus, a band of
    // rows at a time: at most two a band, so that a screen update of the
    // annulus stays a short list. They cover a little more than the annulus
    // near its hole's edges.
    QVector<QRect> cover(int rowsPerBand) const;

    // Keeps the band's pixels of frame, which must be of the frame size given
    // to reset(), in a 32-bit format and opaque, under the given key (a ring
    // angle). Only the colour is kept, as an index into the band's palette:
    // two bytes a pixel instead of four.
    void store(int angle, const QImage &frame);
    // Frees what only storing needs; storing again is slower once.
    void doneStoring() { m_palette.dropLookup(); }
    // Writes the pixels stored under angle into frame, or into a strip of its
    // rows: rows then holds the frame's rows from row top on, at the frame's
    // width. Nothing when none are stored.
    void apply(int angle, QImage &rows, int top = 0) const;

    // The band's pixels of a strip of rows, as apply() takes them, appended
    // to pixels whole, four bytes a pixel: a copy that is quick to make and
    // to write back. A whole frame's come from its strips top to bottom.
    void copy(const QImage &rows, int top, std::vector<QRgb> &pixels) const;
    // Writes pixels copied from a whole frame's band into frame; false, and
    // nothing written, when they are not a whole band's.
    bool paste(const std::vector<QRgb> &pixels, QImage &frame) const;
    // True when frame holds exactly the pixels stored under angle.
    bool matches(int angle, const QImage &frame) const;

    // Distances from origin of the nearest and farthest pixel centres whose
    // alpha is not zero, for an image drawn with its top-left corner at
    // topLeft; {-1, -1} for an image with no visible pixel.
    static QPair<double, double> contentRadii(const QImage &image, QPoint topLeft);
    // The widest range of distances from origin holding no centre of a pixel
    // whose alpha is below the full, within the image's nearest edge: there
    // the image, drawn with its top-left corner at topLeft, hides what lies
    // under it at any rotation about origin. {0, 0} where there is none.
    static QPair<double, double> opaqueRadii(const QImage &image, QPoint topLeft);

private:
    struct Span
    {
        int y;
        int x;
        int length;
    };

    // The first span at or below row y, and how many pixels come before it.
    QPair<int, int> firstSpanFrom(int y) const;

    QSize m_frame;
    QVector<Span> m_spans;
    int m_pixelCount = 0;
    BandPalette m_palette;
    QHash<int, BandPalette::Coded> m_angles;
};
