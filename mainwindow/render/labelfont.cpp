// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/render/labelfont.h"

QFont LabelFont::forTable(const PrizeTable &table)
{
    QFont font;
    font.setFamily(QStringLiteral("Microsoft YaHei"));
    follow(font, table);
    return font;
}

void LabelFont::follow(QFont &font, const PrizeTable &table)
{
    if (table.fontSize > 0)
        font.setPointSize(table.fontSize);
}
