// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "prizes/prizetable.h"

#include <QFont>

// The font the prize names are drawn in: the family the wheel asks for by
// name (where the system lacks it, Qt substitutes another) at the prize
// table's point size.
class LabelFont
{
public:
    // A new label font for the table; the default size where the table's is
    // below 1.
    static QFont forTable(const PrizeTable &table);
    // Sets font to the table's point size. QFont ignores (and warns about)
    // sizes below 1, so the font keeps its previous size for those.
    static void follow(QFont &font, const PrizeTable &table);
};
