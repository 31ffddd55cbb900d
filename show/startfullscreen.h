// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

class PrizeFile;
class QAction;
class QScreen;
class QWidget;
class ScreenShow;

// 启动时全屏 in the wheel's menu: when ticked, the next start puts the wheel
// full screen on the screen it was on, found by the screen's name (on the
// primary screen when that one is not there). Kept in the prize file's
// [show] with the screen's name, which follows the wheel into full screen
// on another screen. Not ticked, the window opens as it always has.
class StartFullScreen : public QObject
{
    Q_OBJECT

public:
    StartFullScreen(QWidget &window, const PrizeFile &file);

    // The show the entry follows and the start goes full screen with.
    void follow(ScreenShow &show);
    // At the window's first show: full screen where it was, if asked.
    void apply();

    // The screen named name, or the primary one.
    static QScreen *screenNamed(const QString &name);

private:
    void setOn(bool on);
    void onFullScreenChanged(bool fullScreen);
    void save(bool on, const QString &screen);

    QWidget &m_window;
    const PrizeFile &m_file;
    QAction *m_entry;
    ScreenShow *m_show = nullptr;
};
