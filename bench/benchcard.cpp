// SPDX-License-Identifier: GPL-3.0-or-later
// The winner's card in a real window (run under Xvfb by bench/xvfb_card.sh):
// at each window size, side by side in one run,
//   - the bare blit's window (BlitWidget): its first frame after show, its
//     longest paint and its frame gaps over the celebration's time;
//   - the wheel window with quantities set: the time from a spin's stop to
//     the card's first frame on the window, the longest paint of the window
//     or the card from then on, and the window's frame gaps (the wheel's and
//     the card's paints together) while the card and its confetti show;
//   - the process's CPU while the card and its celebration show, and over
//     as long a part of a spin (timers as they run).
// Prints one row per size; asserts nothing.

#include "blitwidget.h"
#include "draw/drawrules.h"
#include "frameclock.h"
#include "mainwindow/widget.h"
#include "platform/windowsystem.h"
#include "prizes/prizefile.h"
#include "show/winnercard.h"
#include "widgettestaccess.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <functional>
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

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

struct Gaps
{
    qint64 longest = 0;
    qint64 median = 0;
    int frames = 0;
};

// The gaps between the frames finished in [from, to).
Gaps gapsOf(std::vector<qint64> frames, qint64 from, qint64 to)
{
    std::sort(frames.begin(), frames.end());
    std::vector<qint64> in;
    for (qint64 f : frames)
        if (f >= from && f < to && (in.empty() || f != in.back()))
            in.push_back(f);
    Gaps g;
    g.frames = int(in.size());
    std::vector<qint64> gaps;
    for (size_t k = 1; k < in.size(); ++k)
        gaps.push_back(in[k] - in[k - 1]);
    if (gaps.empty())
        return g;
    g.longest = *std::max_element(gaps.begin(), gaps.end());
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    g.median = gaps[gaps.size() / 2];
    return g;
}

} // namespace

int main(int argc, char **argv)
{
    WindowSystem::paintWithoutOpenGL();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QList<QSize> sizes = { QSize(500, 500), QSize(1920, 1080), QSize(3840, 2160) };
    out << "size       blit-first-ms blit-paint-max-ms blit-gap-med/max  card-first-ms paint-max-ms card-gap-med/max"
           " frames/s  cpu%-card cpu%-spin\n";
    for (const QSize &size : sizes) {
        QTemporaryDir folder;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(folder.path());
        QElapsedTimer clock;
        clock.start();

        // The bare blit, as long as the celebration.
        qint64 blitFirst = 0;
        qint64 blitPaintMax = 0;
        Gaps blitGaps;
        {
            BlitWidget blit;
            FrameClock frames(clock);
            blit.installEventFilter(&frames);
            blit.resize(size);
            const qint64 shown = clock.elapsed();
            blit.show();
            waitFor([&] { return !frames.frames.empty(); }, 5000);
            blitFirst = frames.frames.empty() ? -1 : frames.frames.front() - shown;
            runFor(500);
            const qint64 from = clock.elapsed();
            runFor(WinnerCard::celebrationMs);
            blitGaps = gapsOf(frames.frames, from, clock.elapsed());
            for (size_t k = 0; k < frames.frames.size(); ++k)
                if (frames.frames[k] >= from)
                    blitPaintMax = std::max(blitPaintMax, frames.paints[k]);
        }

        DrawRules rules;
        rules.quantity.fill(1000);
        rules.saveTo(PrizeFile());
        QRandomGenerator random(39);
        // Gone before the working folder is left: its record's lock is in it.
        auto owned = std::make_unique<Widget>(nullptr, &random);
        Widget &w = *owned;
        FrameClock frames(clock);
        w.installEventFilter(&frames);
        w.resize(size);
        w.show();
        waitFor([&] { return !frames.frames.empty(); }, 5000);
        runFor(1000);
        WinnerCard *card = w.findChild<WinnerCard *>();
        card->installEventFilter(&frames);
        auto *start = w.findChild<QPushButton *>(QStringLiteral("pushButton"));

        // A spin as its timers run it: CPU over the celebration's length.
        start->click();
        double cpu0 = cpuMs();
        qint64 wall0 = clock.elapsed();
        runFor(WinnerCard::celebrationMs);
        const double spinCpu = 100.0 * (cpuMs() - cpu0) / double(clock.elapsed() - wall0);
        waitFor([&] { return card->isVisible(); }, 15000);
        card->hide();
        waitFor([&] { return start->isEnabled(); }, 5000);
        runFor(500);

        // The next spin ticked to its stop at once, then its card.
        start->click();
        const size_t before = frames.frames.size();
        while (WidgetTestAccess::spinTimer(w).isActive())
            WidgetTestAccess::spinTick(w);
        const qint64 stop = clock.elapsed();
        cpu0 = cpuMs();
        waitFor([&] { return card->isVisible(); }, 5000);
        const size_t cardFrames = frames.frames.size();
        waitFor([&] { return frames.frames.size() > cardFrames; }, 2000);
        qint64 cardFirst = -1;
        qint64 paintMax = 0;
        for (size_t k = before; k < frames.frames.size(); ++k)
            if (frames.frames[k] >= stop) {
                cardFirst = frames.frames[k] - stop;
                break;
            }
        wall0 = clock.elapsed();
        runFor(WinnerCard::celebrationMs);
        const double cardCpu = 100.0 * (cpuMs() - cpu0) / double(clock.elapsed() - stop);
        for (size_t k = before; k < frames.frames.size(); ++k)
            paintMax = std::max(paintMax, frames.paints[k]);
        const Gaps cardGaps = gapsOf(frames.frames, wall0, clock.elapsed());
        const double rate = 1000.0 * cardGaps.frames / double(clock.elapsed() - wall0);
        w.close();
        owned.reset();
        QDir::setCurrent(previous);

        out << QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).leftJustified(10) << " "
            << QString::number(blitFirst).rightJustified(13) << " " << QString::number(blitPaintMax).rightJustified(17) << " "
            << QStringLiteral("%1/%2").arg(blitGaps.median).arg(blitGaps.longest).rightJustified(16) << "  "
            << QString::number(cardFirst).rightJustified(13) << " " << QString::number(paintMax).rightJustified(12) << " "
            << QStringLiteral("%1/%2").arg(cardGaps.median).arg(cardGaps.longest).rightJustified(16) << " "
            << QString::number(rate, 'f', 0).rightJustified(8) << "  " << QString::number(cardCpu, 'f', 1).rightJustified(9)
            << " " << QString::number(spinCpu, 'f', 1).rightJustified(9) << "\n";
        out.flush();
    }
    return 0;
}
