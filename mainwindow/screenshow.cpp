// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/screenshow.h"

#include "mainwindow/presenterkeys.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// The screen's size in the pixels the operator knows it by.
QSize devicePixels(const QScreen &screen)
{
    const qreal ratio = screen.devicePixelRatio();
    return { qRound(screen.geometry().width() * ratio), qRound(screen.geometry().height() * ratio) };
}

} // namespace

ScreenShow::ScreenShow(QWidget &window)
    : QObject(&window)
    , m_window(window)
    , m_fullScreen(new QAction(QStringLiteral("全屏"), &window))
{
    auto *separator = new QAction(&window);
    separator->setSeparator(true);
    window.addAction(separator);
    m_fullScreen->setCheckable(true);
    m_fullScreen->setShortcuts(PresenterKeys::keysFor(PresenterKeys::Command::ToggleFullScreen));
    connect(m_fullScreen, &QAction::triggered, this, &ScreenShow::toggle);
    window.addAction(m_fullScreen);
    makeScreenEntries();
    // A screen that goes is still in the list as it is announced: the
    // entries are made again once it has left it.
    connect(qApp, &QGuiApplication::screenAdded, this, &ScreenShow::makeScreenEntries, Qt::QueuedConnection);
    connect(qApp, &QGuiApplication::screenRemoved, this, &ScreenShow::onScreenRemoved);
}

bool ScreenShow::isFullScreen() const
{
    return m_window.isFullScreen();
}

void ScreenShow::toggle()
{
    if (isFullScreen())
        leave();
    else
        enter();
}

void ScreenShow::enter(QScreen *screen)
{
    if (!screen)
        screen = m_window.screen();
    if (isFullScreen()) {
        if (screen == m_on)
            return;
        // Window managers keep a full-screen window on its monitor: it
        // leaves full screen before it moves.
        restore(m_normal);
    } else {
        m_normal = m_window.geometry();
    }
    m_restoreTo.reset();
    // Onto the screen at its own size first: a window manager makes a
    // window full screen on the monitor it is on, and keeps the place it
    // had there for its way back.
    if (m_window.screen() != screen) {
        QRect there(m_normal);
        there.moveCenter(screen->availableGeometry().center());
        if (QWindow *native = m_window.windowHandle())
            native->setScreen(screen);
        m_window.setGeometry(there);
    }
    m_window.showFullScreen();
    // Without a window manager nothing sizes it to the screen. The native
    // window is sized, not the widget: a widget given a geometry leaves
    // full screen.
    if (m_window.geometry() != screen->geometry())
        if (QWindow *native = m_window.windowHandle())
            native->setGeometry(screen->geometry());
    m_on = screen;
    announce();
}

void ScreenShow::leave()
{
    if (!isFullScreen())
        return;
    restore(m_normal);
    announce();
}

void ScreenShow::restore(QRect normal, const QScreen *going)
{
    m_on = nullptr;
    QScreen *primary = QGuiApplication::primaryScreen();
    const QScreen *home = QGuiApplication::screenAt(normal.center());
    if (primary && (!home || home == going)) {
        normal.moveCenter(primary->availableGeometry().center());
        if (QWindow *native = m_window.windowHandle())
            native->setScreen(primary);
    }
    if (isFullScreen()) {
        m_window.showNormal();
        // The platform or its window manager may put back a place of its
        // own once the state has changed: this one is put back then too.
        m_restoreTo = normal;
    }
    m_window.setGeometry(normal);
}

void ScreenShow::followWindowState()
{
    if (isFullScreen())
        return announce();
    m_on = nullptr;
    if (m_restoreTo && m_window.geometry() != *m_restoreTo)
        m_window.setGeometry(*m_restoreTo);
    m_restoreTo.reset();
    announce();
}

void ScreenShow::announce()
{
    const bool full = isFullScreen();
    m_fullScreen->setChecked(full);
    if (full == m_announced)
        return;
    m_announced = full;
    emit fullScreenChanged(full);
}

void ScreenShow::onScreenRemoved(QScreen *screen)
{
    if (isFullScreen() && (m_on == screen || m_window.screen() == screen)) {
        restore(m_normal, screen);
        announce();
    } else if (!isFullScreen() && QGuiApplication::screenAt(m_window.geometry().center()) == screen) {
        restore(m_window.geometry(), screen);
    }
    QMetaObject::invokeMethod(this, &ScreenShow::makeScreenEntries, Qt::QueuedConnection);
}

void ScreenShow::makeScreenEntries()
{
    for (QAction *entry : qAsConst(m_screenEntries)) {
        m_window.removeAction(entry);
        delete entry;
    }
    m_screenEntries.clear();
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (int k = 0; k < screens.size(); ++k) {
        QScreen *screen = screens[k];
        const QSize size = devicePixels(*screen);
        auto *entry = new QAction(QStringLiteral("在屏幕 %1 上全屏显示 (%2, %3×%4)")
                                      .arg(k + 1)
                                      .arg(screen->name())
                                      .arg(size.width())
                                      .arg(size.height()),
                                  &m_window);
        connect(entry, &QAction::triggered, this, [this, screen = QPointer<QScreen>(screen)] {
            if (screen)
                enter(screen);
        });
        m_window.addAction(entry);
        m_screenEntries.append(entry);
    }
}
