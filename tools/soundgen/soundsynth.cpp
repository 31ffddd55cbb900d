// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/soundgen/soundsynth.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;
// In double: SoundSynth::rate is a whole number, and i / rate would divide as one.
constexpr double hz = SoundSynth::rate;

// Equal temperament, A4 = 440 Hz.
constexpr double G4 = 392.00, C5 = 523.25, E5 = 659.26, G5 = 783.99, C6 = 1046.50;

// A noise source of its own, so that every build makes the same samples.
class Noise
{
public:
    double next()
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(m_state >> 11) / double(1ULL << 53) * 2.0 - 1.0;
    }

private:
    uint64_t m_state = 0x5eed;
};

// A rise that starts and ends with zero slope, over length seconds.
double smoothRise(double t, double length)
{
    if (t <= 0)
        return 0;
    if (t >= length)
        return 1;
    return 0.5 - 0.5 * std::cos(pi * t / length);
}

// A brass-like note: harmonics that grow brighter as the note swells,
// a small overshoot at the attack, vibrato coming in on a held note.
void addBrass(std::vector<double> &out, double start, double frequency, double length, double level,
              double decay = 0, double detuneCents = 0)
{
    constexpr double attack = 0.025, release = 0.07;
    constexpr int harmonics = 10;
    const double f0 = frequency * std::pow(2.0, detuneCents / 1200.0);
    const int first = int(start * hz);
    const int count = int((length + release) * hz);
    double phase = 0;
    for (int i = 0; i < count && first + i < int(out.size()); ++i) {
        const double t = i / hz;
        const double rise = smoothRise(t, attack);
        double envelope = rise * (1.0 + 0.25 * rise * std::exp(-std::max(0.0, t - attack) / 0.04));
        if (decay > 0)
            envelope *= std::exp(-t / decay);
        if (t > length)
            envelope *= 1.0 - smoothRise(t - length, release);
        const double vibrato = 1.0 + 0.004 * smoothRise(t - 0.25, 0.2) * std::sin(2 * pi * 5.2 * t);
        phase += 2 * pi * f0 * vibrato / hz;
        const double brightness = 0.45 + 0.55 * std::min(1.0, envelope);
        double v = 0;
        for (int n = 1; n <= harmonics; ++n) {
            if (n * f0 > hz / 2.2)
                break;
            v += std::exp(-0.42 * (n - 1) / brightness) * std::sin(n * phase) / std::sqrt(double(n));
        }
        out[first + i] += level * envelope * v;
    }
}

// A small bell: a few inharmonic partials that ring and fade.
void addBell(std::vector<double> &out, double start, double frequency, double level)
{
    static constexpr double partials[][3] = { // ratio, level, decay (s)
        { 1.0, 1.0, 0.55 }, { 2.76, 0.45, 0.25 }, { 5.40, 0.25, 0.12 }, { 8.93, 0.12, 0.06 } };
    const int first = int(start * hz);
    const int count = int(1.2 * hz);
    for (int i = 0; i < count && first + i < int(out.size()); ++i) {
        const double t = i / hz;
        double v = 0;
        for (const auto &p : partials)
            if (p[0] * frequency < hz / 2.2)
                v += p[1] * std::exp(-t / p[2]) * std::sin(2 * pi * p[0] * frequency * t);
        out[first + i] += level * smoothRise(t, 0.002) * v;
    }
}

// Scales the sound so that its loudest 10 ms stand at loudestRmsDb, and
// rounds it to 16 bits.
std::vector<int16_t> levelled(const std::vector<double> &sound)
{
    const int window = int(hz / 100);
    double loudest = 0;
    double sum = 0;
    for (int i = 0; i < int(sound.size()); ++i) {
        sum += sound[i] * sound[i];
        if (i >= window)
            sum -= sound[i - window] * sound[i - window];
        loudest = std::max(loudest, sum);
    }
    const double rms = std::sqrt(std::max(loudest, 1e-30) / window);
    const double gain = std::pow(10.0, SoundSynth::loudestRmsDb / 20.0) / rms * 32767.0;
    std::vector<int16_t> samples(sound.size());
    for (std::size_t i = 0; i < sound.size(); ++i)
        samples[i] = int16_t(std::lround(std::clamp(sound[i] * gain, -32767.0, 32767.0)));
    return samples;
}

} // namespace

std::vector<int16_t> SoundSynth::tick()
{
    // 16 ms: at 30 ms a step the next tick finds this one over.
    std::vector<double> sound(int(0.016 * hz), 0.0);
    static constexpr double partials[][3] = { // Hz, level, decay (ms)
        { 1850, 1.0, 2.4 }, { 3120, 0.65, 1.7 }, { 4630, 0.4, 1.1 }, { 430, 0.55, 3.8 } };
    Noise noise;
    double lowpassed = 0;
    for (int i = 0; i < int(sound.size()); ++i) {
        const double t = i / hz;
        const double ms = t * 1000;
        double v = 0;
        for (const auto &p : partials)
            v += p[1] * std::exp(-ms / p[2]) * std::sin(2 * pi * p[0] * t);
        // The strike itself: a burst of noise, softened a little.
        lowpassed += 0.55 * (noise.next() - lowpassed);
        v += 0.4 * std::exp(-ms / 0.6) * lowpassed;
        // In without a click of its own, and out at silence; the strike's
        // peak rounded off, as a flapper's is, which leaves the tick room
        // below full scale at the fanfare's loudness.
        v *= smoothRise(t, 0.0003) * (1.0 - smoothRise(t - 0.012, 0.004));
        sound[i] = std::tanh(2.0 * v) / 2.0;
    }
    return levelled(sound);
}

std::vector<int16_t> SoundSynth::fanfare()
{
    constexpr double length = 2.3;
    std::vector<double> sound(int(length * hz), 0.0);
    // Ta-ta-ta-taa, a short answer, and the chord.
    addBrass(sound, 0.00, G4, 0.10, 0.50);
    addBrass(sound, 0.13, C5, 0.10, 0.50);
    addBrass(sound, 0.26, E5, 0.10, 0.50);
    addBrass(sound, 0.39, G5, 0.32, 0.55);
    addBrass(sound, 0.78, E5, 0.09, 0.45);
    constexpr double chord = 0.92, held = 1.15, fade = 0.95;
    for (const double f : { C5, E5, G5, C6 }) {
        // Two players a note, a few cents apart: a section, not one horn.
        addBrass(sound, chord, f, held, 0.22, fade, -4);
        addBrass(sound, chord + 0.006, f, held, 0.22, fade, +4);
    }
    addBrass(sound, chord, C5 / 2, held, 0.20, fade); // the bass under it
    // A sparkle running up over the chord.
    const double sparkle[] = { 2 * C6, 2 * 1318.51, 2 * 1567.98, 4 * C6 };
    for (int k = 0; k < 4; ++k)
        addBell(sound, chord + 0.05 + 0.07 * k, sparkle[k], 0.07);
    // The last of it fades to silence before the end.
    for (int i = 0; i < int(sound.size()); ++i)
        sound[i] *= 1.0 - smoothRise(i / hz - (length - 0.25), 0.22);
    return levelled(sound);
}

double SoundSynth::loudestRms(const std::vector<int16_t> &samples)
{
    const int window = rate / 100;
    double loudest = 0;
    double sum = 0;
    for (int i = 0; i < int(samples.size()); ++i) {
        sum += double(samples[i]) * samples[i];
        if (i >= window)
            sum -= double(samples[i - window]) * samples[i - window];
        loudest = std::max(loudest, sum);
    }
    return 20.0 * std::log10(std::sqrt(std::max(loudest, 1.0) / window) / 32767.0);
}

QByteArray SoundSynth::wav(const std::vector<int16_t> &samples)
{
    const quint32 dataBytes = quint32(samples.size() * 2);
    QByteArray out;
    const auto u32 = [&out](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    const auto u16 = [&out](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    out.append("RIFF", 4);
    u32(36 + dataBytes);
    out.append("WAVEfmt ", 8);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.append("data", 4);
    u32(dataBytes);
    for (const int16_t s : samples)
        u16(quint16(s));
    return out;
}
