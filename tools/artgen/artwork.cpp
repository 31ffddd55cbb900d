// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/artgen/artwork.h"

#include <QImageWriter>

namespace Artwork {

namespace {
// Each side gives one file, so 64 becomes resources/icons/luckywheel-64.png.
constexpr int iconSizes[] = {32, 64, 128, 256};
}

QVector<Piece> allPieces()
{
    // Everything is painted afresh on each call, 18 pictures in all: these six, four icons and
    // eight prizes.
    QVector<Piece> pieces = {
        {QStringLiteral("resources/9.png"), background()},
        {QStringLiteral("resources/1.png"), ringOfLights()},
        {QStringLiteral("resources/6.png"), sectorDisc()},
        {QStringLiteral("resources/5.png"), centreBadge(badgeSide)},
        {QStringLiteral("resources/8.png"), pointer()},
        {QStringLiteral("resources/icon.png"), centreBadge(iconSide)},
    };
    for (int side : iconSizes)
        pieces.append({QStringLiteral("resources/icons/luckywheel-%1.png").arg(side), centreBadge(side)});
    // The position here is the file number: trophy() becomes 0.png and wristWatch() 7.png.
    // Reordering the array renames the pictures, and its length must match the loop's 8.
    const QImage prizes[] = {trophy(), giftBox(), smartphone(), headphones(),
                             camera(), teddyBear(), laptop(), wristWatch()};
    for (int k = 0; k < 8; ++k)
        pieces.append({QStringLiteral("resources/pic/%1.png").arg(k), prizes[k]});
    return pieces;
}

bool writePng(const QImage &image, const QString &fileName)
{
    QImageWriter writer(fileName, "png");
    // Quality 0 is the PNG writer's strongest compression; fixed, so output bytes are stable.
    writer.setQuality(0);
    // False when the file cannot be opened or encoded.
    return writer.write(image);
}

} // namespace Artwork
