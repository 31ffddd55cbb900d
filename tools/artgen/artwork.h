// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef ARTWORK_H
#define ARTWORK_H

#include <QImage>
#include <QString>
#include <QVector>

// The wheel's built-in artwork and the sample prize pictures, painted by code.
// Every function returns the same pixels on every call, so regenerating the
// committed PNGs gives identical files.
namespace Artwork {

// The geometry the wheel renderer relies on; the generator clears every pixel
// outside these bounds so they hold exactly.
constexpr int ringSide = 1040;
constexpr double ringInnerFraction = 0.905; // of the ring radius, ringSide / 2
constexpr int discWidth = 906;
constexpr int discHeight = 901;
constexpr double discOuterFraction = 0.975; // of the half width and half height
constexpr double discHoleFraction = 0.27;   // hole diameter over the side
constexpr double discClearHoleFraction = 0.26; // fully transparent within this diameter
constexpr int badgeSide = 251;
// The badge at badgeSide is fully opaque within this diameter (it is drawn
// 0.994 across); the disc's hole needs more than 0.978 to stay hidden once the
// renderer has scaled both. The 32 and 64 pixel icons do not reach it.
constexpr double badgeOpaqueFraction = 0.98;
constexpr int pointerWidth = 41;
constexpr int pointerHeight = 125;
constexpr int backgroundWidth = 412;
constexpr int backgroundHeight = 341;
constexpr int iconSide = 32;
constexpr int pictureSide = 256;

// Clockwise from the top, the colours of the first four sectors; the other
// four repeat them.
constexpr unsigned sectorRgb[4] = {0x00C8F0, 0xFF1493, 0x2EC84A, 0xFFD21E};

QImage background();
QImage ringOfLights();
QImage sectorDisc();
QImage centreBadge(int side);
QImage pointer();

QImage trophy();
QImage giftBox();
QImage smartphone();
QImage headphones();
QImage camera();
QImage teddyBear();
QImage laptop();
QImage wristWatch();

struct Piece
{
    QString path; // relative to the repository root
    QImage image; // Format_RGB32 where the picture has no alpha, else Format_ARGB32
};

// Every generated picture with the path it is committed under.
QVector<Piece> allPieces();

// Writes the picture as PNG with fixed settings; returns false on failure.
bool writePng(const QImage &image, const QString &fileName);

} // namespace Artwork

#endif
