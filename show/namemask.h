// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "participants/participant.h"

#include <QString>

// 隐去部分姓名: a winner's name and phone number partly hidden on the
// screen, for a hall that need not read them whole; the record and the
// export keep them as they are. Each word of a name keeps its first and
// last letter, the rest starred (张三 -> 张*, 张小三 -> 张*三, 欧阳小明 ->
// 欧**明, John Smith -> J**n S***h); a word of one letter stays, as a star
// alone would say nothing. A run of seven digits or more (a phone number,
// spaces or hyphens between its groups allowed) keeps a few digits at
// each end (13812345678 -> 138****5678), in the name and in the detail;
// the rest of the detail (a department, a short staff number) stays whole.
class NameMask
{
public:
    // The fewest digits a number has for it to be taken as a phone number.
    static constexpr int phoneDigits = 7;

    static QString name(const QString &name);
    static QString detail(const QString &detail);
    static Participant participant(const Participant &person);
    // The person as the screen shows them: masked when asked.
    static Participant shown(const Participant &person, bool masked)
    {
        return masked ? participant(person) : person;
    }
};
