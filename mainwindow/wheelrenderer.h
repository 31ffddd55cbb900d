#pragma once

#include "resources/builtinimages.h"
#include "mainwindow/picturecache.h"
#include "mainwindow/ringband.h"
#include "mainwindow/wheelgeometry.h"
#include "prizes/prizetable.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <array>

class QFont;
class QPainter;

// Draws the wheel scene from the animation counters and the prize table.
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

    enum class Mode {
        // Decodes and scales every image at every frame, the plainest way to
        // draw the scene; the reference for tests and benchmarks.
        Literal,
        // The same drawing calls, with decoded and scaled images kept between
        // frames; draws exactly what Literal draws.
        Cached,
        // Keeps everything but the ring as one finished frame and the ring's
        // band of lights finished for each ring angle, so a ring step costs
        // one blit. Falls back to Cached where that would not be exact.
        Fast,
    };

    explicit WheelRenderer(Mode mode = Mode::Fast) : m_mode(mode) {}

    Mode mode() const { return m_mode; }
    void setMode(Mode mode) { m_mode = mode; }

    void paint(QPainter &painter, QSize size, const Counters &counters, const PrizeTable &table,
               const QFont &labelFont);

    // How the last frame was drawn: Fast only when the band path drew it.
    Mode lastPath() const { return m_lastPath; }
    // Prize picture files opened for decoding so far (never in Literal mode).
    int pictureDecodeCount() const { return m_pictures.decodeCount(); }

private:
    using Pictures = std::array<QImage, PrizeTable::prizeCount>;

    struct Angles
    {
        qreal ring = 0;
        qreal disc = 0;
        qreal labels = 0;
    };

    struct Scene
    {
        QImage background;
        QImage ring;
        QImage disc;
        QImage badge;
        QImage pointer;
        Pictures pictures;
    };

    // Everything the frame without the ring depends on, besides the window.
    struct BaseKey
    {
        qreal discAngle = 0;
        qreal labelAngle = 0;
        int fontSize = 0;
        QString font;
        std::array<PrizeTable::Prize, PrizeTable::prizeCount> prizes;
        std::array<PictureCache::Identity, PrizeTable::prizeCount> pictures;

        bool operator==(const BaseKey &o) const;
    };

    struct FastState
    {
        QSize window;
        int format = 0; // QImage::Format of the frame
        bool usable = false;
        double bandInner = 0;
        RingBand band;
        QImage frame; // everything but the ring, then the ring's band on top
        bool baseValid = false;
        bool baseClean = false; // the base leaves the band to the background
        BaseKey key;
        int angleInFrame = -1;
    };

    static Angles literalAngles(const Counters &c);
    static Angles steadyAngles(const Counters &c);

    Scene literalScene(const WheelGeometry &g, const PrizeTable &table) const;
    Scene cachedScene(const WheelGeometry &g, const Pictures &pictures);
    Pictures fetchPictures(const WheelGeometry &g, const PrizeTable &table,
                           std::array<PictureCache::Identity, PrizeTable::prizeCount> &identities);

    static void drawScene(QPainter &painter, const WheelGeometry &g, const Scene &scene,
                          const Angles &angles, const PrizeTable &table, const QFont &labelFont);
    static void drawBackground(QPainter &painter, const WheelGeometry &g, const QImage &background);
    static void drawRing(QPainter &painter, const WheelGeometry &g, const QImage &ring, qreal angle);
    static void drawDisc(QPainter &painter, const WheelGeometry &g, const QImage &disc, qreal angle);
    static void drawBadgeAndPointer(QPainter &painter, const WheelGeometry &g, const QImage &badge,
                                    const QImage &pointer);
    static QString drawnName(const QString &name);
    static void drawLabels(QPainter &painter, const WheelGeometry &g, qreal angle, const PrizeTable &table,
                           const Pictures &pictures, const QFont &labelFont);

    bool paintFast(QPainter &painter, const WheelGeometry &g, const Counters &c, const PrizeTable &table,
                   const QFont &labelFont, const Pictures &pictures, const BaseKey &key);
    void prepareFast(const WheelGeometry &g, int format);
    void rebuildBase(const WheelGeometry &g, const Angles &angles, const PrizeTable &table, const QFont &labelFont,
                     const Pictures &pictures);
    void finishRingAngle(const WheelGeometry &g, int angle);

    Mode m_mode;
    Mode m_lastPath = Mode::Literal;
    BuiltinImages m_builtins;
    PictureCache m_pictures;
    FastState m_fast;
};
