// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <optional>

class QAction;
class QScreen;
class QWidget;

// The wheel window full screen, on the screen it is on or on one the
// operator picks (the projector, while the settings stay on the laptop's),
// and back to the size and place it had. Its menu entries, added to the
// window's actions: 全屏, and one per connected screen, made again as
// screens come and go. A wheel full screen on a screen that goes away comes
// back, at its own size, on the primary screen.
class ScreenShow : public QObject
{
    Q_OBJECT

public:
    explicit ScreenShow(QWidget &window);

    bool isFullScreen() const;
    // Full screen on screen (the window's own when none), or back.
    void enter(QScreen *screen = nullptr);
    void leave();
    void toggle();
    // The window's state changed from outside (its window manager): the
    // menu follows.
    void followWindowState();

signals:
    void fullScreenChanged(bool fullScreen);

private:
    void makeScreenEntries();
    void onScreenRemoved(QScreen *screen);
    // The window at its own size again, at normal; on the primary screen
    // when that place is on no screen, or on the one going.
    void restore(QRect normal, const QScreen *going = nullptr);
    void announce();

    QWidget &m_window;
    QAction *m_fullScreen;
    QList<QAction *> m_screenEntries;
    QRect m_normal;           // the geometry before full screen
    std::optional<QRect> m_restoreTo; // to be put back once out of full screen
    QPointer<QScreen> m_on;   // the screen the window is full screen on
    bool m_announced = false; // the state fullScreenChanged last told
};
