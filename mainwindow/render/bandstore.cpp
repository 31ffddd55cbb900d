// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/render/bandstore.h"

#include <iterator>

void BandStore::store(int angle, const QImage &frame)
{
    Q_ASSERT(frame.size() == m_band.frame());
    storeFromTop(angle, frame);
}

void BandStore::storeFromTop(int angle, const QImage &rows)
{
    Q_ASSERT(rows.width() >= m_band.endColumn() && rows.height() >= m_band.endRow() && rows.depth() == 32);
    Stored stored;
    stored.coded.codes.reserve(std::size_t(m_band.pixelCount()));
    for (const Annulus::Span &s : m_band.spans()) {
        const auto *row = reinterpret_cast<const QRgb *>(rows.constScanLine(s.y)) + s.x;
        m_palettes.front().append(stored.coded, row, s.length);
    }
    stored.coded.whole.shrink_to_fit();
    m_angles[angle] = std::move(stored);
}

void BandStore::take(BandStore &&other)
{
    Q_ASSERT(other.m_band.pixelCount() == m_band.pixelCount());
    const std::size_t first = m_palettes.size();
    std::move(other.m_palettes.begin(), other.m_palettes.end(), std::back_inserter(m_palettes));
    for (auto it = other.m_angles.begin(); it != other.m_angles.end(); ++it) {
        it->palette += first;
        m_angles[it.key()] = std::move(*it);
    }
    other.m_palettes.assign(1, BandPalette());
    other.m_angles.clear();
}

void BandStore::doneStoring()
{
    for (BandPalette &palette : m_palettes)
        palette.dropLookup();
}

void BandStore::apply(int angle, QImage &rows, int top) const
{
    Q_ASSERT(rows.width() == m_band.frame().width() && rows.depth() == 32);
    const auto it = m_angles.constFind(angle);
    if (it == m_angles.constEnd())
        return;
    const BandPalette &palette = m_palettes[it->palette];
    if (it->coded.whole.empty()) { // every colour in the palette: the common case, and the one a ring step waits for
        applyPalette(palette, it->coded, m_band, rows, top);
        return;
    }
    BandPalette::Reader pixels(palette, it->coded, std::size_t(m_band.firstSpanFrom(top).second));
    m_band.forSpansIn(top, top + rows.height(), [&](const Annulus::Span &s, int) {
        auto *row = reinterpret_cast<QRgb *>(rows.scanLine(s.y - top)) + s.x;
        for (int k = 0; k < s.length; ++k)
            row[k] = pixels.next();
    });
}

// Straight through the palette, without looking for escaped colours.
void BandStore::applyPalette(const BandPalette &palette, const BandPalette::Coded &coded, const Annulus &band,
                             QImage &rows, int top)
{
    const QRgb *colours = palette.colours();
    band.forSpansIn(top, top + rows.height(), [&](const Annulus::Span &s, int before) {
        const quint16 *code = coded.codes.data() + before;
        auto *row = reinterpret_cast<QRgb *>(rows.scanLine(s.y - top)) + s.x;
        for (int k = 0; k < s.length; ++k)
            row[k] = colours[code[k]];
    });
}

bool BandStore::matches(int angle, const QImage &frame) const
{
    const auto it = m_angles.constFind(angle);
    if (it == m_angles.constEnd() || frame.size() != m_band.frame() || frame.depth() != 32)
        return false;
    BandPalette::Reader pixels(m_palettes[it->palette], it->coded);
    for (const Annulus::Span &s : m_band.spans()) {
        const auto *row = reinterpret_cast<const QRgb *>(frame.constScanLine(s.y)) + s.x;
        for (int i = 0; i < s.length; ++i)
            if (row[i] != pixels.next())
                return false;
    }
    return true;
}
