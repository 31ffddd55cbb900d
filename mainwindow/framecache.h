// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow/bandstore.h"
#include "mainwindow/discahead.h"
#include "mainwindow/wheelgeometry.h"
#include "mainwindow/wheelscene.h"
#include "prizes/prizetable.h"

#include <QFont>
#include <QImage>
#include <QRegion>
#include <QSize>
#include <QString>

#include <array>
#include <memory>

class BuiltinImages;
class QPainter;

// What is kept for one window size and target so that a frame costs one
// blit: everything but the ring as one finished frame at the target's own
// device pixels, and the ring's band finished for each ring angle. A ring
// step writes its band into the frame; a wheel step draws the disc, badge
// and labels again over the background kept under the wheel, or writes in
// the disc drawn ahead for it. It serves only where that gives exactly the
// pixels of the whole scene: a large enough window, a 32-bit target, the
// disc and the labels clear of the ring's band.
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
        std::array<PrizeTable::Prize, PrizeTable::prizeCount> prizes;
        std::array<qint64, PrizeTable::prizeCount> pictures {}; // QImage::cacheKey() of each picture drawn

        bool operator==(const Content &o) const;
        bool sameBesidesAngles(const Content &o) const;
    };

    // True when the cache is set up for this window, target and ring step.
    bool isFor(QSize window, const Target &target, int ringDegreesPerStep) const;
    // Sets up for them, forgetting everything kept before: works out where
    // the ring reaches and draws the background.
    void prepare(const WheelGeometry &g, const Target &target, int ringDegreesPerStep, BuiltinImages &artwork);
    // What the disc drawn ahead is drawn into; none where the cache does
    // not serve.
    std::shared_ptr<const DiscAhead::Layout> discLayout() const { return m_discLayout; }

    // True when a blit of the frame can show g's scene exactly, as far as
    // the window and the parts' reach tell.
    bool serves(const WheelGeometry &g) const;
    // True when the frame holds content.
    bool holds(const Content &content) const { return m_baseValid && content == m_content; }
    // Draws content into the frame: the disc (or the copy drawn ahead for
    // its angle), the badge and pointer, the labels.
    void drawBase(const WheelGeometry &g, const WheelScene::Angles &angles, const PrizeTable &table,
                  const QFont &labelFont, const WheelScene::Pictures &pictures, const Content &content,
                  BuiltinImages &artwork, DiscAhead &ahead);
    // False when the last base drew into the ring's band (names reaching
    // out that far): then the frame cannot serve.
    bool baseLeavesBandClear() const { return m_baseClean; }
    // True while the ring's first turn is stored: the scaled ring is kept,
    // and the scaled disc is not kept beside it.
    bool storingRing() const;

    // Puts the ring at angle into the frame, finishing its band first if it
    // has none yet.
    void showRing(const WheelGeometry &g, int angle, BuiltinImages &artwork);
    // Draws the frame onto the painter's device pixels, one to one.
    void blit(QPainter &painter) const;

    // The window pixels a ring step changes, and a wheel step.
    QRegion ringArea() const { return m_ringArea; }
    QRegion wheelArea() const { return m_wheelArea; }

private:
    bool measure(const WheelGeometry &g, BuiltinImages &artwork);
    void makeAreas(const WheelGeometry &g, double outer);
    void keepBackground(const WheelGeometry &g, BuiltinImages &artwork);
    void makeDiscLayout(const WheelGeometry &g);
    void drawParts(const WheelGeometry &g, const WheelScene::Angles &angles, const PrizeTable &table,
                   const QFont &labelFont, const WheelScene::Pictures &pictures, BuiltinImages &artwork,
                   bool discInPlace);
    void finishRingAngle(const WheelGeometry &g, int angle, BuiltinImages &artwork);
    // The frame as a target of the window's size: what is drawn into it
    // lands on the frame's device pixels as on the target's.
    QImage frameAsTarget();

    QSize m_window;
    Target m_target;
    int m_ringDegreesPerStep = 0;
    bool m_usable = false;

    // In device pixels of the target, the radii first.
    double m_bandInner = 0;
    double m_bandOuter = 0;
    double m_hiddenFrom = 0; // the disc hides what lies under it between these
    double m_hiddenTo = 0;
    int m_anglesReachable = 0; // ring angles the ring's step reaches
    BandStore m_bands;
    std::shared_ptr<const DiscAhead::Layout> m_discLayout; // holds the background under the disc
    QImage m_frame; // everything but the ring, and the band at m_angleInFrame

    QRegion m_ringArea;
    QRegion m_wheelArea;

    bool m_baseValid = false;
    bool m_baseClean = false; // the base leaves the band to the ring
    Content m_content;
    int m_angleInFrame = -1;
};
