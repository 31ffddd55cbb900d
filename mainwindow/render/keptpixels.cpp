// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/render/keptpixels.h"

KeptPixels::KeptPixels(const Annulus &area, const QImage &frame)
    : m_area(area)
{
    m_area.copy(frame, 0, m_pixels);
}

void KeptPixels::restore(QImage &rows, int top) const
{
    m_area.paste(m_pixels, rows, top);
}
