// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rules that move the ring and the wheel, kept apart from the widget so
// that they can be checked tick by tick.
class WheelMotion
{
public:
    static constexpr int ringDegreesPerStep = 10;
    static constexpr int wheelDegreesPerStep = 45; // one sector
    static constexpr int ringInterval = 10;        // ms
    static constexpr int firstSpinInterval = 30;   // ms

    static constexpr int sectorCount = 8;
    static constexpr int baseSpinSteps = 80;
    // While wheelStep is below each threshold, every tick lengthens the interval.
    static constexpr int firstSlowDownThreshold = -35;
    static constexpr int firstSlowDownMs = 2;
    static constexpr int secondSlowDownThreshold = -55;
    static constexpr int secondSlowDownMs = 6;

    // The ring counter after one more tick. It never overflows: past the
    // largest int it continues from a value with the same remainder mod 360,
    // so the visible angle moves on by exactly one step.
    static int nextRingStep(int ringStep);

    // Visible ring angle in [0, 360), computed without overflow for any counters.
    static int ringAngle(int ringStep, int degreesPerStep);

    // Number of wheel steps of a spin for a draw r in [0, sectorCount).
    static int spinStepsForDraw(int r);

    // The spin interval after the tick that left the wheel at wheelStep.
    static int intervalAfterTick(int wheelStep, int interval);

    // True when the tick that left the wheel at wheelStep ends the spin.
    static bool spinFinished(int wheelStep, int spinSteps);
};
