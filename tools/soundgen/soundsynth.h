// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

// The program's two sounds, synthesised: no recording goes into the
// program. Mono, 16-bit, at SoundSynth::rate. Both are levelled so that
// their loudest 10 ms stand at the same RMS level, with the peaks well
// below full scale: nothing clips, and neither is louder than the other.
class SoundSynth
{
public:
    static constexpr int rate = 48000;
    // The loudest 10 ms of each sound, in dB below full scale.
    static constexpr double loudestRmsDb = -17.0;

    // A short, dry click, a flapper striking a peg: one per sector passing
    // the pointer, 30 ms apart at the fastest.
    static std::vector<int16_t> tick();
    // A brass-like "ta-ta-ta-taa" rising to a held C major chord with a
    // sparkle over it, about two seconds: the wheel has stopped.
    static std::vector<int16_t> fanfare();

    // The RMS of the loudest 10 ms window, in dB below full scale.
    static double loudestRms(const std::vector<int16_t> &samples);
    // The samples as a RIFF WAVE file.
    static QByteArray wav(const std::vector<int16_t> &samples);
};
