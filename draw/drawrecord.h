// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "prizes/prizetable.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <set>
#include <vector>

// The record of the draws, jilu.csv beside the prize file: one line a draw,
// a draw taken back (a void) or a new round, each ending in a check value
// that chains it to the line before, so that a line edited, deleted or put
// in shows. UTF-8 behind a byte-order mark, with CRLF line ends, so that
// spreadsheet programs open it with its Chinese intact. The program only ever
// appends to it, and never mends it: the next line chains to the last one,
// whatever that holds.
class DrawRecord
{
public:
    enum class Kind { Draw, Void, NewRound };

    struct Entry
    {
        int number = 0; // the line's running number
        QString time;   // local, with its UTC offset: "2026-12-18 20:00:11 +08:00"
        Kind kind = Kind::Draw;
        int prize = -1; // 0 to 7: drawn, or the one a void gives back; -1 for a new round
        QString name;
        std::optional<int> left; // of that prize after the line; none: without end
        int voided = 0;          // the number of the draw a void takes back
        QString reason;          // why, for a void
    };

    // What the file says.
    struct State
    {
        bool exists = false;
        qint64 size = 0;
        std::vector<Entry> round; // this round's draws and voids, oldest first
        int lastNumber = 0;
        QByteArray lastCheck; // what the next line chains to
        int lines = 0;        // read, the header included
        // The first line (counted from 1, the header's) that does not fit
        // the one before it: edited, put in, or after one deleted. 0: none.
        int firstBrokenLine = 0;
        bool halfLine = false; // the last line is cut short
        // Larger than maxReadBytes: only its end was read, and lines are
        // counted from the first whole line there.
        bool tailOnly = false;

        // Draws of prize k in this round, less those taken back.
        int drawn(int k) const;
        // The last draw of this round not taken back, if any.
        std::optional<Entry> lastDraw() const;
        // What the file says once bytes holding entry are appended.
        void appended(const Entry &entry, const QByteArray &check, qint64 bytes);

        // Counts an entry read or written.
        void take(const Entry &entry);

    private:
        std::set<int> voidedNumbers() const;
    };

    // Past this size only the end of the file is read: some 100 000 lines,
    // far more than a night's rounds.
    static constexpr qint64 maxReadBytes = qint64(8) << 20;

    explicit DrawRecord(const QString &path) : m_path(path) {}
    QString path() const { return m_path; }

    // Reads the file: anything but an ordinary file reads as none, and only
    // its last maxReadBytes are read.
    State read() const;

    // The bytes that append entry to a file of sizeAtOpen bytes whose state
    // is state, entry's number and check filled in: the byte-order mark and
    // the header first for an empty file, a line end first after a half line.
    static QByteArray bytesFor(const State &state, qint64 sizeAtOpen, Entry &entry, QByteArray *check);

    // The words of the chain's state, as the record window shows them.
    static QString chainInWords(const State &state);
    // time as a line gives it.
    static QString timeText(const QDateTime &time);

private:
    QString m_path;
};
