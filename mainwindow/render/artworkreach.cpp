// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/render/artworkreach.h"

#include <QRgb>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

// The longest run of whole-pixel rings of distance without a see-through
// pixel, up to the edge.
void widestOpaqueRun(const std::vector<bool> &seeThrough, double edge, ArtworkReach &reach)
{
    int bestFrom = 0;
    int bestTo = 0;
    int from = 0;
    const int rings = int(seeThrough.size());
    for (int r = 0; r <= rings; ++r) {
        if (r < rings && !seeThrough[std::size_t(r)])
            continue;
        if (r - from > bestTo - bestFrom) {
            bestFrom = from;
            bestTo = r;
        }
        from = r + 1;
    }
    reach.opaqueFrom = bestFrom;
    reach.opaqueTo = std::min(double(bestTo), edge);
}

} // namespace

ArtworkReach ArtworkReach::of(const QImage &image, QPoint topLeft)
{
    ArtworkReach reach;
    if (image.isNull())
        return reach;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const double edge = std::min({ double(-topLeft.x()), double(topLeft.x() + argb.width()), double(-topLeft.y()),
                                   double(topLeft.y() + argb.height()) });
    // Whole-pixel rings of distance holding a pixel that lets light through.
    std::vector<bool> seeThrough(edge > 0 ? std::size_t(edge) + 1 : 0, false);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        const double dy = topLeft.y() + y + 0.5;
        for (int x = 0; x < argb.width(); ++x) {
            const int alpha = qAlpha(row[x]);
            const double d = std::hypot(topLeft.x() + x + 0.5, dy);
            if (alpha != 0) {
                reach.nearest = reach.nearest < 0 ? d : std::min(reach.nearest, d);
                reach.farthest = std::max(reach.farthest, d);
            }
            if (alpha != 255 && d < edge)
                seeThrough[std::size_t(d)] = true;
        }
    }
    if (edge > 0)
        widestOpaqueRun(seeThrough, edge, reach);
    return reach;
}
