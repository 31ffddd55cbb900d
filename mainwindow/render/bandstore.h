// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow/render/annulus.h"
#include "mainwindow/render/bandpalette.h"

#include <QHash>
#include <QImage>

#include <cstddef>
#include <vector>

// The finished pixels of the ring's band (the annulus the ring of lights can
// reach: background with the ring on top) for every ring angle stored so
// far. Outside the band the ring leaves the frame untouched, so moving the
// ring on only means writing its band into the frame. Two bytes a pixel, as
// indices into a palette that the angles stored here share; angles stored
// in another store and taken in keep the palette they were stored with.
class BandStore
{
public:
    BandStore() = default;
    explicit BandStore(const Annulus &band) : m_band(band) {}

    const Annulus &band() const { return m_band; }
    bool has(int angle) const { return m_angles.contains(angle); }

    // Keeps the band's pixels of frame, which must be of the band's frame
    // size, in a 32-bit format and opaque, under the given key (a ring
    // angle).
    void store(int angle, const QImage &frame);
    // The same for the top rows of a frame, at least as many and as wide as
    // the band reaches: a frame cut below and right of the band.
    void storeFromTop(int angle, const QImage &rows);
    // Takes in what other, a store of the same band, holds; other is left
    // empty.
    void take(BandStore &&other);
    // Frees what only storing needs; storing again is slower once.
    void doneStoring();
    // Writes the pixels stored under angle into frame, or into a strip of its
    // rows: rows then holds the frame's rows from row top on, at the frame's
    // width. Nothing when none are stored.
    void apply(int angle, QImage &rows, int top = 0) const;
    // True when frame holds exactly the pixels stored under angle.
    bool matches(int angle, const QImage &frame) const;

private:
    struct Stored
    {
        std::size_t palette = 0; // into m_palettes
        BandPalette::Coded coded;
    };

    static void applyPalette(const BandPalette &palette, const BandPalette::Coded &coded, const Annulus &band,
                             QImage &rows, int top);

    Annulus m_band;
    std::vector<BandPalette> m_palettes { 1 }; // the first is the one this store stores with
    QHash<int, Stored> m_angles;
};
