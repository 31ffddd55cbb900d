// SPDX-License-Identifier: GPL-3.0-or-later
#include "show/rollschedule.h"

#include <QRandomGenerator>


double RollSchedule::position(qint64 elapsedMs)
{
    const double u = std::clamp(double(elapsedMs) / rollMs, 0.0, 1.0);
    const double left = 1.0 - u;
    return (reelLength - 1) * (1.0 - left * left);
}

std::vector<Participant> RollSchedule::reel(const std::vector<Participant> &pool, const Participant &winner,
                                            QRandomGenerator &random)
{
    // Drawn from the winner backwards, each name another than the one
    // after it: one rule a name, which a pool of two people always meets.
    std::vector<Participant> out(size_t(reelLength), winner);
    if (pool.empty())
        return out;
    const quint32 n = quint32(pool.size());
    for (int k = reelLength - 2; k >= 0; --k) {
        const Participant &next = out[size_t(k + 1)];
        // A few draws, then the next other one after the last draw: a
        // pool of one name many times over would take long to draw past.
        quint32 i = random.bounded(n);
        for (int tries = 0; tries < 8 && pool[i] == next; ++tries)
            i = random.bounded(n);
        for (quint32 scanned = 0; scanned < n && pool[i] == next; ++scanned)
            i = (i + 1) % n;
        out[size_t(k)] = pool[i];
    }
    return out;
}
