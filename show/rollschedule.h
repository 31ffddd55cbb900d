// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "participants/participant.h"

#include <QtGlobal>

#include <vector>

class QRandomGenerator;

// The roll of names before a spin whose winner the list gave: a reel of
// names passing through a band on the wheel, fast at first and slowing
// down to stand on the winner, who stays a moment before the wheel turns.
// Its speed falls evenly to nothing (the reel's position is a parabola in
// time), so the last names pass slowly enough to read and the reel never
// jumps at the stop.
class RollSchedule
{
public:
    // The names that pass, the winner the last of them.
    static constexpr int reelLength = 16;
    // From the first name to the winner standing, in ms.
    static constexpr int rollMs = 1250;
    // The winner standing in the band before the spin starts, in ms.
    static constexpr int holdMs = 350;
    static constexpr int totalMs = rollMs + holdMs;

    // Where the reel stands elapsedMs after its start, in names from the
    // first: 0 at the start, reelLength - 1 (the winner, whole in the
    // band) from rollMs on.
    static double position(qint64 elapsedMs);
    static bool finished(qint64 elapsedMs) { return elapsedMs >= totalMs; }

    // The reel: names drawn from pool (those who may win), then the winner
    // as the last. Two neighbours differ wherever the pool has two people,
    // so that the reel is seen to move, and the one before the winner is
    // not the winner. An empty pool rolls the winner alone.
    static std::vector<Participant> reel(const std::vector<Participant> &pool, const Participant &winner,
                                         QRandomGenerator &random);
};
