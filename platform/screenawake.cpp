// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/screenawake.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>

#if defined(WHEEL_HAVE_DBUS)
#include "platform/desktopinhibit.h"
#else
class DesktopInhibit // a build without Qt D-Bus has no session bus to ask
{
};
#endif
#if defined(WHEEL_HAVE_XCB_SCREENSAVER)
#include <xcb/screensaver.h>
#include <xcb/xcb.h>
#endif
#if defined(Q_OS_WIN)
#include <windows.h>
#endif

// The X server suspends its saver for as long as the connection that asked
// stays open, and lets go when it closes: a program killed any way cannot
// leave the screen on. The connection is this object's own, not Qt's, so
// that it closes when the hold ends too.
struct ScreenAwake::XConnection
{
#if defined(WHEEL_HAVE_XCB_SCREENSAVER)
    xcb_connection_t *connection = nullptr;

    ~XConnection()
    {
        if (connection)
            xcb_disconnect(connection);
    }
#endif
};

ScreenAwake::ScreenAwake(QObject *parent)
    : QObject(parent)
{
#if defined(WHEEL_HAVE_DBUS)
    if (DesktopInhibit::sessionBusAround())
        m_desktop = std::make_unique<DesktopInhibit>(QCoreApplication::applicationName(),
                                                     QStringLiteral("转盘正在展示"));
#endif
}

ScreenAwake::~ScreenAwake()
{
    release();
}

void ScreenAwake::hold()
{
    if (m_held)
        return;
    m_held = true;
#if defined(Q_OS_WIN)
    // Continuous: in force until the next call of this thread changes it.
    ::SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED);
#endif
#if defined(WHEEL_HAVE_DBUS)
    if (m_desktop)
        m_desktop->setWanted(true);
#endif
    suspendXScreenSaver(true);
}

void ScreenAwake::release()
{
    if (!m_held)
        return;
    m_held = false;
#if defined(Q_OS_WIN)
    ::SetThreadExecutionState(ES_CONTINUOUS);
#endif
#if defined(WHEEL_HAVE_DBUS)
    if (m_desktop)
        m_desktop->setWanted(false);
#endif
    suspendXScreenSaver(false);
}

void ScreenAwake::suspendXScreenSaver(bool suspend)
{
#if defined(WHEEL_HAVE_XCB_SCREENSAVER)
    if (!suspend) {
        m_x.reset(); // the server lets go as the connection closes
        return;
    }
    // Qt's own X11 plugin alone says the windows are on an X server (not
    // XWayland behind a Wayland compositor, which has savers of its own).
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto x = std::make_unique<XConnection>();
    x->connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x->connection))
        return;
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(x->connection, &xcb_screensaver_id);
    if (!extension || !extension->present)
        return;
    xcb_screensaver_suspend(x->connection, 1);
    // A saver that has started already goes off too.
    xcb_force_screen_saver(x->connection, XCB_SCREEN_SAVER_RESET);
    xcb_flush(x->connection);
    m_x = std::move(x);
#else
    Q_UNUSED(suspend)
#endif
}
