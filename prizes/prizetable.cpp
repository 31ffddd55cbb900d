// SPDX-License-Identifier: GPL-3.0-or-later
#include "prizes/prizetable.h"

// Supplies the values a prize keeps when the file gives none.
QString PrizeTable::defaultName()
{
    return QStringLiteral("华丽登场");
}

QString PrizeTable::defaultPicture(int k)
{
    return QStringLiteral("./pic/%1.png").arg(k);
}
