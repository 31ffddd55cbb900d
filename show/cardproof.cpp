// SPDX-License-Identifier: GPL-3.0-or-later
#include "show/cardproof.h"

#include <cmath>

CardProof CardProof::written(const DrawRecord::State &record, std::optional<double> chance)
{
    CardProof proof;
    proof.chance = chance;
    if (record.round.empty())
        return proof;
    const DrawRecord::Entry &entry = record.round.back();
    proof.line = Line::Written;
    proof.number = entry.number;
    proof.time = entry.time;
    proof.check = record.lastCheck;
    return proof;
}

CardProof CardProof::unwritten(const DrawRecord::Entry &entry, std::optional<double> chance)
{
    CardProof proof;
    proof.line = Line::Unwritten;
    proof.time = entry.time;
    proof.chance = chance;
    return proof;
}

CardProof CardProof::unrecorded(const QString &time)
{
    CardProof proof;
    proof.time = time;
    return proof;
}

QString CardProof::chanceText(double chance)
{
    // 12.5 %, 33.33 %, 100 %: no trailing zeros, so that it reads as typed.
    const double percent = std::round(chance * 10000.0) / 100.0;
    QString text = QString::number(percent, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text + QLatin1Char('%');
}

QStringList CardProof::pieces() const
{
    QStringList out;
    switch (line) {
    case Line::Written:
        out << QStringLiteral("第 %1 次抽奖").arg(number);
        break;
    case Line::Unwritten:
        out << QStringLiteral("未写入记录");
        break;
    case Line::None:
        break;
    }
    if (!time.isEmpty())
        out << time;
    if (chance)
        out << QStringLiteral("中奖概率 %1").arg(chanceText(*chance));
    if (line == Line::Written)
        out << QStringLiteral("校验值 %1").arg(QString::fromLatin1(check));
    return out;
}
