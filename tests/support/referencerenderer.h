// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow/render/wheelrenderer.h"
#include "prizes/prizetable.h"

#include <QSize>

class QFont;
class QPainter;

// The wheel drawn the plainest way, as the pixels the program's renderer is
// held to: every image decoded from its file and scaled at every frame, the
// angles taken as the 32-bit products of the counters (wrapping as 32-bit
// arithmetic does), and the layers drawn in the scene's order. It keeps
// nothing between frames. Slow on purpose: tests and benchmarks only.
class ReferenceRenderer
{
public:
    // The prizes in gone drawn as gone, as the renderer marks them.
    void paint(QPainter &painter, QSize size, const WheelRenderer::Counters &counters, const PrizeTable &table,
               const QFont &labelFont, const WheelScene::Gone &gone = {}) const;
};
