// SPDX-License-Identifier: GPL-3.0-or-later
#include "show/cardkeys.h"

CardKeys::Action CardKeys::actionFor(PresenterKeys::Command command, State state)
{
    using Command = PresenterKeys::Command;
    switch (command) {
    case Command::Spin:
    case Command::LeaveFullScreen:
        return state.cardShown ? Action::CloseCard : Action::AsEver;
    case Command::Back:
        return !state.cardShown && state.lastCard && !state.spinning ? Action::ShowLastCard : Action::Nothing;
    case Command::Absent:
        return state.cardShown && state.absentOffered ? Action::MarkAbsent : Action::Nothing;
    case Command::ToggleFullScreen:
    case Command::EnterFullScreen:
        return Action::AsEver;
    }
    return Action::AsEver;
}
