// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "draw/drawodds.h"
#include "draw/drawrecord.h"
#include "draw/drawrules.h"
#include "participants/participantlist.h"
#include "participants/participantrules.h"
#include "prizes/prizefile.h"
#include "work/offthread.h"

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class AppendFile;
class QRandomGenerator;

// The draw as the operator runs it: the rules, how many of each prize are
// left, and the record of every draw. It picks the prize each spin stops on,
// and writes the draw down at the stop, off the window's thread, before the
// wheel may spin again. How many are left follows from the quantities and
// the record alone, so it survives a restart, a crash and a copy of the
// folder to another machine.
//
// From a spin's start to its line on the disk the record is locked, and
// what others appended before (another machine on a shared folder) is read
// first, so that two writers never give a counted prize twice nor write two
// lines of one number. A draw whose line the disk did not take still counts,
// and is written, before anything else, as soon as the disk takes it.
//
// With a list of participants, each draw first picks its winner among those
// who may win (WinnerPick), then the prize, and the line holds the winner:
// who won lives in the record, which is then kept whatever the rules say.
class PrizeDraw : public QObject
{
    Q_OBJECT

public:
    // The rules come from file's section [draw], the record is jilu.csv
    // beside it; draws come from random (not owned).
    PrizeDraw(const PrizeFile &file, QRandomGenerator *random, QObject *parent = nullptr);
    // Waits for a line on its way to the disk: a draw made is never lost.
    ~PrizeDraw() override;

    // A spin is refused where the record's disk has less room than this.
    static constexpr qint64 minFreeBytes = 64 * 1024;
    // How often the draws the disk did not take are tried again, in ms.
    static constexpr int retryInterval = 1000;
    // What another writer appended is read at a spin's start up to this
    // much; more is read again off the window's thread first.
    static constexpr qint64 catchUpBytes = 256 * 1024;

    // Reads the rules and the record again.
    void reload();
    // Reads the record again off the window's thread (a large one takes a
    // moment to check), then says changed().
    void recheck();

    const DrawRules &rules() const { return m_rules; }
    // Every draw goes into the record: the rules say so, or a list is set.
    bool recording() const { return m_rules.recording() || !m_list.isEmpty(); }

    const ParticipantList &participants() const { return m_list; }
    // The list the winners are drawn from (empty: none, prizes alone);
    // read nothing from any file.
    void setParticipants(const ParticipantList &list);
    const ParticipantRules &participantRules() const { return m_participantRules; }
    // Takes rules already kept in the prize file (the list window saves them).
    void setParticipantRules(const ParticipantRules &rules);
    // The winner of the spin start() began last, if it drew one.
    const std::optional<Participant> &winner() const { return m_winner; }
    // Keeps new rules in the prize file and takes them on; false, with a
    // reason, when the file could not be written.
    bool setRules(const DrawRules &rules, QString *error = nullptr);

    const DrawRecord::State &record() const { return m_record; }
    // The draws made that are not in the record yet, oldest first, their
    // numbers not given: they count, and are written as soon as they can be.
    const std::vector<DrawRecord::Entry> &unwritten() const { return m_unwritten; }
    QString recordPath() const { return m_recordFile.path(); }
    QString prizeFilePath() const { return m_file.path(); }
    // True from a spin's start until its line is on the disk, while any
    // other line is on its way, and while a draw waits to be written: until
    // then the record takes no other line (a void or a new round), which
    // keeps the lines in the order they happened.
    bool writing() const { return m_writing || m_open || !m_unwritten.empty(); }

    // Another running program holds the record: why, in the operator's
    // words, no draw is made here; empty once it is this program's again.
    void setHeldElsewhere(const QString &why);
    const QString &heldElsewhere() const { return m_heldElsewhere; }

    // How many of each prize are left: the quantity less this round's
    // draws, the unwritten ones with them; none for a prize without end.
    DrawOdds::Left left() const { return leftUnder(m_rules); }
    // The same under other rules (as the operator types them).
    DrawOdds::Left leftUnder(const DrawRules &rules) const { return leftFor(rules, m_record, m_unwritten); }
    static DrawOdds::Left leftFor(const DrawRules &rules, const DrawRecord::State &record,
                                  const std::vector<DrawRecord::Entry> &unwritten = {});
    DrawOdds odds() const { return DrawOdds(m_rules, left()); }
    // The counted prizes none of which is left.
    std::array<bool, PrizeTable::prizeCount> gone() const;

    // Before a spin: the prize it is to stop on, or none with the reason it
    // cannot start (nothing left to draw, no one left on the list, a record
    // that cannot be written, a draw still to be written, another program's
    // record). With a list, winner() says who wins it.
    std::optional<int> start(QString *refusal);
    // At the stop of the spin start() began, on prize named name: false when
    // nothing is written down (no rules set), else the line goes to the disk
    // and written() follows.
    bool stop(int prize, const QString &name);
    // A new round: every quantity full again, the record of the last kept as
    // it is. written() follows; nothing happens while writing().
    void newRound();
    // Takes back the last draw of this round, for reason. written() follows;
    // nothing happens while writing().
    void voidLastDraw(const QString &reason);
    // Names the winner of the last draw of this round, not taken back (a
    // name typed on the card where there is no list): a naming line, which
    // makes it that draw's winner. written() follows; not while writing().
    void nameLastDraw(const Participant &winner);

signals:
    // The rules, what is left or the record changed.
    void changed();
    // A line reached the disk (ok), or did not: what it was to say, and why;
    // kept: a draw that counts all the same and is written later.
    void written(bool ok, const QString &what, const QString &reason, bool kept);

private:
    struct Written
    {
        bool ok = false;
        QString reason;
    };
    // What a try at the unwritten draws found and did.
    struct Caught
    {
        bool ok = false;
        bool whole = false;     // state is the whole record read again
        DrawRecord::State state; // else what follows the record kept
    };

    void append(std::shared_ptr<AppendFile> file, DrawRecord::Entry entry, const QString &what);
    std::shared_ptr<AppendFile> openRecord(QString *reason) const;
    // The record opened, its lock taken and what others appended read, for
    // the next line; null, with the reason in the operator's words.
    std::shared_ptr<AppendFile> openForLine(QString *reason);
    bool catchUp(AppendFile &file);
    QString roomRefusal() const;
    void retryUnwritten();
    static Caught writeUnwritten(const QString &path, DrawRecord::State head, std::vector<DrawRecord::Entry> entries);
    QString unwrittenRefusal() const;
    static QString entryInWords(const DrawRecord::Entry &entry);

    PrizeFile m_file;
    DrawRecord m_recordFile;
    QRandomGenerator *m_random;
    DrawRules m_rules;
    DrawRecord::State m_record;
    // Bumped at each change of m_record: a read begun before is stale.
    quint64 m_generation = 0;
    std::vector<DrawRecord::Entry> m_unwritten;
    QString m_heldElsewhere;
    ParticipantList m_list;
    ParticipantRules m_participantRules;
    std::optional<Participant> m_winner; // drawn by the last start()
    std::shared_ptr<AppendFile> m_open; // opened and locked by start(), written at the stop
    QTimer m_retry;
    QThreadPool m_pool;
    OffThread::Home m_home;
    OffThread::Flag m_writing;
    OffThread::Flag m_reading;
};
