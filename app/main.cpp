// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/widget.h"
#include "platform/windowsystem.h"

#include <QApplication>
#include <QIcon>

// Shows the main window and runs the event loop; painting is set up before QApplication loads the
// platform plugin.
int main(int argc, char *argv[])
{
    WindowSystem::paintWithoutOpenGL();
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/appicon/icon.png")));
    Widget w;
    w.show();
    return app.exec();
}
