// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow/presenterkeys.h"

// What a key does while the winner's card may show. One press never both
// closes the card and spins: with the card up, the clicker's forward keys
// and Esc close it, and only the next forward key spins. The back key
// (PageUp, Left, Up) shows the last card again while the wheel stands.
// The blank key (B, ".") says the card's winner is not here, on a card
// whose winner the list gave, and does nothing anywhere else.
class CardKeys
{
public:
    enum class Action {
        AsEver,    // the key's own command (a spin, full screen)
        CloseCard,
        ShowLastCard,
        MarkAbsent, // the draw shown taken back: its winner is not here
        Nothing,
    };

    struct State
    {
        bool cardShown = false;
        bool lastCard = false; // there is a card to show again
        bool spinning = false; // or the names rolling before a spin
        bool absentOffered = false; // the card shown has a winner from the list
    };

    static Action actionFor(PresenterKeys::Command command, State state);
};
