// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/wheelrenderer.h"

#include "mainwindow/wheelmotion.h"

#include <QFont>
#include <QPaintDevice>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <numeric>

namespace {

constexpr int fullTurn = 360;
// Key of the band holding the background alone.
constexpr int backgroundBand = -1;
// A nearest-pixel sample lands within half a pixel diagonal of its target;
// this keeps the band a safe distance beyond that, in the scaled artwork's
// pixels.
constexpr double bandMargin = 1.5;
// Below this wheel size the band path saves little and its margins are
// a large part of the gap between the disc and the ring.
constexpr double minFastWheelSize = 200;
// Rows of device pixels the band's screen area is made of at a time: few
// enough rectangles for a cheap screen update, close enough to the band.
constexpr int bandAreaRows = 16;

// The frame's format: the target's own where it is a 32-bit image (a
// widget's backing store is one of these too), so blits are plain copies.
// Invalid where a blit would not give the target's own pixels.
int frameFormat(const QPainter &painter)
{
    const QPaintDevice *device = painter.device();
    if (!device || !(device->devicePixelRatioF() > 0))
        return QImage::Format_Invalid;
    if (device->devType() == QInternal::Image) {
        const QImage::Format format = static_cast<const QImage *>(device)->format();
        if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied)
            return format;
        return QImage::Format_Invalid;
    }
    return QImage::Format_RGB32;
}

// The window pixels a rectangle of device pixels touches.
QRect windowPixels(const QRect &device, qreal ratio, QSize window)
{
    const QRectF r(device.x() / ratio, device.y() / ratio, device.width() / ratio, device.height() / ratio);
    return r.toAlignedRect() & QRect(QPoint(0, 0), window);
}

} // namespace

bool WheelRenderer::BaseKey::operator==(const BaseKey &o) const
{
    return discAngle == o.discAngle && labelAngle == o.labelAngle && sameBesidesAngles(o);
}

bool WheelRenderer::BaseKey::sameBesidesAngles(const BaseKey &o) const
{
    if (fontSize != o.fontSize || font != o.font || pictures != o.pictures)
        return false;
    for (int k = 0; k < PrizeTable::prizeCount; ++k)
        if (prizes[k].name != o.prizes[k].name || prizes[k].picture != o.prizes[k].picture)
            return false;
    return true;
}

void WheelRenderer::paint(QPainter &painter, QSize size, const Counters &c, const PrizeTable &table,
                          const QFont &labelFont)
{
    drawFrame(painter, size, c, table, labelFont);
}

WheelRenderer::Path WheelRenderer::drawFrame(QPainter &painter, QSize size, const Counters &c,
                                             const PrizeTable &table, const QFont &labelFont)
{
    const WheelGeometry g = WheelGeometry::compute(size.width(), size.height(), table.fontSize);
    BaseKey key;
    const WheelScene::Pictures pictures = fetchPictures(g, table, key.pictures);
    m_pictures.endFrame();
    const WheelScene::Angles angles = anglesAt(c);
    key.discAngle = angles.disc;
    key.labelAngle = angles.labels;
    key.fontSize = table.fontSize;
    key.font = labelFont.key();
    key.prizes = table.prizes;
    Target target;
    target.format = frameFormat(painter);
    target.ratio = target.format == QImage::Format_Invalid ? 1 : painter.device()->devicePixelRatioF();

    Shown now;
    now.window = g.window;
    now.target = target;
    now.key = key;
    now.ringAngle = int(angles.ring); // whole degrees, within a turn
    if (paintFast(painter, g, target, c, angles, table, labelFont, pictures, key)) {
        now.path = Path::Fast;
    } else {
        cachedScene(g, pictures).draw(painter, g, angles, table, labelFont);
        now.path = Path::Cached;
    }
    noteShown(now);
    return now.path;
}

void WheelRenderer::noteShown(const Shown &now)
{
    const bool sameFrame = now.key == m_shown.key && now.ringAngle == m_shown.ringAngle;
    if (now.window != m_shown.window || now.target != m_shown.target || now.path != m_shown.path
        || (now.path == Path::Cached && !sameFrame))
        m_lastChange = QRect(QPoint(0, 0), now.window);
    else if (!(now.key == m_shown.key))
        m_lastChange = m_fast.wheelArea;
    else if (now.ringAngle != m_shown.ringAngle)
        m_lastChange = m_fast.ringArea;
    else
        m_lastChange = QRegion();
    m_shown = now;
}

QRegion WheelRenderer::ringStepArea(QSize window) const
{
    if (m_shown.path == Path::Fast && m_shown.window == window)
        return m_fast.ringArea;
    return QRect(QPoint(0, 0), window);
}

QRegion WheelRenderer::wheelStepArea(QSize window) const
{
    if (m_shown.path == Path::Fast && m_shown.window == window)
        return m_fast.wheelArea;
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

// A spin turns the wheel one step back at a time.
bool WheelRenderer::nextDiscAngle(const Counters &c, qreal &angle)
{
    if (c.wheelStep == std::numeric_limits<int>::min())
        return false;
    Counters next = c;
    next.wheelStep -= 1;
    angle = anglesAt(next).disc;
    return true;
}

WheelScene WheelRenderer::cachedScene(const WheelGeometry &g, const WheelScene::Pictures &pictures)
{
    WheelScene s;
    s.background = m_builtins.scaled(BuiltinImages::Background, g.window);
    s.ring = m_builtins.scaled(BuiltinImages::Ring, g.ring.size());
    s.disc = m_builtins.scaled(BuiltinImages::Disc, g.disc.size());
    s.badge = m_builtins.scaled(BuiltinImages::Badge, g.badge.size());
    s.pointer = m_builtins.scaled(BuiltinImages::Pointer, g.pointer.size());
    s.pictures = pictures;
    return s;
}

WheelScene::Pictures WheelRenderer::fetchPictures(
    const WheelGeometry &g, const PrizeTable &table,
    std::array<qint64, PrizeTable::prizeCount> &keys)
{
    WheelScene::Pictures pictures;
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        const PictureCache::Picture p = m_pictures.fetch(table.prizes[k].picture, g.picture.width());
        // A prize given a new picture keeps showing its old one until the
        // new one is in, rather than nothing in between.
        const bool keepOld = p.pending && m_lastPictures[k].width() == g.picture.width();
        pictures[k] = keepOld ? m_lastPictures[k] : p.image;
        m_lastPictures[k] = pictures[k];
        keys[k] = pictures[k].cacheKey();
    }
    return pictures;
}

bool WheelRenderer::paintFast(QPainter &painter, const WheelGeometry &g, const Target &target,
                              const Counters &counters, const WheelScene::Angles &angles, const PrizeTable &table,
                              const QFont &labelFont, const WheelScene::Pictures &pictures, const BaseKey &key)
{
    if (target.format == QImage::Format_Invalid)
        return false;
    if (g.window != m_fast.window || target != m_fast.target
        || counters.ringDegreesPerStep != m_fast.ringDegreesPerStep)
        prepareFast(g, target, counters.ringDegreesPerStep);
    if (!m_fast.usable || !g.innerPartsClearOf(m_fast.bandInner))
        return false;

    if (!m_fast.baseValid || !(key == m_fast.key)) {
        const bool partsChanged = !m_fast.baseValid || !key.sameBesidesAngles(m_fast.key);
        m_fast.key = key;
        rebuildBase(g, angles, table, labelFont, pictures, partsChanged);
        // Not while the first turn of the ring is stored: the scaled ring
        // and disc are not kept side by side.
        qreal next = 0;
        if (m_fast.baseClean && !ringImageNeeded() && nextDiscAngle(counters, next) && !m_ahead.has(next))
            m_ahead.start(next, m_builtins.scaled(BuiltinImages::Disc, g.disc.size()));
    }
    if (!m_fast.baseClean)
        return false;

    const int ring = int(angles.ring); // whole degrees, within a turn
    if (m_fast.angleInFrame != ring) {
        if (m_fast.band.has(ring))
            m_fast.band.apply(ring, m_fast.frame);
        else
            finishRingAngle(g, ring);
        m_fast.angleInFrame = ring;
    }
    // The frame holds the target's device pixels: undo the target's scale
    // so that it lands on them one to one.
    painter.save();
    painter.resetTransform();
    if (target.ratio != 1)
        painter.setWorldTransform(QTransform::fromScale(1 / target.ratio, 1 / target.ratio));
    painter.drawImage(0, 0, m_fast.frame);
    painter.restore();
    return true;
}

QImage WheelRenderer::frameAsTarget()
{
    QImage &frame = m_fast.frame;
    QImage view(frame.bits(), frame.width(), frame.height(), frame.bytesPerLine(), frame.format());
    view.setDevicePixelRatio(m_fast.target.ratio);
    return view;
}

// Works out, once per window size and target, where the ring can reach, and
// draws the background. The extents are measured on the scaled artwork, so
// the band is right for any artwork; the band path is used only when the
// disc stays clear of it.
void WheelRenderer::prepareFast(const WheelGeometry &g, const Target &target, int ringDegreesPerStep)
{
    m_ahead.reset(nullptr);
    m_fast = FastState(); // frees the last size's frame and bands first
    m_fast.window = g.window;
    m_fast.target = target;
    m_fast.ringDegreesPerStep = ringDegreesPerStep;
    if (g.wheelSize < minFastWheelSize || !BuiltinImages::isOpaque(BuiltinImages::Background))
        return;

    const QImage &disc = m_builtins.scaled(BuiltinImages::Disc, g.disc.size());
    const auto discReach = RingBand::contentRadii(disc, g.disc.topLeft());
    const auto discHides = RingBand::opaqueRadii(disc, g.disc.topLeft());
    m_builtins.release(BuiltinImages::Disc); // see rebuildBase()
    const auto ringReach =
        RingBand::contentRadii(m_builtins.scaled(BuiltinImages::Ring, g.ring.size()), g.ring.topLeft());
    // The scaled ring is kept until every band is stored, and made again
    // only for a new size.
    BuiltinImages::forgetDecoded(BuiltinImages::Ring);
    if (ringReach.first < 0)
        return;
    // In device pixels: an artwork pixel covers ratio of them.
    const qreal ratio = target.ratio;
    const double margin = bandMargin * ratio;
    const double inner = ringReach.first * ratio - margin;
    const double outer = ringReach.second * ratio + margin;
    if (discReach.second * ratio + margin >= inner)
        return;
    const QSize device = g.window * ratio;
    const QPointF centre = QPointF(g.centre) * ratio;
    m_fast.band.reset(device, centre, inner, outer);
    m_fast.bandInner = inner / ratio;
    // Between these the disc draws opaque pixels over whatever lies there.
    // Up to the band, as the band keeps its own background.
    const double bandHole = inner - 1e-9; // as the band's own hole
    const double hiddenFrom = discHides.first * ratio + margin;
    const double hiddenTo = discHides.second * ratio - margin;
    auto underMiddle = std::make_shared<RingBand>();
    auto underRim = std::make_shared<RingBand>();
    if (hiddenFrom < hiddenTo) {
        underMiddle->reset(device, centre, 0, hiddenFrom);
        underRim->reset(device, centre, hiddenTo, bandHole);
    } else {
        underMiddle->reset(device, centre, 0, bandHole);
        underRim->reset(device, centre, bandHole + 1, bandHole); // nothing
    }
    m_fast.frame = QImage(device, QImage::Format(target.format));
    if (m_fast.frame.isNull())
        return; // out of memory for a frame this large: draw layer by layer

    // Outside the wheel and the band the frame keeps its background for good;
    // inside, each wheel step starts again from the background kept here.
    {
        QImage view = frameAsTarget();
        QPainter p(&view);
        WheelScene::drawBackground(p, g, m_builtins.scaled(BuiltinImages::Background, g.window));
    }
    m_builtins.release(BuiltinImages::Background);
    underMiddle->store(backgroundBand, m_fast.frame);
    underRim->store(backgroundBand, m_fast.frame);
    underMiddle->doneStoring();
    underRim->doneStoring();
    m_fast.underMiddle = underMiddle;
    m_fast.underRim = underRim;
    m_fast.band.store(backgroundBand, m_fast.frame);
    m_fast.angleInFrame = backgroundBand;
    // Every angle a step reaches is a multiple of the step's greatest common
    // divisor with a full turn.
    m_fast.anglesReachable = fullTurn / std::gcd(std::abs(ringDegreesPerStep % fullTurn), fullTurn);

    for (const QRect &r : m_fast.band.cover(bandAreaRows))
        m_fast.ringArea += windowPixels(r, ratio, g.window);
    RingBand wheel;
    wheel.reset(device, centre, 0, outer);
    for (const QRect &r : wheel.cover(bandAreaRows))
        m_fast.wheelArea += windowPixels(r, ratio, g.window);
    m_fast.usable = true;

    auto ahead = std::make_shared<DiscAhead::Layout>();
    ahead->device = device;
    ahead->format = target.format;
    ahead->ratio = ratio;
    ahead->centre = g.centre;
    ahead->discTopLeft = g.disc.topLeft();
    ahead->inside.reset(device, centre, 0, bandHole);
    ahead->underMiddle = m_fast.underMiddle;
    ahead->underRim = m_fast.underRim;
    ahead->backgroundKey = backgroundBand;
    m_ahead.reset(std::move(ahead));
}

// The scaled ring and disc are the two largest images; the ring's is let go
// once every angle a step reaches has its band, and until then the disc's is
// not kept beside it.
bool WheelRenderer::ringImageNeeded() const
{
    return m_fast.band.storedCount() < m_fast.anglesReachable + 1; // and the background's
}

// Draws the frame without the ring, in the order of the full scene, over the
// background kept under the wheel where the disc does not cover it anyway.
// Outside the band the ring draws nothing, so the frame there is final;
// inside the parts must leave the band as it was, or the band path is not
// exact. Their reach does not depend on their angles: a base that left the
// band alone at one angle does at every other.
void WheelRenderer::rebuildBase(const WheelGeometry &g, const WheelScene::Angles &angles, const PrizeTable &table,
                                const QFont &labelFont, const WheelScene::Pictures &pictures, bool partsChanged)
{
    if (!m_fast.baseClean)
        m_fast.band.apply(m_fast.angleInFrame, m_fast.frame); // what the last base drew there goes
    const bool ahead = m_ahead.apply(angles.disc, m_fast.frame);
    if (!ahead) {
        m_fast.underMiddle->apply(backgroundBand, m_fast.frame);
        m_fast.underRim->apply(backgroundBand, m_fast.frame);
    }
    {
        QImage view = frameAsTarget();
        QPainter p(&view);
        if (!ahead)
            WheelScene::drawDisc(p, g, m_builtins.scaled(BuiltinImages::Disc, g.disc.size()), angles.disc);
        WheelScene::drawBadgeAndPointer(p, g, m_builtins.scaled(BuiltinImages::Badge, g.badge.size()),
                                        m_builtins.scaled(BuiltinImages::Pointer, g.pointer.size()));
        WheelScene::drawLabels(p, g, angles.labels, table, pictures, labelFont);
    }
    if (ringImageNeeded())
        m_builtins.release(BuiltinImages::Disc);
    else
        BuiltinImages::forgetDecoded(BuiltinImages::Disc); // its scaled copy is kept from now on
    m_fast.baseValid = true;
    if (partsChanged || !m_fast.baseClean)
        m_fast.baseClean = m_fast.band.matches(m_fast.angleInFrame, m_fast.frame);
}

// Finishes the band for a new ring angle in the frame itself: with the band
// reset to plain background, drawing the ring over the whole frame changes
// only the band, and samples exactly as in the full scene, since the frame
// has the target's size and scale.
void WheelRenderer::finishRingAngle(const WheelGeometry &g, int angle)
{
    m_fast.band.apply(backgroundBand, m_fast.frame);
    {
        QImage view = frameAsTarget();
        QPainter p(&view);
        WheelScene::drawRing(p, g, m_builtins.scaled(BuiltinImages::Ring, g.ring.size()), angle);
    }
    m_fast.band.store(angle, m_fast.frame);
    if (!ringImageNeeded()) { // scaled again only for an angle no step reaches
        m_builtins.release(BuiltinImages::Ring);
        m_fast.band.doneStoring();
    }
}
