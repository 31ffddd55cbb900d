// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow/render/annulus.h"

#include <QImage>
#include <QRgb>

#include <vector>

// A frame's pixels inside an annulus, kept as they are to be written back
// later: the background where the wheel's disc may let it show.
class KeptPixels
{
public:
    KeptPixels() = default;
    // Keeps area's pixels of frame, which must be of area's frame size.
    KeptPixels(const Annulus &area, const QImage &frame);

    // Writes them into frame, or into a strip of its rows from row top on.
    void restore(QImage &rows, int top = 0) const;

private:
    Annulus m_area;
    std::vector<QRgb> m_pixels;
};
