// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for a desktop's screen saver service, on the session bus that
// DBUS_SESSION_BUS_ADDRESS names: it owns org.freedesktop.ScreenSaver and
// prints each call it takes, a line each, as it takes it:
//
//   ready
//   Inhibit COOKIE APPLICATION REASON
//   UnInhibit COOKIE
//
// so that a test sees what the program asked of the desktop.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QTextStream>

#include <cstdio>

namespace {

void say(const QString &line)
{
    QTextStream out(stdout);
    out << line << '\n';
    out.flush();
}

} // namespace

class ScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public slots:
    uint Inhibit(const QString &application, const QString &reason)
    {
        const uint cookie = ++m_last;
        say(QStringLiteral("Inhibit %1 %2 %3").arg(cookie).arg(application, reason));
        return cookie;
    }

    void UnInhibit(uint cookie) { say(QStringLiteral("UnInhibit %1").arg(cookie)); }

private:
    uint m_last = 1000;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    ScreenSaver saver;
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &saver, QDBusConnection::ExportAllSlots)
        || !bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver"))) {
        std::fprintf(stderr, "cannot take org.freedesktop.ScreenSaver: %s\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    say(QStringLiteral("ready"));
    return app.exec();
}

#include "screensaverservice.moc"
