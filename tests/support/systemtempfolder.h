// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The system's temporary folder (QDir::tempPath()) put elsewhere for as long
// as this lives, as a machine may have it: under a Chinese user name, say,
// C:\Users\张三\AppData\Local\Temp. Set through the process's environment
// (TMPDIR; TMP and TEMP on Windows, set as wide strings there, since the
// ANSI code page may not spell the name), the old values put back after.
class SystemTempFolder
{
public:
    explicit SystemTempFolder(const QString &path);
    ~SystemTempFolder();
    SystemTempFolder(const SystemTempFolder &) = delete;
    SystemTempFolder &operator=(const SystemTempFolder &) = delete;

private:
    struct Saved
    {
        bool was = false;
        QString value;
    };
    static constexpr const char *names[3] = { "TMPDIR", "TMP", "TEMP" };
    Saved m_saved[3];
};
