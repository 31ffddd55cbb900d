// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusPendingCall>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class QDBusPendingCallWatcher;

// The desktop's screen saver service on the session bus
// (org.freedesktop.ScreenSaver): one Inhibit while wanted, the UnInhibit of
// the cookie it gave when no longer. Every call is asynchronous. A service
// that is not there when the inhibit is wanted is asked as soon as it
// appears; one that restarts knows no cookie of its predecessor and is asked
// again. No bus, no service: nothing happens.
class DesktopInhibit : public QObject
{
    Q_OBJECT

public:
    // Application and reason: what the desktop may show of the inhibit.
    DesktopInhibit(const QString &application, const QString &reason);
    // Lets go, and waits (a second or two at most) until the service has the
    // UnInhibit: the bus connection closes with the program, and a message
    // still queued then would never be sent.
    ~DesktopInhibit() override;

    DesktopInhibit(const DesktopInhibit &) = delete;
    DesktopInhibit &operator=(const DesktopInhibit &) = delete;

    void setWanted(bool wanted);

    // Whether a session bus can be reached at all, without connecting: a
    // connection attempt with none may start one (X11's autolaunch).
    static bool sessionBusAround();

private:
    void ask();
    void letGo();
    void unInhibit(uint cookie);
    void onServiceOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);
    void onInhibitAnswered(QDBusPendingCallWatcher *watcher);
    // What an Inhibit's answer means: the cookie to keep or give back.
    void take(const QDBusPendingCall &answer);
    void keep(const QDBusPendingCall &call);

    QString m_application;
    QString m_reason;
    bool m_wanted = false;
    QDBusPendingCallWatcher *m_asking = nullptr; // the Inhibit under way
    // A service came while the Inhibit was under way: if that Inhibit found
    // none, the one there now is asked.
    bool m_cameSinceAsked = false;
    bool m_serviceThere = false; // as far as the bus has said
    std::optional<uint> m_cookie; // the inhibit in force
    QDBusServiceWatcher m_watcher;
    std::vector<QDBusPendingCall> m_underWay; // to be waited for at the end
};
