// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <vector>

// The eight prizes and the label point size, as the wheel draws them.
struct PrizeTable
{
    static constexpr int prizeCount = 8;
    static constexpr int defaultFontSize = 16;

    struct Prize
    {
        QString name;
        QString picture; // a file path, absolute or relative to the working folder
    };

    std::vector<Prize> prizes = std::vector<Prize>(prizeCount);
    int fontSize = defaultFontSize; // points; twice this is the height of a name band in pixels

    static QString defaultName();
    static QString defaultPicture(int k);
};
