// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "draw/drawrecord.h"
#include "participants/participant.h"
#include "participants/participantlist.h"
#include "participants/participantrules.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

class QRandomGenerator;

// Who may win the next draw, and what each person of the list has come to
// this round, from the list, the rules and the record alone (no window, no
// file). People are told apart by name and detail together: two entries of
// one name and one detail are two copies of one key, either of which may
// win, and each win, absence or earlier win takes one copy.
//
// Eligible copies of a key: its copies in the list, less this round's wins
// not taken back (unless repeatWins), less this round's absent, less the
// earlier rounds' wins (if earlierWinnersOut), never below none. The draw
// is uniform over the eligible copies.
class WinnerPick
{
public:
    // list is not owned and outlives this; record: this round's draws,
    // voids and namings and the earlier rounds' winners; unwritten: draws
    // made that are not in it yet.
    WinnerPick(const ParticipantList &list, const ParticipantRules &rules, const DrawRecord::State &record,
               const std::vector<DrawRecord::Entry> &unwritten = {});

    // The reason of a void that marks its winner absent for the round.
    static QString absentReason() { return QStringLiteral("未到场"); }

    // How many may win the next draw, counting copies.
    int eligibleCount() const { return m_eligibleCount; }
    // One of the eligible, each copy as likely as the next; none when no
    // one is left.
    std::optional<Participant> pick(QRandomGenerator &random) const;

    // Each person who may win the next draw, once (the names the roll
    // before a spin shows).
    std::vector<Participant> eligible() const;

    // A text per person of the list, in its order, for the list window:
    // the prizes won this round, 未到场, 往轮已中奖, or empty.
    std::vector<QString> standings() const;

private:
    struct Key
    {
        int copies = 0;
        std::vector<QString> won; // this round's prizes, in the order drawn
        int absent = 0;
        int earlier = 0;
        int eligible = 0;
    };

    const ParticipantList &m_list;
    std::map<Participant, Key> m_keys;
    int m_eligibleCount = 0;
};
