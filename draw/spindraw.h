// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "participants/participant.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class ParticipantList;
class PrizeDraw;
class PrizeFile;
struct ParticipantRules;
class QRandomGenerator;
class RecordLock;
struct PrizeTable;

// The draw as the wheel's spins run it: a spin starts only when the draw
// gives it a prize to stop on, and at its stop the prize goes to the record;
// where the draw is recorded, the next spin waits for that line to reach the
// disk. While the draws are recorded the record's folder is this program's
// (held by another running copy, this one draws nothing).
//
// What the operator is to be told comes out as signals, the words made
// here: the window decides how and when to show them, and the draw runs
// without a window in its tests.
//
// With a list of participants (mingdan.csv beside the prize file) each spin
// has its winner, drawn at its start: the one the hall sees named, and the
// one its line in the record names.
class SpinDraw : public QObject
{
    Q_OBJECT

public:
    // The draw's rules, record and list sit beside file; the prizes' names
    // are read from table at each stop (not owned, outlives this); draws
    // and winners come from random (not owned).
    SpinDraw(const PrizeFile &file, const PrizeTable &table, QRandomGenerator *random, QObject *parent = nullptr);
    ~SpinDraw() override;

    PrizeDraw &draw() { return *m_draw; }
    const PrizeDraw &draw() const { return *m_draw; }

    // A spin is to start: the prize it is to stop on; none, after
    // refused(), when the draw cannot give one.
    std::optional<int> start();
    // The spin start() began has stopped on its prize.
    void stop();
    // True from a stop until its line is on the disk.
    bool awaitingRecord() const { return m_awaitingRecord; }

    // The rules, the record and the list read again.
    void reload();
    // Why the list kept beside the prize file could not be read at the last
    // load (no list is then set), in the operator's words; empty if it was.
    const QString &listError() const { return m_listError; }

    const ParticipantList &participants() const;
    // The list as the list window imported and kept it.
    void setParticipants(const ParticipantList &list);
    const ParticipantRules &participantRules() const;
    // The rules as the list window kept them in the prize file.
    void setParticipantRules(const ParticipantRules &rules);
    // The winner of the spin start() began last (until the next start);
    // none without a list.
    std::optional<Participant> winner() const;
    // Each person who may win the draw being made, once (the roll's names).
    std::vector<Participant> mayWin() const;
    // The last draw's winner was not there: the draw is taken back with the
    // reason 未到场, its prize counts as not drawn, and its winner is not
    // drawn again this round. The line follows as a void's does.
    void absent();
    // The winner's name typed for the last draw (made without a list): from
    // then on that draw's winner. An empty name writes nothing.
    void nameWinner(const QString &name);
    // A text for each person of the list, in its order, as the list window
    // shows them (the prizes won this round, 未到场, 往轮已中奖).
    std::vector<QString> standings() const;

    // Says heldElsewhere() when another running program holds the record.
    void sayHeldElsewhere();
    // The question before the window closes while draws are not in the
    // record yet; empty when every draw is.
    QString unwrittenInWords() const;

signals:
    // The start button may be used, or not: off from a spin's start until
    // it stops, or until its line is on the disk where the draw is recorded.
    void startAllowed(bool allowed);
    // Why the spin asked for cannot start.
    void refused(const QString &why);
    // A line did not reach the disk: what it was, where and why.
    void notWritten(const QString &words);
    // Why this program draws nothing: another one holds the record.
    void heldElsewhere(const QString &words);
    // What standings() says may have changed: the list, its rules or the
    // record.
    void standingsChanged();

private:
    void loadParticipants();
    void holdRecord();
    void onWritten(bool ok, const QString &what, const QString &reason, bool kept);

    const PrizeTable &m_table;
    QString m_listPath;
    QString m_listError;
    std::unique_ptr<PrizeDraw> m_draw;
    std::unique_ptr<RecordLock> m_lock; // the record's folder, this program's while it records
    int m_drawn = 0;                    // the prize the running spin stops on
    bool m_awaitingRecord = false;      // the stop's line is on its way to the disk
};
