// SPDX-License-Identifier: GPL-3.0-or-later
#include "blitwidget.h"

#include <QPainter>

// Refills the opaque image only after a size change, so other frames cost just the blit.
void BlitWidget::paintEvent(QPaintEvent *)
{
    if (m_opaque.size() != size()) {
        m_opaque = QImage(size(), QImage::Format_RGB32);
        m_opaque.fill(Qt::darkCyan);
    }
    QPainter painter(this);
    painter.drawImage(0, 0, m_opaque);
}
