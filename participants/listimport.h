// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "participants/celltable.h"
#include "participants/participantlist.h"

#include <QString>

// A table of cells taken as a list of people: the column of the names, an
// optional second column shown beside each (工号, 部门, a phone number), and
// whether the first row is a header. Blank rows are skipped, and so is a
// row with something beside the name but no name, each counted with its
// reason; two rows of one name are two people.
class ListImport
{
public:
    struct Choice
    {
        int nameColumn = 0;
        int detailColumn = -1; // none
        bool headerRow = true;
    };

    struct Outcome
    {
        bool ok = false;
        // Why nothing was taken, in the operator's words, when !ok.
        QString error;
        ParticipantList list;
        int blankRows = 0;  // nothing in the row at all
        int nameless = 0;   // something in the row, no name
        // Taken, and skipped with why, in one line for the window.
        QString summary() const;
    };

    // Names shown and kept on one line: a line break inside a cell (CSV
    // and spreadsheets allow one) becomes a space, and space around goes;
    // half a surrogate pair becomes U+FFFD, as mingdan.csv would keep it,
    // and a control character, which that file cannot hold, goes.
    static QString oneLine(const QString &text);

    static Outcome take(const CellTable &table, const Choice &choice);

    // What a column is called in the window's choices: its header when the
    // first row is one, else 第 N 列; a workbook's columns go by letter too.
    static QString columnName(const CellTable &table, int column, bool headerRow);
};
