// SPDX-License-Identifier: GPL-3.0-or-later
// How long one frame cache build takes per window size and pixel ratio, on
// one thread: the time a new size shows its stand-in for, less the window's
// own work; and the peak memory. Not a test: it prints figures (see
// README.md).

#include "mainwindow/framecache.h"
#include "mainwindow/wheelgeometry.h"
#include "mainwindow/wheelmotion.h"
#include "prizes/prizetable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QStringList>

#include <algorithm>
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
    // Usage: bench_build [runs [WxH[@ratio]...]]
    const int runs = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 5;
    std::vector<Case> cases = {
        { { 500, 500 }, 1 },   { { 1920, 1080 }, 1 }, { { 960, 540 }, 2 },
        { { 1920, 1080 }, 2 }, { { 3840, 2160 }, 1 },
    };
    if (args.size() > 2) {
        cases.clear();
        for (const QString &arg : args.mid(2)) {
            const QStringList sizeAndRatio = arg.split('@');
            const QStringList wh = sizeAndRatio.at(0).split('x');
            if (wh.size() != 2)
                continue;
            cases.push_back({ { wh.at(0).toInt(), wh.at(1).toInt() },
                              sizeAndRatio.size() > 1 ? sizeAndRatio.at(1).toDouble() : 1.0 });
        }
    }
    std::printf("median of %d builds\n", runs);
    std::printf("%-16s %5s %10s %10s %8s\n", "window", "ratio", "wall ms", "cpu ms", "serves");
    for (const Case &c : cases) {
        const WheelGeometry g = WheelGeometry::compute(c.window.width(), c.window.height(), PrizeTable::defaultFontSize);
        FrameCache::Target target;
        target.format = QImage::Format_RGB32;
        target.ratio = c.ratio;
        const std::atomic<bool> kept { false };
        std::vector<double> wall;
        std::vector<double> cpu;
        bool serves = false;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer clock;
            clock.start();
            const double cpuStart = threadCpuMs();
            const FrameCache cache = FrameCache::build(g, target, WheelMotion::ringDegreesPerStep, 0.0,
                                                       BuiltinImages(), kept);
            cpu.push_back(threadCpuMs() - cpuStart);
            wall.push_back(clock.nsecsElapsed() / 1e6);
            serves = cache.serves(g);
        }
        std::printf("%4dx%-11d %5.1f %10.1f %10.1f %8s\n", c.window.width(), c.window.height(), c.ratio,
                    median(wall), median(cpu), serves ? "yes" : "no");
    }
    // The peak covers every case: give one case to see its own.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM"))
                std::printf("peak memory %s\n", line.mid(6).simplified().constData());
    return 0;
}
