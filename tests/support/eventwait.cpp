// SPDX-License-Identifier: GPL-3.0-or-later
#include "eventwait.h"

#include <QEventLoop>
#include <QTimer>

namespace {

// How often done() is asked again: a result may end without an event that
// says so (a picture file found unchanged, a disc that could not be drawn).
constexpr int lookEveryMs = 5;

} // namespace

void EventWait::until(const std::function<bool()> &done)
{
    // A loop that quits on a timer rather than processEvents(WaitForMoreEvents),
    // which on Windows can go on waiting after it has delivered a posted event.
    // A coarse timer: Qt makes a precise one this short from a multimedia
    // timer on Windows, and creating thousands of those stalls Wine.
    QTimer tick;
    tick.setTimerType(Qt::CoarseTimer);
    tick.setInterval(lookEveryMs);
    while (!done()) {
        QEventLoop loop;
        QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
        tick.start();
        loop.exec();
        tick.stop();
    }
}
