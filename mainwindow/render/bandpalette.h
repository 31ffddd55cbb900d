// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRgb>
#include <QtGlobal>

#include <cstddef>
#include <vector>

// Opaque colours kept as two-byte indices into one table shared by all the
// pixels a band stores: the ring's artwork over the background has far fewer
// than 65 535 colours. A colour that arrives once the table is full is kept
// whole, in three bytes after an escape index, so every picture is kept
// exactly, only less compactly.
class BandPalette
{
public:
    // The pixels of one stored band, in the order they were added.
    struct Coded
    {
        std::vector<quint16> codes;
        std::vector<quint8> whole; // red, green, blue of each escaped colour
    };

    // Reads a Coded back from its start, or from its pixel first, one colour
    // a call.
    class Reader
    {
    public:
        Reader(const BandPalette &palette, const Coded &coded, std::size_t first = 0)
            : m_colours(palette.m_colours.data()), m_code(coded.codes.data()), m_whole(coded.whole.data())
        {
            for (std::size_t i = 0; i < first; ++i)
                if (*m_code++ == escape)
                    m_whole += 3;
        }

        QRgb next()
        {
            const quint16 code = *m_code++;
            if (code != escape)
                return m_colours[code];
            const QRgb c = qRgb(m_whole[0], m_whole[1], m_whole[2]);
            m_whole += 3;
            return c;
        }

    private:
        const QRgb *m_colours;
        const quint16 *m_code;
        const quint8 *m_whole;
    };

    // Appends count colours, each taken as opaque, to coded.
    void append(Coded &coded, const QRgb *colours, int count);

    // Lets go of the table that finds a colour's index (most of the
    // palette's memory); the next append() makes it again.
    void dropLookup();

    // Index to colour, for reading a Coded that escaped no colour
    // (coded.whole is empty) without the escape check.
    const QRgb *colours() const { return m_colours.data(); }

private:
    static constexpr quint16 escape = 0xffff;

    quint16 indexOf(QRgb colour);
    quint32 slotOf(QRgb colour) const;

    std::vector<QRgb> m_colours; // index to colour
    // Open addressing from colour to index; a slot's colour 0 marks it free,
    // as no opaque colour is 0.
    std::vector<QRgb> m_slotColour;
    std::vector<quint16> m_slotIndex;
};
