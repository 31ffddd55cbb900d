// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "participants/celltable.h"

#include <QIODevice>
#include <QString>

#include <optional>

// The cells of one sheet of an .xlsx workbook: its zip container opened by
// minizip (ZipArchive), its XML parts read as a stream by QXmlStreamReader,
// a sheet's rows never held as a whole document. Shared strings (rich text
// runs joined, phonetic guides left out), inline strings and numbers are
// read as text; the styles say which numbers are dates; merged ranges mark
// their cells.
class XlsxReader
{
public:
    // An XML part may unpack to no more than this: a sheet of a hundred
    // thousand rows is a few tens of megabytes.
    static constexpr qint64 maxPartBytes = 64 * 1024 * 1024;

    // The sheet at index (in the workbook's order) of the workbook device
    // holds, with every sheet's name; nothing, with the reason in the
    // operator's words, when it is not a workbook, the sheet is empty or
    // past CellTable's bounds. device must be open and seekable.
    static std::optional<CellTable> read(QIODevice &device, int sheet, QString *error = nullptr);
};
