// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "draw/drawrules.h"
#include "prizes/prizetable.h"

#include <array>
#include <optional>

class QRandomGenerator;

// The chances of the next spin, and its draw: each prize with some left is
// drawn with its weight over the sum of the weights of the prizes left. With
// no rules set that is one in eight for every prize, drawn as it always was.
class DrawOdds
{
public:
    // How many of each prize are left; none: without end.
    using Left = std::array<std::optional<int>, PrizeTable::prizeCount>;

    // Why no prize can be drawn.
    enum class Refusal {
        None,
        NothingLeft,  // every prize counted is gone
        NoWeightLeft, // the prizes left all weigh 0
    };

    DrawOdds(const DrawRules &rules, const Left &left);

    // The chance of prize k on the next spin, from 0 to 1.
    double chance(int k) const;
    Refusal refusal() const;
    // The prize drawn, from random's whole range with no bias; only when
    // refusal() is None.
    int draw(QRandomGenerator &random) const;

private:
    std::array<int, PrizeTable::prizeCount> m_weights {}; // 0 for a prize gone
    int m_total = 0;
    bool m_anyLeft = false;
};
