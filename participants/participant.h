// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// One person who may win: the name as the list gives it, and what the list's
// second column says beside it (a staff number, a department, a phone
// number), empty where the list has none. Two entries of one name are two
// people; what tells them apart on screen and in the record is the detail.
struct Participant
{
    QString name;
    QString detail;

    bool operator==(const Participant &o) const { return name == o.name && detail == o.detail; }
    bool operator!=(const Participant &o) const { return !(*this == o); }
    bool operator<(const Participant &o) const
    {
        return name != o.name ? name < o.name : detail < o.detail;
    }
};
