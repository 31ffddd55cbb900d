// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "draw/drawrecord.h"

#include <QAbstractTableModel>
#include <QByteArray>

#include <unordered_map>
#include <unordered_set>
#include <vector>

// This round's lines as the record window lists them, newest first. A line
// appended adds its row at the top; only a round begun anew or read again
// from a changed file resets the table. A night's record of 100 000 lines
// then costs the window a copy of the round when it first opens and a row
// per line after that; a row's texts are made only when the view shows it.
// The column 中奖人 is there only while the round has a winner: a round
// drawn without a list shows as it always did.
class RecordModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // WinnerColumn comes last, and only with winners; the window shows it
    // beside the prize.
    enum Column { NumberColumn, TimeColumn, KindColumn, PrizeColumn, LeftColumn, NoteColumn, WinnerColumn, ColumnCount };

    explicit RecordModel(QObject *parent = nullptr);

    // Takes in the record as it is now: the rows of the lines appended since
    // the last look, nothing when it is the record last looked at, else the
    // whole round again. The draws the disk has not taken yet (unwritten,
    // oldest first) come first, as the newest.
    void follow(const DrawRecord::State &state, const std::vector<DrawRecord::Entry> &unwritten = {});

    // The line row shows, or null past the last row.
    const DrawRecord::Entry *entryAt(int row) const;
    // Whether row shows a draw that is not in the record yet.
    bool isUnwritten(int row) const { return row >= 0 && std::size_t(row) < m_unwritten.size(); }
    // What row shows in column.
    QString text(int row, int column) const;
    // Whether a line of the round names a winner (and WinnerColumn is there).
    bool hasWinners() const { return m_hasWinners; }
    // "张三（1001）": a winner as a cell shows it.
    static QString winnerText(const Participant &winner);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // Whatever type the running number has: every lookup and text goes by it.
    using Number = decltype(DrawRecord::Entry::number);

    // What tells one reading of the file from another, besides the round.
    struct Look
    {
        qint64 size = -1;
        qint64 lines = 0;
        QByteArray lastCheck;
        qint64 firstBrokenLine = 0;
        bool halfLine = false;
        bool tailOnly = false;

        bool operator==(const Look &o) const
        {
            return size == o.size && lines == o.lines && lastCheck == o.lastCheck &&
                   firstBrokenLine == o.firstBrokenLine && halfLine == o.halfLine && tailOnly == o.tailOnly;
        }
    };
    static Look lookOf(const DrawRecord::State &state);

    void reset(const std::vector<DrawRecord::Entry> &round, const std::vector<DrawRecord::Entry> &unwritten);
    // What a line says of the round's voids and winners.
    void note(const DrawRecord::Entry &e);
    // Lines appended to the round, oldest first: their rows at the top.
    void append(std::vector<DrawRecord::Entry>::const_iterator first,
                std::vector<DrawRecord::Entry>::const_iterator last);

    // Oldest first, as the record keeps them; row 0 is the last. Every row
    // goes through entryAt(), the one place that maps rows to lines.
    std::vector<DrawRecord::Entry> m_round;
    std::vector<DrawRecord::Entry> m_unwritten; // above the round's rows, newest first
    std::unordered_set<Number> m_voided; // the draws this round's voids take back
    std::unordered_map<Number, Participant> m_named; // the winners this round's namings give, by draw
    bool m_hasWinners = false;
    Look m_look;
};
