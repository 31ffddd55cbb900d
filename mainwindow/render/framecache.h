// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow/render/bandstore.h"
#include "mainwindow/render/discahead.h"
#include "mainwindow/render/wheelgeometry.h"
#include "mainwindow/render/wheelscene.h"
#include "prizes/prizetable.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QThreadPool;

// What is kept for one window size and target so that a frame costs one
// blit: everything but the ring as one finished frame at the target's own
// device pixels, and the ring's band finished for every angle the ring's
// step reaches. A ring step writes its band into the frame; a wheel step
// draws the disc, badge and labels again over the background kept under the
// wheel, or writes in the disc drawn ahead for it. It serves only where that
// gives exactly the pixels of the whole scene: a large enough window, a
// 32-bit target, the disc and the labels clear of the ring's band.
//
// It is built whole, off the window's thread, and serves from then on.
class FrameCache
{
public:
    // What a frame is drawn into: its format, and its device pixels per
    // window pixel.
    struct Target
    {
        int format = 0; // QImage::Format; Invalid where a frame blit would not be exact
        qreal ratio = 1;

        // The painter's device as a target.
        static Target of(const QPainter &painter);

        bool operator==(const Target &o) const { return format == o.format && ratio == o.ratio; }
        bool operator!=(const Target &o) const { return !(*this == o); }
    };

    // Everything the frame without the ring shows, besides the window.
    struct Content
    {
        qreal discAngle = 0;
        qreal labelAngle = 0;
        int fontSize = 0;
        QString font;
        std::vector<PrizeTable::Prize> prizes;
        std::array<qint64, PrizeTable::prizeCount> pictures {}; // QImage::cacheKey() of each picture drawn
        WheelScene::Gone gone {};

        bool operator==(const Content &o) const;
        bool sameBesidesAngles(const Content &o) const;
    };

    // Builds what is kept for g's window, the target and the ring's step:
    // the artwork scaled, the background, every band of the ring. Runs on a
    // worker; stops early, serving nothing, once dropped is set.
    // The disc is drawn ahead at discAngle, if given, for the first frame to
    // take in.
    // The images of scaled that are not null are the artwork scaled for g
    // already, shared rather than copied, and only read; the others are
    // decoded and scaled here. For a small frame a thread of helpers that is
    // free, if given, takes half the work.
    static FrameCache build(const WheelGeometry &g, const Target &target, int ringDegreesPerStep,
                            std::optional<qreal> discAngle, WheelScene scaled, const std::atomic<bool> &dropped,
                            QThreadPool *helpers = nullptr);

    // True when the cache was built for this window, target and ring step.
    bool isFor(QSize window, const Target &target, int ringDegreesPerStep) const;
    // True when a blit of the frame can show g's scene exactly, as far as
    // the window and the parts' reach tell.
    bool serves(const WheelGeometry &g) const;

    // What the disc drawn ahead is drawn into, and the disc it draws; none
    // where the cache does not serve.
    std::shared_ptr<const DiscAhead::Layout> discLayout() const { return m_discLayout; }
    const QImage &disc() const { return m_disc; }
    // The disc drawn ahead while the cache was built, and the angle it is at;
    // handed over once.
    qreal builtDiscAngle() const { return m_builtDiscAngle; }
    std::shared_ptr<std::vector<QRgb>> takeBuiltDisc() { return std::move(m_builtDisc); }

    // True when the frame holds content.
    bool holds(const Content &content) const { return m_base != Base::None && content == m_content; }
    // Draws content into the frame: the disc (or the copy drawn ahead for
    // its angle), the badge and pointer, the labels.
    void drawBase(const WheelGeometry &g, const WheelScene::Angles &angles, const PrizeTable &table,
                  const QFont &labelFont, const WheelScene::Pictures &pictures, const Content &content,
                  DiscAhead &ahead);
    // False when the last base drew into the ring's band (names reaching
    // out that far): then the frame cannot serve.
    bool baseLeavesBandClear() const { return m_base == Base::Clean; }

    // True when the ring's step reaches angle.
    bool reaches(int angle) const { return m_angleInFrame == angle || m_bands.has(angle); }
    // Puts the ring at angle into the frame; false when the ring's step
    // never reaches that angle.
    bool showRing(int angle);
    // True when the frame shows a whole wheel, which can stand in for it
    // in a window of another size.
    bool canStandIn() const { return m_usable && m_base == Base::Clean; }
    // Draws the frame onto the painter's device pixels, one to one.
    void blit(QPainter &painter) const;
    // Draws, for a window of another size, the last frame's wheel scaled
    // uniformly and centred where the wheel now stands, over the background
    // stretched to the window as the wheel's own is: what the window shows
    // while the cache for its new size is built.
    void drawStandIn(QPainter &painter, const WheelGeometry &now) const;
    // Where drawStandIn() draws the wheel, in now's window.
    static QRect standInWheel(const WheelGeometry &now) { return now.ring.translated(now.centre); }
    // Where a ring step changes the stand-in in now's window: the ring's
    // band, scaled as the wheel is.
    QRegion standInRingArea(const WheelGeometry &now) const;

    // The window pixels a ring step changes, and a wheel step.
    QRegion ringArea() const { return m_ringArea; }
    QRegion wheelArea() const { return m_wheelArea; }

private:
    // What the frame holds inside the wheel, besides the ring's band.
    enum class Base {
        None,    // nothing drawn yet
        Clean,   // the content, leaving the band to the ring
        Spilled, // the content, reaching into the band (names that long): the frame cannot serve
    };

    bool measure(const WheelGeometry &g, QImage &ring, QImage &disc, bool keepDisc,
                 const std::atomic<bool> &dropped, QThreadPool *helpers);
    void makeAreas(const WheelGeometry &g);
    void drawBackground(const WheelGeometry &g, QImage decoded, QImage scaled);
    void makeDiscLayout(const WheelGeometry &g);
    bool storeBands(const WheelGeometry &g, QImage ring, int ringDegreesPerStep, const std::atomic<bool> &dropped,
                    QThreadPool *helpers);
    void drawParts(const WheelGeometry &g, const WheelScene::Angles &angles, const PrizeTable &table,
                   const QFont &labelFont, const WheelScene::Pictures &pictures, bool discInPlace);
    // The frame as a target of the window's size: what is drawn into it
    // lands on the frame's device pixels as on the target's.
    QImage frameAsTarget();
    // The same for a frame of the target's format, or its top rows.
    QImage asTarget(QImage &frame) const;

    QSize m_window;
    Target m_target;
    int m_ringDegreesPerStep = 0;
    bool m_usable = false;
    QRect m_wheel; // the ring's square, where the wheel stands in the window

    // In device pixels of the target, the radii first.
    double m_bandInner = 0;
    double m_bandOuter = 0;
    double m_hiddenFrom = 0; // the disc hides what lies under it between these
    double m_hiddenTo = 0;
    BandStore m_bands;
    std::shared_ptr<const DiscAhead::Layout> m_discLayout; // holds the background under the disc
    QImage m_frame; // everything but the ring, and the band at m_angleInFrame
    // The artwork the frame's parts are drawn from, scaled to this size.
    QImage m_disc;
    QImage m_badge;
    QImage m_pointer;
    QImage m_background; // the decoded background, stretched by the stand-in
    qreal m_builtDiscAngle = 0;
    std::shared_ptr<std::vector<QRgb>> m_builtDisc;

    QRegion m_ringArea;
    QRegion m_wheelArea;

    Base m_base = Base::None;
    Content m_content;
    int m_angleInFrame = -1;
};
