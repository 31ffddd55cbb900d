// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "prizes/prizetable.h"

class PrizeFile;

#include <QString>

#include <array>
#include <optional>

// What the operator set for the draw: how many of each prize there are, how
// likely each is against the others, and whether every draw is recorded.
// Nothing set is the draw as it always was: every prize as likely as the
// next, without end, and nothing written down.
struct DrawRules
{
    static constexpr int maxQuantity = 99999;
    static constexpr int maxWeight = 1000;
    static constexpr int defaultWeight = 1;

    std::array<std::optional<int>, PrizeTable::prizeCount> quantity {}; // none: without end
    std::array<std::optional<int>, PrizeTable::prizeCount> weight {};   // none: defaultWeight
    bool record = false; // recorded although no quantity or weight is set

    int weightOf(int k) const { return weight[k].value_or(defaultWeight); }
    // Nothing set at all.
    bool isDefault() const;
    // Every draw goes into the record: once a quantity or a weight is set,
    // or the record is switched on.
    bool recording() const;

    // The rules kept in the prize file's section [draw]: count0 to count7,
    // weight0 to weight7 and record (true or false). A value that is not a
    // whole number in range, or not true, is as if absent.
    static DrawRules loadFrom(const PrizeFile &file);
    // Keeps the rules there, only those set; with nothing set, a prize file
    // that does not exist is not made. False, with a reason, when the file
    // could not be written (it is then as it was).
    bool saveTo(const PrizeFile &file, QString *error = nullptr) const;

    // A quantity or a weight as typed or found in the file: a whole number
    // in range, or none for empty text and anything else.
    static std::optional<int> parseQuantity(const QString &text);
    static std::optional<int> parseWeight(const QString &text);

    bool operator==(const DrawRules &o) const
    {
        return quantity == o.quantity && weight == o.weight && record == o.record;
    }
    bool operator!=(const DrawRules &o) const { return !(*this == o); }
};
