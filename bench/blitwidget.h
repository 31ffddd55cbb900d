// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow/widget.h"

#include <QImage>

class QPaintEvent;

// The main window with its painting replaced by one full-window blit of an
// opaque image: the least a window of its size can send for a frame, and
// the baseline the program's own costs are measured against. Its buttons
// and timers are the program's, so it repaints as often.
class BlitWidget : public Widget
{
protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_opaque;
};
