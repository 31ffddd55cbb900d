// SPDX-License-Identifier: GPL-3.0-or-later
#include "participants/participantrules.h"

#include "platform/fileprobe.h"
#include "prizes/prizefile.h"

#include <QSettings>

namespace {

const QString repeatWinsKey = QStringLiteral("participants/repeatWins");
const QString earlierWinnersOutKey = QStringLiteral("participants/earlierWinnersOut");
const QString maskKey = QStringLiteral("participants/mask");

bool isTrue(const QVariant &value)
{
    return value.toString().trimmed() == QLatin1String("true");
}

void keep(QMap<QString, QVariant> &values, const QString &key, bool on)
{
    if (on)
        values.insert(key, QStringLiteral("true"));
    else
        values.remove(key);
}

} // namespace

ParticipantRules ParticipantRules::loadFrom(const PrizeFile &file)
{
    ParticipantRules rules;
    file.read([&rules](const QSettings &settings) {
        rules.repeatWins = isTrue(settings.value(repeatWinsKey));
        rules.earlierWinnersOut = isTrue(settings.value(earlierWinnersOutKey));
        rules.mask = isTrue(settings.value(maskKey));
    });
    return rules;
}

bool ParticipantRules::saveTo(const PrizeFile &file, QString *error) const
{
    if (*this == ParticipantRules() && !FileProbe::identity(file.path()).exists)
        return true;
    return file.update(
        [this](QMap<QString, QVariant> &values) {
            keep(values, repeatWinsKey, repeatWins);
            keep(values, earlierWinnersOutKey, earlierWinnersOut);
            keep(values, maskKey, mask);
        },
        error);
}
