// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/render/discahead.h"

#include "mainwindow/render/wheelscene.h"

#include <new>
#include <utility>

DiscAhead::DiscAhead(QThreadPool &pool)
    : m_pool(pool)
{
}

DiscAhead::~DiscAhead()
{
    drop();
}

void DiscAhead::reset(std::shared_ptr<const Layout> layout)
{
    drop();
    m_spare = std::vector<QRgb>(); // sized for the last layout
    m_layout = std::move(layout);
}

void DiscAhead::drop()
{
    OffThread::drop(m_job);
    m_drawn.reset();
}

void DiscAhead::finish()
{
    OffThread::finish(m_pool, m_home);
}

void DiscAhead::forget()
{
    drop();
    m_spare = std::vector<QRgb>();
}

namespace {

// A job's copy, and word that the job is there: the job lets go of both as
// it ends, or they go with it should it never run.
struct Held
{
    std::shared_ptr<std::vector<QRgb>> copy;
    std::shared_ptr<std::atomic<bool>> running;
    bool ended = false; // by the job itself; the flag may be another job's since

    void end()
    {
        copy.reset();
        running->store(false);
        ended = true;
    }

    ~Held()
    {
        if (!ended && running)
            end();
    }
};

} // namespace

void DiscAhead::start(qreal angle, const QImage &disc)
{
    drop();
    if (!m_layout || disc.isNull() || m_running->load())
        return;
    m_angle = angle;
    // The work keeps its own references: a reset or a new start while it
    // runs only tells it to stop.
    m_running->store(true);
    auto held = std::make_shared<Held>();
    held->copy = std::make_shared<std::vector<QRgb>>(std::move(m_spare));
    held->running = m_running;
    m_job = OffThread::run(
        m_pool, m_home,
        [layout = m_layout, disc, angle, held](const std::atomic<bool> &dropped) {
            Pixels inside = draw(*layout, disc, angle, held->copy, dropped);
            held->end(); // the copy is the result's now, or it goes
            return inside;
        },
        [this](Pixels inside) { keep(std::move(inside)); });
}

void DiscAhead::keep(Pixels inside)
{
    m_job.reset();
    if (!inside)
        return; // not drawn: the step draws the disc itself
    m_drawn = std::move(inside);
}

void DiscAhead::offer(qreal angle, Pixels inside)
{
    drop();
    if (!m_layout || !inside)
        return;
    m_angle = angle;
    m_drawn = std::move(inside);
}

bool DiscAhead::take(qreal angle, QImage &frame)
{
    if (!ready(angle)) {
        drop();
        return false;
    }
    const Pixels inside = std::move(m_drawn);
    const bool written = m_layout->inside.paste(*inside, frame);
    m_spare = std::move(*inside);
    return written;
}

// Runs on a worker. Each strip starts from the background where the disc
// lets it show, as a wheel step does in the frame.
DiscAhead::Pixels DiscAhead::draw(const Layout &layout, const QImage &disc, qreal angle, Pixels inside,
                                  const std::atomic<bool> &dropped)
{
    try {
        inside->clear();
        QImage strip(layout.device.width(), WheelScene::rowsPerStrip, QImage::Format(layout.format));
        if (strip.isNull())
            return nullptr;
        for (int row = layout.inside.firstRow(); row < layout.inside.endRow(); row += WheelScene::rowsPerStrip) {
            if (dropped)
                return nullptr;
            layout.underMiddle.restore(strip, row);
            layout.underRim.restore(strip, row);
            WheelScene::drawTurnedIntoRows(strip, row, layout.ratio, layout.centre, disc, layout.discTopLeft, angle);
            layout.inside.copy(strip, row, *inside);
        }
        return inside;
    } catch (const std::bad_alloc &) {
        return nullptr; // no memory for the copy: the step draws the disc itself
    }
}
