// SPDX-License-Identifier: GPL-3.0-or-later
#include "sessionbus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

SessionBus::SessionBus(const QString &service)
    : m_serviceProgram(service)
{
    const QString address = QStringLiteral("unix:path=") + m_folder.filePath(QStringLiteral("bus"));
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nosyslog"),
                     QStringLiteral("--address=") + address, QStringLiteral("--print-address") });
    // It prints its address once it listens.
    if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(10000)) {
        m_error = QStringLiteral("dbus-daemon did not start: ") + m_daemon.errorString();
        return;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
}

SessionBus::~SessionBus()
{
    stopService();
    m_daemon.kill();
    m_daemon.waitForFinished(5000);
}

bool SessionBus::startService()
{
    stopService();
    m_calls.clear();
    m_service = std::make_unique<QProcess>();
    m_service->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_service->start(m_serviceProgram, QStringList());
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (!m_service->canReadLine() && !m_service->waitForReadyRead(100) && m_service->state() != QProcess::Running)
            return false;
        if (m_service->canReadLine())
            return m_service->readLine().trimmed() == "ready";
    }
    return false;
}

void SessionBus::stopService()
{
    if (!m_service)
        return;
    calls();
    m_service->kill();
    m_service->waitForFinished(5000);
    m_service.reset();
}

QStringList SessionBus::calls(int atLeast, int waitMs)
{
    QDeadlineTimer deadline(waitMs);
    for (;;) {
        while (m_service && m_service->canReadLine())
            m_calls.append(QString::fromUtf8(m_service->readLine().trimmed()));
        if (m_calls.size() >= atLeast || deadline.hasExpired())
            return m_calls;
        // The program's calls go out through its own event loop.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (m_service)
            m_service->waitForReadyRead(10);
    }
}
