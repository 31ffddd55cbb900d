// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/presenterkeys.h"

const std::vector<PresenterKeys::Binding> &PresenterKeys::bindings()
{
    // Keypad Enter is Enter with the keypad modifier, which shortcuts match
    // as Enter alone.
    static const std::vector<Binding> table = {
        { QKeySequence(Qt::Key_PageDown), Command::Spin },
        { QKeySequence(Qt::Key_Right), Command::Spin },
        { QKeySequence(Qt::Key_Down), Command::Spin },
        { QKeySequence(Qt::Key_Space), Command::Spin },
        { QKeySequence(Qt::Key_Return), Command::Spin },
        { QKeySequence(Qt::Key_Enter), Command::Spin },
        { QKeySequence(Qt::Key_F11), Command::ToggleFullScreen },
        { QKeySequence(Qt::Key_F5), Command::EnterFullScreen },
        { QKeySequence(Qt::SHIFT | Qt::Key_F5), Command::EnterFullScreen },
        { QKeySequence(Qt::Key_Escape), Command::LeaveFullScreen },
        { QKeySequence(Qt::Key_PageUp), Command::Back },
        { QKeySequence(Qt::Key_Left), Command::Back },
        { QKeySequence(Qt::Key_Up), Command::Back },
        { QKeySequence(Qt::Key_B), Command::Absent },
        { QKeySequence(Qt::Key_Period), Command::Absent },
    };
    return table;
}

QList<QKeySequence> PresenterKeys::keysFor(Command command)
{
    QList<QKeySequence> keys;
    for (const Binding &binding : bindings())
        if (binding.command == command)
            keys.append(binding.keys);
    return keys;
}
