// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/widget.h"

#include "draw/prizedraw.h"
#include "draw/recordwindow.h"
#include "draw/ruleswindow.h"
#include "draw/spindraw.h"
#include "mainwindow/cursorhider.h"
#include "mainwindow/presenterkeys.h"
#include "mainwindow/render/labelfont.h"
#include "mainwindow/screenshow.h"
#include "mainwindow/wheelmotion.h"
#include "participants/participantlist.h"
#include "participants/participantrules.h"
#include "participants/participantwindow.h"
#include "prizes/form.h"
#include "productinfo.h"
#include "resources/stylesheets.h"
#include "show/cardshow.h"
#include "show/nameroll.h"
#include "show/operatorscreen.h"
#include "show/rollschedule.h"
#include "show/startfullscreen.h"
#include "sound/soundchoice.h"
#include "ui_widget.h"

#include <QAction>
#include <QCloseEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>

Widget::Widget(QWidget *parent, QRandomGenerator *draws)
    : QWidget(parent)
    , ui(std::make_unique<Ui::Widget>())
    , m_random(draws)
{
    ui->setupUi(this);
    // The first frame's cache is built beside the rest of the start: the
    // settings window, the prize file, the window's making.
    m_renderer.prepare(size(), devicePixelRatioF(), WheelMotion::ringDegreesPerStep);
    // The style text lives in StyleSheets alone, which the settings window shares.
    ui->pushButton->setStyleSheet(StyleSheets::button());
    ui->pushButton_2->setStyleSheet(StyleSheets::button());
    setWindowTitle(productTitle());
    // Every frame draws each pixel it repaints: Qt need not fill the
    // window's background under it first, which at 3840 x 2160 costs as
    // much as the frame.
    setAttribute(Qt::WA_OpaquePaintEvent);

    settingsWindow = std::make_unique<Form>();
    settingsWindow->loadPrizes();
    settingsWindow->fillEditors();

    resetAnimation();
    labelFont = LabelFont::forTable(settingsWindow->prizeTable());
    setupTimers();

    // A decoded picture shows at once, and a save has every picture's file
    // looked at again (a file the watches missed, on a network share say).
    connect(&m_renderer.pictures(), &PictureCache::pictureReady, this, &Widget::onPictureReady);
    // The frame cache for a new window size comes from a worker.
    connect(&m_renderer, &WheelRenderer::frameCacheReady, this, QOverload<>::of(&QWidget::update));
    connect(settingsWindow.get(), &Form::prizesSaved, this, &Widget::onPrizesSaved);

    // The draw's rules and record sit beside the prize file.
    m_spinDraw = std::make_unique<SpinDraw>(settingsWindow->prizeFile(), settingsWindow->prizeTable(), m_random);
    connect(&m_spinDraw->draw(), &PrizeDraw::changed, this, QOverload<>::of(&QWidget::update));
    connect(m_spinDraw.get(), &SpinDraw::startAllowed, ui->pushButton, &QPushButton::setEnabled);
    connect(m_spinDraw.get(), &SpinDraw::refused, this, &Widget::refuseSpin);
    connect(m_spinDraw.get(), &SpinDraw::notWritten, this, &Widget::sayNotWritten);
    connect(m_spinDraw.get(), &SpinDraw::heldElsewhere, this, &Widget::sayRecordHeldElsewhere);
    connect(settingsWindow.get(), &Form::rulesRequested, this, &Widget::showRules);
    setupMenu();
    setupKeys();
}

// Everything beyond the wheel and its two buttons is behind the window's
// right-click menu: the window looks as ever until it is opened.
void Widget::setupMenu()
{
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *rules = new QAction(QStringLiteral("抽奖规则…"), this);
    connect(rules, &QAction::triggered, this, &Widget::showRules);
    addAction(rules);
    auto *record = new QAction(QStringLiteral("抽奖记录…"), this);
    connect(record, &QAction::triggered, this, &Widget::showRecord);
    addAction(record);
    auto *participants = new QAction(QStringLiteral("参与名单…"), this);
    connect(participants, &QAction::triggered, this, &Widget::showParticipants);
    addAction(participants);
    auto *sound = new QAction(QStringLiteral("声音"), this);
    sound->setCheckable(true);
    m_sounds.setOn(SoundChoice::loadFrom(settingsWindow->prizeFile()));
    sound->setChecked(m_sounds.isOn());
    connect(sound, &QAction::toggled, this, &Widget::setSoundOn);
    addAction(sound);
    m_card = new CardShow(*this, m_spinDraw->draw(), settingsWindow->prizeFile());
    connect(m_card, &CardShow::absentAsked, m_spinDraw.get(), &SpinDraw::absent);
    connect(m_card, &CardShow::winnerNamed, m_spinDraw.get(), &SpinDraw::nameWinner);
    m_roll = new NameRoll(*this);
    connect(m_roll, &NameRoll::finished, this, [this] { beginSpin(m_rolledPrize); });
    m_startFullScreen = new StartFullScreen(*this, settingsWindow->prizeFile());
    m_show = new ScreenShow(*this);
    m_startFullScreen->follow(*m_show);
    m_cursor = new CursorHider(*this);
    connect(m_show, &ScreenShow::fullScreenChanged, m_cursor, &CursorHider::setActive);
}

// A presenter clicker's keys, and the keyboard's, while this window is the
// active one: the settings window is a window of its own, so that what is
// typed there never reaches the wheel. F11 is the menu's 全屏.
void Widget::setupKeys()
{
    for (const PresenterKeys::Binding &binding : PresenterKeys::bindings()) {
        // The menu's own shortcut: a second one for the key would leave Qt
        // with an ambiguous key that neither takes.
        if (binding.command == PresenterKeys::Command::ToggleFullScreen)
            continue;
        auto *shortcut = new QShortcut(binding.keys, this);
        switch (binding.command) {
        case PresenterKeys::Command::Spin:
            connect(shortcut, &QShortcut::activated, this, &Widget::onSpinKey);
            break;
        case PresenterKeys::Command::EnterFullScreen:
            connect(shortcut, &QShortcut::activated, m_show, [this] { m_show->enter(); });
            break;
        case PresenterKeys::Command::LeaveFullScreen:
            connect(shortcut, &QShortcut::activated, m_show, [this] {
                if (!m_card->takesKey(PresenterKeys::Command::LeaveFullScreen, m_counters.spinning || m_roll->running()))
                    m_show->leave();
            });
            break;
        case PresenterKeys::Command::Back:
            connect(shortcut, &QShortcut::activated, m_card,
                    [this] { m_card->takesKey(PresenterKeys::Command::Back, m_counters.spinning || m_roll->running()); });
            break;
        case PresenterKeys::Command::Absent:
            connect(shortcut, &QShortcut::activated, m_card,
                    [this] { m_card->takesKey(PresenterKeys::Command::Absent, m_counters.spinning || m_roll->running()); });
            break;
        case PresenterKeys::Command::ToggleFullScreen:
            break;
        }
    }
}

// Exactly a click on the start button, which is off while a spin runs and
// while its stop's line goes to the record. Space and Enter spin wherever
// the focus is: when the start button goes off for a spin, the focus moves
// to 设置 by itself, and a clicker's Enter must not open the settings.
void Widget::onSpinKey()
{
    if (m_card->takesKey(PresenterKeys::Command::Spin, m_counters.spinning || m_roll->running()))
        return;
    if (ui->pushButton->isEnabled())
        ui->pushButton->click();
}

void Widget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_show->toggle();
    else
        QWidget::mouseDoubleClickEvent(event);
}

// The screen stays awake while the window shows: hidden or minimized, the
// system's idle rules apply again.
void Widget::onVisibilityChanged(QWindow::Visibility visibility)
{
    if (visibility == QWindow::Hidden || visibility == QWindow::Minimized)
        m_awake.release();
    else
        m_awake.hold();
    m_show->followWindowState();
}

void Widget::setSoundOn(bool on)
{
    const QString warning = SoundChoice::choose(m_sounds, settingsWindow->prizeFile(), on);
    if (warning.isEmpty())
        return;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("声音"), warning, QMessageBox::Ok, this);
    box.exec();
}

void Widget::sayRecordHeldElsewhere(const QString &words)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("抽奖记录正被使用"), words, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

// mingdan.csv there but unreadable: the wheel draws without a list, and
// says so over the wheel once it shows.
void Widget::sayListUnread()
{
    if (m_spinDraw->listError().isEmpty())
        return;
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("参与名单"), m_spinDraw->listError(), QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void Widget::closeEvent(QCloseEvent *event)
{
    const QString unwritten = m_spinDraw->unwrittenInWords();
    if (!unwritten.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("抽奖记录未能写入"), unwritten,
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    if (m_rulesWindow)
        m_rulesWindow->close();
    if (m_recordWindow)
        m_recordWindow->close();
    if (m_participantWindow)
        m_participantWindow->close();
    QWidget::closeEvent(event);
}

void Widget::showRules()
{
    if (!m_rulesWindow) {
        m_rulesWindow = std::make_unique<RulesWindow>(m_spinDraw->draw());
        OperatorScreen::closeOnEscape(*m_rulesWindow, *this);
    }
    m_rulesWindow->showPrizes(settingsWindow->prizeTable());
    OperatorScreen::place(*m_rulesWindow, *this);
    m_rulesWindow->show();
    m_rulesWindow->raise();
    m_rulesWindow->activateWindow();
}

void Widget::showRecord()
{
    if (!m_recordWindow) {
        m_recordWindow = std::make_unique<RecordWindow>(m_spinDraw->draw());
        OperatorScreen::closeOnEscape(*m_recordWindow, *this);
    }
    OperatorScreen::place(*m_recordWindow, *this);
    m_recordWindow->show();
    m_recordWindow->raise();
    m_recordWindow->activateWindow();
}

// The list's window, made at its first opening: what it imports and the
// rules it keeps go to the draw, and the draw's standings come back to it.
void Widget::showParticipants()
{
    if (!m_participantWindow) {
        m_participantWindow = std::make_unique<ParticipantWindow>(settingsWindow->prizeFile());
        OperatorScreen::closeOnEscape(*m_participantWindow, *this);
        ParticipantWindow *window = m_participantWindow.get();
        connect(window, &ParticipantWindow::listChanged, m_spinDraw.get(), &SpinDraw::setParticipants);
        connect(window, &ParticipantWindow::rulesChanged, m_spinDraw.get(), &SpinDraw::setParticipantRules);
        const auto standings = [this, window] { window->setStandings(m_spinDraw->standings()); };
        connect(m_spinDraw.get(), &SpinDraw::standingsChanged, window, standings);
        connect(window, &ParticipantWindow::listRead, window, standings);
        standings();
    }
    OperatorScreen::place(*m_participantWindow, *this);
    m_participantWindow->show();
    m_participantWindow->raise();
    m_participantWindow->activateWindow();
}

Widget::~Widget()
{
    // The window hides as QWidget's destructor runs, after this one's
    // members have gone: the screen is let go by its own destructor.
    if (QWindow *native = windowHandle())
        disconnect(native, nullptr, this, nullptr);
}

void Widget::resetAnimation()
{
    m_counters.ringStep = 0;
    m_counters.wheelStep = 0;
    m_counters.ringDegreesPerStep = WheelMotion::ringDegreesPerStep;
    m_counters.wheelDegreesPerStep = WheelMotion::wheelDegreesPerStep;
    m_ringInterval = WheelMotion::ringInterval;
    m_spinInterval = WheelMotion::firstSpinInterval;
}

void Widget::setupTimers()
{
    // Precise timers: the ring should tick a hundred times a second and the
    // spin should follow its slow-down schedule to the millisecond.
    ringTimer.setTimerType(Qt::PreciseTimer);
    spinTimer.setTimerType(Qt::PreciseTimer);
    connect(&ringTimer, &QTimer::timeout, this, &Widget::onRingTimeout);
    connect(&spinTimer, &QTimer::timeout, this, &Widget::onSpinTimeout);
    ringTimer.setInterval(m_ringInterval);
    ringTimer.start();
}

void Widget::onRingTimeout()
{
    m_counters.ringStep = WheelMotion::nextRingStep(m_counters.ringStep);
    update(m_renderer.areaOf(WheelRenderer::Step::Ring, size()));
}

void Widget::on_pushButton_clicked()
{
    // A name typed on the card still up: the click names the last draw and
    // closes the card, as a forward key closes it, and the next click spins.
    if (m_card->isShown() && m_card->takeTypedName()) {
        m_card->close();
        return;
    }
    // The draw gives the prize the spin stops on (DrawOdds) and turns the
    // start button off, or says why the wheel cannot spin.
    const std::optional<int> r = m_spinDraw->start();
    if (!r)
        return;
    const PrizeTable::Prize &prize = settingsWindow->prizeTable().prizes[*r];
    const std::optional<Participant> winner = m_spinDraw->winner();
    const bool masked = m_spinDraw->participantRules().mask;
    m_card->spinStarting(*r, prize.name, prize.picture, winner, masked);
    if (!winner) {
        beginSpin(*r);
        return;
    }
    // With a list, the names roll to the winner first; the wheel turns after.
    m_rolledPrize = *r;
    m_roll->start(RollSchedule::reel(m_spinDraw->mayWin(), *winner, *QRandomGenerator::global()), masked);
}

void Widget::beginSpin(int prize)
{
    resetAnimation();
    m_spinSteps = WheelMotion::spinStepsForDraw(prize);
    m_counters.spinning = true;
    m_sounds.spinStarting();
    spinTimer.stop();
    spinTimer.setInterval(m_spinInterval);
    spinTimer.start();
}

void Widget::onSpinTimeout()
{
    m_counters.wheelStep -= 1;
    update(m_renderer.areaOf(WheelRenderer::Step::Wheel, size()));
    m_sounds.step();
    const int interval = WheelMotion::intervalAfterTick(m_counters.wheelStep, m_spinInterval);
    if (interval != m_spinInterval) {
        m_spinInterval = interval;
        spinTimer.setInterval(m_spinInterval); // restarts the countdown
    }
    if (WheelMotion::spinFinished(m_counters.wheelStep, m_spinSteps)) {
        spinTimer.stop();
        m_counters.spinning = false;
        m_sounds.stopped();
        // The start button comes back now, or once the stop's line is on the disk.
        m_spinDraw->stop();
        m_card->stopped(m_spinDraw->awaitingRecord());
    }
}

void Widget::sayNotWritten(const QString &words)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("抽奖记录未能写入"), words, QMessageBox::Ok, this);
    box.exec();
}

void Widget::refuseSpin(const QString &why)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("启动转盘"), why, QMessageBox::Ok, this);
    box.exec();
}

void Widget::onPictureReady()
{
    update(m_renderer.areaOf(WheelRenderer::Step::Wheel, size()));
}

void Widget::onPrizesSaved()
{
    m_renderer.pictures().recheck();
    if (m_rulesWindow)
        m_rulesWindow->showPrizes(settingsWindow->prizeTable());
    update();
}

void Widget::on_pushButton_2_clicked()
{
    OperatorScreen::place(*settingsWindow, *this);
    settingsWindow->show();
}

// The window goes up with its first frame: the frame cache started as the
// window was made is taken in before it shows, not while it shows unpainted.
// Later shows (a window restored) take nothing in: the frames under way come
// as they are done.
void Widget::showEvent(QShowEvent *event)
{
    if (!m_firstFrameTaken) {
        m_firstFrameTaken = true;
        m_renderer.finish();
        // The native window is there from the first show on.
        connect(windowHandle(), &QWindow::visibilityChanged, this, &Widget::onVisibilityChanged);
        // Said over the wheel once it shows.
        QTimer::singleShot(0, m_spinDraw.get(), &SpinDraw::sayHeldElsewhere);
        QTimer::singleShot(0, this, &Widget::sayListUnread);
        // Back on the projector where the operator asked for it.
        QTimer::singleShot(0, m_startFullScreen, &StartFullScreen::apply);
    }
    QWidget::showEvent(event);
}

void Widget::paintEvent(QPaintEvent *event)
{
    const PrizeTable &table = settingsWindow->prizeTable();
    // The settings window may have changed the size since the last frame.
    LabelFont::follow(labelFont, table);
    QPainter painter(this);
    const WheelRenderer::Painted painted = m_renderer.paint(painter, size(), m_counters, table, labelFont,
                                                            m_spinDraw->draw().gone());
    // A frame can change beyond what the step asked to repaint (a picture
    // that finished decoding, a prize edited in the settings window); the
    // rest of the change reaches the screen with the next repaint.
    const QRegion missed = painted.changed - event->region();
    if (!missed.isEmpty())
        update(missed);
}
