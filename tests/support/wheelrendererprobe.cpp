// SPDX-License-Identifier: GPL-3.0-or-later
#include "wheelrendererprobe.h"

#include "eventwait.h"

#include <QCoreApplication>
#include <QImage>

// Paints through the caller's renderer, which must outlive the probe, and lets a test decide when
// background work ends between two frames. Painting records the changed region and starts work.
// The waits then either finish the renderer outright or run the event loop until a condition
// holds, and the disc methods query, take or replace what the renderer keeps in m_ahead.
WheelRendererProbe::Path WheelRendererProbe::paint(QPainter &painter, QSize size,
                                                   const WheelRenderer::Counters &counters,
                                                   const PrizeTable &table, const QFont &labelFont,
                                                   const WheelScene::Gone &gone)
{
    const WheelRenderer::Painted painted = m_renderer.paint(painter, size, counters, table, labelFont, gone);
    m_lastChange = painted.changed;
    return painted.path;
}

WheelRendererProbe::Path WheelRendererProbe::paintDecoded(QPainter &painter, QSize size,
                                                          const WheelRenderer::Counters &counters,
                                                          const PrizeTable &table, const QFont &labelFont,
                                                          const WheelScene::Gone &gone)
{
    paint(painter, size, counters, table, labelFont, gone); // asks for the pictures and the cache still needed
    waitForWork();
    // This frame overwrites m_lastChange, so lastChange() afterwards compares it with the paint
    // above, not with the frame before the call.
    return paint(painter, size, counters, table, labelFont, gone);
}

bool WheelRendererProbe::discDrawnAhead(qreal angle) const
{
    return m_renderer.m_ahead.has(angle);
}

void WheelRendererProbe::waitForDrawing()
{
    EventWait::until([this] { return m_renderer.m_drawing.activeThreadCount() == 0; });
    QCoreApplication::processEvents(); // what the last job posted
}

bool WheelRendererProbe::waitForDiscAhead(qreal angle)
{
    // By the event loop, which leaves the pool's threads as they are.
    const DiscAhead &ahead = m_renderer.m_ahead;
    // The first test ends the wait when no disc is held for angle, as none could then become
    // ready.
    EventWait::until([&] { return !ahead.has(angle) || ahead.ready(angle); });
    return ahead.ready(angle);
}

bool WheelRendererProbe::takeDiscDrawnAhead(qreal angle, QImage &frame)
{
    // Nothing is taken unless the wait succeeds.
    return waitForDiscAhead(angle) && m_renderer.m_ahead.take(angle, frame);
}

bool WheelRendererProbe::markDiscDrawnAhead(qreal angle, QSize discSize, QRgb colour)
{
    QImage marked(discSize, QImage::Format_ARGB32_Premultiplied);
    marked.fill(colour);
    // Drop first, then finish() waits out the dropped job, so nothing of the real disc still runs
    // when the marked one starts.
    m_renderer.m_ahead.drop(); // what the last step started
    m_renderer.finish();
    m_renderer.m_ahead.start(angle, marked);
    return waitForDiscAhead(angle);
}
