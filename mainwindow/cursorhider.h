// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

class QWidget;
class QWindow;

// The mouse cursor off a show: while active, the cursor over the window
// hides after a while without a move and comes back at the next move.
class CursorHider : public QObject
{
    Q_OBJECT

public:
    static constexpr int hideAfterMs = 2000;

    explicit CursorHider(QWidget &window);

    void setActive(bool active);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hide();
    void show();

    QWidget &m_window;
    QTimer m_idle;
    bool m_active = false;
    bool m_hidden = false;
    QWindow *m_watched = nullptr; // whose moves are watched
};
