// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QScreen;
class QWidget;

// The operator's windows (settings, rules, record) kept off the show: while
// the wheel is full screen on one screen and there is another, they open on
// another (the primary one, unless the wheel is there), so that the hall
// never sees them over the wheel. With one screen they open as ever.
class OperatorScreen
{
public:
    // The screen window is to open on beside wheel, or none for where it
    // would open anyway.
    static QScreen *screenFor(const QWidget &wheel);
    // Puts window, about to be shown, on that screen.
    static void place(QWidget &window, const QWidget &wheel);
    // Esc closes window and gives the keys back to wheel.
    static void closeOnEscape(QWidget &window, QWidget &wheel);
};
