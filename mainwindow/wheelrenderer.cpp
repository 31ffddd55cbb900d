// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/wheelrenderer.h"

#include "mainwindow/wheelmotion.h"

#include <QFont>
#include <QPainter>

#include <cstdint>
#include <limits>

namespace {

constexpr int fullTurn = 360;

} // namespace

WheelRenderer::WheelRenderer(QObject *parent)
    : QObject(parent), m_ahead(m_drawing)
{
    // One worker: the disc of the next step is all it draws, and it draws
    // at the window's own priority, as a coming frame waits for it.
    m_drawing.setMaxThreadCount(1);
}

WheelRenderer::~WheelRenderer()
{
    m_ahead.drop();
    m_drawing.clear();
    m_drawing.waitForDone();
}

WheelRenderer::Path WheelRenderer::paint(QPainter &painter, QSize size, const Counters &c, const PrizeTable &table,
                                         const QFont &labelFont)
{
    const WheelGeometry g = WheelGeometry::compute(size.width(), size.height(), table.fontSize);
    const WheelScene::Angles angles = anglesAt(c);
    Shown now;
    now.window = g.window;
    now.target = FrameCache::Target::of(painter);
    now.content.discAngle = angles.disc;
    now.content.labelAngle = angles.labels;
    now.content.fontSize = table.fontSize;
    now.content.font = labelFont.key();
    now.content.prizes = table.prizes;
    const WheelScene::Pictures pictures = fetchPictures(g, table, now.content);
    now.ringAngle = int(angles.ring); // whole degrees, within a turn
    now.path = drawFromCache(painter, g, c, angles, table, labelFont, pictures, now) ? Path::FrameCache
                                                                                    : Path::Layers;
    if (now.path == Path::Layers)
        drawLayers(painter, g, angles, table, labelFont, pictures);
    noteShown(now);
    return now.path;
}

WheelScene::Pictures WheelRenderer::fetchPictures(const WheelGeometry &g, const PrizeTable &table,
                                                  FrameCache::Content &content)
{
    WheelScene::Pictures pictures;
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        const PictureCache::Picture p = m_pictures.picture(table.prizes[k].picture, g.picture.width());
        // A prize given a new picture keeps showing its old one until the
        // new one is in, rather than nothing in between.
        const bool keepOld = p.pending && m_lastPictures[k].width() == g.picture.width();
        pictures[k] = keepOld ? m_lastPictures[k] : p.image;
        m_lastPictures[k] = pictures[k];
        content.pictures[k] = pictures[k].cacheKey();
    }
    m_pictures.endFrame();
    return pictures;
}

bool WheelRenderer::drawFromCache(QPainter &painter, const WheelGeometry &g, const Counters &c,
                                  const WheelScene::Angles &angles, const PrizeTable &table, const QFont &labelFont,
                                  const WheelScene::Pictures &pictures, const Shown &now)
{
    if (now.target.format == QImage::Format_Invalid)
        return false;
    if (!m_frames.isFor(g.window, now.target, c.ringDegreesPerStep)) {
        m_ahead.reset(nullptr);
        m_frames.prepare(g, now.target, c.ringDegreesPerStep, m_artwork);
        m_ahead.reset(m_frames.discLayout());
    }
    if (!m_frames.serves(g))
        return false;
    if (!m_frames.holds(now.content)) {
        m_frames.drawBase(g, angles, table, labelFont, pictures, now.content, m_artwork, m_ahead);
        drawAheadFrom(g, c);
    }
    if (!m_frames.baseLeavesBandClear())
        return false;
    m_frames.showRing(g, now.ringAngle, m_artwork);
    m_frames.blit(painter);
    return true;
}

// A spin turns the wheel one step back at a time, so the next step's disc
// is known. Not while the ring's first turn is stored: the scaled ring and
// disc are not kept side by side.
void WheelRenderer::drawAheadFrom(const WheelGeometry &g, const Counters &c)
{
    if (!m_frames.baseLeavesBandClear() || m_frames.storingRing() || c.wheelStep == std::numeric_limits<int>::min())
        return;
    Counters next = c;
    next.wheelStep -= 1;
    const qreal angle = anglesAt(next).disc;
    if (!m_ahead.has(angle))
        m_ahead.start(angle, m_artwork.scaled(BuiltinImages::Disc, g.disc.size()));
}

void WheelRenderer::drawLayers(QPainter &painter, const WheelGeometry &g, const WheelScene::Angles &angles,
                               const PrizeTable &table, const QFont &labelFont, const WheelScene::Pictures &pictures)
{
    WheelScene::scaledFor(g, m_artwork, pictures).draw(painter, g, angles, table, labelFont);
}

void WheelRenderer::noteShown(const Shown &now)
{
    const bool sameFrame = now.content == m_shown.content && now.ringAngle == m_shown.ringAngle;
    if (now.window != m_shown.window || now.target != m_shown.target || now.path != m_shown.path
        || (now.path == Path::Layers && !sameFrame))
        m_lastChange = QRect(QPoint(0, 0), now.window);
    else if (!(now.content == m_shown.content))
        m_lastChange = m_frames.wheelArea();
    else if (now.ringAngle != m_shown.ringAngle)
        m_lastChange = m_frames.ringArea();
    else
        m_lastChange = QRegion();
    m_shown = now;
}

QRegion WheelRenderer::ringStepArea(QSize window) const
{
    if (m_shown.path == Path::FrameCache && m_shown.window == window)
        return m_frames.ringArea();
    return QRect(QPoint(0, 0), window);
}

QRegion WheelRenderer::wheelStepArea(QSize window) const
{
    if (m_shown.path == Path::FrameCache && m_shown.window == window)
        return m_frames.wheelArea();
    return QRect(QPoint(0, 0), window);
}

WheelScene::Angles WheelRenderer::anglesAt(const Counters &c)
{
    WheelScene::Angles a;
    a.ring = WheelMotion::ringAngle(c.ringStep, c.ringDegreesPerStep);
    const std::int64_t wheel = std::int64_t(c.wheelStep) * c.wheelDegreesPerStep;
    const bool fits = wheel >= std::numeric_limits<int>::min() && wheel <= std::numeric_limits<int>::max();
    a.disc = fits ? qreal(wheel) : qreal(wheel % fullTurn);
    a.labels = qreal(wheel % fullTurn);
    return a;
}
