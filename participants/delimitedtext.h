// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "participants/celltable.h"

#include <QChar>
#include <QString>

#include <optional>

// Text split into rows and cells the way a spreadsheet writes and copies
// them: CSV as Excel saves it (a comma between cells), and the cells a copy
// from a sheet puts on the clipboard or "Text (tab delimited)" saves (a tab
// between them). A cell that starts with a quote runs to its closing quote,
// taking delimiters and line breaks with it, "" standing for a quote; a
// quote anywhere else is only a quote.
class DelimitedText
{
public:
    // The rows of text; nothing, with the reason in the operator's words,
    // when a quoted cell never ends (a file cut short) or the table is past
    // CellTable's bounds. A line end after the last row makes no new row.
    static std::optional<CellTable> parse(const QString &text, QChar delimiter, QString *error = nullptr);

    // Rows of tab-separated cells, as a list typed or pasted into a text
    // file is: read as a copy from a spreadsheet would be, and where its
    // quotes do not pair up, each line and tab as it stands.
    static std::optional<CellTable> parseTabbed(const QString &text, QString *error = nullptr);
};
