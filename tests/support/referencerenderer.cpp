// SPDX-License-Identifier: GPL-3.0-or-later
#include "referencerenderer.h"

#include "mainwindow/render/wheelgeometry.h"
#include "mainwindow/render/wheelscene.h"
#include "resources/builtinimages.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdint>

namespace {

// Draws a wheel frame from scratch, decoding and scaling every picture again on each call and
// keeping nothing between calls. paint() derives the geometry from the frame and font size, fills
// a scene with images scaled to its rectangles, turns the counters into angles and leaves the
// drawing to WheelScene::draw().
constexpr int fullTurn = 360;

// The product as 32-bit arithmetic leaves it, without the undefined signed overflow.
int wrapped32(std::int64_t product)
{
    // Keeps the low 32 bits: 3000000000 becomes -1294967296.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(product));
}

// Unlike WheelRenderer::anglesAt, nothing is reduced to a turn.
WheelScene::Angles anglesAt(const WheelRenderer::Counters &c)
{
    WheelScene::Angles a;
    // One factor is widened first, or the multiplication itself would overflow in int before
    // wrapped32() saw it.
    a.ring = wrapped32(std::int64_t(c.ringStep) * c.ringDegreesPerStep);
    const int wheel = wrapped32(std::int64_t(c.wheelStep) * c.wheelDegreesPerStep);
    a.disc = wheel;
    // The remainder keeps its sign: 725 gives 5 and -725 gives -5, while the disc keeps the full
    // angle.
    a.labels = wheel % fullTurn;
    return a;
}

QImage decodedAndScaled(const QString &path, QSize size)
{
    // A path that does not load gives a null image, which draws nothing.
    const QImage decoded(path);
    // The aspect ratio is ignored so that the image fills its rectangle exactly; the fast mode
    // takes nearest pixels without smoothing.
    return decoded.isNull() ? QImage() : decoded.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace

void ReferenceRenderer::paint(QPainter &painter, QSize size, const WheelRenderer::Counters &counters,
                              const PrizeTable &table, const QFont &labelFont, const WheelScene::Gone &gone) const
{
    const WheelGeometry g = WheelGeometry::compute(size.width(), size.height(), table.fontSize);
    WheelScene scene;
    scene.background = decodedAndScaled(BuiltinImages::path(BuiltinImages::Background), g.window);
    scene.ring = decodedAndScaled(BuiltinImages::path(BuiltinImages::Ring), g.ring.size());
    scene.disc = decodedAndScaled(BuiltinImages::path(BuiltinImages::Disc), g.disc.size());
    scene.badge = decodedAndScaled(BuiltinImages::path(BuiltinImages::Badge), g.badge.size());
    scene.pointer = decodedAndScaled(BuiltinImages::path(BuiltinImages::Pointer), g.pointer.size());
    WheelScene::Pictures pictures;
    for (int k = 0; k < PrizeTable::prizeCount; ++k)
        pictures[k] = decodedAndScaled(table.prizes[k].picture, g.picture.size());
    scene.draw(painter, g, anglesAt(counters), table, pictures, gone, labelFont);
}
