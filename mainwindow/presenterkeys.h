// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeySequence>
#include <QList>

#include <vector>

// What the keys do to the wheel window. A presenter clicker is a keyboard
// of a few keys: its forward button sends PageDown (or Right, Down), its
// back button PageUp (or Left, Up), its show button F5 or Shift+F5 and Esc,
// its blank button "." or B. Forward spins, as the start button does;
// F5 and F11 bring the show up full screen, Esc takes it down. Back shows
// the last winner's card again (where there is one): a wheel cannot go back.
// Blank says the winner on the card is not here (未到场), where the card's
// winner was drawn from the list; otherwise it does nothing: a blank screen
// would hide the draw.
class PresenterKeys
{
public:
    enum class Command {
        Spin,             // a click on the start button
        ToggleFullScreen, // into full screen, or out
        EnterFullScreen,
        LeaveFullScreen,
        Back,   // the last winner's card again
        Absent, // the card's winner is not here
    };

    struct Binding
    {
        QKeySequence keys;
        Command command;
    };

    // Every key with a command, in the order they are bound.
    static const std::vector<Binding> &bindings();
    // The keys of one command, as a shortcut takes them.
    static QList<QKeySequence> keysFor(Command command);
};
