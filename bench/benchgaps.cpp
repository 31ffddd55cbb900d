// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as the program shows it, with the time at which each of
// its frames is finished, through three phases: start-up with the prize file
// in the working folder, a spin, and a save (the settings window's: write the
// file, read it back) that names the pictures of another folder. Prints the
// time from the window's first exposure to its first finished frame and,
// per phase, the frames finished, the longest time between two of them and
// the longest time one took to paint.
// The window itself is unchanged: an event filter times its paint events.
//
//   bench_gaps [folder whose pictures the save names]

#include "frameclock.h"
#include "widgettestaccess.h"
#include "mainwindow/widget.h"
#include "prizes/form.h"
#include "prizes/prizetable.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace {

constexpr int startupMs = 3000;
constexpr int spinMs = 6000;
constexpr int saveMs = 3000;

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString saveFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QElapsedTimer clock;
    clock.start();
    FrameClock frameClock(clock);

    Widget window;
    window.installEventFilter(&frameClock);
    window.show();
    if (window.windowHandle())
        window.windowHandle()->installEventFilter(&frameClock);

    qint64 spinStart = 0, saveStart = 0, end = 0;
    QTimer::singleShot(startupMs, [&] {
        spinStart = clock.elapsed();
        window.findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    });
    QTimer::singleShot(startupMs + spinMs, [&] {
        saveStart = clock.elapsed();
        if (!saveFolder.isEmpty()) {
            Form *form = WidgetTestAccess::settings(window);
            PrizeTable table = form->prizeTable();
            for (int k = 0; k < PrizeTable::prizeCount; ++k)
                table.prizes[k].picture = QDir(saveFolder).filePath(QStringLiteral("%1.png").arg(k));
            form->savePrizes(table, QString::number(table.fontSize));
            form->loadPrizes();
        }
    });
    QTimer::singleShot(startupMs + spinMs + saveMs, [&] {
        end = clock.elapsed();
        app.quit();
    });
    app.exec();

    QTextStream out(stdout);
    const qint64 exposed = frameClock.firstExposed;
    const qint64 first = frameClock.frames.empty() ? -1 : frameClock.frames.front();
    out << "first frame " << (first >= 0 && exposed >= 0 ? QString::number(first - exposed) : QStringLiteral("-"))
        << " ms after the window was first exposed\n";
    const struct
    {
        const char *name;
        qint64 from, to;
    } phases[] = { { "start-up", std::max<qint64>(first, 0), spinStart },
                   { "spin", spinStart, saveStart },
                   { "save", saveStart, end } };
    for (const auto &ph : phases) {
        const FrameClock::Phase p = frameClock.phase(ph.from, ph.to);
        out << ph.name << ": " << p.frames << " frames in " << (ph.to - ph.from) << " ms, longest gap "
            << p.longestGap << " ms, longest paint " << p.longestPaint << " ms\n";
    }
    return 0;
}
