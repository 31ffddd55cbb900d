// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow/render/wheelrenderer.h"

#include <QImage>

class Form;
class QRandomGenerator;
class QTimer;
class ScreenAwake;
class SpinDraw;
class WheelSounds;
class Widget;

// The one way tests reach inside the main window, beyond what a user has
// (the buttons, the event loop, the drawn frame). Widget names this class
// its friend; nothing in the program uses it.
class WidgetTestAccess
{
public:
    // The settings window the main window owns and draws its prizes from.
    static Form *settings(const Widget &w);
    static const WheelRenderer::Counters &counters(const Widget &w);
    // Steps of the spin last started, drawn when the start button was clicked.
    static int spinSteps(const Widget &w);

    // The real timers; a test may stop one to hold the animation still.
    static QTimer &ringTimer(Widget &w);
    static QTimer &spinTimer(Widget &w);

    // One timeout of each timer, handled as the timer's signal would have it.
    static void ringTick(Widget &w);
    static void spinTick(Widget &w);

    // Puts the ring counter at an extreme value.
    static void setRingStep(Widget &w, int step);

    // What plays the wheel's sounds.
    static WheelSounds &sounds(Widget &w);

    // What keeps the screen awake while the window shows.
    static ScreenAwake &screenAwake(Widget &w);

    // The draw the spins ask (to wait for a line on its way to the disk).
    static SpinDraw &spinDraw(Widget &w);

    // What draws the window's frames.
    static WheelRenderer &renderer(Widget &w);

    // The window as it shows once the prize pictures it names have decoded.
    static QImage grabWithPictures(Widget &w);
};
