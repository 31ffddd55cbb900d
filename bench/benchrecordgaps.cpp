// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's frames while the record window, 抽奖记录, is opened on
// a large record. In the current folder it writes a record of one round of
// the given number of lines (100 000 unless told), chained as the program
// chains them, with the record switched on in peizhi.ini, then runs four
// spins one after another:
//   1. the record window never opened;
//   2. the record window opened through the wheel's menu 1 s into the spin
//      and closed 1.5 s later;
//   3. the record window opened and closed before, hidden now;
//   4. the record window open throughout (it takes in the spin's line).
// Per spin, from its click to 0.5 s after its line is written: the frames,
// the longest time between two of them and the longest paint; for the
// spins that open the window, how long the menu's action took to return and
// when the window's table first held the whole round.
// The windows themselves are unchanged: an event filter times the main
// window's paint events.
//
//   bench_recordgaps [lines]

#include "frameclock.h"
#include "draw/drawrecord.h"
#include "draw/drawrules.h"
#include "mainwindow/widget.h"
#include "prizes/prizefile.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// One round of lines draws, a void now and then, as the program writes them.
bool writeRecord(int lines)
{
    // Short names, as a night of many small prizes has them: 100 000 lines
    // stay below the size read whole.
    const QStringList names { QStringLiteral("一等奖"), QStringLiteral("二等奖"), QStringLiteral("三等奖"),
                              QStringLiteral("四等奖"), QStringLiteral("五等奖"), QStringLiteral("六等奖"),
                              QStringLiteral("七等奖"), QStringLiteral("谢谢参与") };
    DrawRecord::State state;
    QByteArray bytes;
    const QDateTime start = QDateTime::currentDateTime().addSecs(-lines - 3600); // a line a second, ending before now
    int lastDraw = 0;
    for (int i = 0; i < lines; ++i) {
        DrawRecord::Entry e;
        e.time = DrawRecord::timeText(start.addSecs(i));
        const int prize = int(QRandomGenerator::global()->bounded(8));
        if (i % 997 == 996 && lastDraw > 0) {
            e.kind = DrawRecord::Kind::Void;
            e.prize = prize;
            e.name = names[prize];
            e.voided = lastDraw;
            e.reason = QStringLiteral("主持人误点");
            lastDraw = 0;
        } else {
            e.prize = prize;
            e.name = names[prize];
        }
        QByteArray check;
        const QByteArray line = DrawRecord::bytesFor(state, state.size, e, &check);
        if (e.kind == DrawRecord::Kind::Draw)
            lastDraw = e.number;
        state.appended(e, check, line.size());
        bytes += line;
    }
    QFile file(QStringLiteral("jilu.csv"));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Runs the event loop for ms, or until done holds (checked every 5 ms).
void waitFor(int ms, const std::function<bool()> &done = {})
{
    QEventLoop loop;
    QTimer poll;
    if (done) {
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done())
                loop.quit();
        });
        poll.start(5);
    }
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QWidget *recordWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("RecordWindow"))
            return w;
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int lines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    DrawRules rules;
    rules.record = true;
    if (lines <= 0 || !rules.saveTo(PrizeFile()) || !writeRecord(lines)) {
        std::fprintf(stderr, "could not write the record here\n");
        return 1;
    }
    QTextStream out(stdout);
    const qint64 size = QFile(QStringLiteral("jilu.csv")).size();
    out << "record: " << lines << " lines in one round, " << size / 1024 << " KiB"
        << (size > DrawRecord::maxReadBytes ? " (past the size read whole: only its end is read)" : "") << "\n";
    out.flush();

    QElapsedTimer clock;
    clock.start();
    FrameClock frameClock(clock);
    QRandomGenerator draws(37);
    Widget window(nullptr, &draws);
    window.installEventFilter(&frameClock);
    window.show();
    if (window.windowHandle())
        window.windowHandle()->installEventFilter(&frameClock);
    auto *start = window.findChild<QPushButton *>(QStringLiteral("pushButton"));
    QAction *openRecord = nullptr;
    for (QAction *action : window.actions())
        if (action->text() == QStringLiteral("抽奖记录…"))
            openRecord = action;
    waitFor(3000);

    int round = lines;
    auto tableFull = [&] {
        QWidget *w = recordWindow();
        auto *view = w ? w->findChild<QAbstractItemView *>() : nullptr;
        return view && view->model() && view->model()->rowCount() >= round;
    };
    // Opens the record window as the menu does, and says how long it took.
    auto open = [&] {
        const qint64 before = clock.elapsed();
        openRecord->trigger();
        const qint64 returned = clock.elapsed();
        waitFor(10000, tableFull);
        out << "  the menu's action returned after " << (returned - before) << " ms, the table held the round "
            << (clock.elapsed() - before) << " ms after it\n";
    };
    auto close = [&] {
        if (QWidget *w = recordWindow())
            w->findChild<QPushButton *>(QStringLiteral("pushButton_close"))->click();
    };
    auto spin = [&](const char *name, const std::function<void()> &during) {
        out << name << ":\n";
        const qint64 from = clock.elapsed();
        start->click();
        if (during)
            during();
        waitFor(30000, [&] { return start->isEnabled(); });
        ++round;
        waitFor(500);
        const qint64 to = clock.elapsed();
        const FrameClock::Phase p = frameClock.phase(from, to);
        out << "  " << p.frames << " frames in " << (to - from) << " ms, longest gap " << p.longestGap
            << " ms, longest paint " << p.longestPaint << " ms\n";
        out.flush();
    };

    spin("spin, the record window never opened", {});
    spin("spin, the record window opened 1 s in, closed 1.5 s later", [&] {
        waitFor(1000);
        open();
        waitFor(1500);
        close();
    });
    spin("spin, the record window hidden since", {});
    out << "the record window opened before the next spin:\n";
    open();
    waitFor(1500);
    spin("spin, the record window open throughout", {});
    close();
    return 0;
}
