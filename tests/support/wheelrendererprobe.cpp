// SPDX-License-Identifier: GPL-3.0-or-later
#include "wheelrendererprobe.h"

#include "eventwait.h"

#include <QImage>

WheelRendererProbe::Path WheelRendererProbe::paint(QPainter &painter, QSize size,
                                                   const WheelRenderer::Counters &counters,
                                                   const PrizeTable &table, const QFont &labelFont)
{
    return m_renderer.paint(painter, size, counters, table, labelFont);
}

WheelRendererProbe::Path WheelRendererProbe::paintDecoded(QPainter &painter, QSize size,
                                                          const WheelRenderer::Counters &counters,
                                                          const PrizeTable &table, const QFont &labelFont)
{
    paint(painter, size, counters, table, labelFont); // asks for the pictures and the cache still needed
    waitForWork();
    return paint(painter, size, counters, table, labelFont);
}

void WheelRendererProbe::waitForFrameCache()
{
    EventWait::until([this] { return !m_renderer.building(); });
}

void WheelRendererProbe::waitForWork()
{
    EventWait::until([this] { return !m_renderer.building() && !m_renderer.pictures().decoding(); });
}

void WheelRendererProbe::waitForDrawingJobs()
{
    OffThread::finish(m_renderer.m_drawing, m_renderer.m_home);
}

bool WheelRendererProbe::waitForDiscAhead(qreal angle)
{
    const DiscAhead &ahead = m_renderer.discAhead();
    EventWait::until([&] { return !ahead.has(angle) || ahead.ready(angle); });
    return ahead.ready(angle);
}

void WheelRendererProbe::waitForDrawing()
{
    EventWait::until([this] { return !m_renderer.discAhead().drawing(); });
}

bool WheelRendererProbe::takeDiscDrawnAhead(qreal angle, QImage &frame)
{
    return waitForDiscAhead(angle) && m_renderer.m_ahead.take(angle, frame);
}

bool WheelRendererProbe::markDiscDrawnAhead(qreal angle, QSize discSize, QRgb colour)
{
    QImage marked(discSize, QImage::Format_ARGB32_Premultiplied);
    marked.fill(colour);
    m_renderer.m_ahead.drop(); // what the last step started
    waitForDrawing();
    m_renderer.m_ahead.start(angle, marked);
    return waitForDiscAhead(angle);
}
