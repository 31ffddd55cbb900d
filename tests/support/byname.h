// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QObject;

// Checks of the connections QMetaObject::connectSlotsByName() makes.
namespace ByName {

// Undoes the connection from the clicked() signal of window's descendant
// objectName to window's slot on_<objectName>_clicked(). False when there was
// none to undo: no such descendant, no such slot, or the two not connected.
bool disconnectClicked(QObject &window, const QString &objectName);

} // namespace ByName
