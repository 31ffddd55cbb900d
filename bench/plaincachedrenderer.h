// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow/render/wheelrenderer.h"
#include "mainwindow/render/wheelscene.h"
#include "pictures/picturecache.h"
#include "prizes/prizetable.h"

#include <QSize>

class QFont;
class QPainter;

// The wheel drawn layer by layer at every frame from images decoded and
// scaled once, at the program's angles: what the program's renderer would
// cost without its finished frame and ring band. A benchmark contender only.
class PlainCachedRenderer
{
public:
    void paint(QPainter &painter, QSize size, const WheelRenderer::Counters &counters, const PrizeTable &table,
               const QFont &labelFont);

private:
    QSize m_scaledFor; // the window the artwork is scaled for
    WheelScene m_artwork;
    PictureCache m_pictures;
};
