// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A session bus of the test's own (dbus-daemon), named in
// DBUS_SESSION_BUS_ADDRESS for the rest of the process, with the stand-in
// screen saver service (tests/support/screensaverservice) started and
// stopped on it as a test asks. Qt connects a process to its session bus
// once: make the bus before anything in the process uses it.
class SessionBus
{
public:
    // service: the stand-in service's executable.
    explicit SessionBus(const QString &service);
    ~SessionBus();
    SessionBus(const SessionBus &) = delete;
    SessionBus &operator=(const SessionBus &) = delete;

    // Empty when the bus runs, else why not.
    QString error() const { return m_error; }

    // The service owns its name once this returns true.
    bool startService();
    void stopService();
    // The calls the service took since it started, a line each
    // ("Inhibit COOKIE APPLICATION REASON", "UnInhibit COOKIE"); the event
    // loop runs for up to waitMs for the count of them to reach atLeast.
    QStringList calls(int atLeast = 0, int waitMs = 0);

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_serviceProgram;
    std::unique_ptr<QProcess> m_service;
    QStringList m_calls;
    QString m_error;
};
