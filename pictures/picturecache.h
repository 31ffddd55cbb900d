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

#include <optional>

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
    // Where the look at an entry's file stands.
    enum class Look {
        Done,         // the picture is as its file was at the last look
        Wanted,       // a look waits for the event loop
        Running,      // a look under way
        RunningAgain, // a look under way, and another wanted once it is in
        Gone,         // not looked up in the last whole frame: goes at the next settle
    };

    struct Entry
    {
        Look look = Look::Wanted;
        OffThread::Flag job; // the look under way
        bool decodeNext = true; // the next look decodes even a file that did not change
        // Of the version shown, once a look came in.
        std::optional<PictureDecode::Identity> shown;
        QImage working; // the decoded picture, possibly reduced; null when it does not load
        int bound = 0;  // longest side working may have, 0 for any
        int side = 0;   // the largest side asked for since the last decode started
        int scaledSide = -1;
        QImage scaled;
        quint64 lastFrame = 0; // the frame it was last looked up in
        bool watching = false; // its folder is watched
    };

    static bool lookWanted(const Entry &entry);
    void want(Entry &entry, bool decode);
    void queueSettle();
    void settle();
    void start(const QString &path, Entry &entry);
    void take(const QString &path, PictureDecode::Result result);
    void watchFile(const QString &path);
    void watchFolder(const QString &path);
    void unwatch(const QString &path);
    void recheckFile(const QString &path);
    void recheckFolder(const QString &folder);
    static QString folderOf(const QString &path);

    QHash<QString, Entry> m_entries;
    quint64 m_frame = 0; // frames ended
    bool m_settleQueued = false;
    QFileSystemWatcher m_watcher;
    QSet<QString> m_watchedFiles;
    QHash<QString, int> m_watchedFolders; // how many entries each one holds
    QThreadPool m_pool;
    OffThread::Home m_home;
};
