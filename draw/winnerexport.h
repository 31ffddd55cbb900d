// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "draw/drawrecord.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The winners list (导出中奖名单) as the record gives it, for whoever hands
// out the prizes: one row a draw, with its winner as the last naming gave
// it, its prize and its check value, so that each row can be found in
// jilu.csv. Draws taken back are left out of the list and listed apart
// (.xlsx: a second sheet, 作废) or marked in a column (.csv, which has one
// sheet only).
class WinnerExport
{
public:
    enum class Format { Xlsx, Csv };

    // One draw of the list.
    struct Row
    {
        DrawRecord::Entry draw;  // its winner the one named last
        QString voidedBecause;   // why it was taken back; empty: it stands
        bool voided = false;
    };

    // The draws of rounds (oldest first, as DrawRecord::rounds() gives
    // them): of the last round only, or of every one. detailHeader names
    // the winner's second column (the list's own header), 中奖人信息 without.
    WinnerExport(const std::vector<std::vector<DrawRecord::Entry>> &rounds, bool everyRound, const QString &detailHeader);

    const std::vector<Row> &rows() const { return m_rows; }
    // The voids of those rounds, oldest first.
    const std::vector<DrawRecord::Entry> &voids() const { return m_voids; }

    // The list as CSV: UTF-8 behind a byte-order mark and CRLF line ends, as
    // Excel and WPS open it with its Chinese intact.
    QByteArray csv() const;
    // Writes the list to path in one step (the file is whole, or as it was);
    // false with the reason in the operator's words.
    bool save(const QString &path, Format format, QString *error = nullptr) const;

private:
    QStringList header() const;
    bool saveXlsx(const QString &path, QString *error) const;

    QString m_detailHeader;
    std::vector<Row> m_rows;
    std::vector<DrawRecord::Entry> m_voids;
};
