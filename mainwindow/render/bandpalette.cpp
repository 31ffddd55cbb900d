// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/render/bandpalette.h"

namespace {

// Twice the table's capacity keeps the probe sequences short when it is full.
constexpr int slotBits = 17;
constexpr quint32 slotMask = (1u << slotBits) - 1;
constexpr std::size_t capacity = 0xffff; // one index is the escape

} // namespace

// Fibonacci hashing: the top bits of the product mix every channel in.
quint32 BandPalette::slotOf(QRgb colour) const
{
    quint32 slot = (colour * 0x9e3779b1u) >> (32 - slotBits);
    while (m_slotColour[slot] != 0 && m_slotColour[slot] != colour)
        slot = (slot + 1) & slotMask;
    return slot;
}

quint16 BandPalette::indexOf(QRgb colour)
{
    if (m_slotColour.empty()) { // made on first use: many bands store nothing
        m_slotColour.assign(std::size_t(1) << slotBits, 0);
        m_slotIndex.assign(std::size_t(1) << slotBits, 0);
        for (std::size_t i = 0; i < m_colours.size(); ++i) {
            const quint32 slot = slotOf(m_colours[i]);
            m_slotColour[slot] = m_colours[i];
            m_slotIndex[slot] = quint16(i);
        }
    }
    const quint32 slot = slotOf(colour);
    if (m_slotColour[slot] == colour)
        return m_slotIndex[slot];
    if (m_colours.size() >= capacity)
        return escape;
    const auto index = quint16(m_colours.size());
    m_colours.push_back(colour);
    m_slotColour[slot] = colour;
    m_slotIndex[slot] = index;
    return index;
}

void BandPalette::dropLookup()
{
    m_slotColour = std::vector<QRgb>();
    m_slotIndex = std::vector<quint16>();
}

void BandPalette::append(Coded &coded, const QRgb *colours, int count)
{
    // Neighbours often share a colour: the artwork is scaled up without
    // smoothing, and has flat areas.
    QRgb last = 0; // no opaque colour
    quint16 lastCode = 0;
    for (int i = 0; i < count; ++i) {
        const QRgb colour = colours[i] | 0xff000000u;
        if (colour != last) {
            last = colour;
            lastCode = indexOf(colour);
        }
        coded.codes.push_back(lastCode);
        if (lastCode == escape) {
            coded.whole.push_back(quint8(qRed(colour)));
            coded.whole.push_back(quint8(qGreen(colour)));
            coded.whole.push_back(quint8(qBlue(colour)));
        }
    }
}
