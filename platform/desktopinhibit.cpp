// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktopinhibit.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {

const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString interface = QStringLiteral("org.freedesktop.ScreenSaver");
// A service that does not answer within this is taken to have nothing to
// say: a reply that never comes must not keep the program's end waiting.
constexpr int callTimeoutMs = 1000;

QDBusPendingCall send(const QString &method, const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // Nothing is started for the call: a desktop without the service has
    // none, and the watch asks the one that appears later.
    message.setAutoStartService(false);
    return QDBusConnection::sessionBus().asyncCall(message, callTimeoutMs);
}

} // namespace

DesktopInhibit::DesktopInhibit(const QString &application, const QString &reason)
    : m_application(application)
    , m_reason(reason)
    , m_watcher(service, QDBusConnection::sessionBus(), QDBusServiceWatcher::WatchForOwnerChange)
{
    connect(&m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &DesktopInhibit::onServiceOwnerChanged);
}

DesktopInhibit::~DesktopInhibit()
{
    m_wanted = false;
    // The answers to come are read here, not by the slots, which would run
    // only in an event loop that has ended.
    if (m_asking) {
        QDBusPendingCall answer = *m_asking;
        answer.waitForFinished();
        take(answer);
    }
    letGo();
    for (QDBusPendingCall &call : m_underWay)
        call.waitForFinished();
}

bool DesktopInhibit::sessionBusAround()
{
    // libdbus's own order: the address it is given, else the user's bus in
    // the runtime folder.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

void DesktopInhibit::setWanted(bool wanted)
{
    if (wanted == m_wanted)
        return;
    m_wanted = wanted;
    if (wanted)
        ask();
    else
        letGo();
}

void DesktopInhibit::ask()
{
    if (!m_wanted || m_asking || m_cookie)
        return;
    const QDBusPendingCall call = send(QStringLiteral("Inhibit"), { m_application, m_reason });
    keep(call);
    m_asking = new QDBusPendingCallWatcher(call, this);
    m_cameSinceAsked = false;
    connect(m_asking, &QDBusPendingCallWatcher::finished, this, &DesktopInhibit::onInhibitAnswered);
}

void DesktopInhibit::letGo()
{
    if (m_cookie)
        unInhibit(*std::exchange(m_cookie, std::nullopt));
}

void DesktopInhibit::unInhibit(uint cookie)
{
    keep(send(QStringLiteral("UnInhibit"), { cookie }));
}

void DesktopInhibit::onInhibitAnswered(QDBusPendingCallWatcher *watcher)
{
    watcher->deleteLater();
    if (watcher == m_asking)
        take(*watcher);
}

// The bus hands this program its messages in the order it sends them: an
// answer comes after every change of the service's owner that came before
// the call reached one, and before any that came after. So an answer is
// the owner's the bus last named, and a cookie goes with the next change.
void DesktopInhibit::take(const QDBusPendingCall &answer)
{
    m_asking = nullptr;
    const QDBusPendingReply<uint> reply = answer;
    if (reply.isError()) {
        // Sent before a service came: the one there now has not been asked.
        if (m_cameSinceAsked && m_serviceThere)
            ask();
        return;
    }
    if (m_wanted)
        m_cookie = reply.value();
    else
        unInhibit(reply.value());
}

void DesktopInhibit::onServiceOwnerChanged(const QString &, const QString &, const QString &newOwner)
{
    // Whoever gave the cookie has gone: a new owner knows nothing of it.
    m_cookie.reset();
    m_serviceThere = !newOwner.isEmpty();
    if (!m_serviceThere)
        return;
    m_cameSinceAsked = true;
    ask();
}

void DesktopInhibit::keep(const QDBusPendingCall &call)
{
    m_underWay.erase(std::remove_if(m_underWay.begin(), m_underWay.end(),
                                    [](const QDBusPendingCall &c) { return c.isFinished(); }),
                     m_underWay.end());
    m_underWay.push_back(call);
}
