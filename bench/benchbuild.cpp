// SPDX-License-Identifier: GPL-3.0-or-later
// How long one frame cache build takes per window size and pixel ratio, on
// one thread alone and with a second thread's help: the time a new size
// shows its stand-in for, less the window's own work; and the peak memory.
// Not a test: it prints figures (see README.md).

#include "mainwindow/render/framecache.h"
#include "mainwindow/render/wheelgeometry.h"
#include "mainwindow/wheelmotion.h"
#include "prizes/prizetable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double threadCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Case
{
    QSize window; // window pixels
    qreal ratio;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Usage: bench_build [runs [alone|helped|both [WxH[@ratio]...]]]
    const int runs = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 5;
    const QString mode = args.size() > 2 ? args.at(2) : QStringLiteral("both");
    const bool alone = mode != QLatin1String("helped");
    const bool helped = mode != QLatin1String("alone");
    std::vector<Case> cases = {
        { { 500, 500 }, 1 },   { { 500, 500 }, 1.5 },  { { 500, 500 }, 2 },    { { 1920, 1080 }, 1 },
        { { 960, 540 }, 2 },   { { 1920, 1080 }, 2 }, { { 3840, 2160 }, 1 },
    };
    if (args.size() > 3) {
        cases.clear();
        for (const QString &arg : args.mid(3)) {
            const QStringList sizeAndRatio = arg.split('@');
            const QStringList wh = sizeAndRatio.at(0).split('x');
            if (wh.size() != 2)
                continue;
            cases.push_back({ { wh.at(0).toInt(), wh.at(1).toInt() },
                              sizeAndRatio.size() > 1 ? sizeAndRatio.at(1).toDouble() : 1.0 });
        }
    }
    // A pool of one thread, as free as the window's second drawing thread
    // is while a build runs on the first.
    QThreadPool helpers;
    helpers.setMaxThreadCount(1);

    std::printf("median of %d builds each, by turns; ms of wall time (of the building thread's CPU)\n", runs);
    std::printf("%-16s %5s %22s %22s %8s\n", "window", "ratio", "alone", "with a helper", "serves");
    for (const Case &c : cases) {
        const WheelGeometry g = WheelGeometry::compute(c.window.width(), c.window.height(), PrizeTable::defaultFontSize);
        FrameCache::Target target;
        target.format = QImage::Format_RGB32;
        target.ratio = c.ratio;
        const std::atomic<bool> kept { false };
        std::array<std::vector<double>, 2> wall;
        std::array<std::vector<double>, 2> cpu;
        bool serves = true;
        for (int i = 0; i < runs; ++i)
            for (int way = 0; way < 2; ++way) {
                if ((way == 0 && !alone) || (way == 1 && !helped))
                    continue;
                QElapsedTimer clock;
                clock.start();
                const double cpuStart = threadCpuMs();
                const FrameCache cache = FrameCache::build(g, target, WheelMotion::ringDegreesPerStep, 0.0,
                                                           WheelScene(), kept, way == 1 ? &helpers : nullptr);
                cpu[way].push_back(threadCpuMs() - cpuStart);
                wall[way].push_back(clock.nsecsElapsed() / 1e6);
                serves = serves && cache.serves(g);
            }
        const auto figure = [&](int way) {
            return wall[way].empty() ? QByteArray("-")
                                     : QByteArray::number(median(wall[way]), 'f', 1) + " ("
                    + QByteArray::number(median(cpu[way]), 'f', 1) + ")";
        };
        std::printf("%4dx%-11d %5.1f %22s %22s %8s\n", c.window.width(), c.window.height(), c.ratio,
                    figure(0).constData(), figure(1).constData(), serves ? "yes" : "no");
    }
    // The peak covers every build: give one size and one way to see its own.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM"))
                std::printf("peak memory %s\n", line.mid(6).simplified().constData());
    return 0;
}
