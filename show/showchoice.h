// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

class PrizeFile;

// What the operator chose for the show in the wheel's menu, kept in the
// prize file's section [show]: card (中奖展示: true or false; absent, the
// card follows the draw's rules: on once quantities, weights or the record
// are in use), fullScreenAtStart (启动时全屏: true) and screen (the name of
// the screen the wheel was full screen on). Nothing chosen writes nothing:
// a prize file that does not exist is not made for the defaults.
struct ShowChoice
{
    std::optional<bool> card; // none: as the draw's rules have it
    bool fullScreenAtStart = false;
    QString screen;

    // Whether the card shows, given whether the draw is recorded.
    bool cardShown(bool drawRecorded) const { return card.value_or(drawRecorded); }

    static ShowChoice loadFrom(const PrizeFile &file);
    // Keeps what is chosen, and removes the keys of what is not. False, with
    // a reason, when the file could not be written (it is then as it was).
    bool saveTo(const PrizeFile &file, QString *error = nullptr) const;

    bool operator==(const ShowChoice &o) const
    {
        return card == o.card && fullScreenAtStart == o.fullScreenAtStart && screen == o.screen;
    }
    bool operator!=(const ShowChoice &o) const { return !(*this == o); }
};
