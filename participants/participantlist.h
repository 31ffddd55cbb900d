// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "participants/participant.h"

#include <QString>

#include <vector>

// The people the winners are drawn from, as the operator imported them, kept
// in mingdan.csv beside the prize file (a copy of the folder carries it):
// UTF-8 behind a byte-order mark, a header row of 姓名 and the detail's own
// header, one person a row. No file, or an empty one: no list, and the
// wheel draws prizes alone.
class ParticipantList
{
public:
    ParticipantList() = default;
    ParticipantList(QString detailHeader, std::vector<Participant> people)
        : m_detailHeader(std::move(detailHeader)), m_people(std::move(people))
    {
    }

    // The list's file in folder.
    static QString pathIn(const QString &folder);

    // What the detail column is called (工号, 部门...), empty without one.
    const QString &detailHeader() const { return m_detailHeader; }
    const std::vector<Participant> &people() const { return m_people; }
    bool isEmpty() const { return m_people.empty(); }

    // The list kept at path: none (an empty list) when there is no file;
    // false, with the reason in the operator's words, when it cannot be
    // read, the list then empty.
    static bool load(const QString &path, ParticipantList *list, QString *error = nullptr);
    // Replaces the file at path in one step (an empty list removes it);
    // false, with the reason, leaving the file as it was.
    bool save(const QString &path, QString *error = nullptr) const;

    bool operator==(const ParticipantList &o) const
    {
        return m_detailHeader == o.m_detailHeader && m_people == o.m_people;
    }
    bool operator!=(const ParticipantList &o) const { return !(*this == o); }

private:
    QString m_detailHeader;
    std::vector<Participant> m_people;
};
