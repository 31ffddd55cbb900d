// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/render/annulus.h"

#include <algorithm>
#include <cmath>

namespace {

// First and one-past-last x of the pixels of row y whose centres lie within
// radius of centre; first == last when there are none.
QPair<int, int> rowWithin(double dy, double cx, double radius, int width)
{
    if (radius < 0 || std::fabs(dy) > radius)
        return { 0, 0 };
    const double half = std::sqrt(radius * radius - dy * dy);
    // Pixel x has its centre at x + 0.5.
    const int first = std::max(0, int(std::ceil(cx - half - 0.5)));
    const int last = std::min(width, int(std::floor(cx + half - 0.5)) + 1);
    return { first, std::max(first, last) };
}

} // namespace

Annulus::Annulus(QSize frame, QPointF centre, double inner, double outer)
    : m_frame(frame)
{
    auto add = [this](int y, int from, int to) {
        if (to > from) {
            m_spans.append({ y, from, to - from });
            m_pixelsBefore.push_back(m_pixelCount);
            m_pixelCount += to - from;
            m_endColumn = std::max(m_endColumn, to);
        }
    };
    for (int y = 0; y < frame.height(); ++y) {
        const double dy = y + 0.5 - centre.y();
        const auto out = rowWithin(dy, centre.x(), outer, frame.width());
        // Pixels strictly inside inner are left out; the hole is open, so
        // shrink it by a hair to keep a centre exactly at inner in the annulus.
        const auto hole = inner > 0 ? rowWithin(dy, centre.x(), inner - 1e-9, frame.width()) : qMakePair(0, 0);
        if (hole.first == hole.second) {
            add(y, out.first, out.second);
        } else {
            add(y, out.first, hole.first);
            add(y, hole.second, out.second);
        }
    }
}

QPair<int, int> Annulus::firstSpanFrom(int y) const
{
    const auto it = std::lower_bound(m_spans.begin(), m_spans.end(), y,
                                     [](const Span &s, int row) { return s.y < row; });
    const int i = int(it - m_spans.begin());
    return { i, i < m_spans.size() ? m_pixelsBefore[std::size_t(i)] : m_pixelCount };
}

void Annulus::copy(const QImage &rows, int top, std::vector<QRgb> &pixels) const
{
    Q_ASSERT(rows.width() >= m_endColumn && rows.depth() == 32);
    if (pixels.empty())
        pixels.reserve(std::size_t(m_pixelCount));
    forSpansIn(top, top + rows.height(), [&](const Span &s, int) {
        const auto *row = reinterpret_cast<const QRgb *>(rows.constScanLine(s.y - top)) + s.x;
        pixels.insert(pixels.end(), row, row + s.length);
    });
}

bool Annulus::paste(const std::vector<QRgb> &pixels, QImage &rows, int top) const
{
    Q_ASSERT(rows.width() >= m_endColumn && rows.depth() == 32);
    if (pixels.size() != std::size_t(m_pixelCount))
        return false;
    forSpansIn(top, top + rows.height(), [&](const Span &s, int before) {
        const QRgb *from = pixels.data() + before;
        std::copy(from, from + s.length, reinterpret_cast<QRgb *>(rows.scanLine(s.y - top)) + s.x);
    });
    return true;
}

QVector<QRect> Annulus::cover(int rowsPerBand) const
{
    QVector<QRect> rects;
    for (int i = 0; i < m_spans.size();)
        i = coverBand(i, rowsPerBand, rects);
    return rects;
}

// Covers the band of rows that starts with span first, and returns the first
// span below it.
int Annulus::coverBand(int first, int rowsPerBand, QVector<QRect> &rects) const
{
    const int top = m_spans[first].y;
    const int bottom = top + rowsPerBand; // one past the band's last row
    int left = m_frame.width();
    int right = 0;
    // The gap between a row's two spans, narrowed to what every row of the
    // band leaves out; a row of one span leaves none.
    int gapLeft = 0;
    int gapRight = m_frame.width();
    int i = first;
    while (i < m_spans.size() && m_spans[i].y < bottom) {
        const Span &s = m_spans[i];
        const bool twoSpans = i + 1 < m_spans.size() && m_spans[i + 1].y == s.y;
        const Span &end = twoSpans ? m_spans[i + 1] : s;
        if (twoSpans) {
            gapLeft = std::max(gapLeft, s.x + s.length);
            gapRight = std::min(gapRight, end.x);
        } else {
            gapLeft = gapRight;
        }
        left = std::min(left, s.x);
        right = std::max(right, end.x + end.length);
        i += twoSpans ? 2 : 1;
    }
    const int last = m_spans[i - 1].y;
    if (gapLeft < gapRight) {
        rects.append(QRect(QPoint(left, top), QPoint(gapLeft - 1, last)));
        rects.append(QRect(QPoint(gapRight, top), QPoint(right - 1, last)));
    } else {
        rects.append(QRect(QPoint(left, top), QPoint(right - 1, last)));
    }
    return i;
}
