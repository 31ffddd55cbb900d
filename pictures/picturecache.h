// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pictures/picturedecode.h"
#include "work/offthread.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

// Prize pictures, decoded on threads of the cache's own and kept scaled to
// the side the wheel draws them at. A lookup never touches the file system
// and never waits: a path seen for the first time draws nothing until its
// picture is in, a picture whose file changed keeps showing its previous
// version meanwhile, and each finished decode is announced by a signal.
// Files are looked at again when the file system says they changed (the
// file, or its folder, where editors replace files and files appear), and
// when told to, as after a save.
class PictureCache : public QObject
{
    Q_OBJECT

public:
    struct Picture
    {
        QImage image; // scaled to side × side; null when the file does not load or is not decoded yet
        bool pending = false; // nothing decoded yet for this path, and a decode is under way
    };

    // Pictures decoding at once; with the working side this bounds the
    // memory that decodes in flight can take.
    static constexpr int maxParallelDecodes = 2;

    explicit PictureCache(QObject *parent = nullptr);
    // Drops the decodes not started and waits for those running.
    ~PictureCache() override;

    // The picture at path scaled to side × side (aspect ratio ignored, no
    // smoothing), as far as it is decoded.
    Picture picture(const QString &path, int side);
    // Drops the pictures not looked up since the previous call; call once
    // per frame.
    void endFrame();
    // Looks at every picture's file again; those that changed decode anew.
    void recheck();
    // Waits until every look wanted is done and taken in: the next lookups
    // give their results.
    void finish();

signals:
    // What picture() gives for path changed: its file was decoded (or
    // refused, and draws nothing).
    void pictureReady(const QString &path);

private:
    struct Entry
    {
        PictureDecode::Identity identity; // of the version shown, once looked at
        bool looked = false;
        QImage working; // the decoded picture, possibly reduced
        int bound = 0;  // longest side working may have, 0 for any
        int side = 0;   // the largest side asked for since the last decode started
        int scaledSide = -1;
        QImage scaled;

        bool toStart = false; // a look at the file waits for the event loop
        bool decode = false;  // the next look decodes even a file that did not change
        bool again = false;   // look again once the look under way is in
        OffThread::Flag job;  // the look under way
        bool watching = false;
        bool used = true;   // looked up since the last frame ended
        bool stale = false; // not looked up in the last whole frame: goes
    };

    void want(Entry &entry, bool decode);
    void queueSettle();
    void settle();
    void start(const QString &path, Entry &entry);
    void take(const QString &path, PictureDecode::Result result);
    void drop(Entry &entry);
    void watchFile(const QString &path);
    void watchFolder(const QString &path);
    void unwatch(const QString &path);
    void recheckFile(const QString &path);
    void recheckFolder(const QString &folder);
    static QString folderOf(const QString &path);

    QHash<QString, Entry> m_entries;
    int m_wanted = 0; // entries waiting to start or with a look under way
    bool m_settleQueued = false;
    QFileSystemWatcher m_watcher;
    QSet<QString> m_watchedFiles;
    QHash<QString, int> m_watchedFolders; // how many entries each one holds
    QThreadPool m_pool;
    OffThread::Home m_home;
};
