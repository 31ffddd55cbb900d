// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class PrizeFile;
class WheelSounds;

// Whether the wheel plays its sounds, as the operator chose in its menu
// (声音): on unless switched off, kept in the prize file's section [sound]
// as on=false. Switched on again, the key goes; a prize file that does not
// exist is not made for the default.
class SoundChoice
{
public:
    static bool loadFrom(const PrizeFile &file);
    // False, with a reason, when the file could not be written (it is then
    // as it was).
    static bool saveTo(const PrizeFile &file, bool on, QString *error = nullptr);
    // The operator's choice in the menu: sounds is switched at once, the
    // choice kept in file. Empty when it was kept, else the words of the
    // warning: the choice holds until the program ends.
    static QString choose(WheelSounds &sounds, const PrizeFile &file, bool on);
};
