// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audiooutput.h"

#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#if defined(WHEEL_HAVE_PULSEAUDIO)
#include <pulse/pulseaudio.h>

#include <fcntl.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
#include <mmsystem.h>

#include <array>
#include <thread>
#endif

namespace {

// Half a second of nothing to play closes the stream.
constexpr int idleFramesBeforeClose = AudioOutput::rate / 2;
// A server or device that is not there is asked again after this, then
// after twice as long each time, up to the longest: a machine without sound
// is left alone, and one that comes back is heard again soon.
constexpr auto retryAfter = std::chrono::seconds(1);
constexpr auto longestRetry = std::chrono::seconds(8);

} // namespace

#if defined(WHEEL_HAVE_PULSEAUDIO)

// PulseAudio's asynchronous client on its threaded main loop: every call to
// it happens on that loop's thread, inside its callbacks, so that no call
// can keep the caller waiting. wake() reaches the thread through a pipe.
// The connection to the server is made at once and kept; only the stream
// comes and goes.
struct AudioOutput::Backend
{
    using Clock = std::chrono::steady_clock;

    explicit Backend(Source s);
    ~Backend();

    void onWake();
    void connect();
    void retryLater();
    void openStream();
    void closeStream();
    void dropContext();
    void fill(std::size_t bytes);
    // From inside a callback of the stream or the context, which must not
    // free what calls it: done once that callback has returned.
    void closeStreamSoon();
    void dropContextSoon();

    static void wakeCallback(pa_mainloop_api *, pa_io_event *, int, pa_io_event_flags_t, void *self);
    static void tidyCallback(pa_mainloop_api *, pa_defer_event *, void *self);
    static void retryCallback(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *self);
    static void contextCallback(pa_context *, void *self);
    static void streamCallback(pa_stream *, void *self);
    static void writeCallback(pa_stream *, std::size_t bytes, void *self);

    Source source;
    pa_threaded_mainloop *loop = nullptr;
    pa_context *context = nullptr;
    pa_stream *stream = nullptr;
    pa_io_event *wakeEvent = nullptr;
    pa_defer_event *tidyEvent = nullptr;
    pa_time_event *retryEvent = nullptr;
    bool streamToClose = false;
    bool contextToDrop = false;
    int wakePipe[2] = { -1, -1 };
    bool wanted = false; // something is to play: the stream should be open
    int idleFrames = 0;
    Clock::time_point connectedAt {};  // the last attempt to connect
    Clock::duration nextRetry = retryAfter;
    Clock::time_point streamFailedAt {};
    bool streamFailed = false; // refused by the server, not closed by us
};

AudioOutput::Backend::Backend(Source s)
    : source(std::move(s))
{
    loop = pa_threaded_mainloop_new();
    if (!loop || ::pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0)
        return;
    pa_mainloop_api *api = pa_threaded_mainloop_get_api(loop);
    wakeEvent = api->io_new(api, wakePipe[0], PA_IO_EVENT_INPUT, &Backend::wakeCallback, this);
    tidyEvent = api->defer_new(api, &Backend::tidyCallback, this);
    api->defer_enable(tidyEvent, 0);
    // The connection is made now, on the loop's thread, so that the first
    // spin finds it ready rather than waiting a server's answer for it.
    timeval now;
    pa_gettimeofday(&now);
    retryEvent = api->time_new(api, &now, &Backend::retryCallback, this);
    pa_threaded_mainloop_start(loop);
}

AudioOutput::Backend::~Backend()
{
    if (loop) {
        pa_threaded_mainloop_lock(loop);
        closeStream();
        dropContext();
        pa_mainloop_api *api = pa_threaded_mainloop_get_api(loop);
        if (wakeEvent)
            api->io_free(wakeEvent);
        if (tidyEvent)
            api->defer_free(tidyEvent);
        if (retryEvent)
            api->time_free(retryEvent);
        pa_threaded_mainloop_unlock(loop);
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
    }
    for (const int fd : wakePipe)
        if (fd >= 0)
            ::close(fd);
}

void AudioOutput::Backend::wakeCallback(pa_mainloop_api *, pa_io_event *, int fd, pa_io_event_flags_t, void *self)
{
    char drained[64];
    while (::read(fd, drained, sizeof drained) > 0) {
    }
    static_cast<Backend *>(self)->onWake();
}

void AudioOutput::Backend::onWake()
{
    wanted = true;
    idleFrames = 0;
    if (stream)
        return;
    if (!context) {
        // A server that was not there a moment ago is asked at once when a
        // spin begins, but not for each of its ticks.
        if (Clock::now() - connectedAt >= retryAfter)
            connect();
        return;
    }
    if (pa_context_get_state(context) != PA_CONTEXT_READY)
        return; // connecting: the stream opens once the context is ready
    // A server that refused the stream (no sink) is not asked again for
    // every tick either.
    if (streamFailed && Clock::now() - streamFailedAt < retryAfter)
        return;
    openStream();
}

void AudioOutput::Backend::retryCallback(pa_mainloop_api *api, pa_time_event *event, const struct timeval *, void *self)
{
    api->time_restart(event, nullptr);
    auto *backend = static_cast<Backend *>(self);
    if (!backend->context)
        backend->connect();
}

void AudioOutput::Backend::retryLater()
{
    if (!retryEvent)
        return;
    timeval at;
    pa_gettimeofday(&at);
    pa_timeval_add(&at, pa_usec_t(std::chrono::duration_cast<std::chrono::microseconds>(nextRetry).count()));
    pa_threaded_mainloop_get_api(loop)->time_restart(retryEvent, &at);
    nextRetry = std::min<Clock::duration>(nextRetry * 2, longestRetry);
}

void AudioOutput::Backend::connect()
{
    connectedAt = Clock::now();
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), "luckywheel");
    if (!context) {
        retryLater();
        return;
    }
    pa_context_set_state_callback(context, &Backend::contextCallback, this);
    // No server is started for the program: none there is no sound.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        dropContext();
}

void AudioOutput::Backend::contextCallback(pa_context *c, void *self)
{
    auto *backend = static_cast<Backend *>(self);
    switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY:
        backend->nextRetry = retryAfter;
        backend->streamFailed = false;
        if (backend->wanted && !backend->stream)
            backend->openStream();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        backend->closeStreamSoon();
        backend->dropContextSoon();
        break;
    default:
        break;
    }
}

void AudioOutput::Backend::openStream()
{
    const pa_sample_spec format { PA_SAMPLE_S16LE, uint32_t(rate), 1 };
    stream = pa_stream_new(context, "转盘", &format, nullptr);
    if (!stream)
        return;
    pa_stream_set_state_callback(stream, &Backend::streamCallback, this);
    pa_stream_set_write_callback(stream, &Backend::writeCallback, this);
    // A short queue: what is started is heard aheadMs later, the output
    // asking for more every quarter of that.
    const uint32_t ahead = uint32_t(rate * aheadMs / 1000 * 2);
    pa_buffer_attr attributes;
    attributes.maxlength = uint32_t(-1);
    attributes.tlength = ahead;
    attributes.prebuf = uint32_t(-1);
    attributes.minreq = ahead / 4;
    attributes.fragsize = uint32_t(-1);
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_UNMUTED);
    if (pa_stream_connect_playback(stream, nullptr, &attributes, flags, nullptr, nullptr) < 0)
        closeStream();
}

void AudioOutput::Backend::streamCallback(pa_stream *s, void *self)
{
    auto *backend = static_cast<Backend *>(self);
    const pa_stream_state_t state = pa_stream_get_state(s);
    if (state == PA_STREAM_READY) {
        backend->streamFailed = false;
    } else if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) {
        // A device removed, a server gone: asked again by the next sound
        // that comes a while later, not at once.
        backend->streamFailed = true;
        backend->streamFailedAt = Clock::now();
        backend->wanted = false;
        backend->closeStreamSoon();
    }
}

void AudioOutput::Backend::writeCallback(pa_stream *, std::size_t bytes, void *self)
{
    static_cast<Backend *>(self)->fill(bytes);
}

void AudioOutput::Backend::fill(std::size_t bytes)
{
    while (stream && bytes >= 2) {
        void *data = nullptr;
        std::size_t size = bytes;
        if (pa_stream_begin_write(stream, &data, &size) < 0 || !data)
            return;
        size &= ~std::size_t(1);
        const int frames = int(size / 2);
        const bool played = source(static_cast<int16_t *>(data), frames);
        if (pa_stream_write(stream, data, size, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return;
        bytes -= size;
        idleFrames = played ? 0 : idleFrames + frames;
        if (idleFrames >= idleFramesBeforeClose) {
            wanted = false;
            closeStreamSoon();
            return;
        }
    }
}

void AudioOutput::Backend::closeStreamSoon()
{
    streamToClose = true;
    pa_threaded_mainloop_get_api(loop)->defer_enable(tidyEvent, 1);
}

void AudioOutput::Backend::dropContextSoon()
{
    contextToDrop = true;
    pa_threaded_mainloop_get_api(loop)->defer_enable(tidyEvent, 1);
}

void AudioOutput::Backend::tidyCallback(pa_mainloop_api *api, pa_defer_event *event, void *self)
{
    auto *backend = static_cast<Backend *>(self);
    api->defer_enable(event, 0);
    if (std::exchange(backend->streamToClose, false))
        backend->closeStream();
    if (std::exchange(backend->contextToDrop, false))
        backend->dropContext();
    // Woken again while the stream was going: a new one.
    if (backend->wanted && !backend->stream && backend->context)
        backend->onWake();
}

void AudioOutput::Backend::closeStream()
{
    if (!stream)
        return;
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    stream = nullptr;
}

// The server went, refused or never was: asked again later, by the timer
// or by the next spin.
void AudioOutput::Backend::dropContext()
{
    if (!context)
        return;
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
    retryLater();
}

AudioOutput::AudioOutput(Source source)
    : m_backend(std::make_unique<Backend>(std::move(source)))
{
}

AudioOutput::~AudioOutput() = default;

void AudioOutput::wake()
{
    if (m_backend->wakePipe[1] >= 0) {
        const char one = 1;
        // A full pipe has a wake in it already.
        (void)!::write(m_backend->wakePipe[1], &one, 1);
    }
}

#elif defined(Q_OS_WIN)

// The wave-out device, fed by a thread of its own from a few short
// buffers: each one played comes back to be filled again. The device is
// opened at once and kept open; at rest it is reset, with nothing queued.
struct AudioOutput::Backend
{
    using Clock = std::chrono::steady_clock;
    static constexpr int bufferFrames = AudioOutput::rate * 10 / 1000; // 10 ms
    static constexpr int buffers = AudioOutput::aheadMs / 10 + 1;

    explicit Backend(Source s);
    ~Backend();

    void run();
    bool open();
    // False when the device went.
    bool playUntilIdle();
    void close();

    Source source;
    HANDLE wakeEvent = nullptr;
    HANDLE doneEvent = nullptr;
    HANDLE stopEvent = nullptr;
    HWAVEOUT device = nullptr;
    std::array<WAVEHDR, buffers> headers {};
    std::array<std::vector<int16_t>, buffers> samples;
    std::thread thread;
};

AudioOutput::Backend::Backend(Source s)
    : source(std::move(s))
{
    wakeEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    doneEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    stopEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (wakeEvent && doneEvent && stopEvent)
        thread = std::thread([this] { run(); });
}

AudioOutput::Backend::~Backend()
{
    if (thread.joinable()) {
        ::SetEvent(stopEvent);
        thread.join();
    }
    for (HANDLE h : { wakeEvent, doneEvent, stopEvent })
        if (h)
            ::CloseHandle(h);
}

void AudioOutput::Backend::run()
{
    // Opened ahead of the first spin, so that it is heard from its first
    // tick; a device that is not there is asked again by the timer, and at
    // once by a spin (at most once a second).
    Clock::time_point triedAt = Clock::now();
    Clock::duration nextRetry = retryAfter;
    open();
    const HANDLE waits[] = { stopEvent, wakeEvent };
    for (;;) {
        DWORD timeout = INFINITE;
        if (!device) {
            const auto due = triedAt + nextRetry - Clock::now();
            timeout = DWORD(std::max<long long>(0, static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(due).count())));
        }
        const DWORD woke = ::WaitForMultipleObjects(2, waits, FALSE, timeout);
        if (woke != WAIT_OBJECT_0 + 1 && woke != WAIT_TIMEOUT)
            break; // stopped
        if (!device) {
            if (woke == WAIT_OBJECT_0 + 1 && Clock::now() - triedAt < retryAfter)
                continue;
            triedAt = Clock::now();
            if (!open()) {
                if (woke == WAIT_TIMEOUT)
                    nextRetry = std::min<Clock::duration>(nextRetry * 2, longestRetry);
                continue;
            }
            nextRetry = retryAfter;
        }
        if (woke == WAIT_OBJECT_0 + 1 && !playUntilIdle())
            close();
    }
    if (device)
        close();
}

bool AudioOutput::Backend::open()
{
    WAVEFORMATEX format {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = DWORD(AudioOutput::rate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = DWORD(AudioOutput::rate * 2);
    if (::waveOutOpen(&device, WAVE_MAPPER, &format, DWORD_PTR(doneEvent), 0, CALLBACK_EVENT) != MMSYSERR_NOERROR) {
        device = nullptr;
        return false;
    }
    for (int k = 0; k < buffers; ++k) {
        samples[k].assign(bufferFrames, 0);
        headers[k] = {};
        headers[k].lpData = reinterpret_cast<LPSTR>(samples[k].data());
        headers[k].dwBufferLength = DWORD(bufferFrames * 2);
        ::waveOutPrepareHeader(device, &headers[k], sizeof(WAVEHDR));
        headers[k].dwFlags |= WHDR_DONE; // to be filled
    }
    return true;
}

bool AudioOutput::Backend::playUntilIdle()
{
    int idleFrames = 0;
    const HANDLE waits[] = { stopEvent, doneEvent, wakeEvent };
    for (;;) {
        for (WAVEHDR &header : headers) {
            if (!(header.dwFlags & WHDR_DONE))
                continue;
            const bool played = source(reinterpret_cast<int16_t *>(header.lpData), bufferFrames);
            idleFrames = played ? 0 : idleFrames + bufferFrames;
            header.dwFlags &= ~DWORD(WHDR_DONE);
            if (::waveOutWrite(device, &header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
                return false;
        }
        if (idleFrames >= idleFramesBeforeClose) {
            // Nothing queued at rest: the device stays open, and still.
            ::waveOutReset(device);
            return true;
        }
        const DWORD woke = ::WaitForMultipleObjects(3, waits, FALSE, 1000);
        if (woke == WAIT_OBJECT_0)
            return true;
        if (woke == WAIT_OBJECT_0 + 2)
            idleFrames = 0;
    }
}

void AudioOutput::Backend::close()
{
    ::waveOutReset(device);
    for (WAVEHDR &header : headers)
        ::waveOutUnprepareHeader(device, &header, sizeof(WAVEHDR));
    ::waveOutClose(device);
    device = nullptr;
}

AudioOutput::AudioOutput(Source source)
    : m_backend(std::make_unique<Backend>(std::move(source)))
{
}

AudioOutput::~AudioOutput() = default;

void AudioOutput::wake()
{
    if (m_backend->wakeEvent)
        ::SetEvent(m_backend->wakeEvent);
}

#else

// No sound here.
struct AudioOutput::Backend
{
};

AudioOutput::AudioOutput(Source)
    : m_backend(std::make_unique<Backend>())
{
}

AudioOutput::~AudioOutput() = default;

void AudioOutput::wake()
{
}

#endif
