// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/soundclip.h"

#include <QFile>
#include <QtEndian>

namespace {

quint32 u32(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

quint16 u16(const QByteArray &b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

} // namespace

std::optional<SoundClip> SoundClip::fromWav(const QByteArray &wav)
{
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE")
        return std::nullopt;
    bool formatRight = false;
    // Chunks follow one another, each with its size, padded to even sizes.
    for (qint64 at = 12; at + 8 <= wav.size();) {
        const QByteArray id = wav.mid(int(at), 4);
        const qint64 size = u32(wav, int(at + 4));
        const qint64 body = at + 8;
        if (body + size > wav.size())
            return std::nullopt; // cut short
        if (id == "fmt " && size >= 16) {
            formatRight = u16(wav, int(body)) == 1 // PCM
                && u16(wav, int(body + 2)) == 1    // mono
                && u32(wav, int(body + 4)) == quint32(rate) && u16(wav, int(body + 14)) == 16;
        } else if (id == "data") {
            if (!formatRight || size % 2)
                return std::nullopt;
            SoundClip clip;
            clip.m_samples.resize(std::size_t(size / 2));
            for (qint64 i = 0; i < size / 2; ++i)
                clip.m_samples[std::size_t(i)] = qint16(u16(wav, int(body + 2 * i)));
            return clip;
        }
        at = body + size + (size % 2);
    }
    return std::nullopt;
}

std::optional<SoundClip> SoundClip::fromResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return fromWav(file.readAll());
}
