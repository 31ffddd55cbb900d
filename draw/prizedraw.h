// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "draw/drawodds.h"
#include "draw/drawrecord.h"
#include "draw/drawrules.h"
#include "prizes/prizefile.h"
#include "work/offthread.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <array>
#include <memory>
#include <optional>

class AppendFile;
class QRandomGenerator;

// The draw as the operator runs it: the rules, how many of each prize are
// left, and the record of every draw. It picks the prize each spin stops on,
// and writes the draw down at the stop, off the window's thread, before the
// wheel may spin again. How many are left follows from the quantities and
// the record alone, so it survives a restart, a crash and a copy of the
// folder to another machine.
class PrizeDraw : public QObject
{
    Q_OBJECT

public:
    // The rules come from file's section [draw], the record is jilu.csv
    // beside it; draws come from random (not owned).
    PrizeDraw(const PrizeFile &file, QRandomGenerator *random, QObject *parent = nullptr);
    // Waits for a line on its way to the disk: a draw made is never lost.
    ~PrizeDraw() override;

    // Reads the rules and the record again.
    void reload();
    // Reads the record again off the window's thread (a large one takes a
    // moment to check), then says changed().
    void recheck();

    const DrawRules &rules() const { return m_rules; }
    // Keeps new rules in the prize file and takes them on; false, with a
    // reason, when the file could not be written.
    bool setRules(const DrawRules &rules, QString *error = nullptr);

    const DrawRecord::State &record() const { return m_record; }
    QString recordPath() const { return m_recordFile.path(); }
    QString prizeFilePath() const { return m_file.path(); }
    // True from a spin's start until its line is on the disk, and while any
    // other line is on its way: until then the record takes no other line (a
    // void or a new round), which keeps the lines in the order they happened.
    bool writing() const { return m_writing || m_open; }

    // How many of each prize are left: the quantity less this round's
    // draws; none for a prize without end.
    DrawOdds::Left left() const { return leftFor(m_rules, m_record); }
    static DrawOdds::Left leftFor(const DrawRules &rules, const DrawRecord::State &record);
    DrawOdds odds() const { return DrawOdds(m_rules, left()); }
    // The counted prizes none of which is left.
    std::array<bool, PrizeTable::prizeCount> gone() const;

    // Before a spin: the prize it is to stop on, or none with the reason it
    // cannot start (nothing left to draw, or a record that cannot be opened).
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

signals:
    // The rules, what is left or the record changed.
    void changed();
    // A line reached the disk (ok), or did not: what it was to say, and why.
    void written(bool ok, const QString &what, const QString &reason);

private:
    struct Written
    {
        bool ok = false;
        QString reason;
    };

    void append(std::shared_ptr<AppendFile> file, DrawRecord::Entry entry, const QString &what);
    std::shared_ptr<AppendFile> openRecord(QString *reason) const;
    static QString entryInWords(const DrawRecord::Entry &entry);

    PrizeFile m_file;
    DrawRecord m_recordFile;
    QRandomGenerator *m_random;
    DrawRules m_rules;
    DrawRecord::State m_record;
    std::shared_ptr<AppendFile> m_open; // opened by start(), written at the stop
    QThreadPool m_pool;
    OffThread::Home m_home;
    OffThread::Flag m_writing;
    OffThread::Flag m_reading;
};
