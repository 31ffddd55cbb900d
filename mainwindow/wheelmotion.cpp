// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/wheelmotion.h"

#include <limits>

int WheelMotion::nextRingStep(int ringStep)
{
    if (ringStep < std::numeric_limits<int>::max())
        return ringStep + 1;
    // 2^31 mod 360: the same angle the unbounded counter would show, for any
    // whole number of degrees per step.
    return static_cast<int>((static_cast<long long>(ringStep) + 1) % 360);
}

int WheelMotion::ringAngle(int ringStep, int degreesPerStep)
{
    // One factor is widened before multiplying, so two large ints cannot overflow.
    const long long product = static_cast<long long>(ringStep) * degreesPerStep;
    const int angle = static_cast<int>(product % 360);
    // % keeps the dividend's sign: -10 stays -10 and becomes 350 here.
    return angle < 0 ? angle + 360 : angle;
}

int WheelMotion::spinStepsForDraw(int r)
{
    // The base of 80 is ten whole turns of eight sectors, so r alone shifts the sector.
    return baseSpinSteps + r;
}

int WheelMotion::intervalAfterTick(int wheelStep, int interval)
{
    // The additions stack: -36 to -55 adds 2 ms a tick, -56 and below 8.
    if (wheelStep < firstSlowDownThreshold) {
        interval += firstSlowDownMs;
        if (wheelStep < secondSlowDownThreshold)
            interval += secondSlowDownMs;
    }
    return interval;
}

bool WheelMotion::spinFinished(int wheelStep, int spinSteps)
{
    // With 83 steps this first holds at wheelStep -83.
    return wheelStep + spinSteps <= 0;
}
