// SPDX-License-Identifier: GPL-3.0-or-later
#include "testworkbook.h"

#include "platform/narrowpath.h"

#include <QFile>
#include <QTemporaryDir>

bool TestWorkbook::write(const QString &path, const std::function<void(lxw_workbook *)> &fill, bool constantMemory)
{
    const QTemporaryDir work;
    const QByteArray folder = work.isValid() ? NarrowPath::of(work.path()) : QByteArray();
    if (folder.isEmpty())
        return false;
    lxw_workbook_options options = {};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    QByteArray tmpdir = folder;
    options.tmpdir = tmpdir.data();
    lxw_workbook *book = workbook_new_opt((folder + "/book.xlsx").constData(), &options);
    if (!book)
        return false;
    fill(book);
    if (workbook_close(book) != LXW_NO_ERROR)
        return false;
    QFile::remove(path);
    return QFile::rename(work.filePath(QStringLiteral("book.xlsx")), path);
}
