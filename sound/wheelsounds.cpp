// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/wheelsounds.h"

#include <QString>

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
    play(m_tick);
}

void WheelSounds::stopped()
{
    play(m_fanfare);
}

void WheelSounds::play(const std::optional<SoundClip> &clip)
{
    if (!m_on || !clip)
        return;
    m_mixer.start(*clip);
    m_output.wake();
}
