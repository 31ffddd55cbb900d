// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Fixed style sheets shared by both windows.
namespace StyleSheets {

// The main window's two buttons and the settings window's save button.
QString button();
// The eight picture-chooser buttons: the button style for QToolButton.
QString toolButton();
// The advert label of the settings window.
QString label();

} // namespace StyleSheets
