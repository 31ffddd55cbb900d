// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow/render/discahead.h"
#include "mainwindow/render/framecache.h"
#include "mainwindow/render/wheelgeometry.h"
#include "mainwindow/render/wheelscene.h"
#include "pictures/picturecache.h"
#include "prizes/prizetable.h"
#include "work/offthread.h"

#include <QObject>
#include <QRegion>
#include <QSize>
#include <QThreadPool>

#include <memory>
#include <optional>

class QFont;
class QPainter;

// Draws the wheel scene from the animation counters and the prize table, and
// tells the window where each frame changed, so that only that is repainted.
// A frame is a blit of the frame cache where that gives exactly the pixels of
// the whole scene; while the cache for a new window size is built off the
// window's thread, the last frame's wheel scaled to the new size (the
// stand-in), with the ring turning all along; otherwise the scene layer by
// layer. Which of them a frame is, and which build it starts, is decided in
// one place, planFor(). During a spin it draws the disc of the wheel's next
// step ahead.
class WheelRenderer : public QObject
{
    Q_OBJECT

public:
    struct Counters
    {
        int ringStep = 0;
        int wheelStep = 0; // goes negative while spinning
        int ringDegreesPerStep = 10;
        int wheelDegreesPerStep = 45;
        bool spinning = false; // the wheel steps on: its next disc is worth drawing ahead
    };

    // How a frame was drawn.
    enum class Path {
        FrameCache, // the finished frame with the ring's band written in
        Layers,     // layer by layer, where the frame cache would not be exact or is not built yet
        StandIn,    // the last frame's wheel scaled, while the frame cache for a new size is built
    };

    // What moves from one frame to the next in a window that keeps its size.
    enum class Step {
        Ring,  // the ring of lights alone
        Wheel, // the wheel too
    };

    // A frame as painted: how, and where it differs from the one painted
    // before it (empty where they are the same). That can be more than its
    // step moves: a picture that finished decoding, an edited prize, a
    // frame drawn another way than the last.
    struct Painted
    {
        Path path = Path::Layers;
        QRegion changed;
    };

    explicit WheelRenderer(QObject *parent = nullptr);
    // Stops the drawing workers and waits for them.
    ~WheelRenderer() override;

    // Starts building the frame cache for a window about to be shown, of
    // this size and device pixels per window pixel, so that its first frame
    // finds it built or under way.
    void prepare(QSize window, qreal devicePixelRatio, int ringDegreesPerStep);
    // Waits for the work under way (a frame cache's build, the disc drawn
    // ahead, the picture looks) and takes in what it gave: for a window
    // about to show its first frame, which then goes up with it rather than
    // unpainted until the frame cache prepare() started is built.
    void finish();

    // Draws the frame, the prizes in gone marked as gone.
    Painted paint(QPainter &painter, QSize size, const Counters &counters, const PrizeTable &table,
                  const QFont &labelFont, const WheelScene::Gone &gone = {});

    // The prize pictures the frames show; their signal tells when one is in.
    PictureCache &pictures() { return m_pictures; }

    // Where, in a window of the given size, the next frame can differ from
    // the last one painted when only step moves: the ring's band or the
    // wheel's square while frames come from the frame cache, the ring's band
    // scaled while the stand-in shows, the whole window otherwise.
    QRegion areaOf(Step step, QSize window) const;

    // The angles a frame shows. The ring's is reduced to a turn, so that it
    // stays exact however long the ring has been turning. The wheel keeps its
    // unreduced angle, which a spin keeps small, unless it would leave the
    // 32-bit range.
    static WheelScene::Angles anglesAt(const Counters &counters);

signals:
    // The frame cache for the window's size is built: the next frame can be
    // the exact one.
    void frameCacheReady();

private:
    // Tests put a marked disc in place of the one drawn ahead, to see that a
    // wheel step writes the copy in rather than drawing the disc again: the
    // frame is the same either way, so nothing outside can tell.
    friend class WheelRendererProbe;

    // How a frame is to be drawn, given the cache at hand, and which frame
    // cache build it starts.
    struct Plan
    {
        Path path = Path::Layers; // FrameCache: layers where the cache cannot serve
        bool buildFirst = false;  // the window's first frame: the cache prepared, or one built here
        bool buildForSize = false; // another size's cache: this size's is built off the window's thread
    };

    // What a frame showed, to tell where the next one differs.
    struct Shown
    {
        QSize window;
        FrameCache::Target target;
        Path path = Path::Layers;
        FrameCache::Content content;
        int ringAngle = -1;
    };

    // Everything one frame is drawn from, and what it shows.
    struct Frame
    {
        WheelGeometry g;
        Counters counters;
        WheelScene::Angles angles;
        const PrizeTable &table;
        const QFont &labelFont;
        WheelScene::Pictures pictures;
        Shown shown;
    };

    // What a frame cache is built for.
    struct Build
    {
        QSize window;
        FrameCache::Target target;
        int ringDegreesPerStep = 0;

        bool operator==(const Build &o) const
        {
            return window == o.window && target == o.target && ringDegreesPerStep == o.ringDegreesPerStep;
        }
    };

    // The artwork frames are drawn layer by layer from: decoded, and scaled
    // for the last window drawn so. It is held only while frames are drawn
    // that way, and goes when a frame cache comes in.
    // A constructor of its own rather than member initializers: clang does
    // not count a nested struct with those as default-constructible inside
    // its enclosing class, which std::optional::emplace() asks.
    struct Layering
    {
        Layering() : decoded(WheelScene::decoded()) {}

        WheelScene::Decoded decoded;
        QSize window;
        WheelScene scaled;
    };

    WheelScene::Pictures fetchPictures(const WheelGeometry &g, const PrizeTable &table,
                                       FrameCache::Content &content);
    Plan planFor(const Frame &frame) const;
    Path draw(const Plan &plan, QPainter &painter, const Frame &frame);
    bool drawFromCache(QPainter &painter, const Frame &frame);
    void drawStandIn(QPainter &painter, const Frame &frame);
    void drawLayers(QPainter &painter, const Frame &frame);
    void buildFor(const Build &build, const WheelGeometry &g, std::optional<qreal> discAngle, WheelScene scaled);
    void buildFirst(const Build &build, const WheelGeometry &g);
    void adopt(std::shared_ptr<FrameCache> cache);
    void drawAheadFrom(const Counters &counters);
    QRegion changeFrom(const Shown &last, const Shown &now) const;

    QThreadPool m_drawing; // frame caches, and the disc drawn ahead
    OffThread::Home m_home; // where the frame caches built come in
    PictureCache m_pictures;
    // What each prize drew in the last frame, drawn on while a new path's
    // picture decodes.
    WheelScene::Pictures m_lastPictures;
    std::shared_ptr<FrameCache> m_cache; // the last one built, maybe for another size
    OffThread::Flag m_building;
    Build m_buildingFor;
    std::optional<Layering> m_layering;
    DiscAhead m_ahead;
    Shown m_shown;
};
