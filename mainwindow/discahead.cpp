#include "mainwindow/discahead.h"

#include <QPainter>
#include <QTransform>

#include <utility>

namespace {

// Rows drawn at a time: a strip of a 3840-pixel frame is a quarter of a
// MiB, which stays in the cache while the disc is drawn into it.
constexpr int stripRows = 16;

} // namespace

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
        const bool drawn = !job->dropped && draw(*job, *layout, disc, inside);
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
// wheel step does in the frame. The painter's transform is the one the frame
// is drawn with (about the centre, turned, then scaled to device pixels),
// moved up by the strip's first row.
bool DiscAhead::draw(const Job &job, const Layout &layout, const QImage &disc, std::vector<QRgb> &inside)
{
    QImage strip(layout.device.width(), stripRows, QImage::Format(layout.format));
    if (strip.isNull())
        return false;
    QTransform turned;
    turned.translate(layout.centre.x(), layout.centre.y());
    turned.rotate(job.angle);
    if (layout.ratio != 1)
        turned *= QTransform::fromScale(layout.ratio, layout.ratio);

    const int top = layout.inside.firstRow();
    const int end = layout.inside.endRow();
    for (int row = top; row < end; row += stripRows) {
        if (job.dropped)
            return false;
        layout.underMiddle->apply(layout.backgroundKey, strip, row);
        layout.underRim->apply(layout.backgroundKey, strip, row);
        {
            QPainter p(&strip);
            p.setWorldTransform(turned * QTransform::fromTranslate(0, -row));
            p.drawImage(layout.discTopLeft, disc);
        }
        layout.inside.copy(strip, row, inside);
    }
    return true;
}
