// SPDX-License-Identifier: GPL-3.0-or-later
#include "draw/drawodds.h"

#include <QRandomGenerator>

DrawOdds::DrawOdds(const DrawRules &rules, const Left &left)
{
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        const bool some = !left[k] || *left[k] > 0;
        m_anyLeft = m_anyLeft || some;
        m_weights[k] = some ? rules.weightOf(k) : 0;
        m_total += m_weights[k];
    }
}

double DrawOdds::chance(int k) const
{
    return m_total > 0 ? double(m_weights[k]) / m_total : 0.0;
}

DrawOdds::Refusal DrawOdds::refusal() const
{
    if (!m_anyLeft)
        return Refusal::NothingLeft;
    return m_total > 0 ? Refusal::None : Refusal::NoWeightLeft;
}

// Every prize at weight 1 and none gone draws bounded(8) as it always did:
// the same prize for the same number.
int DrawOdds::draw(QRandomGenerator &random) const
{
    int pick = int(random.bounded(quint32(m_total)));
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        if (pick < m_weights[k])
            return k;
        pick -= m_weights[k];
    }
    return PrizeTable::prizeCount - 1; // not reached: pick < m_total
}
