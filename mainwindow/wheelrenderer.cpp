// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/wheelrenderer.h"

#include "mainwindow/wheelmotion.h"

#include <QFont>
#include <QPainter>

#include <cstdint>
#include <limits>

namespace {

constexpr int fullTurn = 360;
// A frame cache built while the disc of the next step is drawn ahead: both
// at once, each on a core of its own where the machine has two.
constexpr int drawingThreads = 2;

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
    if (m_frames)
        return;
    FrameCache::Target target; // a window's backing store
    target.format = QImage::Format_RGB32;
    target.ratio = devicePixelRatio;
    // The label size plays no part in what is built.
    buildFor(WheelGeometry::compute(window.width(), window.height(), 0), target, ringDegreesPerStep, std::nullopt,
             BuiltinImages());
}

void WheelRenderer::finish()
{
    m_pictures.finish();
    OffThread::finish(m_drawing, m_home);
    m_ahead.finish();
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
    now.path = drawFrame(painter, g, c, angles, table, labelFont, pictures, now);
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

// The frame cache where it is built for this window and serves it; else,
// while it is built, the stand-in; else layer by layer. The window's first
// frame has its cache built first.
WheelRenderer::Path WheelRenderer::drawFrame(QPainter &painter, const WheelGeometry &g, const Counters &c,
                                             const WheelScene::Angles &angles, const PrizeTable &table,
                                             const QFont &labelFont, const WheelScene::Pictures &pictures,
                                             const Shown &now)
{
    if (now.target.format != QImage::Format_Invalid) {
        if (m_frames && m_frames->isFor(g.window, now.target, c.ringDegreesPerStep)) {
            if (drawFromCache(painter, g, c, angles, table, labelFont, pictures, now))
                return Path::FrameCache;
        } else if (!m_frames) {
            buildFirst(g, now.target, c.ringDegreesPerStep);
            if (drawFromCache(painter, g, c, angles, table, labelFont, pictures, now))
                return Path::FrameCache;
        } else if (drawStandIn(painter, g, now)) {
            buildFor(g, now.target, c.ringDegreesPerStep, angles.disc, BuiltinImages());
            return Path::StandIn;
        } else {
            // The last frame cache shows no whole wheel (a window too small
            // for one): the artwork the layers are drawn from, scaled for
            // this size, serves the build as well, rather than a copy.
            drawLayers(painter, g, angles, table, labelFont, pictures);
            buildFor(g, now.target, c.ringDegreesPerStep, angles.disc, m_artwork);
            return Path::Layers;
        }
    }
    drawLayers(painter, g, angles, table, labelFont, pictures);
    return Path::Layers;
}

bool WheelRenderer::drawFromCache(QPainter &painter, const WheelGeometry &g, const Counters &c,
                                  const WheelScene::Angles &angles, const PrizeTable &table, const QFont &labelFont,
                                  const WheelScene::Pictures &pictures, const Shown &now)
{
    if (!m_frames->serves(g))
        return false;
    if (!m_frames->holds(now.content)) {
        m_frames->drawBase(g, angles, table, labelFont, pictures, now.content, m_ahead);
        if (!m_frames->baseLeavesBandClear())
            return false;
    }
    drawAheadFrom(c);
    if (!m_frames->showRing(now.ringAngle))
        return false;
    m_frames->blit(painter);
    return true;
}

// Only from a frame that shows a whole wheel. The ring keeps turning in it;
// the wheel shows as it last stood.
bool WheelRenderer::drawStandIn(QPainter &painter, const WheelGeometry &g, const Shown &now)
{
    if (!m_frames || !m_frames->canStandIn() || !m_frames->showRing(now.ringAngle))
        return false;
    m_frames->drawStandIn(painter, g);
    return true;
}

// The window's first frame has nothing to stand in for it, and drawing
// layer by layer until a build came would hold the artwork scaled twice at
// once: it takes the build prepare() started, once that ends, or builds its
// cache here. Either draws no disc ahead: the first frame draws its own.
void WheelRenderer::buildFirst(const WheelGeometry &g, const FrameCache::Target &target, int ringDegreesPerStep)
{
    if (isBuildingFor(g.window, target, ringDegreesPerStep)) {
        OffThread::finish(m_drawing, m_home);
        if (m_frames)
            return;
    }
    OffThread::drop(m_building);
    const std::atomic<bool> kept { false };
    adopt(std::make_shared<FrameCache>(
        FrameCache::build(g, target, ringDegreesPerStep, std::nullopt, BuiltinImages(), kept, &m_drawing)));
}

// Starts building the frame cache for a window, unless it is already being
// built; a build for another window is dropped.
void WheelRenderer::buildFor(const WheelGeometry &g, const FrameCache::Target &target, int ringDegreesPerStep,
                             std::optional<qreal> discAngle, const BuiltinImages &artwork)
{
    if (isBuildingFor(g.window, target, ringDegreesPerStep))
        return;
    OffThread::drop(m_building);
    m_buildingFor = { g.window, target, ringDegreesPerStep };
    m_building = OffThread::run(
        m_drawing, m_home,
        [g, target, ringDegreesPerStep, discAngle, artwork, pool = &m_drawing](const std::atomic<bool> &dropped) mutable {
            // Moved in, so that what the build lets go of is freed at once.
            return std::make_shared<FrameCache>(
                FrameCache::build(g, target, ringDegreesPerStep, discAngle, std::move(artwork), dropped, pool));
        },
        [this](std::shared_ptr<FrameCache> cache) {
            adopt(std::move(cache));
            emit frameCacheReady();
        });
}

bool WheelRenderer::isBuildingFor(QSize window, const FrameCache::Target &target, int ringDegreesPerStep) const
{
    return m_building && m_buildingFor.window == window && m_buildingFor.target == target
        && m_buildingFor.ringDegreesPerStep == ringDegreesPerStep;
}

// The artwork scaled for drawing layer by layer goes with the frame cache's
// coming: the cache keeps what it draws from.
void WheelRenderer::adopt(std::shared_ptr<FrameCache> cache)
{
    m_building.reset();
    m_ahead.reset(nullptr);
    m_frames = std::move(cache);
    m_ahead.reset(m_frames->discLayout());
    // The first frame takes in the disc drawn with the cache, should the
    // wheel still stand where it did then.
    m_ahead.offer(m_frames->builtDiscAngle(), m_frames->takeBuiltDisc());
    for (int image = 0; image < BuiltinImages::imageCount; ++image)
        m_artwork.release(BuiltinImages::Image(image));
    m_artwork.forgetDecoded(BuiltinImages::Ring);
    m_artwork.forgetDecoded(BuiltinImages::Disc);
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
        m_ahead.start(angle, m_frames->disc());
}

void WheelRenderer::drawLayers(QPainter &painter, const WheelGeometry &g, const WheelScene::Angles &angles,
                               const PrizeTable &table, const QFont &labelFont, const WheelScene::Pictures &pictures)
{
    WheelScene::scaledFor(g, m_artwork, pictures).draw(painter, g, angles, table, labelFont);
}

void WheelRenderer::noteShown(const Shown &now)
{
    const bool sameWay = now.window == m_shown.window && now.target == m_shown.target && now.path == m_shown.path;
    const bool sameContent = now.content == m_shown.content;
    const bool sameRing = now.ringAngle == m_shown.ringAngle;
    if (!sameWay || (now.path == Path::Layers && !(sameContent && sameRing)))
        m_lastChange = QRect(QPoint(0, 0), now.window);
    else if (now.path == Path::StandIn) // the wheel shows as it last stood; only the ring turns
        m_lastChange = sameRing ? QRegion() : ringStepArea(now.window);
    else if (!sameContent)
        m_lastChange = m_frames->wheelArea();
    else if (!sameRing)
        m_lastChange = m_frames->ringArea();
    else
        m_lastChange = QRegion();
    m_shown = now;
}

QRegion WheelRenderer::ringStepArea(QSize window) const
{
    if (m_shown.window != window)
        return QRect(QPoint(0, 0), window);
    if (m_shown.path == Path::FrameCache)
        return m_frames->ringArea();
    if (m_shown.path == Path::StandIn)
        return m_frames->standInRingArea(WheelGeometry::compute(window.width(), window.height(), 0));
    return QRect(QPoint(0, 0), window);
}

QRegion WheelRenderer::wheelStepArea(QSize window) const
{
    if (m_shown.path == Path::FrameCache && m_shown.window == window)
        return m_frames->wheelArea();
    return ringStepArea(window);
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
