// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

// A stream of sound to the system's default output, on a thread of its
// own: mono, 16-bit, at rate. The output connects to the system's sound
// (the server, the device) as soon as it is made and stays connected, so
// that the first spin finds it ready; one that is not there, or goes, is
// asked again a second later, then less and less often, and at once by a
// wake. The stream itself opens when woken and pulls its samples from the
// source a few milliseconds ahead of the speaker, so that what the source
// starts is heard within a frame or two of the screen; after half a second
// with nothing to play it closes again (on Windows the device is reset,
// nothing queued), and the machine's audio is left alone at rest.
// - Linux and the other systems with PulseAudio (or PipeWire's PulseAudio
//   service): its asynchronous client, never started by the program.
// - Windows: the wave-out device of WINMM.
// No device, no server, a server that goes away or stops answering: the
// stream is simply not there, and the caller is never made to wait.
// Elsewhere nothing plays.
class AudioOutput
{
public:
    static constexpr int rate = 48000;
    // How much the stream keeps queued ahead of the speaker.
    static constexpr int aheadMs = 20;

    // Fills frames samples; false when nothing played in them. Called on the
    // output's thread, never at the same time as itself.
    using Source = std::function<bool(int16_t *out, int frames)>;

    explicit AudioOutput(Source source);
    ~AudioOutput();
    AudioOutput(const AudioOutput &) = delete;
    AudioOutput &operator=(const AudioOutput &) = delete;

    // Something is about to play: the stream opens if it is closed (a
    // server that is not there is asked again, at most once a second).
    // Returns at once, from any thread.
    void wake();

private:
    struct Backend;
    std::unique_ptr<Backend> m_backend;
};
