// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures/picturecache.h"

#include "platform/threadpriority.h"

#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>
#include <utility>

PictureCache::PictureCache(QObject *parent)
    : QObject(parent)
{
    m_pool.setMaxThreadCount(maxParallelDecodes);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &PictureCache::recheckFile);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &PictureCache::recheckFolder);
}

PictureCache::~PictureCache()
{
    // Nothing is wanted any more: looks not started do nothing, and the
    // running ones are waited for here, their results going nowhere.
    for (Entry &entry : m_entries)
        OffThread::drop(entry.job);
    m_pool.clear();
    m_pool.waitForDone();
}

PictureCache::Picture PictureCache::picture(const QString &path, int side)
{
    auto it = m_entries.find(path);
    if (it == m_entries.end()) {
        it = m_entries.insert(path, Entry());
        it->side = side;
        queueSettle();
    }
    Entry &entry = *it;
    entry.lastFrame = m_frame;
    if (entry.look == Look::Gone) { // back before it went: its look was dropped
        entry.look = Look::Done;
        want(entry, !entry.shown);
    }
    // A reduced picture drawn larger than it was kept is decoded again at
    // the new size; meanwhile the smaller one is drawn enlarged.
    if (entry.bound > 0 && side > entry.bound && side > entry.side) {
        entry.side = side;
        want(entry, true);
    }
    if (entry.scaledSide != side) {
        entry.scaledSide = side;
        entry.scaled = entry.working.isNull()
            ? QImage()
            : entry.working.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    return Picture { entry.scaled, lookWanted(entry) && entry.working.isNull() };
}

void PictureCache::endFrame()
{
    bool anyGone = false;
    for (Entry &entry : m_entries) {
        if (entry.lastFrame != m_frame && entry.look != Look::Gone) {
            // Its result would come too late to be wanted.
            OffThread::drop(entry.job);
            entry.look = Look::Gone;
            anyGone = true;
        }
    }
    ++m_frame;
    if (anyGone)
        queueSettle();
}

void PictureCache::recheck()
{
    for (Entry &entry : m_entries)
        want(entry, false);
}

bool PictureCache::lookWanted(const Entry &entry)
{
    return entry.look == Look::Wanted || entry.look == Look::Running || entry.look == Look::RunningAgain;
}

void PictureCache::finish()
{
    // A look taken in can want another (a file that changed meanwhile).
    while (std::any_of(m_entries.cbegin(), m_entries.cend(), lookWanted)) {
        if (m_settleQueued)
            settle();
        OffThread::finish(m_pool, m_home);
    }
}

// Asks for a look at the entry's file. While one is under way the next
// waits for it, so that a folder that keeps changing cannot keep a large
// picture from ever finishing.
void PictureCache::want(Entry &entry, bool decode)
{
    switch (entry.look) {
    case Look::Gone:
        return; // goes at the next settle; a lookup first would want it again
    case Look::Done:
        entry.look = Look::Wanted;
        queueSettle();
        break;
    case Look::Running:
        entry.look = Look::RunningAgain;
        break;
    case Look::Wanted:
    case Look::RunningAgain:
        break;
    }
    entry.decodeNext = entry.decodeNext || decode;
}

// Lookups happen while a frame is painted: what touches the file system
// (watches, and the looks themselves) waits for the event loop.
void PictureCache::queueSettle()
{
    if (m_settleQueued)
        return;
    m_settleQueued = true;
    QMetaObject::invokeMethod(this, &PictureCache::settle, Qt::QueuedConnection);
}

void PictureCache::settle()
{
    m_settleQueued = false;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->look == Look::Gone) {
            if (it->watching)
                unwatch(it.key());
            it = m_entries.erase(it);
            continue;
        }
        if (it->look == Look::Wanted)
            start(it.key(), *it);
        ++it;
    }
}

void PictureCache::start(const QString &path, Entry &entry)
{
    entry.look = Look::Running;
    if (!entry.watching) {
        watchFolder(path);
        entry.watching = true;
    }
    // Without a version known, or for a new size, the look decodes whatever
    // it finds; otherwise only a file that changed.
    const std::optional<PictureDecode::Identity> known = entry.decodeNext ? std::nullopt : entry.shown;
    entry.decodeNext = false;
    const int side = entry.side;
    // The window's thread comes first: frames are due every 10 ms, while a
    // picture may take a moment longer to appear.
    const ThreadPriority::Level window = ThreadPriority::current();
    entry.job = OffThread::run(
        m_pool, m_home,
        [path, side, known, window](const std::atomic<bool> &) {
            ThreadPriority::makeCurrentBackground(window);
            return PictureDecode::run(path, side, known ? &*known : nullptr);
        },
        [this, path](PictureDecode::Result result) { take(path, std::move(result)); });
}

void PictureCache::take(const QString &path, PictureDecode::Result result)
{
    const auto it = m_entries.find(path);
    if (it == m_entries.end() || !it->job)
        return;
    Entry &entry = *it;
    const bool again = entry.look == Look::RunningAgain;
    entry.look = Look::Done;
    entry.job.reset();
    // A file put in place of the watched one is watched anew.
    if (result.identity.regular)
        watchFile(path);
    if (!result.unchanged) {
        entry.shown = result.identity;
        entry.working = std::move(result.image);
        entry.bound = result.bound;
        entry.scaledSide = -1;
    }
    if (again)
        want(entry, false);
    if (!result.unchanged)
        emit pictureReady(path);
}

QString PictureCache::folderOf(const QString &path)
{
    // Built-in pictures never change; an empty path names nothing.
    if (path.isEmpty() || path.startsWith(QLatin1Char(':')))
        return QString();
    return QFileInfo(path).absolutePath();
}

void PictureCache::watchFile(const QString &path)
{
    if (folderOf(path).isEmpty() || m_watchedFiles.contains(path))
        return;
    if (m_watcher.addPath(path))
        m_watchedFiles.insert(path);
}

void PictureCache::watchFolder(const QString &path)
{
    const QString folder = folderOf(path);
    if (folder.isEmpty())
        return;
    if (m_watchedFolders[folder]++ == 0 && QFileInfo(folder).isDir())
        m_watcher.addPath(folder);
}

void PictureCache::unwatch(const QString &path)
{
    if (m_watchedFiles.remove(path))
        m_watcher.removePath(path);
    const QString folder = folderOf(path);
    const auto it = m_watchedFolders.find(folder);
    if (it == m_watchedFolders.end() || --it.value() > 0)
        return;
    m_watchedFolders.erase(it);
    m_watcher.removePath(folder);
}

// A file replaced by renaming another into its place is no longer watched
// (the watch stays with the old file); the look watches the new one.
void PictureCache::recheckFile(const QString &path)
{
    if (m_watchedFiles.remove(path))
        m_watcher.removePath(path);
    const auto it = m_entries.find(path);
    if (it != m_entries.end())
        want(*it, false);
}

void PictureCache::recheckFolder(const QString &folder)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (folderOf(it.key()) == folder)
            want(*it, false);
}
