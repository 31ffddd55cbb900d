// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow/wheelrenderer.h"
#include "prizes/prizetable.h"

#include <QRgb>
#include <QSize>
#include <QtGlobal>

class QFont;
class QImage;
class QPainter;

// What tests and benchmarks may see inside the program's renderer, which
// names this class its friend: which way a frame was drawn, and how often a
// prize picture file was decoded, and a way to wait for the decodes.
class WheelRendererProbe
{
public:
    enum class Path {
        Fast,   // the finished frame with the ring's band copied in
        Cached, // layer by layer, where the fast path would not be exact
    };

    explicit WheelRendererProbe(WheelRenderer &renderer) : m_renderer(renderer) {}

    // Draws exactly what WheelRenderer::paint draws, and tells how.
    Path paint(QPainter &painter, QSize size, const WheelRenderer::Counters &counters, const PrizeTable &table,
               const QFont &labelFont);

    // Paints, waits for the picture decodes that started and paints again:
    // the frame shows every picture that loads.
    Path paintDecoded(QPainter &painter, QSize size, const WheelRenderer::Counters &counters,
                      const PrizeTable &table, const QFont &labelFont);

    // Waits until the picture decodes in flight are done; the next frame shows them.
    void waitForPictures();

    // Times a picture file was opened to be decoded, failed ones included.
    int pictureDecodes() const;

    // True when the disc at angle is being drawn ahead, or was and waits for
    // the wheel step that shows it.
    bool discDrawnAhead(qreal angle) const;
    // Waits for the disc drawn ahead at angle and writes it into frame (the
    // background with the disc on top, inside the ring's band), as the wheel
    // step that shows it would; it is used up. False when there is none.
    bool takeDiscDrawnAhead(qreal angle, QImage &frame);
    // Waits for the disc drawn ahead at angle and paints what it drew in
    // colour, so that a frame shows whether a step took it up.
    bool markDiscDrawnAhead(qreal angle, QRgb colour);

private:
    WheelRenderer &m_renderer;
};
