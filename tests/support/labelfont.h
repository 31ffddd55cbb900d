// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "prizes/prizetable.h"

#include <QFont>

// The label font as the main window hands it to the renderer.
namespace LabelFont {

// The window's family at the table's point size, or the default size where
// the table's is below 1 (QFont ignores those).
QFont forTable(const PrizeTable &table);

} // namespace LabelFont
