// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow/ringband.h"
#include "mainwindow/workerqueue.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

// Draws the wheel's disc at the angle the next wheel step will show, over the
// background, on a thread of its own while the window still shows the
// current step, and keeps a copy of the pixels inside the ring's band for
// that step to write into the frame. Turning the disc is most of a wheel
// step's cost on a large screen, and during a spin the next angle is always
// known.
//
// The disc is drawn a strip of rows at a time, each strip as wide as the
// frame: a turned image's rows then start and end where they do in the whole
// frame, so every pixel comes out as drawing into the frame itself gives.
class DiscAhead
{
public:
    // What the disc is drawn into, fixed for one window size and target.
    struct Layout
    {
        QSize device;       // the frame's size in device pixels
        int format = 0;     // the frame's QImage::Format
        qreal ratio = 1;    // device pixels per window pixel
        QPoint centre;      // the wheel's centre, in window pixels
        QPoint discTopLeft; // where the unturned disc is drawn from, relative to the centre
        RingBand inside;    // every pixel inside the ring's band; nothing stored
        // The background where the disc may let it show, its middle and its
        // rim, stored under backgroundKey. Elsewhere inside the band the disc
        // covers whatever lies under it.
        std::shared_ptr<const RingBand> underMiddle;
        std::shared_ptr<const RingBand> underRim;
        int backgroundKey = 0;
    };

    DiscAhead();
    ~DiscAhead();

    DiscAhead(const DiscAhead &) = delete;
    DiscAhead &operator=(const DiscAhead &) = delete;

    // Forgets what was drawn or is being drawn; what is started from now on
    // is drawn into layout (none: nothing is).
    void reset(std::shared_ptr<const Layout> layout);

    // True when the disc at angle was started and not taken since.
    bool has(qreal angle) const;
    // Starts drawing disc turned by angle, dropping whatever was started before.
    void start(qreal angle, const QImage &disc);
    // Writes the pixels inside the band with the disc at angle into frame,
    // waiting for them if they are still being drawn, and forgets them.
    // False, and nothing written, when the disc at angle was not started or
    // could not be drawn.
    bool apply(qreal angle, QImage &frame);

private:
    // The one way in for tests (tests/support): what a job handed over.
    friend class WheelRendererProbe;

    struct Job
    {
        explicit Job(qreal a) : angle(a) {}

        const qreal angle;
        std::atomic<bool> dropped { false }; // the worker stops at the next strip

        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;        // guarded by mutex
        bool drawn = false;       // guarded by mutex
        std::vector<QRgb> inside; // guarded by mutex
    };

    static bool draw(const Job &job, const Layout &layout, const QImage &disc, std::vector<QRgb> &inside);

    std::shared_ptr<const Layout> m_layout;
    std::shared_ptr<Job> m_job;
    std::vector<QRgb> m_spare; // the last copy written, its memory for the next
    // Last, so that it goes first: its destructor waits for a running job.
    WorkerQueue m_worker;
};
