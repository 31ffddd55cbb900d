#pragma once

#include "mainwindow/wheelrenderer.h"
#include "prizes/prizetable.h"

#include <QSize>

class QFont;
class QPainter;

// What tests and benchmarks may see inside the program's renderer, which
// names this class its friend: which way a frame was drawn, and how often a
// prize picture file was decoded.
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

    // Times a picture file was opened to be decoded, failed ones included.
    int pictureDecodes() const;

private:
    WheelRenderer &m_renderer;
};
