// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QRegion>

class QEvent;

// Counts the paint events of the widgets it is installed on, leaving them
// to paint as usual, and keeps the region the last one asked to repaint.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    QRegion lastRegion;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
