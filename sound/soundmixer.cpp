// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/soundmixer.h"

#include "sound/soundclip.h"

#include <algorithm>

void SoundMixer::start(const SoundClip &clip, Clock::duration mayWait, Clock::time_point at)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_voices.size() >= maxPlaying)
        m_voices.erase(m_voices.begin());
    m_voices.push_back({ &clip, 0, at + mayWait });
}

void SoundMixer::stopAll()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_voices.clear();
}

bool SoundMixer::mix(int16_t *out, int frames, Clock::time_point now)
{
    std::fill(out, out + frames, int16_t(0));
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Not begun in time: the output was not there, or did not ask.
    m_voices.erase(std::remove_if(m_voices.begin(), m_voices.end(),
                                  [now](const Voice &v) { return v.at == 0 && now > v.dropAfter; }),
                   m_voices.end());
    if (m_voices.empty())
        return false;
    for (Voice &voice : m_voices) {
        const std::vector<int16_t> &samples = voice.clip->samples();
        const int n = std::min(frames, int(samples.size()) - voice.at);
        for (int i = 0; i < n; ++i)
            out[i] = int16_t(std::clamp(int(out[i]) + samples[std::size_t(voice.at + i)], -ceiling, ceiling));
        voice.at += n;
    }
    m_voices.erase(std::remove_if(m_voices.begin(), m_voices.end(),
                                  [](const Voice &v) { return v.at >= v.clip->frames(); }),
                   m_voices.end());
    return true;
}
