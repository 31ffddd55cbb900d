#include "mainwindow/wheelrenderer.h"

#include "mainwindow/wheelmotion.h"

#include <QFont>
#include <QPaintDevice>
#include <QPainter>

#include <cstdint>
#include <limits>

namespace {

constexpr int fullTurn = 360;
// Key of the band holding the background alone.
constexpr int backgroundBand = -1;
// A nearest-pixel sample lands within half a pixel diagonal of its target;
// this keeps the band a safe distance beyond that.
constexpr double bandMargin = 1.5;
// Below this wheel size the band path saves little and its margins are
// a large part of the gap between the disc and the ring.
constexpr double minFastWheelSize = 200;

// The frame's format: the target's own where it is a 32-bit image (a
// widget's backing store is one of these too), so blits are plain copies.
// Invalid where a blit of a frame of the window's size would not give the
// target's own pixels: other image formats and scaled (high-DPI) targets.
int frameFormat(const QPainter &painter)
{
    const QPaintDevice *device = painter.device();
    if (!device || device->devicePixelRatioF() != 1)
        return QImage::Format_Invalid;
    if (device->devType() == QInternal::Image) {
        const QImage::Format format = static_cast<const QImage *>(device)->format();
        if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied)
            return format;
        return QImage::Format_Invalid;
    }
    return QImage::Format_RGB32;
}

} // namespace

bool WheelRenderer::BaseKey::operator==(const BaseKey &o) const
{
    if (discAngle != o.discAngle || labelAngle != o.labelAngle || fontSize != o.fontSize || font != o.font
        || pictures != o.pictures)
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
    if (paintFast(painter, g, angles, table, labelFont, pictures, key))
        return Path::Fast;
    cachedScene(g, pictures).draw(painter, g, angles, table, labelFont);
    return Path::Cached;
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

bool WheelRenderer::paintFast(QPainter &painter, const WheelGeometry &g, const WheelScene::Angles &angles,
                              const PrizeTable &table, const QFont &labelFont, const WheelScene::Pictures &pictures,
                              const BaseKey &key)
{
    const int format = frameFormat(painter);
    if (format == QImage::Format_Invalid)
        return false;
    if (g.window != m_fast.window || format != m_fast.format)
        prepareFast(g, format);
    if (!m_fast.usable || !g.innerPartsClearOf(m_fast.bandInner))
        return false;

    if (!m_fast.baseValid || !(key == m_fast.key)) {
        m_fast.key = key;
        rebuildBase(g, angles, table, labelFont, pictures);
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
    painter.save();
    painter.resetTransform();
    painter.drawImage(0, 0, m_fast.frame);
    painter.restore();
    return true;
}

// Works out, once per window size, where the ring can reach. The extents are
// measured on the scaled artwork, so the band is right for any artwork; the
// band path is used only when the disc stays clear of it.
void WheelRenderer::prepareFast(const WheelGeometry &g, int format)
{
    m_fast = FastState();
    m_fast.window = g.window;
    m_fast.format = format;
    if (g.wheelSize < minFastWheelSize || !BuiltinImages::isOpaque(BuiltinImages::Background))
        return;

    const QImage &ring = m_builtins.scaled(BuiltinImages::Ring, g.ring.size());
    const QImage &disc = m_builtins.scaled(BuiltinImages::Disc, g.disc.size());
    const auto ringReach = RingBand::contentRadii(ring, g.ring.topLeft());
    const auto discReach = RingBand::contentRadii(disc, g.disc.topLeft());
    if (ringReach.first < 0)
        return;
    const double inner = ringReach.first - bandMargin;
    if (discReach.second + bandMargin >= inner)
        return;
    m_fast.band.reset(g.window, g.centre, inner, ringReach.second + bandMargin);
    m_fast.bandInner = inner;
    m_fast.frame = QImage(g.window, QImage::Format(format));
    m_fast.usable = true;
}

// Draws the frame without the ring, in the order of the full scene. Outside
// the band the ring draws nothing, so the frame there is final; inside it
// must still be plain background, or the band path is not exact.
void WheelRenderer::rebuildBase(const WheelGeometry &g, const WheelScene::Angles &angles, const PrizeTable &table,
                                const QFont &labelFont, const WheelScene::Pictures &pictures)
{
    {
        QPainter p(&m_fast.frame);
        WheelScene::drawBackground(p, g, m_builtins.scaled(BuiltinImages::Background, g.window));
    }
    if (!m_fast.band.has(backgroundBand))
        m_fast.band.store(backgroundBand, m_fast.frame);
    {
        QPainter p(&m_fast.frame);
        WheelScene::drawDisc(p, g, m_builtins.scaled(BuiltinImages::Disc, g.disc.size()), angles.disc);
        WheelScene::drawBadgeAndPointer(p, g, m_builtins.scaled(BuiltinImages::Badge, g.badge.size()),
                                        m_builtins.scaled(BuiltinImages::Pointer, g.pointer.size()));
        WheelScene::drawLabels(p, g, angles.labels, table, pictures, labelFont);
    }
    m_fast.baseValid = true;
    m_fast.baseClean = m_fast.band.matches(backgroundBand, m_fast.frame);
    m_fast.angleInFrame = -1;
}

// Finishes the band for a new ring angle in the frame itself: with the band
// reset to plain background, drawing the ring over the whole frame changes
// only the band, and samples exactly as in the full scene, since the frame
// has the window's size.
void WheelRenderer::finishRingAngle(const WheelGeometry &g, int angle)
{
    m_fast.band.apply(backgroundBand, m_fast.frame);
    {
        QPainter p(&m_fast.frame);
        WheelScene::drawRing(p, g, m_builtins.scaled(BuiltinImages::Ring, g.ring.size()), angle);
    }
    m_fast.band.store(angle, m_fast.frame);
}
