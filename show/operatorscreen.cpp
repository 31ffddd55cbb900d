// SPDX-License-Identifier: GPL-3.0-or-later
#include "show/operatorscreen.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QWidget>
#include <QWindow>

QScreen *OperatorScreen::screenFor(const QWidget &wheel)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (!wheel.isFullScreen() || screens.size() < 2)
        return nullptr;
    const QScreen *show = wheel.screen();
    QScreen *primary = QGuiApplication::primaryScreen();
    if (primary && primary != show)
        return primary;
    for (QScreen *screen : screens)
        if (screen != show)
            return screen;
    return nullptr;
}

void OperatorScreen::place(QWidget &window, const QWidget &wheel)
{
    QScreen *target = screenFor(wheel);
    if (!target)
        return;
    const QRect area = target->availableGeometry();
    if (window.isVisible() && area.contains(window.frameGeometry().center()))
        return;
    QRect there(QPoint(), window.frameGeometry().size().boundedTo(area.size()));
    there.moveCenter(area.center());
    if (QWindow *native = window.windowHandle())
        native->setScreen(target);
    window.move(there.topLeft());
}

void OperatorScreen::closeOnEscape(QWidget &window, QWidget &wheel)
{
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
    QObject::connect(escape, &QShortcut::activated, &window, [&window, &wheel] {
        window.close();
        wheel.activateWindow();
        wheel.raise();
    });
}
