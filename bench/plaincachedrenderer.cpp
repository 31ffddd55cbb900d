// SPDX-License-Identifier: GPL-3.0-or-later
#include "plaincachedrenderer.h"

#include "picturecacheprobe.h"

#include "mainwindow/wheelgeometry.h"
#include "mainwindow/wheelscene.h"

#include <QFont>
#include <QPainter>

void PlainCachedRenderer::paint(QPainter &painter, QSize size, const WheelRenderer::Counters &counters,
                                const PrizeTable &table, const QFont &labelFont)
{
    const WheelGeometry g = WheelGeometry::compute(size.width(), size.height(), table.fontSize);
    WheelScene scene;
    scene.background = m_builtins.scaled(BuiltinImages::Background, g.window);
    scene.ring = m_builtins.scaled(BuiltinImages::Ring, g.ring.size());
    scene.disc = m_builtins.scaled(BuiltinImages::Disc, g.disc.size());
    scene.badge = m_builtins.scaled(BuiltinImages::Badge, g.badge.size());
    scene.pointer = m_builtins.scaled(BuiltinImages::Pointer, g.pointer.size());
    for (int k = 0; k < PrizeTable::prizeCount; ++k)
        scene.pictures[k] = PictureCacheProbe(m_pictures).fetchDecoded(table.prizes[k].picture, g.picture.width()).image;
    m_pictures.endFrame();
    scene.draw(painter, g, WheelRenderer::anglesAt(counters), table, labelFont);
}
