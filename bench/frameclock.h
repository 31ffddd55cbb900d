// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSize>

#include <utility>
#include <vector>

class QEvent;

// Times the end of every paint event of a window it filters, the window's
// first exposure, each resize that reaches it and each change into or out
// of full screen, on one clock. The window
// itself is unchanged: it paints as it always does, inside the filter.
class FrameClock : public QObject
{
public:
    struct Resize
    {
        qint64 at;
        QSize size;
    };

    // The frames finished between two moments, ms since start.
    struct Phase
    {
        int frames = 0;
        qint64 longestGap = 0; // counted to the phase's end where no frame came before it
        qint64 longestPaint = 0;
    };

    explicit FrameClock(const QElapsedTimer &clock) : m_clock(clock) {}

    Phase phase(qint64 from, qint64 to) const;

    std::vector<qint64> frames; // ms since start at which each frame was finished
    std::vector<qint64> paints; // ms each frame took to paint
    std::vector<Resize> resizes;
    // When the window went full screen (true) or back (false).
    std::vector<std::pair<qint64, bool>> fullScreen;
    qint64 firstExposed = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const QElapsedTimer &m_clock;
    bool m_inPaint = false;
};
