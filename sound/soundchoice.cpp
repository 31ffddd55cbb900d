// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/soundchoice.h"

#include "platform/fileprobe.h"
#include "platform/nativepath.h"
#include "prizes/prizefile.h"
#include "sound/wheelsounds.h"

#include <QSettings>

namespace {

const QString onKey = QStringLiteral("sound/on");

} // namespace

bool SoundChoice::loadFrom(const PrizeFile &file)
{
    bool on = true;
    file.read([&on](const QSettings &settings) {
        on = settings.value(onKey).toString().trimmed() != QLatin1String("false");
    });
    return on;
}

bool SoundChoice::saveTo(const PrizeFile &file, bool on, QString *error)
{
    if (on && !FileProbe::identity(file.path()).exists)
        return true;
    return file.update(
        [on](QMap<QString, QVariant> &values) {
            if (on)
                values.remove(onKey);
            else
                values.insert(onKey, QStringLiteral("false"));
        },
        error);
}

QString SoundChoice::choose(WheelSounds &sounds, const PrizeFile &file, bool on)
{
    sounds.setOn(on);
    QString reason;
    if (saveTo(file, on, &reason))
        return QString();
    return QStringLiteral("声音的设置这次有效，但没能保存，下次启动时恢复原样。\n\n文件：%1\n原因：%2")
        .arg(NativePath::absolute(file.path()), reason);
}
