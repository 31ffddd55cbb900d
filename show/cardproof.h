// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "draw/drawrecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The proof at the foot of the winner's card: what the record holds of the
// draw shown, exactly as its line in jilu.csv has it, so that a photo of the
// screen can be matched to the file: the running number (第 N 次抽奖), the
// time, and the line's check value; besides, the chance the prize had on
// that spin, where quantities or weights made it other than one in eight.
struct CardProof
{
    enum class Line {
        Written,   // the draw's line is in the record
        Unwritten, // drawn and counted, but its line is not on the disk yet
        None,      // the draw is not recorded
    };

    Line line = Line::None;
    qint64 number = 0;
    QString time;
    QByteArray check;
    std::optional<double> chance; // none: every prize as likely as the next

    // The draw just written: the last of the record's round and the check
    // value it chains on with.
    static CardProof written(const DrawRecord::State &record, std::optional<double> chance);
    // A draw the disk did not take (yet).
    static CardProof unwritten(const DrawRecord::Entry &entry, std::optional<double> chance);
    // A draw nothing is written for, at time.
    static CardProof unrecorded(const QString &time);

    // The chance as the card gives it: a percentage, to two decimals at most.
    static QString chanceText(double chance);
    // What the card says, piece by piece; the card sets them on lines.
    QStringList pieces() const;
};
