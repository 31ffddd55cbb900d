// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgettestaccess.h"

#include "draw/spindraw.h"
#include "mainwindow/widget.h"
#include "wheelrendererprobe.h"

// Reads and drives the window's own state. Counters, timers and renderer come back by reference,
// so a test holds the live objects and must not use them after the window is gone. The ticks call
// the timeout handlers directly, whether or not the timers run.
Form *WidgetTestAccess::settings(const Widget &w)
{
    return w.settingsWindow.get();
}

const WheelRenderer::Counters &WidgetTestAccess::counters(const Widget &w)
{
    return w.m_counters;
}

int WidgetTestAccess::spinSteps(const Widget &w)
{
    return w.m_spinSteps;
}

QTimer &WidgetTestAccess::ringTimer(Widget &w)
{
    return w.ringTimer;
}

QTimer &WidgetTestAccess::spinTimer(Widget &w)
{
    return w.spinTimer;
}

void WidgetTestAccess::ringTick(Widget &w)
{
    w.onRingTimeout();
}

void WidgetTestAccess::spinTick(Widget &w)
{
    w.onSpinTimeout();
}

void WidgetTestAccess::setRingStep(Widget &w, int step)
{
    w.m_counters.ringStep = step;
}

WheelSounds &WidgetTestAccess::sounds(Widget &w)
{
    return w.m_sounds;
}

ScreenAwake &WidgetTestAccess::screenAwake(Widget &w)
{
    return w.m_awake;
}

SpinDraw &WidgetTestAccess::spinDraw(Widget &w)
{
    return *w.m_spinDraw;
}

WheelRenderer &WidgetTestAccess::renderer(Widget &w)
{
    return w.m_renderer;
}

QImage WidgetTestAccess::grabWithPictures(Widget &w)
{
    w.grab(); // looks the pictures up, starting the decodes still needed
    // A temporary probe is enough, since the wait acts on the window's renderer.
    WheelRendererProbe(w.m_renderer).waitForWork();
    return w.grab().toImage();
}
