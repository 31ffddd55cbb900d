#include "wheelrendererprobe.h"

#include "picturecacheprobe.h"

WheelRendererProbe::Path WheelRendererProbe::paint(QPainter &painter, QSize size,
                                                   const WheelRenderer::Counters &counters,
                                                   const PrizeTable &table, const QFont &labelFont)
{
    return m_renderer.drawFrame(painter, size, counters, table, labelFont) == WheelRenderer::Path::Fast ? Path::Fast
                                                                                                   : Path::Cached;
}

WheelRendererProbe::Path WheelRendererProbe::paintDecoded(QPainter &painter, QSize size,
                                                          const WheelRenderer::Counters &counters,
                                                          const PrizeTable &table, const QFont &labelFont)
{
    paint(painter, size, counters, table, labelFont); // starts the decodes still needed
    waitForPictures();
    return paint(painter, size, counters, table, labelFont);
}

void WheelRendererProbe::waitForPictures()
{
    PictureCacheProbe(m_renderer.m_pictures).waitForDecodes();
}

int WheelRendererProbe::pictureDecodes() const
{
    return PictureCacheProbe(m_renderer.m_pictures).decodes();
}
