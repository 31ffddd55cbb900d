// The main window as the program shows it, counting its own repaints, or the
// same window with its painting replaced by one full-window blit of an opaque
// image: the baseline that bench/xvfb_cpu.sh compares CPU use against. The
// program itself has no options and reads no environment, so its repaints
// are counted here, by an event filter that leaves the window unchanged.

#include "mainwindow/widget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QTextStream>
#include <QTimer>

#include <cstring>
#include <memory>

namespace {

constexpr int reportIntervalMs = 1000;

class BlitWidget : public Widget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_opaque.size() != size()) {
            m_opaque = QImage(size(), QImage::Format_RGB32);
            m_opaque.fill(Qt::darkCyan);
        }
        QPainter painter(this);
        painter.drawImage(0, 0, m_opaque);
    }

private:
    QImage m_opaque;
};

class PaintCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool blit = argc > 1 && std::strcmp(argv[1], "--blit") == 0;
    std::unique_ptr<Widget> window = blit ? std::make_unique<BlitWidget>() : std::make_unique<Widget>();
    PaintCounter counter;
    window->installEventFilter(&counter);
    window->show();

    // One line per second: milliseconds since start and repaints so far.
    QElapsedTimer clock;
    clock.start();
    QTextStream out(stdout);
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&] {
        out << clock.elapsed() << ' ' << counter.count << '\n';
        out.flush();
    });
    report.start(reportIntervalMs);
    return app.exec();
}
