// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRgb>
#include <QtGlobal>

#include <array>

// Eight solid, clearly different colours, one per prize picture of a test
// table, and how close a drawn pixel must come to count as one of them.
namespace FixtureColours {

inline constexpr std::array<QRgb, 8> pictures = {
    qRgb(255, 0, 0),   qRgb(0, 0, 255),   qRgb(0, 200, 0),     qRgb(255, 128, 0),
    qRgb(128, 0, 255), qRgb(0, 0, 0),     qRgb(255, 255, 255), qRgb(128, 64, 0),
};

// Sum of the channel differences.
inline int distance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

} // namespace FixtureColours
