// SPDX-License-Identifier: GPL-3.0-or-later
#include "wheelrendererprobe.h"

#include "picturecacheprobe.h"

#include <algorithm>
#include <mutex>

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

bool WheelRendererProbe::discDrawnAhead(qreal angle) const
{
    return m_renderer.m_ahead.has(angle);
}

bool WheelRendererProbe::takeDiscDrawnAhead(qreal angle, QImage &frame)
{
    return m_renderer.m_ahead.apply(angle, frame);
}

bool WheelRendererProbe::markDiscDrawnAhead(qreal angle, QRgb colour)
{
    DiscAhead &ahead = m_renderer.m_ahead;
    if (!ahead.has(angle))
        return false;
    DiscAhead::Job &job = *ahead.m_job;
    std::unique_lock<std::mutex> lock(job.mutex);
    job.finished.wait(lock, [&] { return job.done; });
    std::fill(job.inside.begin(), job.inside.end(), colour);
    return job.drawn;
}
