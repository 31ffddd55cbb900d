// SPDX-License-Identifier: GPL-3.0-or-later
#include "show/showchoice.h"

#include "platform/fileprobe.h"
#include "prizes/prizefile.h"

#include <QSettings>

namespace {

const QString cardKey = QStringLiteral("show/card");
const QString fullScreenKey = QStringLiteral("show/fullScreenAtStart");
const QString screenKey = QStringLiteral("show/screen");

std::optional<bool> boolean(const QVariant &value)
{
    const QString text = value.toString().trimmed();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

} // namespace

ShowChoice ShowChoice::loadFrom(const PrizeFile &file)
{
    ShowChoice choice;
    file.read([&choice](const QSettings &settings) {
        choice.card = boolean(settings.value(cardKey));
        choice.fullScreenAtStart = boolean(settings.value(fullScreenKey)).value_or(false);
        choice.screen = settings.value(screenKey).toString();
    });
    return choice;
}

bool ShowChoice::saveTo(const PrizeFile &file, QString *error) const
{
    if (*this == ShowChoice() && !FileProbe::identity(file.path()).exists)
        return true;
    return file.update(
        [this](QMap<QString, QVariant> &values) {
            if (card)
                values.insert(cardKey, *card ? QStringLiteral("true") : QStringLiteral("false"));
            else
                values.remove(cardKey);
            if (fullScreenAtStart)
                values.insert(fullScreenKey, QStringLiteral("true"));
            else
                values.remove(fullScreenKey);
            if (!screen.isEmpty())
                values.insert(screenKey, screen);
            else
                values.remove(screenKey);
        },
        error);
}
