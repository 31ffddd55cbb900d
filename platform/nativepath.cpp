// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/nativepath.h"

#include <QDir>
#include <QFileInfo>

QString NativePath::absolute(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

QString NativePath::folderOf(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}
