// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow/discahead.h"
#include "mainwindow/picturecache.h"
#include "mainwindow/ringband.h"
#include "mainwindow/wheelgeometry.h"
#include "mainwindow/wheelscene.h"
#include "prizes/prizetable.h"
#include "resources/builtinimages.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>

#include <array>
#include <memory>

class QFont;
class QPainter;

// Draws the wheel scene from the animation counters and the prize table.
// Everything but the ring is kept as one finished frame at the target's own
// resolution, and the ring's band of lights finished for each ring angle, so
// that a ring step costs one blit, of the band alone where the window repaints
// only what changed. The disc at the wheel's next angle is drawn ahead, off
// the window's thread, for the next wheel step to copy in. Where a blit would
// not give exactly the pixels of the whole scene (a small window, a non-32-bit
// target, names reaching into the ring's band) the scene is drawn layer by
// layer from images decoded and scaled once.
class WheelRenderer
{
public:
    struct Counters
    {
        int ringStep = 0;
        int wheelStep = 0; // goes negative while spinning
        int ringDegreesPerStep = 10;
        int wheelDegreesPerStep = 45;
    };

    void paint(QPainter &painter, QSize size, const Counters &counters, const PrizeTable &table,
               const QFont &labelFont);

    // The angles a frame shows. The ring's is reduced to a turn, so that it
    // stays exact however long the ring has been turning. The wheel keeps its
    // unreduced angle, which a spin keeps small, unless it would leave the
    // 32-bit range.
    static WheelScene::Angles anglesAt(const Counters &counters);

    // Where, in a window of the given size, the next frame can differ from
    // the last one painted when only the ring steps, or when the wheel steps
    // as well: the ring's band or the wheel's square while frames are
    // finished ahead, the whole window otherwise.
    QRegion ringStepArea(QSize window) const;
    QRegion wheelStepArea(QSize window) const;

    // Where the last frame painted differs from the one painted before it;
    // empty when they are the same. A frame can change beyond what a step
    // alone changes: a picture that finished decoding, an edited prize.
    QRegion lastChange() const { return m_lastChange; }

private:
    // The one way in for tests and benchmarks (tests/support): which way
    // drew a frame, and how often picture files were decoded.
    friend class WheelRendererProbe;

    enum class Path { Fast, Cached };

    // Everything the frame without the ring depends on, besides the window.
    struct BaseKey
    {
        qreal discAngle = 0;
        qreal labelAngle = 0;
        int fontSize = 0;
        QString font;
        std::array<PrizeTable::Prize, PrizeTable::prizeCount> prizes;
        std::array<qint64, PrizeTable::prizeCount> pictures {}; // QImage::cacheKey() of each picture drawn

        bool operator==(const BaseKey &o) const;
        bool sameBesidesAngles(const BaseKey &o) const;
    };

    // What a frame is drawn into: its format, and its device pixels per
    // window pixel.
    struct Target
    {
        int format = 0; // QImage::Format; Invalid where a frame blit would not be exact
        qreal ratio = 1;

        bool operator==(const Target &o) const { return format == o.format && ratio == o.ratio; }
        bool operator!=(const Target &o) const { return !(*this == o); }
    };

    // Everything but the first two are in device pixels of the target.
    struct FastState
    {
        QSize window;
        Target target;
        int ringDegreesPerStep = 0;
        bool usable = false;
        QRegion ringArea;  // the window pixels the band touches
        QRegion wheelArea; // the window pixels the wheel and the band touch
        double bandInner = 0;
        int anglesReachable = 0; // ring angles the step reaches
        RingBand band;
        // The background the disc's opaque part does not hide for sure: in
        // its middle, and from its rim out to the band. Shared with the
        // drawing ahead, and not changed once stored.
        std::shared_ptr<const RingBand> underMiddle;
        std::shared_ptr<const RingBand> underRim;
        QImage frame; // everything but the ring, and the band at angleInFrame
        bool baseValid = false;
        bool baseClean = false; // the base leaves the band to the ring
        BaseKey key;
        int angleInFrame = -1;
    };

    // What the last frame painted showed, to tell where the next one differs.
    struct Shown
    {
        QSize window;
        Target target;
        Path path = Path::Cached;
        BaseKey key;
        int ringAngle = -1;
    };

    Path drawFrame(QPainter &painter, QSize size, const Counters &counters, const PrizeTable &table,
                   const QFont &labelFont);
    WheelScene::Pictures fetchPictures(const WheelGeometry &g, const PrizeTable &table,
                                       std::array<qint64, PrizeTable::prizeCount> &keys);
    WheelScene cachedScene(const WheelGeometry &g, const WheelScene::Pictures &pictures);

    bool paintFast(QPainter &painter, const WheelGeometry &g, const Target &target, const Counters &counters,
                   const WheelScene::Angles &angles, const PrizeTable &table, const QFont &labelFont,
                   const WheelScene::Pictures &pictures, const BaseKey &key);
    void prepareFast(const WheelGeometry &g, const Target &target, int ringDegreesPerStep);
    void rebuildBase(const WheelGeometry &g, const WheelScene::Angles &angles, const PrizeTable &table,
                     const QFont &labelFont, const WheelScene::Pictures &pictures, bool partsChanged);
    // The disc angle of the wheel's next step, if it has one.
    static bool nextDiscAngle(const Counters &counters, qreal &angle);
    bool ringImageNeeded() const;
    void finishRingAngle(const WheelGeometry &g, int angle);
    // The frame as a target of the window's size: what is drawn into it
    // lands on the frame's device pixels as on the target's.
    QImage frameAsTarget();
    void noteShown(const Shown &now);

    BuiltinImages m_builtins;
    PictureCache m_pictures;
    // What each prize drew in the last frame, drawn on while a new path's
    // picture decodes.
    WheelScene::Pictures m_lastPictures;
    FastState m_fast;
    Shown m_shown;
    QRegion m_lastChange;
    // Last, so that it goes first: it waits for a disc being drawn, which
    // holds its own references to what it draws.
    DiscAhead m_ahead;
};
