// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/render/wheelrenderer.h"

#include "mainwindow/wheelmotion.h"
#include "platform/heap.h"

#include <QFont>
#include <QPainter>

#include <cstdint>
#include <limits>

namespace {

constexpr int fullTurn = 360;
// A frame cache built while the disc of the next step is drawn ahead: both
// at once, each on a core of its own where the machine has two.
constexpr int drawingThreads = 2;

QRegion wholeWindow(QSize window)
{
    return QRect(QPoint(0, 0), window);
}

} // namespace

WheelRenderer::WheelRenderer(QObject *parent)
    : QObject(parent), m_ahead(m_drawing)
{
    m_drawing.setMaxThreadCount(drawingThreads);
}

WheelRenderer::~WheelRenderer()
{
    OffThread::drop(m_building);
    m_ahead.drop();
    m_drawing.clear();
    m_drawing.waitForDone();
}

void WheelRenderer::prepare(QSize window, qreal devicePixelRatio, int ringDegreesPerStep)
{
    if (m_cache)
        return;
    FrameCache::Target target; // a window's backing store
    target.format = QImage::Format_RGB32;
    target.ratio = devicePixelRatio;
    // The label size plays no part in what is built.
    const WheelGeometry g = WheelGeometry::compute(window.width(), window.height(), 0);
    buildFor({ g.window, target, ringDegreesPerStep }, g, std::nullopt, WheelScene());
}

void WheelRenderer::finish()
{
    m_pictures.finish();
    OffThread::finish(m_drawing, m_home);
    m_ahead.finish();
}

WheelRenderer::Painted WheelRenderer::paint(QPainter &painter, QSize size, const Counters &c, const PrizeTable &table,
                                            const QFont &labelFont, const WheelScene::Gone &gone)
{
    const WheelGeometry g = WheelGeometry::compute(size.width(), size.height(), table.fontSize);
    Frame frame { g, c, anglesAt(c), table, labelFont, {}, {} };
    Shown &now = frame.shown;
    now.window = g.window;
    now.target = FrameCache::Target::of(painter);
    now.content.discAngle = frame.angles.disc;
    now.content.labelAngle = frame.angles.labels;
    now.content.fontSize = table.fontSize;
    now.content.font = labelFont.key();
    now.content.prizes = table.prizes;
    now.content.gone = gone;
    frame.pictures = fetchPictures(g, table, now.content);
    now.ringAngle = int(frame.angles.ring); // whole degrees, within a turn
    now.path = draw(planFor(frame), painter, frame);
    const Painted painted { now.path, changeFrom(m_shown, now) };
    m_shown = now;
    return painted;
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

// How a frame is drawn, from the frame cache at hand:
//
//   this window's (size, target, ring) --> FrameCache: a blit, or layers where it cannot serve
//   none yet, or the first frame's ------> FrameCache, the cache built here first (or the one prepared)
//   another size's, with a whole wheel --> StandIn, while this size's is built
//   another size's, without -------------> Layers, while this size's is built
//   a target no cache serves ------------> Layers
//
// A cache built comes in through adopt(), whatever the frames meanwhile.
WheelRenderer::Plan WheelRenderer::planFor(const Frame &frame) const
{
    const Shown &now = frame.shown;
    if (now.target.format == QImage::Format_Invalid)
        return { Path::Layers, false, false };
    if (m_cache && m_cache->isFor(now.window, now.target, frame.counters.ringDegreesPerStep))
        return { Path::FrameCache, false, false };
    // The window's first frame, at a size the build prepare() started was
    // not for (a window resized before it shows), has nothing to stand in
    // for it either.
    if (!m_cache || m_shown.window.isEmpty())
        return { Path::FrameCache, true, false };
    const bool standIn = m_cache->canStandIn() && m_cache->reaches(now.ringAngle);
    return { standIn ? Path::StandIn : Path::Layers, false, true };
}

WheelRenderer::Path WheelRenderer::draw(const Plan &plan, QPainter &painter, const Frame &frame)
{
    const Build build { frame.g.window, frame.shown.target, frame.counters.ringDegreesPerStep };
    if (plan.buildFirst)
        buildFirst(build, frame.g);
    switch (plan.path) {
    case Path::FrameCache:
        if (drawFromCache(painter, frame))
            return Path::FrameCache;
        break;
    case Path::StandIn:
        drawStandIn(painter, frame);
        buildFor(build, frame.g, frame.angles.disc, WheelScene());
        return Path::StandIn;
    case Path::Layers:
        break;
    }
    drawLayers(painter, frame);
    // The artwork the layers are drawn from, scaled for this size, serves
    // the build as well, rather than a copy.
    if (plan.buildForSize)
        buildFor(build, frame.g, frame.angles.disc, m_layering->scaled);
    return Path::Layers;
}

bool WheelRenderer::drawFromCache(QPainter &painter, const Frame &frame)
{
    if (!m_cache->serves(frame.g))
        return false;
    const Shown &now = frame.shown;
    if (!m_cache->holds(now.content)) {
        m_cache->drawBase(frame.g, frame.angles, frame.table, frame.labelFont, frame.pictures, now.content, m_ahead);
        if (!m_cache->baseLeavesBandClear())
            return false;
    }
    drawAheadFrom(frame.counters);
    if (!m_cache->showRing(now.ringAngle))
        return false;
    m_cache->blit(painter);
    return true;
}

// The ring keeps turning in the stand-in; the wheel shows as it last stood.
void WheelRenderer::drawStandIn(QPainter &painter, const Frame &frame)
{
    m_cache->showRing(frame.shown.ringAngle);
    m_cache->drawStandIn(painter, frame.g);
}

void WheelRenderer::drawLayers(QPainter &painter, const Frame &frame)
{
    if (!m_layering)
        m_layering.emplace();
    if (m_layering->window != frame.g.window) {
        m_layering->window = frame.g.window;
        m_layering->scaled = WheelScene::scaledFor(frame.g, m_layering->decoded);
    }
    m_layering->scaled.draw(painter, frame.g, frame.angles, frame.table, frame.pictures, frame.shown.content.gone,
                            frame.labelFont);
}

// The window's first frame has nothing to stand in for it, and drawing
// layer by layer until a build came would hold the artwork scaled twice at
// once: it takes the build prepare() started, once that ends, or builds its
// cache here. Either draws no disc ahead: the first frame draws its own.
void WheelRenderer::buildFirst(const Build &build, const WheelGeometry &g)
{
    if (m_building && m_buildingFor == build) {
        OffThread::finish(m_drawing, m_home);
        if (m_cache)
            return;
    }
    OffThread::drop(m_building);
    const std::atomic<bool> kept { false };
    adopt(std::make_shared<FrameCache>(FrameCache::build(g, build.target, build.ringDegreesPerStep, std::nullopt,
                                                         WheelScene(), kept, &m_drawing)));
}

// Starts building the frame cache for a window, unless it is already being
// built; a build for another window is dropped.
void WheelRenderer::buildFor(const Build &build, const WheelGeometry &g, std::optional<qreal> discAngle,
                             WheelScene scaled)
{
    if (m_building && m_buildingFor == build)
        return;
    OffThread::drop(m_building);
    m_buildingFor = build;
    m_building = OffThread::run(
        m_drawing, m_home,
        [g, build, discAngle, scaled = std::move(scaled), pool = &m_drawing](const std::atomic<bool> &dropped) mutable {
            // Moved in, so that what the build lets go of is freed at once.
            return std::make_shared<FrameCache>(FrameCache::build(g, build.target, build.ringDegreesPerStep,
                                                                  discAngle, std::move(scaled), dropped, pool));
        },
        [this](std::shared_ptr<FrameCache> cache) {
            adopt(std::move(cache));
            emit frameCacheReady();
        });
}

// The cache keeps what it draws from: the artwork for drawing layer by
// layer goes with its coming, and so does the cache for the size the window
// left, whose memory goes back to the system.
void WheelRenderer::adopt(std::shared_ptr<FrameCache> cache)
{
    m_building.reset();
    m_ahead.reset(nullptr);
    m_cache = std::move(cache);
    m_layering.reset();
    Heap::giveBackUnused();
    m_ahead.reset(m_cache->discLayout());
    // The first frame takes in the disc drawn with the cache, should the
    // wheel still stand where it did then.
    m_ahead.offer(m_cache->builtDiscAngle(), m_cache->takeBuiltDisc());
}

// A spin turns the wheel one step back at a time, so the next step's disc
// is known; at rest there is none, and the copy's memory goes.
void WheelRenderer::drawAheadFrom(const Counters &c)
{
    if (!c.spinning || c.wheelStep == std::numeric_limits<int>::min()) {
        m_ahead.forget();
        return;
    }
    Counters next = c;
    next.wheelStep -= 1;
    const qreal angle = anglesAt(next).disc;
    if (!m_ahead.has(angle))
        m_ahead.start(angle, m_cache->disc());
}

// A frame drawn another way than the last, or layer by layer with anything
// changed, differs anywhere; otherwise only where its parts moved.
QRegion WheelRenderer::changeFrom(const Shown &last, const Shown &now) const
{
    const bool sameWay = now.window == last.window && now.target == last.target && now.path == last.path;
    const bool sameContent = now.content == last.content;
    const bool sameRing = now.ringAngle == last.ringAngle;
    if (!sameWay || (now.path == Path::Layers && !(sameContent && sameRing)))
        return wholeWindow(now.window);
    if (now.path == Path::StandIn) // the wheel shows as it last stood; only the ring turns
        return sameRing ? QRegion() : areaOf(Step::Ring, now.window);
    if (!sameContent)
        return m_cache->wheelArea();
    return sameRing ? QRegion() : m_cache->ringArea();
}

QRegion WheelRenderer::areaOf(Step step, QSize window) const
{
    if (m_shown.window != window)
        return wholeWindow(window);
    switch (m_shown.path) {
    case Path::FrameCache:
        return step == Step::Ring ? m_cache->ringArea() : m_cache->wheelArea();
    case Path::StandIn: // the wheel shows as it last stood, whatever the step
        return m_cache->standInRingArea(WheelGeometry::compute(window.width(), window.height(), 0));
    case Path::Layers:
        break;
    }
    return wholeWindow(window);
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
