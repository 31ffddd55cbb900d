// SPDX-License-Identifier: GPL-3.0-or-later
#include "systemtempfolder.h"

#include <QDir>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>

#include <string>
#include <vector>
#endif

namespace {

bool get(const char *name, QString *value)
{
#ifdef Q_OS_WIN
    const std::wstring wide = QString::fromLatin1(name).toStdWString();
    const DWORD needed = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
    if (needed == 0)
        return false;
    std::vector<wchar_t> buffer(needed);
    const DWORD got = GetEnvironmentVariableW(wide.c_str(), buffer.data(), needed);
    *value = QString::fromWCharArray(buffer.data(), int(got));
    return true;
#else
    if (!qEnvironmentVariableIsSet(name))
        return false;
    *value = qEnvironmentVariable(name);
    return true;
#endif
}

void set(const char *name, const QString *value)
{
#ifdef Q_OS_WIN
    const std::wstring wide = QString::fromLatin1(name).toStdWString();
    const std::wstring to = value ? value->toStdWString() : std::wstring();
    SetEnvironmentVariableW(wide.c_str(), value ? to.c_str() : nullptr);
#else
    if (value)
        qputenv(name, value->toUtf8());
    else
        qunsetenv(name);
#endif
}

} // namespace

SystemTempFolder::SystemTempFolder(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    for (int i = 0; i < 3; ++i) {
        m_saved[i].was = get(names[i], &m_saved[i].value);
        set(names[i], &native);
    }
}

SystemTempFolder::~SystemTempFolder()
{
    for (int i = 0; i < 3; ++i)
        set(names[i], m_saved[i].was ? &m_saved[i].value : nullptr);
}
