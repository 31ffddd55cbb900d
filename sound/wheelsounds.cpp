// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/wheelsounds.h"

#include <QString>

namespace {

// A tick not begun by then is dropped: heard later it would no longer be
// its step's, and it never waits long enough to be heaped on the next one,
// 30 ms on at the fastest.
constexpr auto tickMayWait = std::chrono::milliseconds(25);
// The stop is still the stop a moment late, and nothing follows it.
constexpr auto fanfareMayWait = std::chrono::milliseconds(250);

} // namespace

WheelSounds::WheelSounds()
    : m_tick(SoundClip::fromResource(QStringLiteral(":/sounds/tick.wav")))
    , m_fanfare(SoundClip::fromResource(QStringLiteral(":/sounds/fanfare.wav")))
    , m_output([this](int16_t *out, int frames) { return m_mixer.mix(out, frames); })
{
}

void WheelSounds::setOn(bool on)
{
    m_on = on;
    if (!on)
        m_mixer.stopAll();
}

void WheelSounds::spinStarting()
{
    if (m_on)
        m_output.wake();
}

void WheelSounds::step()
{
    play(m_tick, tickMayWait);
}

void WheelSounds::stopped()
{
    play(m_fanfare, fanfareMayWait);
}

void WheelSounds::play(const std::optional<SoundClip> &clip, SoundMixer::Clock::duration mayWait)
{
    if (!m_on || !clip)
        return;
    m_mixer.start(*clip, mayWait);
    m_output.wake();
}
