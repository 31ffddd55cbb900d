// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/render/framecache.h"

#include "mainwindow/render/artworkreach.h"
#include "resources/builtinimages.h"
#include "work/offthread.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <cstdlib>
#include <functional>
#include <iterator>
#include <numeric>
#include <vector>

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
// A second thread helps the build of a frame of at most this many device
// pixels (a 500 x 500 window at twice its pixels, and less): what that takes
// besides (a frame of its own for the helper, the artwork decoded and scaled
// at once) is then a few MiB. Larger frames are built on one thread, within
// the memory a large screen is allowed.
constexpr qint64 mostHelpedPixels = 1024 * 1024;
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
    if (fontSize != o.fontSize || font != o.font || pictures != o.pictures || gone != o.gone)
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

// Everything that depends on the window's size alone. The scaled ring is
// the largest image a build holds: it is handed to the step that stores the
// bands and goes with it, and at 4K nothing as large is held beside it (the
// scaled disc goes once measured, unless the frame is small or the disc was
// given). The reach is measured on the scaled artwork, so the band is right
// for any artwork; the cache serves only where the disc stays clear of it.
FrameCache FrameCache::build(const WheelGeometry &g, const Target &target, int ringDegreesPerStep,
                             std::optional<qreal> discAngle, WheelScene scaled, const std::atomic<bool> &dropped,
                             QThreadPool *helpers)
{
    FrameCache c;
    c.m_window = g.window;
    c.m_target = target;
    c.m_ringDegreesPerStep = ringDegreesPerStep;
    c.m_wheel = g.ring.translated(g.centre);
    const QSize device = g.window * target.ratio;
    if (qint64(device.width()) * device.height() > mostHelpedPixels)
        helpers = nullptr;
    QImage background = BuiltinImages::decoded(BuiltinImages::Background);
    if (target.format == QImage::Format_Invalid || g.wheelSize < minWheelSize || background.isNull()
        || !BuiltinImages::isOpaque(background))
        return c;
    QImage ring = std::move(scaled.ring);
    QImage disc = std::move(scaled.disc);
    if (!c.measure(g, ring, disc, helpers || !disc.isNull(), dropped, helpers))
        return c;
    c.m_frame = QImage(device, QImage::Format(target.format));
    if (c.m_frame.isNull())
        return c; // out of memory for a frame this large: draw layer by layer
    c.makeAreas(g);
    c.drawBackground(g, std::move(background), std::move(scaled.background));
    c.makeDiscLayout(g);
    if (!c.storeBands(g, std::move(ring), ringDegreesPerStep, dropped, helpers))
        return c;
    c.m_disc = disc.isNull() ? BuiltinImages::scaled(BuiltinImages::Disc, g.disc.size()) : std::move(disc);
    if (discAngle) {
        c.m_builtDiscAngle = *discAngle;
        c.m_builtDisc = DiscAhead::draw(*c.m_discLayout, c.m_disc, *discAngle,
                                        std::make_shared<std::vector<QRgb>>(), dropped);
    }
    const auto orScaled = [](QImage given, BuiltinImages::Image image, QSize size) {
        return given.isNull() ? BuiltinImages::scaled(image, size) : given;
    };
    c.m_badge = orScaled(std::move(scaled.badge), BuiltinImages::Badge, g.badge.size());
    c.m_pointer = orScaled(std::move(scaled.pointer), BuiltinImages::Pointer, g.pointer.size());
    c.m_usable = !dropped;
    return c;
}

// The band's radii and what the disc hides, in device pixels; false where
// the disc reaches into the band. The ring and the disc are scaled here
// unless given: the ring is kept for the bands, the disc only with keepDisc.
// Their reaches need nothing of each other: with a helper, each thread takes
// one, and each writes only its own image.
bool FrameCache::measure(const WheelGeometry &g, QImage &ring, QImage &disc, bool keepDisc,
                         const std::atomic<bool> &dropped, QThreadPool *helpers)
{
    ArtworkReach discReach;
    ArtworkReach ringReach;
    const std::function<void()> pieces[] = {
        [&] {
            if (ring.isNull())
                ring = BuiltinImages::scaled(BuiltinImages::Ring, g.ring.size());
            ringReach = ArtworkReach::of(ring, g.ring.topLeft());
        },
        [&] {
            if (disc.isNull())
                disc = BuiltinImages::scaled(BuiltinImages::Disc, g.disc.size());
            discReach = ArtworkReach::of(disc, g.disc.topLeft());
            if (!keepDisc)
                disc = QImage();
        },
    };
    std::atomic<std::size_t> next { 0 };
    const auto takeSome = [&](int) {
        for (std::size_t i = next++; i < std::size(pieces) && !dropped; i = next++)
            pieces[i]();
    };
    if (helpers)
        OffThread::share(*helpers, 2, takeSome);
    else
        takeSome(0);
    if (ringReach.nearest < 0 || dropped)
        return false;
    // An artwork pixel covers ratio device pixels.
    const qreal ratio = m_target.ratio;
    const double margin = bandMargin * ratio;
    m_bandInner = ringReach.nearest * ratio - margin;
    m_bandOuter = ringReach.farthest * ratio + margin;
    m_hiddenFrom = discReach.opaqueFrom * ratio + margin;
    m_hiddenTo = discReach.opaqueTo * ratio - margin;
    return discReach.farthest * ratio + margin < m_bandInner;
}

void FrameCache::makeAreas(const WheelGeometry &g)
{
    const QPointF centre = QPointF(g.centre) * m_target.ratio;
    m_bands = BandStore(Annulus(m_frame.size(), centre, m_bandInner, m_bandOuter));
    m_ringArea = windowArea(m_bands.band(), m_target.ratio, g.window);
    m_wheelArea = windowArea(Annulus(m_frame.size(), centre, 0, m_bandOuter), m_target.ratio, g.window);
}

// Outside the wheel and the band the frame keeps its background for good;
// inside, each wheel step starts again from the background kept here. The
// background scaled to the window goes once drawn; the decoded one stays,
// for a stand-in in another window size.
void FrameCache::drawBackground(const WheelGeometry &g, QImage decoded, QImage scaled)
{
    if (scaled.isNull())
        scaled = BuiltinImages::scaled(decoded, g.window);
    {
        QImage view = frameAsTarget();
        QPainter p(&view);
        WheelScene::drawBackground(p, g, scaled);
    }
    m_background = std::move(decoded);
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

// Finishes the band for each angle the ring's step reaches: with the band
// reset to plain background, drawing the ring over the whole frame changes
// only the band, and samples exactly as in the full scene, since the frame
// has the target's size and scale. Every angle a step reaches is a multiple
// of the step's greatest common divisor with a turn. The angles are shared
// out between this thread and a helper's, if one is free, each storing with
// a palette of its own. The helper draws into a frame of its own cut below
// and right of the band: a cut there leaves every row of the turned ring
// starting where it does in the whole frame, where a cut above or to the
// left, a clip or a strip of rows would start some elsewhere, and Qt would
// sample a pixel here and there differently.
bool FrameCache::storeBands(const WheelGeometry &g, QImage ring, int ringDegreesPerStep,
                            const std::atomic<bool> &dropped, QThreadPool *helpers)
{
    const int step = std::gcd(std::abs(ringDegreesPerStep % fullTurn), fullTurn);
    const Annulus &band = m_bands.band();
    std::vector<QRgb> background;
    band.copy(m_frame, 0, background);
    BandStore helped(band);
    std::atomic<int> next { 0 };
    const auto storeSome = [&](int hand) {
        QImage own;
        if (hand != 0) {
            own = QImage(band.endColumn(), band.endRow(), m_frame.format());
            if (own.isNull())
                return; // out of memory: this thread goes on alone
        }
        QImage &frame = hand == 0 ? m_frame : own;
        BandStore &store = hand == 0 ? m_bands : helped;
        for (int angle = next++ * step; angle < fullTurn && !dropped; angle = next++ * step) {
            band.paste(background, frame);
            {
                QImage view = asTarget(frame);
                QPainter p(&view);
                WheelScene::drawRing(p, g, ring, angle);
            }
            store.storeFromTop(angle, frame);
        }
    };
    if (helpers)
        OffThread::share(*helpers, 2, storeSome);
    else
        storeSome(0);
    band.paste(background, m_frame);
    m_bands.take(std::move(helped));
    m_bands.doneStoring();
    return !dropped;
}

// Draws the frame without the ring, in the order of the full scene, over the
// background kept under the wheel where the disc does not cover it anyway.
// Outside the band the ring draws nothing, so the frame there is final;
// inside, the parts must leave the band as it was, or the frame is not
// exact. Their reach does not depend on their angles: a base that left the
// band alone at one angle does at every other.
void FrameCache::drawBase(const WheelGeometry &g, const WheelScene::Angles &angles, const PrizeTable &table,
                          const QFont &labelFont, const WheelScene::Pictures &pictures, const Content &content,
                          DiscAhead &ahead)
{
    const bool partsChanged = m_base == Base::None || !content.sameBesidesAngles(m_content);
    m_content = content;
    if (m_base != Base::Clean)
        m_bands.apply(m_angleInFrame, m_frame); // what the last base drew there goes
    const bool discInPlace = ahead.take(angles.disc, m_frame);
    if (!discInPlace) {
        m_discLayout->underMiddle.restore(m_frame);
        m_discLayout->underRim.restore(m_frame);
    }
    drawParts(g, angles, table, labelFont, pictures, discInPlace);
    if (partsChanged || m_base != Base::Clean)
        m_base = m_bands.matches(m_angleInFrame, m_frame) ? Base::Clean : Base::Spilled;
}

void FrameCache::drawParts(const WheelGeometry &g, const WheelScene::Angles &angles, const PrizeTable &table,
                           const QFont &labelFont, const WheelScene::Pictures &pictures, bool discInPlace)
{
    QImage view = frameAsTarget();
    QPainter p(&view);
    if (!discInPlace)
        WheelScene::drawDisc(p, g, m_disc, angles.disc);
    WheelScene::drawBadgeAndPointer(p, g, m_badge, m_pointer);
    WheelScene::drawLabels(p, g, angles.labels, table, pictures, m_content.gone, labelFont);
}

bool FrameCache::showRing(int angle)
{
    if (m_angleInFrame == angle)
        return true;
    if (!m_bands.has(angle))
        return false;
    m_bands.apply(angle, m_frame);
    m_angleInFrame = angle;
    return true;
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

// The previous frame's wheel, the ring's square, scaled to the ring's square
// in the new window: the same factor across and down, so it stays round.
// Only the circle the ring stands in is taken: the square's corners held the
// old window's background, which would show as a patch on the new one.
void FrameCache::drawStandIn(QPainter &painter, const WheelGeometry &now) const
{
    const qreal r = m_target.ratio;
    const QRectF from(m_wheel.x() * r, m_wheel.y() * r, m_wheel.width() * r, m_wheel.height() * r);
    const QRect to = standInWheel(now);
    painter.save();
    painter.resetTransform();
    painter.drawImage(QRect(QPoint(0, 0), now.window), m_background);
    QPainterPath round;
    round.addEllipse(QRectF(to));
    painter.setClipPath(round, Qt::IntersectClip);
    painter.drawImage(QRectF(to), m_frame, from);
    painter.restore();
}

QRegion FrameCache::standInRingArea(const WheelGeometry &now) const
{
    const QRect to = standInWheel(now);
    const qreal scale = qreal(to.width()) / m_wheel.width();
    QRegion area;
    for (const QRect &r : m_ringArea) {
        const QRectF from = QRectF(r).translated(-m_wheel.topLeft());
        const QRectF scaled(to.x() + from.x() * scale, to.y() + from.y() * scale, from.width() * scale,
                            from.height() * scale);
        // A pixel more all round: the scaled draw samples the nearest source pixel.
        area += scaled.toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    return area & to;
}

QImage FrameCache::frameAsTarget()
{
    return asTarget(m_frame);
}

QImage FrameCache::asTarget(QImage &frame) const
{
    QImage view(frame.bits(), frame.width(), frame.height(), frame.bytesPerLine(), frame.format());
    view.setDevicePixelRatio(m_target.ratio);
    return view;
}
