// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/audiooutput.h"

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

// One of the program's sounds, as samples: mono, 16-bit, at the output's
// rate. Read from a WAV file of the program's own resources; anything else
// (another format, rate or layout, a file cut short) is refused rather than
// played wrong.
class SoundClip
{
public:
    static constexpr int rate = AudioOutput::rate; // played as they are

    static std::optional<SoundClip> fromWav(const QByteArray &wav);
    // The clip built into the program at a resource path, or none.
    static std::optional<SoundClip> fromResource(const QString &path);

    const std::vector<int16_t> &samples() const { return m_samples; }
    int frames() const { return int(m_samples.size()); }

private:
    std::vector<int16_t> m_samples;
};
