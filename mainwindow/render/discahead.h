// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow/render/annulus.h"
#include "mainwindow/render/keptpixels.h"
#include "work/offthread.h"

#include <QImage>
#include <QPoint>
#include <QRgb>
#include <QSize>
#include <QtGlobal>

#include <atomic>
#include <memory>
#include <vector>

class QThreadPool;

// Draws the wheel's disc at the angle the next wheel step will show, over the
// background, on a worker while the window still shows the current step, and
// keeps a copy of the pixels inside the ring's band for that step to write
// into the frame. Turning the disc is most of a wheel step's cost on a large
// screen, and during a spin the next angle is always known. A step that
// comes before its disc is drawn draws the disc itself.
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
        Annulus inside;     // every pixel inside the ring's band
        // The background where the disc may let it show, in its middle and
        // at its rim. Elsewhere inside the band the disc covers whatever lies
        // under it.
        KeptPixels underMiddle;
        KeptPixels underRim;
    };

    // Draws on pool, whose owner waits for it before this goes.
    explicit DiscAhead(QThreadPool &pool);
    ~DiscAhead();

    // Forgets what was drawn or is being drawn; what is started from now on
    // is drawn into layout (none: nothing is).
    void reset(std::shared_ptr<const Layout> layout);

    // True when the disc at angle was started and not taken since.
    bool has(qreal angle) const { return (m_job || m_drawn) && m_angle == angle; }
    // True when the disc at angle is drawn and waits for its step.
    bool ready(qreal angle) const { return m_drawn && m_angle == angle; }
    // Starts drawing disc turned by angle, dropping whatever was started
    // before. Not while a dropped job still draws: its copy and a new one
    // would be held at once (10.5 MiB each at 3840 x 2160), and the step
    // draws its disc itself meanwhile.
    void start(qreal angle, const QImage &disc);
    // Writes the pixels inside the band with the disc at angle into frame,
    // if they are drawn, and forgets them. False, and nothing written, when
    // the disc at angle was not started, is still being drawn (it is
    // dropped) or could not be drawn.
    bool take(qreal angle, QImage &frame);
    // Forgets what was started, drawn or not.
    void drop();
    // Waits for the disc being drawn, if any, and takes it in.
    void finish();
    // Forgets that too, and lets go of the copy's memory kept for the next
    // one: for a wheel at rest.
    void forget();

    // The pixels inside the band with disc turned by angle over the
    // background, drawn into inside (its memory reused); null when dropped
    // was set meanwhile or there was no memory for them. Any thread.
    static std::shared_ptr<std::vector<QRgb>> draw(const Layout &layout, const QImage &disc, qreal angle,
                                                   std::shared_ptr<std::vector<QRgb>> inside,
                                                   const std::atomic<bool> &dropped);
    // Takes pixels drawn for angle elsewhere, as if drawn here; the next
    // take() for that angle writes them.
    void offer(qreal angle, std::shared_ptr<std::vector<QRgb>> inside);

private:
    using Pixels = std::shared_ptr<std::vector<QRgb>>;

    void keep(Pixels inside);

    QThreadPool &m_pool;
    OffThread::Home m_home;
    std::shared_ptr<const Layout> m_layout;
    qreal m_angle = 0;
    OffThread::Flag m_job; // drawing
    // Set while a job runs, dropped or not: a dropped job holds its copy
    // until it stops.
    std::shared_ptr<std::atomic<bool>> m_running = std::make_shared<std::atomic<bool>>(false);
    Pixels m_drawn;        // drawn, waiting for its step
    std::vector<QRgb> m_spare; // the last copy written, its memory for the next
};
