// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "participants/celltable.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The table of cells a participants' file holds, by its kind: an .xlsx
// workbook (XlsxReader), CSV as Excel saves it, or a text file of one name a
// line (a copy of tab-separated columns too). Text is read in any encoding
// the prize file is read in: UTF-8 with or without its byte-order mark, GBK
// (what a Chinese Excel's plain "CSV" and Notepad write), UTF-16 behind its
// mark. Every refusal is told in the operator's words, and nothing is read
// past the bounds: a file too large is turned away unread.
class ListFileReader
{
public:
    static constexpr qint64 maxTextBytes = 32 * 1024 * 1024;
    static constexpr qint64 maxWorkbookBytes = 64 * 1024 * 1024;

    enum class Kind { Text, Csv, Workbook };
    // What a file's name says it is (.xlsx, .csv, anything else text).
    static Kind kindOf(const QString &path);

    // The cells of the file at path; for a workbook, of the sheet at index
    // (the first where there is no such sheet).
    static std::optional<CellTable> read(const QString &path, int sheet = 0, QString *error = nullptr);

    // The text of bytes, or nothing, with the reason, when they are not text
    // in an encoding the program reads (a picture, a program, a zip).
    static std::optional<QString> text(const QByteArray &bytes, QString *error = nullptr);
};
