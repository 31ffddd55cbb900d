// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/windowsystem.h"

#include <QByteArray>
#include <QtGlobal>

void WindowSystem::paintWithoutOpenGL()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Read by Qt's X11 platform plugin alone, as it makes the first window.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", QByteArrayLiteral("none"));
#endif
}
