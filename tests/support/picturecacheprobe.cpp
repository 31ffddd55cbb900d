// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturecacheprobe.h"

// Counts pictureReady signals through a connection that lasts as long as the probe.
PictureCacheProbe::PictureCacheProbe(PictureCache &cache)
    : m_cache(cache)
{
    m_counting = QObject::connect(&cache, &PictureCache::pictureReady, [this] { ++m_decodes; });
}

PictureCacheProbe::~PictureCacheProbe()
{
    // The lambda captures this, so the connection must not outlive the probe.
    QObject::disconnect(m_counting);
}

PictureCache::Picture PictureCacheProbe::fetchDecoded(const QString &path, int side)
{
    // This result is dropped: the lookup only starts a decode, which the second one reads.
    m_cache.picture(path, side);
    waitForDecodes();
    return m_cache.picture(path, side);
}
