// SPDX-License-Identifier: GPL-3.0-or-later
// Plays the tick at the times of a spin's steps (86 of them, 30 ms apart at
// first, slowing down as the wheel does), then the fanfare, and prints the
// moment each was asked for: "tick MS" and "fanfare MS", MS on the monotonic
// clock (Python's time.monotonic()). bench/sound_latency.py records what a
// sound server plays meanwhile and reports how long after each request it
// was heard.
//
//   bench_sound [--qsoundeffect]
//
// By default through the program's own path (WheelSounds: SoundMixer into
// AudioOutput, which connects as it is made, a second before the spin);
// --qsoundeffect through Qt Multimedia's QSoundEffect, one effect for the
// tick and one for the fanfare, where the build has Qt Multimedia.
#include "mainwindow/wheelmotion.h"
#include "sound/wheelsounds.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

#if defined(WHEEL_HAVE_QT_MULTIMEDIA)
#include <QSoundEffect>
#endif

#include <chrono>
#include <functional>
#include <memory>

namespace {

double now()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The spin's steps, as the wheel's timer takes them, then the stop.
class Spin : public QObject
{
public:
    Spin(std::function<void()> tick, std::function<void()> fanfare, int steps)
        : m_tick(std::move(tick)), m_fanfare(std::move(fanfare)), m_steps(steps)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &Spin::step);
    }
    void start()
    {
        m_timer.start(m_interval);
    }

private:
    void step()
    {
        --m_wheelStep;
        QTextStream out(stdout);
        const bool last = WheelMotion::spinFinished(m_wheelStep, m_steps);
        out << (last ? "fanfare " : "tick ") << QString::number(now(), 'f', 3) << "\n";
        out.flush();
        if (last) {
            m_timer.stop();
            m_fanfare();
            QTimer::singleShot(3500, qApp, &QCoreApplication::quit);
            return;
        }
        m_tick();
        const int interval = WheelMotion::intervalAfterTick(m_wheelStep, m_interval);
        if (interval != m_interval)
            m_timer.start(m_interval = interval);
    }

    std::function<void()> m_tick, m_fanfare;
    int m_steps;
    int m_wheelStep = 0;
    int m_interval = WheelMotion::firstSpinInterval;
    QTimer m_timer;
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const bool effects = app.arguments().contains(QStringLiteral("--qsoundeffect"));
    std::unique_ptr<Spin> spin;
    const int steps = WheelMotion::spinStepsForDraw(6);

    std::unique_ptr<WheelSounds> sounds;
#if defined(WHEEL_HAVE_QT_MULTIMEDIA)
    QSoundEffect tickEffect, fanfareEffect;
#endif
    if (!effects) {
        sounds = std::make_unique<WheelSounds>();
        spin = std::make_unique<Spin>([&] { sounds->step(); }, [&] { sounds->stopped(); }, steps);
    } else {
#if defined(WHEEL_HAVE_QT_MULTIMEDIA)
        tickEffect.setSource(QUrl(QStringLiteral("qrc:/sounds/tick.wav")));
        fanfareEffect.setSource(QUrl(QStringLiteral("qrc:/sounds/fanfare.wav")));
        spin = std::make_unique<Spin>([&] { tickEffect.play(); }, [&] { fanfareEffect.play(); }, steps);
#else
        QTextStream(stderr) << "bench_sound: built without Qt Multimedia\n";
        return 2;
#endif
    }
    // A second to settle (the effects load their sources), then the spin.
    QTimer::singleShot(1000, spin.get(), [&] {
        if (sounds)
            sounds->spinStarting(); // as the start button's click does, 30 ms before the first step
        spin->start();
    });
    return app.exec();
}
