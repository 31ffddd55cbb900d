// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/bandstore.h"

void BandStore::store(int angle, const QImage &frame)
{
    Q_ASSERT(frame.size() == m_band.frame() && frame.depth() == 32);
    BandPalette::Coded coded;
    coded.codes.reserve(std::size_t(m_band.pixelCount()));
    for (const Annulus::Span &s : m_band.spans()) {
        const auto *row = reinterpret_cast<const QRgb *>(frame.constScanLine(s.y)) + s.x;
        m_palette.append(coded, row, s.length);
    }
    coded.whole.shrink_to_fit();
    m_angles[angle] = std::move(coded);
}

void BandStore::apply(int angle, QImage &rows, int top) const
{
    Q_ASSERT(rows.width() == m_band.frame().width() && rows.depth() == 32);
    const auto it = m_angles.constFind(angle);
    if (it == m_angles.constEnd())
        return;
    if (it->whole.empty()) { // every colour in the palette: the common case, and the one a ring step waits for
        applyPalette(*it, rows, top);
        return;
    }
    const QVector<Annulus::Span> &spans = m_band.spans();
    const int bottom = top + rows.height(); // one past the strip's last row
    const auto first = m_band.firstSpanFrom(top);
    BandPalette::Reader pixels(m_palette, *it, std::size_t(first.second));
    for (int i = first.first; i < spans.size() && spans[i].y < bottom; ++i) {
        const Annulus::Span &s = spans[i];
        auto *row = reinterpret_cast<QRgb *>(rows.scanLine(s.y - top)) + s.x;
        for (int k = 0; k < s.length; ++k)
            row[k] = pixels.next();
    }
}

// Straight through the palette, without looking for escaped colours.
void BandStore::applyPalette(const BandPalette::Coded &coded, QImage &rows, int top) const
{
    const QVector<Annulus::Span> &spans = m_band.spans();
    const int bottom = top + rows.height();
    const auto first = m_band.firstSpanFrom(top);
    const QRgb *colours = m_palette.colours();
    const quint16 *code = coded.codes.data() + first.second;
    for (int i = first.first; i < spans.size() && spans[i].y < bottom; ++i) {
        const Annulus::Span &s = spans[i];
        auto *row = reinterpret_cast<QRgb *>(rows.scanLine(s.y - top)) + s.x;
        for (int k = 0; k < s.length; ++k)
            row[k] = colours[code[k]];
        code += s.length;
    }
}

bool BandStore::matches(int angle, const QImage &frame) const
{
    const auto it = m_angles.constFind(angle);
    if (it == m_angles.constEnd() || frame.size() != m_band.frame() || frame.depth() != 32)
        return false;
    BandPalette::Reader pixels(m_palette, *it);
    for (const Annulus::Span &s : m_band.spans()) {
        const auto *row = reinterpret_cast<const QRgb *>(frame.constScanLine(s.y)) + s.x;
        for (int i = 0; i < s.length; ++i)
            if (row[i] != pixels.next())
                return false;
    }
    return true;
}
