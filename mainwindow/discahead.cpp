// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/discahead.h"

#include "mainwindow/wheelscene.h"

#include <new>
#include <utility>

DiscAhead::DiscAhead()
    : m_worker(1, WorkerQueue::Priority::Normal)
{
}

DiscAhead::~DiscAhead()
{
    reset(nullptr);
}

void DiscAhead::reset(std::shared_ptr<const Layout> layout)
{
    if (m_job)
        m_job->dropped = true;
    m_job.reset();
    m_spare = std::vector<QRgb>(); // sized for the last layout
    m_layout = std::move(layout);
}

bool DiscAhead::has(qreal angle) const
{
    return m_job && m_job->angle == angle;
}

void DiscAhead::start(qreal angle, const QImage &disc)
{
    if (m_job)
        m_job->dropped = true;
    m_job.reset();
    if (!m_layout || disc.isNull())
        return;
    auto job = std::make_shared<Job>(angle);
    m_job = job;
    // The task keeps its own references: a reset or a new start while it
    // runs only tells it to stop.
    m_worker.post([job, layout = m_layout, disc, inside = std::move(m_spare)]() mutable {
        inside.clear();
        bool drawn = false;
        try {
            drawn = !job->dropped && draw(*job, *layout, disc, inside);
        } catch (const std::bad_alloc &) {
            // No memory for the copy: the step draws the disc itself.
        }
        const std::lock_guard<std::mutex> lock(job->mutex);
        job->done = true;
        job->drawn = drawn;
        job->inside = std::move(inside);
        job->finished.notify_all();
    });
}

bool DiscAhead::apply(qreal angle, QImage &frame)
{
    if (!has(angle))
        return false;
    const std::shared_ptr<Job> job = std::move(m_job);
    std::unique_lock<std::mutex> lock(job->mutex);
    job->finished.wait(lock, [&] { return job->done; });
    const bool written = job->drawn && m_layout->inside.paste(job->inside, frame);
    m_spare = std::move(job->inside);
    return written;
}

// Each strip starts from the background where the disc lets it show, as a
// wheel step does in the frame.
bool DiscAhead::draw(const Job &job, const Layout &layout, const QImage &disc, std::vector<QRgb> &inside)
{
    QImage strip(layout.device.width(), WheelScene::rowsPerStrip, QImage::Format(layout.format));
    if (strip.isNull())
        return false;
    const int top = layout.inside.firstRow();
    const int end = layout.inside.endRow();
    for (int row = top; row < end; row += WheelScene::rowsPerStrip) {
        if (job.dropped)
            return false;
        layout.underMiddle->apply(layout.backgroundKey, strip, row);
        layout.underRim->apply(layout.backgroundKey, strip, row);
        WheelScene::drawTurnedIntoRows(strip, row, layout.ratio, layout.centre, disc, layout.discTopLeft, job.angle);
        layout.inside.copy(strip, row, inside);
    }
    return true;
}
