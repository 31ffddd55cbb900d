// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// A table of cells as a list's file holds them, before the operator has said
// which column is which: rows top to bottom, each as long as its last cell
// with a value. A spreadsheet's cells keep what they were, so that a name
// that is a formula or a date can be refused instead of taken as text.
struct CellTable
{
    struct Cell
    {
        enum class Kind {
            Text,
            Number,  // shown as the spreadsheet shows a plain number: 1001, not 1001.0
            Date,    // a number shown with a date or time format, as the date's text
            Formula, // its last computed value as text
            Other,   // a truth value or an error value (#N/A)
        };
        QString text;
        Kind kind = Kind::Text;
        // Inside a range of merged cells (every cell of it, the first too).
        bool merged = false;
    };
    using Row = std::vector<Cell>;

    // What any list may hold: a night's party has thousands of people, not
    // a hundred thousand, and a table past these is refused rather than read
    // on into memory.
    static constexpr int maxRows = 100000;
    static constexpr int maxColumns = 200;

    std::vector<Row> rows;
    // A workbook's sheets in their order and the one read; empty for text.
    QStringList sheetNames;
    int sheet = 0;

    int columnCount() const
    {
        std::size_t widest = 0;
        for (const Row &row : rows)
            widest = std::max(widest, row.size());
        return int(widest);
    }
};
