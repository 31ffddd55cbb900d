// SPDX-License-Identifier: GPL-3.0-or-later
#include "draw/winnerpick.h"

#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>

WinnerPick::WinnerPick(const ParticipantList &list, const ParticipantRules &rules, const DrawRecord::State &record,
                       const std::vector<DrawRecord::Entry> &unwritten)
    : m_list(list)
{
    for (const Participant &p : list.people())
        ++m_keys[p].copies;
    // Only people of the list are looked up: a winner named by hand or of
    // an earlier list changes nothing here.
    const auto keyOf = [this](const Participant &p) -> Key * {
        const auto it = m_keys.find(p);
        return it == m_keys.end() ? nullptr : &it->second;
    };
    for (const auto &[number, draw] : record.winners)
        if (Key *key = keyOf(draw.winner))
            key->won.push_back(draw.name);
    for (const DrawRecord::Entry &e : unwritten)
        if (Key *key = e.kind == DrawRecord::Kind::Draw ? keyOf(e.winner) : nullptr)
            key->won.push_back(e.name);
    for (const DrawRecord::Entry &e : record.round)
        if (e.kind == DrawRecord::Kind::Void && e.reason == absentReason())
            if (Key *key = keyOf(e.winner))
                ++key->absent;
    for (const Participant &p : record.earlierWinners)
        if (Key *key = keyOf(p))
            ++key->earlier;
    for (auto &[person, key] : m_keys) {
        int out = key.absent;
        if (!rules.repeatWins)
            out += int(key.won.size());
        if (rules.earlierWinnersOut)
            out += key.earlier;
        key.eligible = std::max(key.copies - out, 0);
        m_eligibleCount += key.eligible;
    }
}

std::optional<Participant> WinnerPick::pick(QRandomGenerator &random) const
{
    if (m_eligibleCount == 0)
        return std::nullopt;
    int n = int(random.bounded(quint32(m_eligibleCount)));
    for (const auto &[person, key] : m_keys) {
        if (n < key.eligible)
            return person;
        n -= key.eligible;
    }
    return std::nullopt; // not reached: the counts add up to m_eligibleCount
}

std::vector<Participant> WinnerPick::eligible() const
{
    std::vector<Participant> out;
    for (const auto &[person, key] : m_keys)
        if (key.eligible > 0)
            out.push_back(person);
    return out;
}

std::vector<QString> WinnerPick::standings() const
{
    // Each key's texts dealt out over its copies in list order: with more
    // texts than copies (repeat wins) a copy holds several.
    std::map<Participant, std::vector<QString>> texts;
    for (const auto &[person, key] : m_keys) {
        std::vector<QString> &t = texts[person];
        t = key.won;
        t.insert(t.end(), std::size_t(key.absent), absentReason());
        t.insert(t.end(), std::size_t(key.earlier), QStringLiteral("往轮已中奖"));
    }
    std::map<Participant, int> seen;
    std::vector<QString> standings;
    standings.reserve(m_list.people().size());
    for (const Participant &p : m_list.people()) {
        const int copy = seen[p]++;
        const int copies = m_keys.at(p).copies;
        const std::vector<QString> &t = texts[p];
        QStringList words;
        for (std::size_t i = std::size_t(copy); i < t.size(); i += std::size_t(copies))
            words << t[i];
        standings.push_back(words.join(QStringLiteral("、")));
    }
    return standings;
}
