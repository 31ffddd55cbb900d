// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

#include <xlsxwriter.h>

// Workbooks for the tests, made by libxlsxwriter under any name. The library
// opens the file it writes with fopen, which on Windows takes the ANSI code
// page only: a Chinese name handed to it as UTF-8 makes a file of another
// name. So the book is written under a plain name in a folder of its own, as
// the program's export does, and moved to where the test wants it.
namespace TestWorkbook {

// A new workbook given to fill, closed and put at path; false when the
// library could not write it or it could not be put there.
bool write(const QString &path, const std::function<void(lxw_workbook *)> &fill, bool constantMemory = false);

} // namespace TestWorkbook
