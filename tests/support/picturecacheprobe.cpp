// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturecacheprobe.h"

#include <chrono>
#include <thread>

void PictureCacheProbe::waitForDecodes()
{
    // A decode still wanted is either queued, running, or finished and not
    // yet collected; the last is what this waits for.
    for (;;) {
        {
            const std::lock_guard<std::mutex> lock(m_cache.m_mutex);
            std::size_t done = 0;
            for (const PictureCache::Finished &f : m_cache.m_finished)
                done += m_cache.m_wanted.count(f.ticket);
            if (done == m_cache.m_wanted.size())
                return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

PictureCache::Picture PictureCacheProbe::fetchDecoded(const QString &path, int side)
{
    m_cache.fetch(path, side);
    waitForDecodes();
    return m_cache.fetch(path, side);
}

int PictureCacheProbe::decodes() const
{
    return m_cache.m_decodeCount;
}
