// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

class SoundClip;

// What plays now: the clips started and how far each has got, summed into
// the output's samples as the output asks for them, on its own thread. A
// clip starts with the next samples mixed, so that it is heard as soon as
// the output can play it.
class SoundMixer
{
public:
    // More at once is a fault somewhere: the oldest gives way.
    static constexpr std::size_t maxPlaying = 8;

    // Starts clip, which the caller keeps for as long as the mixer lives.
    // From any thread; never waits on the output beyond a few sums.
    void start(const SoundClip &clip);
    void stopAll();

    // Fills frames samples with what plays, held to 16 bits, silence where
    // nothing does. False when nothing played in them.
    bool mix(int16_t *out, int frames);

private:
    struct Voice
    {
        const SoundClip *clip;
        int at; // the next sample to play
    };

    std::mutex m_mutex;
    std::vector<Voice> m_voices;
};
