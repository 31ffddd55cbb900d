// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QPair>
#include <QPointF>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QVector>

#include <vector>

// The pixels of a frame whose centres lie between two distances from a
// point, row by row: where the ring of lights can reach, or what lies under
// the wheel. With no hole it is a whole disc. It copies its pixels out of a
// frame, or out of a strip of a frame's rows, and writes them back.
class Annulus
{
public:
    // A run of the annulus's pixels in one row.
    struct Span
    {
        int y;
        int x;
        int length;
    };

    Annulus() = default;
    // The pixels of a frame of the given size whose centres lie between
    // inner and outer (inclusive) from centre; an inner radius of zero or
    // less leaves no hole.
    Annulus(QSize frame, QPointF centre, double inner, double outer);

    QSize frame() const { return m_frame; }
    int pixelCount() const { return m_pixelCount; }
    const QVector<Span> &spans() const { return m_spans; }
    // The rows the annulus holds pixels in: from firstRow() to before endRow().
    int firstRow() const { return m_spans.isEmpty() ? 0 : m_spans.first().y; }
    int endRow() const { return m_spans.isEmpty() ? 0 : m_spans.last().y + 1; }
    // One past the rightmost column the annulus holds pixels in.
    int endColumn() const { return m_endColumn; }
    // The first span at or below row y, and how many pixels come before it.
    QPair<int, int> firstSpanFrom(int y) const;
    // Calls visit(span, pixelsBefore) for each span in the rows from top to
    // before bottom, top to bottom: the walk over a strip of a frame's rows.
    template <typename Visit>
    void forSpansIn(int top, int bottom, Visit &&visit) const
    {
        const QPair<int, int> first = firstSpanFrom(top);
        int before = first.second;
        for (int i = first.first; i < m_spans.size() && m_spans[i].y < bottom; ++i) {
            visit(m_spans[i], before);
            before += m_spans[i].length;
        }
    }

    // Rectangles that together cover every pixel of the annulus, a band of
    // rows at a time: at most two a band, so that a screen update of the
    // annulus stays a short list. They cover a little more than the annulus
    // near its hole's edges.
    QVector<QRect> cover(int rowsPerBand) const;

    // The annulus's pixels of a strip of rows (the frame's rows from row top
    // on, at least as far as endColumn(), in a 32-bit format), appended to
    // pixels. A whole frame's come from its strips top to bottom.
    void copy(const QImage &rows, int top, std::vector<QRgb> &pixels) const;
    // Writes pixels copied from a whole frame into frame, or into a strip of
    // its rows as copy() takes them; false, and nothing written, when they
    // are not a whole annulus's.
    bool paste(const std::vector<QRgb> &pixels, QImage &rows, int top = 0) const;

private:
    int coverBand(int first, int rowsPerBand, QVector<QRect> &rects) const;

    QSize m_frame;
    QVector<Span> m_spans;
    std::vector<int> m_pixelsBefore; // of each span
    int m_pixelCount = 0;
    int m_endColumn = 0;
};
