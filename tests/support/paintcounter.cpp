// SPDX-License-Identifier: GPL-3.0-or-later
#include "paintcounter.h"

#include <QEvent>
#include <QPaintEvent>

// Sees each paint event before the widget does; returning false passes it on.
bool PaintCounter::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        ++paints;
        lastRegion = static_cast<QPaintEvent *>(event)->region();
    }
    return false;
}
