// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as the program shows it, for bench/xvfb_transitions.sh:
// prints when each of its frames was finished, when it was first exposed
// and when each resize reached it, all on one clock from the program's
// start. The script resizes the window from outside (xdotool windowsize);
// saves are made here, as the settings window makes them (the file written,
// read back and announced), at the times given.
//
//   bench_transitions --size WxH [--save-at MS:WHAT,...] --quit-at MS [--pictures FOLDER] [--blit]
//
// --blit paints each frame as one full-window blit of an opaque image (the
// bare blit): what the window system alone costs a transition.
// WHAT is pictures (every prize another picture, from FOLDER), font (the
// label size 16 <-> 28) or both. Output, once the window has closed: one
// line per event, "exposed MS", "frame MS PAINT-MS", "fullscreen MS on|off" (F11, which
// resizes the window too), "resize MS WxH", "save MS WHAT",
// and "built MS" when a frame cache for a new size was taken in: from the
// next frame on, frames are exact again.

#include "blitwidget.h"
#include "frameclock.h"
#include "widgettestaccess.h"
#include "mainwindow/widget.h"
#include "platform/windowsystem.h"
#include "prizes/form.h"
#include "prizes/prizetable.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <vector>

namespace {

struct Save
{
    qint64 at = 0;
    QString what;
};

void save(Widget &window, const QString &what, const QString &pictures)
{
    Form *form = WidgetTestAccess::settings(window);
    PrizeTable table = form->prizeTable();
    if (what == QLatin1String("pictures") || what == QLatin1String("both")) {
        for (int k = 0; k < PrizeTable::prizeCount; ++k) {
            const QString other = QDir(pictures).filePath(QStringLiteral("%1.png").arg(k));
            table.prizes[k].picture = table.prizes[k].picture == other ? PrizeTable::defaultPicture(k) : other;
        }
    }
    if (what == QLatin1String("font") || what == QLatin1String("both"))
        table.fontSize = table.fontSize == 16 ? 28 : 16;
    form->savePrizes(table, QString::number(table.fontSize));
    form->loadPrizes();
    emit form->prizesSaved();
}

} // namespace

int main(int argc, char **argv)
{
    // Every time is from here, the program's start.
    QElapsedTimer clock;
    clock.start();
    WindowSystem::paintWithoutOpenGL(); // as the program does
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({ "size", "Window size.", "WxH", "500x500" });
    parser.addOption({ "save-at", "Saves: MS:WHAT,...", "list" });
    parser.addOption({ "quit-at", "When to close the window.", "ms", "20000" });
    parser.addOption({ "pictures", "Folder of other pictures for the saves.", "folder" });
    parser.addOption({ "blit", "Paint only a full-window blit of an opaque image." });
    parser.process(app);
    const QStringList size = parser.value("size").split(QLatin1Char('x'));

    FrameClock frameClock(clock);
    const std::unique_ptr<Widget> shown = parser.isSet("blit") ? std::make_unique<BlitWidget>()
                                                               : std::make_unique<Widget>();
    Widget &window = *shown;
    window.installEventFilter(&frameClock);
    window.resize(size.value(0).toInt(), size.value(1).toInt());
    // Before the show, which takes in the first frame's cache.
    std::vector<qint64> built;
    QObject::connect(&WidgetTestAccess::renderer(window), &WheelRenderer::frameCacheReady,
                     [&] { built.push_back(clock.elapsed()); });
    window.show();
    if (window.windowHandle())
        window.windowHandle()->installEventFilter(&frameClock);

    std::vector<Save> saves;
    for (const QString &entry : parser.value("save-at").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString what = entry.section(QLatin1Char(':'), 1);
        QTimer::singleShot(entry.section(QLatin1Char(':'), 0, 0).toInt(), &window, [&, what] {
            saves.push_back({ clock.elapsed(), what });
            save(window, what, parser.value("pictures"));
        });
    }
    QTimer::singleShot(parser.value("quit-at").toInt(), &app, &QApplication::quit);
    app.exec();

    QTextStream out(stdout);
    out << "exposed " << frameClock.firstExposed << "\n";
    for (std::size_t i = 0; i < frameClock.frames.size(); ++i)
        out << "frame " << frameClock.frames[i] << ' ' << frameClock.paints[i] << "\n";
    for (const auto &[at, full] : frameClock.fullScreen)
        out << "fullscreen " << at << ' ' << (full ? "on" : "off") << "\n";
    for (const FrameClock::Resize &r : frameClock.resizes)
        out << "resize " << r.at << ' ' << r.size.width() << 'x' << r.size.height() << "\n";
    for (const qint64 at : built)
        out << "built " << at << "\n";
    for (const Save &s : saves)
        out << "save " << s.at << ' ' << s.what << "\n";
    return 0;
}
