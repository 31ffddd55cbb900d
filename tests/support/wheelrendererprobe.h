#pragma once

#include "mainwindow/wheelrenderer.h"
#include "prizes/prizetable.h"

#include <QSize>

class QFont;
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

private:
    WheelRenderer &m_renderer;
};
