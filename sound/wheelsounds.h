// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audiooutput.h"
#include "sound/soundclip.h"
#include "sound/soundmixer.h"

#include <optional>

// The wheel's sounds: a tick as each sector passes the pointer, heard with
// the frame that shows it, so that the ticks slow down with the wheel, and
// a fanfare as it stops. Nothing at rest. Played through the system's
// output, which may not be there: then nothing is heard, and nothing else
// changes. A sound the output cannot play in time (a server that does not
// answer, a stream not open yet) is not heard at all, rather than late.
class WheelSounds
{
public:
    WheelSounds();

    void setOn(bool on);
    bool isOn() const { return m_on; }

    // A spin begins: the output gets ready for its first step, 30 ms on.
    void spinStarting();
    // A step of the spin: one sector passed the pointer.
    void step();
    // The wheel has stopped on its prize.
    void stopped();

private:
    void play(const std::optional<SoundClip> &clip, SoundMixer::Clock::duration mayWait);

    std::optional<SoundClip> m_tick;
    std::optional<SoundClip> m_fanfare;
    bool m_on = true;
    SoundMixer m_mixer;
    AudioOutput m_output; // after the mixer: its thread ends before the mixer goes
};
