#pragma once

#include <QObject>

class QEvent;

// Counts the paint events of the widgets it is installed on, leaving them
// to paint as usual.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
