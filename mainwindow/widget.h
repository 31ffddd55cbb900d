// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow/render/wheelrenderer.h"
#include "platform/screenawake.h"
#include "sound/wheelsounds.h"

#include <QFont>
#include <QRandomGenerator>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>

class CardShow;
class CursorHider;
class Form;
class NameRoll;
class ParticipantWindow;
class RecordWindow;
class RulesWindow;
class ScreenShow;
class StartFullScreen;
class SpinDraw;

namespace Ui {
class Widget;
}

// The main window: the stage of the wheel, its two buttons, the settings
// window object with the prize table, and the animation that drives them.
class Widget : public QWidget
{
    Q_OBJECT

public:
    // Draws come from draws (not owned): the operating system's entropy
    // source unless a caller gives another.
    explicit Widget(QWidget *parent = nullptr, QRandomGenerator *draws = QRandomGenerator::system());
    ~Widget() override;

protected:
    void showEvent(QShowEvent *event) override;
    // The draw's windows close with the wheel: left open on their own they
    // would keep the program running unseen.
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // A double-click on the wheel takes it into full screen, or out; Qt has
    // no signal for it.
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();

private:
    // The tests' one way in, kept in tests/support: it reads the animation
    // state and ticks the timers' handlers.
    friend class WidgetTestAccess;

    void resetAnimation();
    void setupTimers();
    void onRingTimeout();
    void onSpinTimeout();
    void onPictureReady();
    void onPrizesSaved();
    void sayNotWritten(const QString &words);
    void sayRecordHeldElsewhere(const QString &words);
    void sayListUnread();
    void setupMenu();
    void showRules();
    void showRecord();
    void showParticipants();
    void beginSpin(int prize);
    void refuseSpin(const QString &why);
    void setupKeys();
    void onSpinKey();
    void onVisibilityChanged(QWindow::Visibility visibility);
    void setSoundOn(bool on);

    std::unique_ptr<Ui::Widget> ui;
    std::unique_ptr<Form> settingsWindow;
    QTimer ringTimer;
    QTimer spinTimer;
    QFont labelFont;

    WheelRenderer::Counters m_counters;
    int m_spinSteps = 0;
    int m_ringInterval = 0;
    int m_spinInterval = 0;

    QRandomGenerator *m_random; // where the draws come from
    bool m_firstFrameTaken = false;
    // The draw each spin asks for its prize and hands its stop to.
    std::unique_ptr<SpinDraw> m_spinDraw;
    std::unique_ptr<RulesWindow> m_rulesWindow;
    std::unique_ptr<RecordWindow> m_recordWindow;
    std::unique_ptr<ParticipantWindow> m_participantWindow;
    ScreenShow *m_show = nullptr;     // a child: full screen and the menu's screens
    CursorHider *m_cursor = nullptr;  // a child: no cursor over a full-screen show
    CardShow *m_card = nullptr;       // a child: the winner's card at the stop
    NameRoll *m_roll = nullptr;       // a child: the list's names rolling before a spin
    int m_rolledPrize = 0;            // the prize of the spin that follows the roll
    StartFullScreen *m_startFullScreen = nullptr; // a child: 启动时全屏
    ScreenAwake m_awake;              // held while the window shows
    WheelSounds m_sounds;
    WheelRenderer m_renderer;
};
