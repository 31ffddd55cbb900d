// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "participants/participant.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <vector>

// The roll of names on the wheel (RollSchedule): a band across the wheel's
// centre, in the badge's black and gold, inside the disc so that the ring
// and its lights turn on around it untouched. A child of the wheel window;
// it paints every pixel of its rectangle, so only its own rectangle is
// repainted at each frame, and the wheel under it is not. Its background
// is drawn once per size; a frame is that blit and the names passing.
class NameRoll : public QWidget
{
    Q_OBJECT

public:
    // A frame at the display's rate.
    static constexpr int frameInterval = 16;

    explicit NameRoll(QWidget &window);

    // Rolls reel (RollSchedule::reel: the winner last) from now on, masked
    // when asked; finished() once the winner has stood its moment.
    void start(const std::vector<Participant> &reel, bool masked);
    // The roll taken down before its end (the window closes, the draw is
    // taken back): no finished().
    void stop();
    bool running() const { return m_frames.isActive(); }
    // The reel as it shows, masked where asked.
    const std::vector<Participant> &shown() const { return m_shown; }

    // The band for a window of that size, in its logical pixels.
    static QRect bandFor(QSize window);
    // The band at a reel's position, at (0, 0): the tests draw what they
    // expect with it.
    static void paintBand(QPainter &painter, QSize band, const std::vector<Participant> &shown, double position);

signals:
    void finished();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void drawBackground(QPainter &painter, QSize band);
    static void drawNames(QPainter &painter, QSize band, const std::vector<Participant> &shown, double position);
    static void drawPerson(QPainter &painter, const QRectF &line, const Participant &person);
    void follow();
    void onFrame();

    QWidget &m_window;
    std::vector<Participant> m_shown;
    QTimer m_frames;
    QElapsedTimer m_since;
    QImage m_background; // the band without names, at the device's pixel ratio
};
