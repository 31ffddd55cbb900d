// SPDX-License-Identifier: GPL-3.0-or-later
#include "byname.h"

#include <QMetaMethod>
#include <QObject>

// Finds the signal and the slot through the two objects' meta-objects, then disconnects only that
// pair, so other connections of the sender remain.
bool ByName::disconnectClicked(QObject &window, const QString &objectName)
{
    QObject *sender = window.findChild<QObject *>(objectName);
    if (!sender)
        return false;
    const QMetaObject *senderClass = sender->metaObject();
    const int signal = senderClass->indexOfSignal("clicked()");
    const QMetaObject *windowClass = window.metaObject();
    // For objectName "save" this looks up "on_save_clicked()"; the index is -1 where there is no
    // such slot.
    const int slot = windowClass->indexOfSlot(QByteArray("on_" + objectName.toLatin1() + "_clicked()"));
    if (signal < 0 || slot < 0)
        return false;
    return QObject::disconnect(sender, senderClass->method(signal), &window, windowClass->method(slot));
}
