// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow/wheelrenderer.h"

#include <QFont>
#include <QTimer>
#include <QWidget>

#include <memory>

class Form;
class QRandomGenerator;

namespace Ui {
class Widget;
}

// The main window: the stage of the wheel, its two buttons, the settings
// window object with the prize table, and the animation that drives them.
class Widget : public QWidget
{
    Q_OBJECT

public:
    explicit Widget(QWidget *parent = nullptr);
    ~Widget() override;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

private:
    // The tests' one way in, kept in tests/support: it reads the animation
    // state, ticks the timers' handlers and supplies a seeded generator.
    friend class WidgetTestAccess;

    void resetAnimation();
    void setupTimers();
    void onRingTimeout();
    void onSpinTimeout();
    void onPictureReady();
    void onPrizesSaved();

    std::unique_ptr<Ui::Widget> ui;
    std::unique_ptr<Form> settingsWindow;
    QTimer ringTimer;
    QTimer spinTimer;
    QFont labelFont;

    WheelRenderer::Counters m_counters;
    int m_spinSteps = 0;
    int m_ringInterval = 0;
    int m_spinInterval = 0;

    // Where the draws come from: the operating system's entropy source unless
    // a test supplies a seeded generator. Not owned.
    QRandomGenerator *m_random = nullptr;
    WheelRenderer m_renderer;
};
