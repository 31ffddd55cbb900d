// SPDX-License-Identifier: GPL-3.0-or-later
#include "frameclock.h"

#include <QEvent>
#include <QResizeEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

bool FrameClock::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && firstExposed < 0 && qobject_cast<QWindow *>(watched))
        firstExposed = m_clock.elapsed();
    if (event->type() == QEvent::Resize && qobject_cast<QWidget *>(watched))
        resizes.push_back({ m_clock.elapsed(), static_cast<QResizeEvent *>(event)->size() });
    if (event->type() == QEvent::WindowStateChange && qobject_cast<QWidget *>(watched)) {
        const bool full = static_cast<QWidget *>(watched)->isFullScreen();
        if (fullScreen.empty() ? full : fullScreen.back().second != full)
            fullScreen.emplace_back(m_clock.elapsed(), full);
    }
    if (event->type() == QEvent::Paint && !m_inPaint && qobject_cast<QWidget *>(watched)) {
        // Let the window paint now, so that the time taken is the frame's end.
        m_inPaint = true;
        const qint64 start = m_clock.elapsed();
        watched->event(event);
        m_inPaint = false;
        frames.push_back(m_clock.elapsed());
        paints.push_back(frames.back() - start);
        return true;
    }
    return false;
}

FrameClock::Phase FrameClock::phase(qint64 from, qint64 to) const
{
    Phase p;
    qint64 previous = -1;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const qint64 t = frames[i];
        if (t < from || t > to) {
            if (t <= from)
                previous = t;
            continue;
        }
        ++p.frames;
        p.longestPaint = std::max(p.longestPaint, paints[i]);
        if (previous >= 0)
            p.longestGap = std::max(p.longestGap, t - previous);
        previous = t;
    }
    if (previous >= 0)
        p.longestGap = std::max(p.longestGap, to - previous); // no frame until the phase's end
    return p;
}
