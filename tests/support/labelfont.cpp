// SPDX-License-Identifier: GPL-3.0-or-later
#include "labelfont.h"

// Starts from the default QFont, whose size stays unless the table gives a positive one.
QFont LabelFont::forTable(const PrizeTable &table)
{
    QFont font;
    font.setFamily(QStringLiteral("Microsoft YaHei"));
    if (table.fontSize > 0)
        font.setPointSize(table.fontSize);
    return font;
}
