// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/cursorhider.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

CursorHider::CursorHider(QWidget &window)
    : QObject(&window)
    , m_window(window)
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(hideAfterMs);
    connect(&m_idle, &QTimer::timeout, this, &CursorHider::hide);
}

void CursorHider::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (m_watched) {
        m_watched->removeEventFilter(this);
        m_watched = nullptr;
    }
    if (!active) {
        m_idle.stop();
        show();
        return;
    }
    // The native window sees every move over it, over the buttons too, and
    // whether or not a widget tracks the mouse.
    m_watched = m_window.windowHandle();
    if (m_watched)
        m_watched->installEventFilter(this);
    m_idle.start();
}

bool CursorHider::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watched && event->type() == QEvent::MouseMove) {
        show();
        m_idle.start();
    }
    return QObject::eventFilter(watched, event);
}

void CursorHider::hide()
{
    if (m_hidden)
        return;
    m_hidden = true;
    // The buttons have no cursor of their own: they take the window's.
    m_window.setCursor(Qt::BlankCursor);
}

void CursorHider::show()
{
    if (!m_hidden)
        return;
    m_hidden = false;
    m_window.unsetCursor();
}
