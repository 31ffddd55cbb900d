// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/ringband.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// First and one-past-last x of the pixels of row y whose centres lie within
// radius of centre; first == last when there are none.
QPair<int, int> rowWithin(double dy, double cx, double radius, int width)
{
    // Past this test the number under the root cannot be negative; it is 0 where the row just
    // touches the circle.
    if (radius < 0 || std::fabs(dy) > radius)
        return { 0, 0 };
    const double half = std::sqrt(radius * radius - dy * dy);
    // Pixel x has its centre at x + 0.5.
    const int first = std::max(0, int(std::ceil(cx - half - 0.5)));
    // With cx 5 and half 2 in a wide enough frame, first is ceil(2.5) = 3 and last is floor(6.5) +
    // 1 = 7: pixels 3 to 6, with centres 3.5 to 6.5.
    const int last = std::min(width, int(std::floor(cx + half - 0.5)) + 1);
    // A chord that falls between two centres, or outside the frame, can put last before first;
    // raising it makes the run empty instead of negative.
    return { first, std::max(first, last) };
}

} // namespace

// Lays the band out as spans, top to bottom and left to right within a row. Stored codes and
// copied pixels follow that order without positions of their own, so a new layout drops every
// stored angle, along with the palette their codes index.
void RingBand::reset(QSize frame, QPointF centre, double inner, double outer)
{
    m_frame = frame;
    m_spans.clear();
    m_angles.clear();
    m_palette = BandPalette();
    m_pixelCount = 0;
    for (int y = 0; y < frame.height(); ++y) {
        const double dy = y + 0.5 - centre.y();
        const auto out = rowWithin(dy, centre.x(), outer, frame.width());
        // Pixels strictly inside inner are left out; the hole is open, so
        // shrink it by a hair to keep a centre exactly at inner in the band.
        const auto hole = inner > 0 ? rowWithin(dy, centre.x(), inner - 1e-9, frame.width()) : qMakePair(0, 0);
        auto add = [&](int from, int to) {
            if (to > from) {
                m_spans.append({ y, from, to - from });
                m_pixelCount += to - from;
            }
        };
        if (hole.first == hole.second) {
            add(out.first, out.second);
        } else {
            // A row from 2 to 18 with a hole from 7 to 13 gives two spans of 5 pixels, at 2 and at
            // 13. Where the hole reaches the frame's edge, the empty side is dropped by add().
            add(out.first, hole.first);
            add(hole.second, out.second);
        }
    }
}

// Gives the index of the first span at row y or below, and how many band pixels come before it,
// which is also the offset of its first pixel in a stored angle. Past the last row these are the
// span count and m_pixelCount.
QPair<int, int> RingBand::firstSpanFrom(int y) const
{
    int i = 0;
    int pixels = 0;
    for (; i < m_spans.size() && m_spans[i].y < y; ++i)
        pixels += m_spans[i].length;
    return { i, pixels };
}

void RingBand::store(int angle, const QImage &frame)
{
    Q_ASSERT(frame.size() == m_frame && frame.depth() == 32);
    BandPalette::Coded coded;
    coded.codes.reserve(std::size_t(m_pixelCount));
    for (const Span &s : m_spans) {
        const auto *row = reinterpret_cast<const QRgb *>(frame.constScanLine(s.y)) + s.x;
        m_palette.append(coded, row, s.length);
    }
    coded.whole.shrink_to_fit();
    // An angle stored before is replaced.
    m_angles[angle] = std::move(coded);
}

// Draws the stored angle into a strip whose first row is row top of the frame. Pixels outside the
// band stay as they are, and so does the whole strip when the angle was never stored.
void RingBand::apply(int angle, QImage &rows, int top) const
{
    Q_ASSERT(rows.width() == m_frame.width() && rows.depth() == 32);
    const auto it = m_angles.constFind(angle);
    if (it == m_angles.constEnd())
        return;
    const int bottom = top + rows.height(); // one past the strip's last row
    const auto first = firstSpanFrom(top);
    if (it->whole.empty()) { // every colour in the palette: the common case, and the one a ring step waits for
        const QRgb *colours = m_palette.colours();
        const quint16 *code = it->codes.data() + first.second;
        for (int i = first.first; i < m_spans.size() && m_spans[i].y < bottom; ++i) {
            const Span &s = m_spans[i];
            // Spans count rows from the frame's top: frame row 45 is row 5 of a strip that starts
            // at 40.
            auto *row = reinterpret_cast<QRgb *>(rows.scanLine(s.y - top)) + s.x;
            for (int k = 0; k < s.length; ++k)
                row[k] = colours[code[k]];
            code += s.length;
        }
        return;
    }
    // The reader gives pixels strictly in turn, so it starts past those above the strip and must
    // be asked exactly once for each pixel of each span.
    BandPalette::Reader pixels(m_palette, *it, std::size_t(first.second));
    for (int i = first.first; i < m_spans.size() && m_spans[i].y < bottom; ++i) {
        const Span &s = m_spans[i];
        auto *row = reinterpret_cast<QRgb *>(rows.scanLine(s.y - top)) + s.x;
        for (int k = 0; k < s.length; ++k)
            row[k] = pixels.next();
    }
}

// Appends to pixels rather than replacing them, so strips copied in turn from the top down add up
// to the full list that paste() expects.
void RingBand::copy(const QImage &rows, int top, std::vector<QRgb> &pixels) const
{
    Q_ASSERT(rows.width() == m_frame.width() && rows.depth() == 32);
    const int bottom = top + rows.height(); // one past the strip's last row
    if (pixels.empty())
        pixels.reserve(std::size_t(m_pixelCount));
    for (int i = firstSpanFrom(top).first; i < m_spans.size() && m_spans[i].y < bottom; ++i) {
        const Span &s = m_spans[i];
        const auto *row = reinterpret_cast<const QRgb *>(rows.constScanLine(s.y - top)) + s.x;
        pixels.insert(pixels.end(), row, row + s.length);
    }
}

bool RingBand::paste(const std::vector<QRgb> &pixels, QImage &frame) const
{
    Q_ASSERT(frame.size() == m_frame && frame.depth() == 32);
    // A list of any other length was not taken from this whole layout; nothing is written then.
    if (pixels.size() != std::size_t(m_pixelCount))
        return false;
    const QRgb *from = pixels.data();
    for (const Span &s : m_spans) {
        std::copy(from, from + s.length, reinterpret_cast<QRgb *>(frame.scanLine(s.y)) + s.x);
        from += s.length;
    }
    return true;
}

// Compares all 32 bits of each band pixel, alpha included, and ignores the rest of the frame.
bool RingBand::matches(int angle, const QImage &frame) const
{
    const auto it = m_angles.constFind(angle);
    if (it == m_angles.constEnd() || frame.size() != m_frame || frame.depth() != 32)
        return false;
    BandPalette::Reader pixels(m_palette, *it);
    for (const Span &s : m_spans) {
        const auto *row = reinterpret_cast<const QRgb *>(frame.constScanLine(s.y)) + s.x;
        for (int i = 0; i < s.length; ++i)
            if (row[i] != pixels.next())
                return false;
    }
    return true;
}

// Groups the spans into bands of at most rowsPerBand rows and covers each with one rectangle, or
// two when a gap runs through all its rows. rowsPerBand must be at least 1, or the inner loop
// takes no span and the outer one never advances.
QVector<QRect> RingBand::cover(int rowsPerBand) const
{
    QVector<QRect> rects;
    int i = 0;
    while (i < m_spans.size()) {
        const int top = m_spans[i].y;
        const int bottom = top + rowsPerBand; // one past the band's last row
        int left = m_frame.width();
        int right = 0;
        // The gap between a row's two spans, narrowed to what every row of
        // the band leaves out; a row of one span leaves none.
        int gapLeft = 0;
        int gapRight = m_frame.width();
        int row = -1;
        int spansInRow = 0;
        auto endRow = [&] {
            // This closes the gap for the rest of the band too, since gapLeft only grows and
            // gapRight only shrinks.
            if (spansInRow < 2)
                gapLeft = gapRight;
        };
        for (; i < m_spans.size() && m_spans[i].y < bottom; ++i) {
            const Span &s = m_spans[i];
            if (s.y != row) {
                if (row >= 0)
                    endRow();
                row = s.y;
                spansInRow = 0;
                gapLeft = std::max(gapLeft, s.x + s.length);
            } else {
                gapRight = std::min(gapRight, s.x);
            }
            ++spansInRow;
            left = std::min(left, s.x);
            right = std::max(right, s.x + s.length);
        }
        // The loop closes a row when the next begins, so the last one is closed here.
        endRow();
        const int last = m_spans[i - 1].y;
        if (gapLeft < gapRight) {
            // Gaps of 7 to 13 and 9 to 12 in two rows leave 9 to 12: the left rectangle ends at 8
            // and the right one starts at 12. QRect includes both corner points, hence the - 1.
            rects.append(QRect(QPoint(left, top), QPoint(gapLeft - 1, last)));
            rects.append(QRect(QPoint(gapRight, top), QPoint(right - 1, last)));
        } else {
            rects.append(QRect(QPoint(left, top), QPoint(right - 1, last)));
        }
    }
    return rects;
}

// Distances run from the origin to pixel centres, with topLeft placing the image relative to that
// origin. An image with no visible pixel gives -1 for both.
QPair<double, double> RingBand::contentRadii(const QImage &image, QPoint topLeft)
{
    if (image.isNull())
        return { -1, -1 };
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    double nearest = -1;
    double farthest = -1;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        const double dy = topLeft.y() + y + 0.5;
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(row[x]) == 0)
                continue;
            const double d = std::hypot(topLeft.x() + x + 0.5, dy);
            nearest = nearest < 0 ? d : std::min(nearest, d);
            farthest = std::max(farthest, d);
        }
    }
    return { nearest, farthest };
}

QPair<double, double> RingBand::opaqueRadii(const QImage &image, QPoint topLeft)
{
    if (image.isNull())
        return { 0, 0 };
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // The largest circle around the origin that stays inside the image; farther out, a ring would
    // be partly off the image.
    const double edge = std::min({ double(-topLeft.x()), double(topLeft.x() + argb.width()), double(-topLeft.y()),
                                   double(topLeft.y() + argb.height()) });
    if (edge <= 0)
        return { 0, 0 };
    // Whole-pixel rings of distance holding a pixel that lets light through.
    std::vector<bool> seeThrough(std::size_t(edge) + 1, false);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        const double dy = topLeft.y() + y + 0.5;
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(row[x]) == 255)
                continue;
            const double d = std::hypot(topLeft.x() + x + 0.5, dy);
            // Ring r holds distances from r up to r + 1. Staying below edge also keeps the index
            // within the vector.
            if (d < edge)
                seeThrough[std::size_t(d)] = true;
        }
    }
    // The longest run of rings with none, up to the edge.
    int bestFrom = 0;
    int bestTo = 0;
    int from = 0;
    const int rings = int(seeThrough.size());
    // The extra step at r == rings closes a run that reaches the last ring.
    for (int r = 0; r <= rings; ++r) {
        if (r < rings && !seeThrough[std::size_t(r)])
            continue;
        // Of two equally long runs the inner one is kept.
        if (r - from > bestTo - bestFrom) {
            bestFrom = from;
            bestTo = r;
        }
        from = r + 1;
    }
    // With edge 8 and only ring 3 see-through, the runs are 0 to 3 and 4 to 9; the second wins and
    // is cut to 4 to 8.
    return { double(bestFrom), std::min(double(bestTo), edge) };
}
