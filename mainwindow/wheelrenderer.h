// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow/discahead.h"
#include "mainwindow/framecache.h"
#include "mainwindow/wheelgeometry.h"
#include "mainwindow/wheelscene.h"
#include "pictures/picturecache.h"
#include "prizes/prizetable.h"
#include "resources/builtinimages.h"
#include "work/offthread.h"

#include <QObject>
#include <QRegion>
#include <QSize>
#include <QThreadPool>

#include <memory>
#include <optional>

class QFont;
class QPainter;

// Draws the wheel scene from the animation counters and the prize table: a
// blit of the frame cache where that gives exactly the pixels of the whole
// scene, and the scene layer by layer from artwork scaled once otherwise. The
// frame cache for the window's first frame is built on a worker while the
// window is made (prepare()) and taken in as it is shown (finish()), or
// built by the first frame itself; for each new size after it the cache is
// built on a worker, and meanwhile the window shows the last frame's wheel
// scaled to the new size (the stand-in), with the ring turning all along:
// drawing layer by layer would first scale the artwork to the new size, which
// takes longer than a frame. It tells the window where each frame changed, so
// that only that is repainted, and during a spin draws the disc of the
// wheel's next step ahead.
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

    Path paint(QPainter &painter, QSize size, const Counters &counters, const PrizeTable &table,
               const QFont &labelFont);

    // The prize pictures the frames show; their signal tells when one is in.
    PictureCache &pictures() { return m_pictures; }

    // The angles a frame shows. The ring's is reduced to a turn, so that it
    // stays exact however long the ring has been turning. The wheel keeps its
    // unreduced angle, which a spin keeps small, unless it would leave the
    // 32-bit range.
    static WheelScene::Angles anglesAt(const Counters &counters);

    // Where, in a window of the given size, the next frame can differ from
    // the last one painted when only the ring steps, or when the wheel steps
    // as well: the ring's band or the wheel's square while frames come from
    // the frame cache, the wheel's square while the stand-in shows, the
    // whole window otherwise.
    QRegion ringStepArea(QSize window) const;
    QRegion wheelStepArea(QSize window) const;

    // Where the last frame painted differs from the one painted before it;
    // empty when they are the same. A frame can change beyond what a step
    // alone changes: a picture that finished decoding, an edited prize.
    QRegion lastChange() const { return m_lastChange; }

signals:
    // The frame cache for the window's size is built: the next frame can be
    // the exact one.
    void frameCacheReady();

private:
    // Tests put a marked disc in place of the one drawn ahead, to see that a
    // wheel step writes the copy in rather than drawing the disc again: the
    // frame is the same either way, so nothing outside can tell.
    friend class WheelRendererProbe;

    // What a frame showed, to tell where the next one differs.
    struct Shown
    {
        QSize window;
        FrameCache::Target target;
        Path path = Path::Layers;
        FrameCache::Content content;
        int ringAngle = -1;
    };

    // What a frame cache is built for.
    struct Build
    {
        QSize window;
        FrameCache::Target target;
        int ringDegreesPerStep = 0;
    };

    WheelScene::Pictures fetchPictures(const WheelGeometry &g, const PrizeTable &table,
                                       FrameCache::Content &content);
    Path drawFrame(QPainter &painter, const WheelGeometry &g, const Counters &counters,
                   const WheelScene::Angles &angles, const PrizeTable &table, const QFont &labelFont,
                   const WheelScene::Pictures &pictures, const Shown &now);
    bool drawFromCache(QPainter &painter, const WheelGeometry &g, const Counters &counters,
                       const WheelScene::Angles &angles, const PrizeTable &table, const QFont &labelFont,
                       const WheelScene::Pictures &pictures, const Shown &now);
    bool drawStandIn(QPainter &painter, const WheelGeometry &g, const Shown &now);
    void buildFor(const WheelGeometry &g, const FrameCache::Target &target, int ringDegreesPerStep,
                  std::optional<qreal> discAngle, const BuiltinImages &artwork);
    bool isBuildingFor(QSize window, const FrameCache::Target &target, int ringDegreesPerStep) const;
    void buildFirst(const WheelGeometry &g, const FrameCache::Target &target, int ringDegreesPerStep);
    void adopt(std::shared_ptr<FrameCache> cache);
    void drawAheadFrom(const Counters &counters);
    void drawLayers(QPainter &painter, const WheelGeometry &g, const WheelScene::Angles &angles,
                    const PrizeTable &table, const QFont &labelFont, const WheelScene::Pictures &pictures);
    void noteShown(const Shown &now);

    QThreadPool m_drawing; // frame caches, and the disc drawn ahead
    OffThread::Home m_home; // where the frame caches built come in
    BuiltinImages m_artwork; // scaled for drawing layer by layer
    PictureCache m_pictures;
    // What each prize drew in the last frame, drawn on while a new path's
    // picture decodes.
    WheelScene::Pictures m_lastPictures;
    std::shared_ptr<FrameCache> m_frames; // the last one built, maybe for another size
    OffThread::Flag m_building;
    Build m_buildingFor;
    DiscAhead m_ahead;
    Shown m_shown;
    QRegion m_lastChange;
};
