// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

class SoundClip;

// What plays now: the clips started and how far each has got, summed into
// the output's samples as the output asks for them, on its own thread. A
// clip starts with the next samples mixed, so that it is heard as soon as
// the output can play it; one that the output has not asked for within its
// time of waiting is dropped, never played late: a tick heard a second
// after its step, or heaped on the ticks before it as the stream opens, is
// worse than no tick at all.
class SoundMixer
{
public:
    using Clock = std::chrono::steady_clock;

    // More at once is a fault somewhere: the oldest gives way.
    static constexpr std::size_t maxPlaying = 8;
    // No sum goes past this (-1 dBFS), whatever plays: a last guard, since
    // the sounds themselves peak 3 dB lower still and are never heaped up.
    static constexpr int ceiling = 29204;

    // Starts clip, which the caller keeps for as long as the mixer lives,
    // if the output asks for samples within mayWait of at. From any thread;
    // never waits on the output beyond a few sums.
    void start(const SoundClip &clip, Clock::duration mayWait, Clock::time_point at = Clock::now());
    void stopAll();

    // Fills frames samples with what plays, held to the ceiling, silence
    // where nothing does. False when nothing played in them.
    bool mix(int16_t *out, int frames, Clock::time_point now = Clock::now());

private:
    struct Voice
    {
        const SoundClip *clip;
        int at; // the next sample to play
        Clock::time_point dropAfter; // while at is 0
    };

    std::mutex m_mutex;
    std::vector<Voice> m_voices;
};
