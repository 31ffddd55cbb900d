#include "mainwindow/wheelrenderer.h"

#include "mainwindow/wheelmotion.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QTextOption>

#include <cstdint>
#include <limits>

namespace {

const QColor labelColour(0, 160, 230);
// Each prize label sits one sector further on, whatever the wheel's step size.
constexpr qreal labelSpacingDegrees = 45;
// Laying out a name costs time in proportion to its length, at every wheel
// step: a megabyte name from a hand-edited file would freeze the spin for
// seconds. No band shows anywhere near this many characters.
constexpr int maxDrawnNameLength = 1024;
constexpr int fullTurn = 360;
// Key of the band holding the background alone.
constexpr int backgroundBand = -1;
// A nearest-pixel sample lands within half a pixel diagonal of its target;
// this keeps the band a safe distance beyond that.
constexpr double bandMargin = 1.5;
// Below this wheel size the band path saves little and its margins are
// a large part of the gap between the disc and the ring.
constexpr double minFastWheelSize = 200;

// The product as 32-bit arithmetic leaves it, without the undefined signed overflow.
int wrapped32(std::int64_t product)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(product));
}

QImage literalImage(const QString &path, QSize size)
{
    // A path that does not load gives a null image, which draws nothing.
    const QImage decoded(path);
    return decoded.isNull() ? QImage() : decoded.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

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
    const WheelGeometry g = WheelGeometry::compute(size.width(), size.height(), table.fontSize);

    if (m_mode == Mode::Literal) {
        m_lastPath = Mode::Literal;
        drawScene(painter, g, literalScene(g, table), literalAngles(c), table, labelFont);
        return;
    }
    BaseKey key;
    const Pictures pictures = fetchPictures(g, table, key.pictures);
    m_pictures.endFrame();
    if (m_mode == Mode::Fast) {
        const Angles angles = steadyAngles(c);
        key.discAngle = angles.disc;
        key.labelAngle = angles.labels;
        key.fontSize = table.fontSize;
        key.font = labelFont.key();
        key.prizes = table.prizes;
        if (paintFast(painter, g, c, table, labelFont, pictures, key)) {
            m_lastPath = Mode::Fast;
            return;
        }
    }
    m_lastPath = Mode::Cached;
    drawScene(painter, g, cachedScene(g, pictures), steadyAngles(c), table, labelFont);
}

WheelRenderer::Angles WheelRenderer::literalAngles(const Counters &c)
{
    Angles a;
    a.ring = wrapped32(std::int64_t(c.ringStep) * c.ringDegreesPerStep);
    const int wheel = wrapped32(std::int64_t(c.wheelStep) * c.wheelDegreesPerStep);
    a.disc = wheel;
    a.labels = wheel % fullTurn;
    return a;
}

// The ring angle reduced to a turn, so that it stays exact however long the
// ring has been turning. The wheel keeps its unreduced angle, which a spin
// keeps small, unless it would leave the 32-bit range.
WheelRenderer::Angles WheelRenderer::steadyAngles(const Counters &c)
{
    Angles a;
    a.ring = WheelMotion::ringAngle(c.ringStep, c.ringDegreesPerStep);
    const std::int64_t wheel = std::int64_t(c.wheelStep) * c.wheelDegreesPerStep;
    const bool fits = wheel >= std::numeric_limits<int>::min() && wheel <= std::numeric_limits<int>::max();
    a.disc = fits ? qreal(wheel) : qreal(wheel % fullTurn);
    a.labels = qreal(wheel % fullTurn);
    return a;
}

WheelRenderer::Scene WheelRenderer::literalScene(const WheelGeometry &g, const PrizeTable &table) const
{
    Scene s;
    s.background = literalImage(BuiltinImages::path(BuiltinImages::Background), g.window);
    s.ring = literalImage(BuiltinImages::path(BuiltinImages::Ring), g.ring.size());
    s.disc = literalImage(BuiltinImages::path(BuiltinImages::Disc), g.disc.size());
    s.badge = literalImage(BuiltinImages::path(BuiltinImages::Badge), g.badge.size());
    s.pointer = literalImage(BuiltinImages::path(BuiltinImages::Pointer), g.pointer.size());
    for (int k = 0; k < PrizeTable::prizeCount; ++k)
        s.pictures[k] = literalImage(table.prizes[k].picture, g.picture.size());
    return s;
}

WheelRenderer::Scene WheelRenderer::cachedScene(const WheelGeometry &g, const Pictures &pictures)
{
    Scene s;
    s.background = m_builtins.scaled(BuiltinImages::Background, g.window);
    s.ring = m_builtins.scaled(BuiltinImages::Ring, g.ring.size());
    s.disc = m_builtins.scaled(BuiltinImages::Disc, g.disc.size());
    s.badge = m_builtins.scaled(BuiltinImages::Badge, g.badge.size());
    s.pointer = m_builtins.scaled(BuiltinImages::Pointer, g.pointer.size());
    s.pictures = pictures;
    return s;
}

WheelRenderer::Pictures WheelRenderer::fetchPictures(
    const WheelGeometry &g, const PrizeTable &table,
    std::array<PictureCache::Identity, PrizeTable::prizeCount> &identities)
{
    Pictures pictures;
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        const PictureCache::Picture p = m_pictures.fetch(table.prizes[k].picture, g.picture.width());
        pictures[k] = p.image;
        identities[k] = p.identity;
    }
    return pictures;
}

void WheelRenderer::drawScene(QPainter &painter, const WheelGeometry &g, const Scene &scene,
                              const Angles &angles, const PrizeTable &table, const QFont &labelFont)
{
    painter.save();
    drawBackground(painter, g, scene.background);
    drawRing(painter, g, scene.ring, angles.ring);
    drawDisc(painter, g, scene.disc, angles.disc);
    drawBadgeAndPointer(painter, g, scene.badge, scene.pointer);
    drawLabels(painter, g, angles.labels, table, scene.pictures, labelFont);
    painter.restore();
}

void WheelRenderer::drawBackground(QPainter &painter, const WheelGeometry &g, const QImage &background)
{
    painter.resetTransform();
    painter.translate(g.centre);
    painter.drawImage(-g.centre, background);
}

void WheelRenderer::drawRing(QPainter &painter, const WheelGeometry &g, const QImage &ring, qreal angle)
{
    painter.resetTransform();
    painter.translate(g.centre);
    painter.rotate(angle);
    painter.drawImage(g.ring.topLeft(), ring);
}

void WheelRenderer::drawDisc(QPainter &painter, const WheelGeometry &g, const QImage &disc, qreal angle)
{
    painter.resetTransform();
    painter.translate(g.centre);
    painter.rotate(angle);
    painter.drawImage(g.disc.topLeft(), disc);
}

void WheelRenderer::drawBadgeAndPointer(QPainter &painter, const WheelGeometry &g, const QImage &badge,
                                        const QImage &pointer)
{
    painter.resetTransform();
    painter.translate(g.centre);
    painter.drawImage(g.badge.topLeft(), badge);
    painter.drawImage(g.pointer.topLeft(), pointer);
}

QString WheelRenderer::drawnName(const QString &name)
{
    if (name.size() <= maxDrawnNameLength)
        return name;
    int length = maxDrawnNameLength;
    if (name.at(length - 1).isHighSurrogate())
        --length; // keep a character outside the BMP whole
    return name.left(length);
}

void WheelRenderer::drawLabels(QPainter &painter, const WheelGeometry &g, qreal angle, const PrizeTable &table,
                               const Pictures &pictures, const QFont &labelFont)
{
    painter.resetTransform();
    painter.translate(g.centre);
    painter.rotate(angle);
    painter.setFont(labelFont);
    painter.setPen(labelColour);
    // Word wrap stays on; a name that does not fit is cut off at the band's edges.
    const QTextOption centred(Qt::AlignCenter);
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        if (k != 0)
            painter.rotate(labelSpacingDegrees);
        painter.drawText(g.nameBand, drawnName(table.prizes[k].name), centred);
        painter.drawImage(g.picture.topLeft(), pictures[k]);
    }
}

bool WheelRenderer::paintFast(QPainter &painter, const WheelGeometry &g, const Counters &c,
                              const PrizeTable &table, const QFont &labelFont, const Pictures &pictures,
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
        rebuildBase(g, steadyAngles(c), table, labelFont, pictures);
    }
    if (!m_fast.baseClean)
        return false;

    const int ring = WheelMotion::ringAngle(c.ringStep, c.ringDegreesPerStep);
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
void WheelRenderer::rebuildBase(const WheelGeometry &g, const Angles &angles, const PrizeTable &table,
                                const QFont &labelFont, const Pictures &pictures)
{
    {
        QPainter p(&m_fast.frame);
        drawBackground(p, g, m_builtins.scaled(BuiltinImages::Background, g.window));
    }
    if (!m_fast.band.has(backgroundBand))
        m_fast.band.store(backgroundBand, m_fast.frame);
    {
        QPainter p(&m_fast.frame);
        drawDisc(p, g, m_builtins.scaled(BuiltinImages::Disc, g.disc.size()), angles.disc);
        drawBadgeAndPointer(p, g, m_builtins.scaled(BuiltinImages::Badge, g.badge.size()),
                            m_builtins.scaled(BuiltinImages::Pointer, g.pointer.size()));
        drawLabels(p, g, angles.labels, table, pictures, labelFont);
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
        drawRing(p, g, m_builtins.scaled(BuiltinImages::Ring, g.ring.size()), angle);
    }
    m_fast.band.store(angle, m_fast.frame);
}
