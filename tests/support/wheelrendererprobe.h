// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow/render/wheelrenderer.h"
#include "picturecacheprobe.h"
#include "prizes/prizetable.h"

#include <QRegion>
#include <QRgb>
#include <QSize>
#include <QtGlobal>

class QFont;
class QImage;
class QPainter;

// Drives the program's renderer as the window's event loop does: waits for
// its pictures to decode and for the disc it draws ahead, and counts the
// picture decodes it announces from the probe's making on.
class WheelRendererProbe
{
public:
    using Path = WheelRenderer::Path;

    explicit WheelRendererProbe(WheelRenderer &renderer) : m_renderer(renderer), m_pictures(renderer.pictures()) {}

    // Draws exactly what WheelRenderer::paint draws, and tells how.
    Path paint(QPainter &painter, QSize size, const WheelRenderer::Counters &counters, const PrizeTable &table,
               const QFont &labelFont, const WheelScene::Gone &gone = {});
    // Where the last frame painted through the probe differs from the one
    // before it, as the renderer told.
    QRegion lastChange() const { return m_lastChange; }

    // Paints, waits for the picture decodes and the frame cache build that
    // started and paints again: the frame shows every picture that loads,
    // from the frame cache where it serves.
    Path paintDecoded(QPainter &painter, QSize size, const WheelRenderer::Counters &counters,
                      const PrizeTable &table, const QFont &labelFont, const WheelScene::Gone &gone = {});

    // Waits until the picture decodes wanted are done; the next frame shows them.
    void waitForPictures() { m_pictures.waitForDecodes(); }
    // Waits until every job has ended (a frame cache's build, the disc drawn
    // ahead, the picture looks), dropped ones too, and takes in what they
    // delivered: the next frame at the size a cache was built for comes from it.
    void waitForWork() { m_renderer.finish(); }
    // Picture files decoded since the probe was made, refused ones included.
    int pictureDecodes() const { return m_pictures.decodes(); }

    // True when the disc at angle is being drawn ahead, or was and waits for
    // the wheel step that shows it.
    bool discDrawnAhead(qreal angle) const;
    // Waits until the disc drawn ahead at angle is drawn; false when none is
    // being drawn or it could not be.
    bool waitForDiscAhead(qreal angle);
    // Waits until no drawing job runs and takes in what they delivered, by
    // the event loop, as the time between two wheel steps allows: unlike
    // waitForWork() it leaves the pool's threads as they are, for the next
    // job to find one at hand as in the window.
    void waitForDrawing();
    // Waits for the disc drawn ahead at angle and writes it into frame (the
    // background with the disc on top, inside the ring's band), as the wheel
    // step that shows it would; it is used up. False when there is none.
    bool takeDiscDrawnAhead(qreal angle, QImage &frame);
    // Has a disc of discSize in colour drawn ahead at angle in place of the
    // real one, so that a frame shows whether the step took it up.
    bool markDiscDrawnAhead(qreal angle, QSize discSize, QRgb colour);

private:
    WheelRenderer &m_renderer;
    PictureCacheProbe m_pictures;
    QRegion m_lastChange;
};
