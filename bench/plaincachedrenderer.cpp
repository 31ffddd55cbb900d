// SPDX-License-Identifier: GPL-3.0-or-later
#include "plaincachedrenderer.h"

#include "picturecacheprobe.h"

#include "mainwindow/render/wheelgeometry.h"
#include "mainwindow/render/wheelscene.h"

#include <QFont>
#include <QPainter>

// Draws a whole frame at each call, with pictures fetched at the width the geometry gives; just
// the scaled artwork and the picture cache last between calls.
void PlainCachedRenderer::paint(QPainter &painter, QSize size, const WheelRenderer::Counters &counters,
                                const PrizeTable &table, const QFont &labelFont)
{
    const WheelGeometry g = WheelGeometry::compute(size.width(), size.height(), table.fontSize);
    WheelScene::Pictures pictures;
    for (int k = 0; k < PrizeTable::prizeCount; ++k)
        pictures[k] = PictureCacheProbe(m_pictures).fetchDecoded(table.prizes[k].picture, g.picture.width()).image;
    m_pictures.endFrame();
    // A default QSize is -1 by -1, so the first real size always scales the artwork.
    if (m_scaledFor != size) {
        m_scaledFor = size;
        m_artwork = WheelScene::scaledFor(g);
    }
    m_artwork.draw(painter, g, WheelRenderer::anglesAt(counters), table, pictures, WheelScene::Gone(), labelFont);
}
