// SPDX-License-Identifier: GPL-3.0-or-later
// The roll of names over the wheel in a real window (run under Xvfb by
// bench/xvfb_roll.sh): at each window size, side by side in one run, the
// wheel window's frames (the ring's steps) over as long as a roll with the
// wheel idle, then during a roll of names drawn from a list of 10 000
// people over it; the roll's own frames, their longest paint, and the
// process's CPU in both phases. Prints one row per size; asserts nothing.

#include "frameclock.h"
#include "mainwindow/widget.h"
#include "platform/windowsystem.h"
#include "show/nameroll.h"
#include "show/rollschedule.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <ctime>
#include <memory>
#include <vector>

namespace {

double cpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString gaps(const FrameClock &clock, qint64 from, qint64 to)
{
    const FrameClock::Phase p = clock.phase(from, to);
    return QStringLiteral("%1 %2/%3").arg(p.frames).arg(p.longestGap).arg(p.longestPaint);
}

} // namespace

int main(int argc, char **argv)
{
    WindowSystem::paintWithoutOpenGL();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    std::vector<Participant> pool;
    for (int k = 0; k < 10000; ++k)
        pool.push_back({ QStringLiteral("员工%1").arg(k), QStringLiteral("%1").arg(100000 + k) });
    out << "size       idle: window frames gap-max/paint-max cpu%   roll: window frames gap-max/paint-max"
           "  roll frames gap-max/paint-max  cpu%\n";
    for (const QSize &size : { QSize(500, 500), QSize(1920, 1080), QSize(3840, 2160) }) {
        QTemporaryDir folder;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(folder.path());
        QElapsedTimer clock;
        clock.start();
        {
            Widget w;
            FrameClock frames(clock);
            w.installEventFilter(&frames);
            w.resize(size);
            w.show();
            runFor(1500);

            const qint64 idleFrom = clock.elapsed();
            double cpu0 = cpuMs();
            runFor(RollSchedule::totalMs);
            const qint64 idleTo = clock.elapsed();
            const double idleCpu = 100.0 * (cpuMs() - cpu0) / double(idleTo - idleFrom);

            NameRoll roll(w);
            FrameClock rolled(clock);
            roll.installEventFilter(&rolled);
            QEventLoop done;
            QObject::connect(&roll, &NameRoll::finished, &done, &QEventLoop::quit);
            const qint64 rollFrom = clock.elapsed();
            cpu0 = cpuMs();
            roll.start(RollSchedule::reel(pool, pool.back(), *QRandomGenerator::global()), true);
            done.exec();
            const qint64 rollTo = clock.elapsed();
            const double rollCpu = 100.0 * (cpuMs() - cpu0) / double(rollTo - rollFrom);

            out << QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).leftJustified(10) << " "
                << gaps(frames, idleFrom, idleTo).rightJustified(34) << " " << QString::number(idleCpu, 'f', 1).rightJustified(4)
                << "   " << gaps(frames, rollFrom, rollTo).rightJustified(34) << "  "
                << gaps(rolled, rollFrom, rollTo).rightJustified(29) << "  " << QString::number(rollCpu, 'f', 1).rightJustified(4)
                << "\n";
            out.flush();
            w.close();
        }
        QDir::setCurrent(previous);
    }
    return 0;
}
