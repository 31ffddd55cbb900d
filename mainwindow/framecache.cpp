// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/framecache.h"

#include "mainwindow/artworkreach.h"
#include "resources/builtinimages.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <cstdlib>
#include <numeric>

namespace {

constexpr int fullTurn = 360;
// Key of the band holding the background alone.
constexpr int backgroundBand = -1;
// A nearest-pixel sample lands within half a pixel diagonal of its target;
// this keeps the band a safe distance beyond that, in the scaled artwork's
// pixels.
constexpr double bandMargin = 1.5;
// Below this wheel size the band saves little and its margins are a large
// part of the gap between the disc and the ring.
constexpr double minWheelSize = 200;
// Rows of device pixels the band's screen area is made of at a time: few
// enough rectangles for a cheap screen update, close enough to the band.
constexpr int bandAreaRows = 16;

// The window pixels a rectangle of device pixels touches.
QRect windowPixels(const QRect &device, qreal ratio, QSize window)
{
    const QRectF r(device.x() / ratio, device.y() / ratio, device.width() / ratio, device.height() / ratio);
    return r.toAlignedRect() & QRect(QPoint(0, 0), window);
}

QRegion windowArea(const Annulus &annulus, qreal ratio, QSize window)
{
    QRegion area;
    for (const QRect &r : annulus.cover(bandAreaRows))
        area += windowPixels(r, ratio, window);
    return area;
}

} // namespace

// The target's own format where it is a 32-bit image (a widget's backing
// store is one of these too), so blits are plain copies. Invalid where a
// blit would not give the target's own pixels.
FrameCache::Target FrameCache::Target::of(const QPainter &painter)
{
    Target t;
    const QPaintDevice *device = painter.device();
    if (!device || !(device->devicePixelRatioF() > 0))
        return t;
    t.format = QImage::Format_RGB32;
    if (device->devType() == QInternal::Image) {
        const QImage::Format format = static_cast<const QImage *>(device)->format();
        t.format = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied
            ? format
            : QImage::Format_Invalid;
    }
    if (t.format != QImage::Format_Invalid)
        t.ratio = device->devicePixelRatioF();
    return t;
}

bool FrameCache::Content::operator==(const Content &o) const
{
    return discAngle == o.discAngle && labelAngle == o.labelAngle && sameBesidesAngles(o);
}

bool FrameCache::Content::sameBesidesAngles(const Content &o) const
{
    if (fontSize != o.fontSize || font != o.font || pictures != o.pictures)
        return false;
    for (int k = 0; k < PrizeTable::prizeCount; ++k)
        if (prizes[k].name != o.prizes[k].name || prizes[k].picture != o.prizes[k].picture)
            return false;
    return true;
}

bool FrameCache::isFor(QSize window, const Target &target, int ringDegreesPerStep) const
{
    return window == m_window && target == m_target && ringDegreesPerStep == m_ringDegreesPerStep;
}

bool FrameCache::serves(const WheelGeometry &g) const
{
    return m_usable && g.innerPartsClearOf(m_bandInner / m_target.ratio);
}

// Works out, once per window size and target, where the ring can reach, and
// draws the background. The reach is measured on the scaled artwork, so the
// band is right for any artwork; the cache serves only where the disc stays
// clear of the band.
void FrameCache::prepare(const WheelGeometry &g, const Target &target, int ringDegreesPerStep,
                         BuiltinImages &artwork)
{
    *this = FrameCache(); // frees the last size's frame and bands first
    m_window = g.window;
    m_target = target;
    m_ringDegreesPerStep = ringDegreesPerStep;
    if (target.format == QImage::Format_Invalid || g.wheelSize < minWheelSize
        || !artwork.isOpaque(BuiltinImages::Background) || !measure(g, artwork))
        return;
    m_frame = QImage(g.window * target.ratio, QImage::Format(target.format));
    if (m_frame.isNull())
        return; // out of memory for a frame this large: draw layer by layer
    makeAreas(g, m_bandOuter);
    keepBackground(g, artwork);
    makeDiscLayout(g);
    // Every angle a step reaches is a multiple of the step's greatest common
    // divisor with a full turn.
    m_anglesReachable = fullTurn / std::gcd(std::abs(ringDegreesPerStep % fullTurn), fullTurn);
    m_usable = true;
}

// The band's radii and what the disc hides, in device pixels; false where
// the disc reaches into the band.
bool FrameCache::measure(const WheelGeometry &g, BuiltinImages &artwork)
{
    const ArtworkReach disc = ArtworkReach::of(artwork.scaled(BuiltinImages::Disc, g.disc.size()), g.disc.topLeft());
    artwork.release(BuiltinImages::Disc); // see drawBase()
    const ArtworkReach ring = ArtworkReach::of(artwork.scaled(BuiltinImages::Ring, g.ring.size()), g.ring.topLeft());
    // The scaled ring is kept until every band is stored, and made again
    // only for a new size.
    artwork.forgetDecoded(BuiltinImages::Ring);
    if (ring.nearest < 0)
        return false;
    // An artwork pixel covers ratio device pixels.
    const qreal ratio = m_target.ratio;
    const double margin = bandMargin * ratio;
    m_bandInner = ring.nearest * ratio - margin;
    m_bandOuter = ring.farthest * ratio + margin;
    m_hiddenFrom = disc.opaqueFrom * ratio + margin;
    m_hiddenTo = disc.opaqueTo * ratio - margin;
    return disc.farthest * ratio + margin < m_bandInner;
}

void FrameCache::makeAreas(const WheelGeometry &g, double outer)
{
    const QPointF centre = QPointF(g.centre) * m_target.ratio;
    m_bands = BandStore(Annulus(m_frame.size(), centre, m_bandInner, outer));
    m_ringArea = windowArea(m_bands.band(), m_target.ratio, g.window);
    m_wheelArea = windowArea(Annulus(m_frame.size(), centre, 0, outer), m_target.ratio, g.window);
}

// Outside the wheel and the band the frame keeps its background for good;
// inside, each wheel step starts again from the background kept here.
void FrameCache::keepBackground(const WheelGeometry &g, BuiltinImages &artwork)
{
    {
        QImage view = frameAsTarget();
        QPainter p(&view);
        WheelScene::drawBackground(p, g, artwork.scaled(BuiltinImages::Background, g.window));
    }
    artwork.release(BuiltinImages::Background);
    m_bands.store(backgroundBand, m_frame);
    m_angleInFrame = backgroundBand;
}

// Between the radii the disc hides, it draws opaque pixels over whatever lies
// there; elsewhere inside the band (which keeps its own background) a wheel
// step starts from the background.
void FrameCache::makeDiscLayout(const WheelGeometry &g)
{
    const QSize device = m_frame.size();
    const QPointF centre = QPointF(g.centre) * m_target.ratio;
    const double bandHole = m_bandInner - 1e-9; // as the band's own hole
    const bool hides = m_hiddenFrom < m_hiddenTo;
    auto layout = std::make_shared<DiscAhead::Layout>();
    layout->device = device;
    layout->format = m_target.format;
    layout->ratio = m_target.ratio;
    layout->centre = g.centre;
    layout->discTopLeft = g.disc.topLeft();
    layout->inside = Annulus(device, centre, 0, bandHole);
    layout->underMiddle = KeptPixels(Annulus(device, centre, 0, hides ? m_hiddenFrom : bandHole), m_frame);
    if (hides)
        layout->underRim = KeptPixels(Annulus(device, centre, m_hiddenTo, bandHole), m_frame);
    m_discLayout = std::move(layout);
}

bool FrameCache::storingRing() const
{
    return m_bands.storedCount() < m_anglesReachable + 1; // and the background's
}

// Draws the frame without the ring, in the order of the full scene, over the
// background kept under the wheel where the disc does not cover it anyway.
// Outside the band the ring draws nothing, so the frame there is final;
// inside, the parts must leave the band as it was, or the frame is not
// exact. Their reach does not depend on their angles: a base that left the
// band alone at one angle does at every other.
void FrameCache::drawBase(const WheelGeometry &g, const WheelScene::Angles &angles, const PrizeTable &table,
                          const QFont &labelFont, const WheelScene::Pictures &pictures, const Content &content,
                          BuiltinImages &artwork, DiscAhead &ahead)
{
    const bool partsChanged = !m_baseValid || !content.sameBesidesAngles(m_content);
    m_content = content;
    if (!m_baseClean)
        m_bands.apply(m_angleInFrame, m_frame); // what the last base drew there goes
    const bool discInPlace = ahead.take(angles.disc, m_frame);
    if (!discInPlace) {
        m_discLayout->underMiddle.restore(m_frame);
        m_discLayout->underRim.restore(m_frame);
    }
    drawParts(g, angles, table, labelFont, pictures, artwork, discInPlace);
    m_baseValid = true;
    if (partsChanged || !m_baseClean)
        m_baseClean = m_bands.matches(m_angleInFrame, m_frame);
}

void FrameCache::drawParts(const WheelGeometry &g, const WheelScene::Angles &angles, const PrizeTable &table,
                           const QFont &labelFont, const WheelScene::Pictures &pictures, BuiltinImages &artwork,
                           bool discInPlace)
{
    {
        QImage view = frameAsTarget();
        QPainter p(&view);
        if (!discInPlace)
            WheelScene::drawDisc(p, g, artwork.scaled(BuiltinImages::Disc, g.disc.size()), angles.disc);
        WheelScene::drawBadgeAndPointer(p, g, artwork.scaled(BuiltinImages::Badge, g.badge.size()),
                                        artwork.scaled(BuiltinImages::Pointer, g.pointer.size()));
        WheelScene::drawLabels(p, g, angles.labels, table, pictures, labelFont);
    }
    // The scaled ring and disc are the two largest images; the ring's is let
    // go once every angle a step reaches has its band, and until then the
    // disc's is not kept beside it.
    if (storingRing())
        artwork.release(BuiltinImages::Disc);
    else
        artwork.forgetDecoded(BuiltinImages::Disc); // its scaled copy is kept from now on
}

void FrameCache::showRing(const WheelGeometry &g, int angle, BuiltinImages &artwork)
{
    if (m_angleInFrame == angle)
        return;
    if (m_bands.has(angle))
        m_bands.apply(angle, m_frame);
    else
        finishRingAngle(g, angle, artwork);
    m_angleInFrame = angle;
}

// Finishes the band for a new ring angle in the frame itself: with the band
// reset to plain background, drawing the ring over the whole frame changes
// only the band, and samples exactly as in the full scene, since the frame
// has the target's size and scale.
void FrameCache::finishRingAngle(const WheelGeometry &g, int angle, BuiltinImages &artwork)
{
    m_bands.apply(backgroundBand, m_frame);
    {
        QImage view = frameAsTarget();
        QPainter p(&view);
        WheelScene::drawRing(p, g, artwork.scaled(BuiltinImages::Ring, g.ring.size()), angle);
    }
    m_bands.store(angle, m_frame);
    if (!storingRing()) { // scaled again only for an angle no step reaches
        artwork.release(BuiltinImages::Ring);
        m_bands.doneStoring();
    }
}

// The frame holds the target's device pixels: undo the target's scale so
// that it lands on them one to one.
void FrameCache::blit(QPainter &painter) const
{
    painter.save();
    painter.resetTransform();
    if (m_target.ratio != 1)
        painter.setWorldTransform(QTransform::fromScale(1 / m_target.ratio, 1 / m_target.ratio));
    painter.drawImage(0, 0, m_frame);
    painter.restore();
}

QImage FrameCache::frameAsTarget()
{
    QImage view(m_frame.bits(), m_frame.width(), m_frame.height(), m_frame.bytesPerLine(), m_frame.format());
    view.setDevicePixelRatio(m_target.ratio);
    return view;
}
