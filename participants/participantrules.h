// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class PrizeFile;

// How the winners are drawn from the list, kept in the prize file's section
// [participants]: repeatWins (可重复中奖: one who has won this round may win
// again), earlierWinnersOut (往轮中奖者不再参加: one who won in an earlier
// round is not drawn), mask (隐去部分姓名: names and phone numbers partly
// hidden on screen; the record and the export keep them whole). Each key
// "true" or absent; nothing chosen writes nothing.
struct ParticipantRules
{
    bool repeatWins = false;
    bool earlierWinnersOut = false;
    bool mask = false;

    static ParticipantRules loadFrom(const PrizeFile &file);
    // Keeps what is chosen, and removes the keys of what is not. False, with
    // a reason, when the file could not be written (it is then as it was).
    bool saveTo(const PrizeFile &file, QString *error = nullptr) const;

    bool operator==(const ParticipantRules &o) const
    {
        return repeatWins == o.repeatWins && earlierWinnersOut == o.earlierWinnersOut && mask == o.mask;
    }
    bool operator!=(const ParticipantRules &o) const { return !(*this == o); }
};
