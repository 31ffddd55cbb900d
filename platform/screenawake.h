// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <memory>

class DesktopInhibit;

// Keeps the screen on while the wheel shows: on a projector between two
// draws nobody touches the machine for an hour, and its idle timer would
// start the screen saver or put the display to sleep while the ring of
// lights still turns. Held, it asks every means the system has that is there:
// - Windows: the thread's execution state asks for the display
//   (SetThreadExecutionState), which stops both the screen saver and the
//   display's power saving;
// - a desktop with the freedesktop.org screen saver service on the session
//   bus (KDE, Xfce, GNOME's and others' compatibility services): an Inhibit,
//   asked again of a service that starts or restarts later;
// - X11: the X server's own screen saver and display power saving, suspended
//   (MIT-SCREEN-SAVER) on a connection of this object's own, so that the
//   server lets go the moment the program ends, however it ends.
// Where none of these is there, holding does nothing, and says nothing.
// Nothing here waits on the caller's thread but the destructor, which
// waits at most a second for the desktop to hear that the program let go.
class ScreenAwake : public QObject
{
    Q_OBJECT

public:
    explicit ScreenAwake(QObject *parent = nullptr);
    ~ScreenAwake() override;

    ScreenAwake(const ScreenAwake &) = delete;
    ScreenAwake &operator=(const ScreenAwake &) = delete;

    void hold();
    void release();
    // Held: hold() was called last, whatever the system made of it.
    bool held() const { return m_held; }

private:
    void suspendXScreenSaver(bool suspend);

    bool m_held = false;
    std::unique_ptr<DesktopInhibit> m_desktop; // none without Qt D-Bus
    struct XConnection;
    std::unique_ptr<XConnection> m_x; // none off X11, or without the extension
};
