#include "wheelrendererprobe.h"

WheelRendererProbe::Path WheelRendererProbe::paint(QPainter &painter, QSize size,
                                                   const WheelRenderer::Counters &counters,
                                                   const PrizeTable &table, const QFont &labelFont)
{
    return m_renderer.drawFrame(painter, size, counters, table, labelFont) == WheelRenderer::Path::Fast ? Path::Fast
                                                                                                   : Path::Cached;
}

int WheelRendererProbe::pictureDecodes() const
{
    return m_renderer.m_pictures.decodeCount();
}
