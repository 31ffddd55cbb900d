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

    Form *settings() const { return settingsWindow.get(); }
    const WheelRenderer::Counters &counters() const { return m_counters; }
    int spinSteps() const { return m_spinSteps; }
    bool isSpinning() const { return spinTimer.isActive(); }

    // Timer handlers; public so that tests can drive the animation tick by tick.
    void onRingTimeout();
    void onSpinTimeout();

    // Draws come from the operating system's entropy source unless a test
    // supplies a seeded generator. The generator is not owned.
    void setRandomGenerator(QRandomGenerator *generator);
    // Lets tests put the ring counter at extreme values.
    void setRingStep(int step) { m_counters.ringStep = step; }

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

private:
    void resetAnimation();
    void setupTimers();

    std::unique_ptr<Ui::Widget> ui;
    std::unique_ptr<Form> settingsWindow;
    QTimer ringTimer;
    QTimer spinTimer;
    QFont labelFont;

    WheelRenderer::Counters m_counters;
    int m_spinSteps = 0;
    int m_ringInterval = 0;
    int m_spinInterval = 0;

    QRandomGenerator *m_random = nullptr;
    WheelRenderer m_renderer;
};
