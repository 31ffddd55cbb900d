// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "participants/participant.h"
#include "prizes/prizetable.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

// The record of the draws, jilu.csv beside the prize file: one line a draw,
// a draw taken back (a void) or a new round, each ending in a check value
// that chains it to the line before, so that a line edited, deleted or put
// in shows. UTF-8 behind a byte-order mark, with CRLF line ends, so that
// spreadsheet programs open it with its Chinese intact. The program only ever
// appends to it, and never mends it: the next line chains to the last one,
// whatever that holds.
//
// A line's own number of fields says its layout: eight and the check value,
// or, where the draw has a winner, two more (中奖人, 中奖人信息) before the
// check value, inside the chain. A record begun before winners were kept
// goes on under its old header; the lines with winners simply have two
// fields more than the header names.
class DrawRecord
{
public:
    // Naming (登记): the winner's name typed for a draw made without a
    // list, which is that draw's winner from then on.
    enum class Kind { Draw, Void, NewRound, Naming };

    struct Entry
    {
        qint64 number = 0; // the line's running number
        QString time;      // local, with its UTC offset: "2026-12-18 20:00:11 +08:00"
        Kind kind = Kind::Draw;
        int prize = -1; // 0 to 7: drawn, or the one a void gives back; -1 for a new round
        QString name;
        std::optional<int> left; // of that prize after the line; none: without end
        qint64 voided = 0;       // the number of the draw a void takes back, or a naming names
        QString reason;          // why, for a void
        // Who won: a draw's winner from the list, the winner of the draw a
        // void takes back, the name a naming gives; empty for none.
        Participant winner;
        QByteArray check; // the line's check value, as read or written

        bool hasWinner() const { return !winner.name.isEmpty() || !winner.detail.isEmpty(); }
    };

    // A line of this round read with something wrong in it.
    struct Flaw
    {
        qint64 line = 0; // counted from 1, the header's
        bool counted = false; // its prize could be read, so it counts
    };

    // What the file says.
    struct State
    {
        bool exists = false;
        qint64 size = 0;
        std::vector<Entry> round; // this round's draws and voids, oldest first
        qint64 lastNumber = 0;
        QByteArray lastCheck; // what the next line chains to
        qint64 lines = 0;     // read, the header included
        // The first line (counted from 1, the header's) that does not fit
        // the one before it: edited, put in, or after one deleted. 0: none.
        qint64 firstBrokenLine = 0;
        // The first line whose running number is not the one before's next
        // (a number skipped or repeated), even where the check values hold.
        qint64 firstNumberGap = 0;
        // This round's lines with a field that could not be read whole (a
        // NUL, bytes that are not UTF-8) or not at all: the first few, and
        // how many in all.
        std::vector<Flaw> flaws;
        qint64 flawCount = 0;
        bool halfLine = false; // the last line is cut short
        // Larger than maxReadBytes: only its end was read, and lines are
        // counted from the first whole line there.
        bool tailOnly = false;
        // Where the last whole line ends: a half line after it is read again
        // once the rest of it, or a line end, has come.
        qint64 wholeBytes = 0;
        // What the last whole line chains on to, for a half line read again.
        QByteArray wholeCheck;
        // A new round began since this state was begun (see follow()).
        bool newRoundSeen = false;
        // This round's draws not taken back that have a winner, by number:
        // the draw's entry with its winner as the last naming gave it.
        std::map<qint64, Entry> winners;
        // The winners of the earlier rounds read (draws not taken back).
        std::multiset<Participant> earlierWinners;

        // Draws of prize k in this round, less those taken back.
        int drawn(int k) const;
        // The last draw of this round not taken back, if any.
        std::optional<Entry> lastDraw() const;
        // Whether the draw numbered number has been taken back.
        bool isVoided(qint64 number) const;
        // What the file says once bytes holding entry are appended.
        void appended(const Entry &entry, const QByteArray &check, qint64 bytes);

        // Takes in the file's bytes from wholeBytes on, as far as they go:
        // the lines another program appended since, or the whole file for a
        // state just begun.
        void readOn(const QByteArray &bytes);
        // The same state without this round's entries, to read on from
        // elsewhere (a worker) and hand back to follow().
        State withoutRound() const;
        // Takes what later, begun by withoutRound() from this state, read or
        // appended since.
        void follow(State later);

    private:
        // A whole line after the header: its number counted from 1, what it
        // holds before its check value, and that.
        struct LineRead
        {
            qint64 line = 0;
            QByteArray content;
            QByteArray check;
        };

        std::set<qint64> voidedNumbers() const;
        // What entry, of this round, says of who won which draw.
        void noteWinner(const Entry &entry);
        // The round ends: its winners are earlier rounds' from now on.
        void closeRound();
        // The winners a closing round's lines not taken in as entries say.
        void noteWinners(const std::vector<LineRead> &contents);
        // A whole line after the header, its check value after the last
        // comma: checked against the one before (the check value chains,
        // the running number follows on), and what it holds before its
        // check value kept in contents (by line number) as this round's;
        // a new round's line begins the round again.
        void readLine(const QByteArray &line, int comma, const QByteArray &written,
                      std::vector<LineRead> &contents, bool &roundBegun);
        // This round's lines read (by line number), after a new round's
        // where roundBegun: taken in as entries, the flawed ones noted.
        void takeRound(const std::vector<LineRead> &contents, bool roundBegun);
    };

    // Past this size only the end of the file is read: some 100 000 lines,
    // far more than a night's rounds.
    static constexpr qint64 maxReadBytes = qint64(8) << 20;
    // The most flaws a state keeps by line; beyond, only counted.
    static constexpr int flawsKept = 8;

    explicit DrawRecord(const QString &path) : m_path(path) {}
    QString path() const { return m_path; }

    // Reads the file: anything but an ordinary file reads as none, and only
    // its last maxReadBytes are read.
    State read() const;
    // Every round's entries the file holds (the same last maxReadBytes
    // read() reads), oldest first, each with its check value, the last one
    // this round (empty just after a new round); the lines that cannot be
    // read are left out, and a new round's line only begins the next
    // round. None for no file.
    std::vector<std::vector<Entry>> rounds() const;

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
