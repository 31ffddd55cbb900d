// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as the program shows it, counting its own repaints, or the
// same window with its painting replaced: by one full-window blit of an
// opaque image (--blit), the baseline that bench/xvfb_cpu.sh compares CPU use
// against, or by plain cached drawing of every layer at every frame
// (--cached), to show what the program's ring band saves in a real window.
// --size sets the window's size and --spin-at clicks the start button, for
// bench/xvfb_screens.sh.
// The program itself has no options and reads no environment, so its
// repaints are counted here, by an event filter that leaves the window
// unchanged.

#include "blitwidget.h"
#include "mainwindow/render/labelfont.h"
#include "mainwindow/widget.h"
#include "paintcounter.h"
#include "plaincachedrenderer.h"
#include "platform/windowsystem.h"
#include "prizes/form.h"
#include "prizes/prizetable.h"
#include "widgettestaccess.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEvent>
#include <QFont>
#include <QPainter>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

#include <memory>

namespace {

constexpr int reportIntervalMs = 250;

class PlainCachedWidget : public Widget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        const PrizeTable &table = WidgetTestAccess::settings(*this)->prizeTable();
        LabelFont::follow(m_font, table);
        QPainter painter(this);
        m_renderer.paint(painter, size(), WidgetTestAccess::counters(*this), table, m_font);
    }

private:
    QFont m_font = LabelFont::forTable(WidgetTestAccess::settings(*this)->prizeTable());
    PlainCachedRenderer m_renderer;
};

} // namespace

int main(int argc, char **argv)
{
    WindowSystem::paintWithoutOpenGL(); // as the program starts
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({ "blit", "Paint only a full-window blit of an opaque image." });
    parser.addOption({ "cached", "Paint every layer at every frame from cached images." });
    parser.addOption({ "size", "Resize the window to <width>x<height> before showing it.", "size" });
    parser.addOption({ "spin-at", "Click the start button <ms> after start.", "ms" });
    parser.process(app);

    std::unique_ptr<Widget> window;
    if (parser.isSet("blit"))
        window = std::make_unique<BlitWidget>();
    else if (parser.isSet("cached"))
        window = std::make_unique<PlainCachedWidget>();
    else
        window = std::make_unique<Widget>();
    if (parser.isSet("size")) {
        const QStringList wh = parser.value("size").split(QLatin1Char('x'));
        if (wh.size() == 2)
            window->resize(wh[0].toInt(), wh[1].toInt());
    }
    PaintCounter counter;
    window->installEventFilter(&counter);
    window->show();
    if (parser.isSet("spin-at"))
        QTimer::singleShot(parser.value("spin-at").toInt(),
                           [&] { window->findChild<QPushButton *>(QStringLiteral("pushButton"))->click(); });

    // One line per report: milliseconds since start and repaints so far.
    QElapsedTimer clock;
    clock.start();
    QTextStream out(stdout);
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&] {
        out << clock.elapsed() << ' ' << counter.paints << '\n';
        out.flush();
    });
    report.start(reportIntervalMs);
    return app.exec();
}
