// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturecacheprobe.h"

#include "eventwait.h"

PictureCacheProbe::PictureCacheProbe(PictureCache &cache)
    : m_cache(cache)
{
    m_counting = QObject::connect(&cache, &PictureCache::pictureReady, [this] { ++m_decodes; });
}

PictureCacheProbe::~PictureCacheProbe()
{
    QObject::disconnect(m_counting);
}

void PictureCacheProbe::waitForDecodes(const PictureCache &cache)
{
    EventWait::until([&cache] { return !cache.decoding(); });
}

PictureCache::Picture PictureCacheProbe::fetchDecoded(const QString &path, int side)
{
    m_cache.picture(path, side);
    waitForDecodes();
    return m_cache.picture(path, side);
}
