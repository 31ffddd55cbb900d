// SPDX-License-Identifier: GPL-3.0-or-later
// Offscreen frame times of the literal reference renderer, plain cached
// drawing, the program's renderer and a bare full-window blit, and the memory
// the program's renderer needs with eight camera photos as prize pictures.
// Not a test: it prints figures (see README.md), and checks once per size
// that the contenders draw the same frame.

#include "mainwindow/render/labelfont.h"
#include "mainwindow/render/wheelrenderer.h"
#include "plaincachedrenderer.h"
#include "prizes/prizetable.h"
#include "referencerenderer.h"
#include "wheelrendererprobe.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int pictureSide = 256;
constexpr QSize photoSize(4000, 3000);
// With --phone-photos, two of the eight as 108 and 200 megapixel phone
// cameras take them: each more than a decode at full size may take.
constexpr int phonePhotoPrizes[2] = { 2, 5 };
constexpr QSize phonePhotoSizes[2] = { QSize(9000, 7500), QSize(16000, 12000) };
constexpr int photoQuality = 90;
constexpr int programFrames = 720; // every ring angle twenty times, every wheel angle many times
constexpr int literalEvery = 10;   // the literal way is slow: one frame in ten, 72 in all
// A spin moves the wheel every 30 ms or more while the ring moves every 10 ms.
constexpr int ringStepsPerWheelStep = 3;

struct Stats
{
    double median = 0;
    double mean = 0;
};

Stats stats(std::vector<double> ms)
{
    Stats s;
    std::sort(ms.begin(), ms.end());
    s.median = ms[ms.size() / 2];
    double sum = 0;
    for (double v : ms)
        sum += v;
    s.mean = sum / ms.size();
    return s;
}

// Colourful, noisy pictures, so that decoding them costs what a real picture costs.
void writePicture(const QString &path, QSize size, int seed, const char *format, int quality)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int n = int(random.bounded(48));
            line[x] = qRgb((x * 255 / size.width() + seed * 40 + n) & 255, (y * 255 / size.height() + n) & 255,
                           (seed * 90 + (x ^ y) + n) & 255);
        }
    }
    image.save(path, format, quality);
}

PrizeTable tableFor(const QString &folder, const QString &suffix)
{
    PrizeTable table;
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        table.prizes[k].name = QString::fromUtf8("华丽登场");
        table.prizes[k].picture = QDir(folder).filePath(QString::number(k) + suffix);
    }
    return table;
}

double timeFrame(QImage &device, const std::function<void(QPainter &)> &draw)
{
    QElapsedTimer timer;
    timer.start();
    QPainter painter(&device); // a new painter per frame, as in a paint event
    draw(painter);
    painter.end();
    return timer.nsecsElapsed() / 1e6;
}

WheelRenderer::Counters countersAt(int frame, bool spinning)
{
    WheelRenderer::Counters c;
    c.ringStep = frame;
    c.wheelStep = spinning ? -(frame / ringStepsPerWheelStep) : 0;
    return c;
}

// Frames at ring products below a turn, where the reference's unreduced
// angles are the program's, must be the same from every contender, or their
// times say nothing.
bool sameFrames(QSize size, const PrizeTable &table, const QFont &font)
{
    const WheelRenderer::Counters c = countersAt(ringStepsPerWheelStep * 2 + 1, true);
    auto frame = [&](const std::function<void(QPainter &)> &draw) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        draw(painter);
        return image;
    };
    WheelRenderer program;
    PlainCachedRenderer plain;
    const QImage reference = frame([&](QPainter &p) { ReferenceRenderer().paint(p, size, c, table, font); });
    return frame([&](QPainter &p) { WheelRendererProbe(program).paintDecoded(p, size, c, table, font); }) == reference
        && frame([&](QPainter &p) { plain.paint(p, size, c, table, font); }) == reference;
}

// Within each pass the ways take turns frame by frame, so that whatever else
// the machine is doing weighs on them alike and the ratios stay fair. The
// first pass is the reference, the program and the blit; the second sets
// plain cached drawing against the program, apart, so that its large working
// set does not weigh on the first pass's figures.
bool benchSize(QSize size, const PrizeTable &table, QTextStream &out)
{
    const QFont font = LabelFont::forTable(table);
    QImage device(size, QImage::Format_RGB32); // the format of the window's backing store
    QImage opaque(size, QImage::Format_RGB32);
    opaque.fill(Qt::darkCyan);
    auto program = [&](WheelRenderer &renderer, int frame, bool spin) {
        const double ms =
            timeFrame(device, [&](QPainter &q) { renderer.paint(q, size, countersAt(frame, spin), table, font); });
        // Between two wheel steps of a spin the disc of the next one is drawn
        // ahead; untimed, as the window waits for its next tick meanwhile.
        WheelRendererProbe(renderer).waitForDrawing();
        return ms;
    };
    // The pictures decode in the background; the timings start once they are in.
    auto warmUp = [&](WheelRenderer &renderer) {
        QPainter q(&device);
        WheelRendererProbe(renderer).paintDecoded(q, size, countersAt(0, false), table, font);
    };

    const ReferenceRenderer reference;
    WheelRenderer spinning;
    WheelRenderer idle;
    warmUp(spinning);
    warmUp(idle);
    std::vector<double> a, bSpin, bIdle, c;
    for (int i = 0; i < programFrames; ++i) {
        if (i % literalEvery == 0) {
            const int k = i / literalEvery;
            a.push_back(timeFrame(device, [&](QPainter &q) { reference.paint(q, size, countersAt(k, true), table, font); }));
        }
        bSpin.push_back(program(spinning, i, true));
        bIdle.push_back(program(idle, i, false));
        c.push_back(timeFrame(device, [&](QPainter &q) { q.drawImage(0, 0, opaque); }));
    }
    // One more frame, untimed, to learn how the program draws at this size.
    QPainter painter(&device);
    const bool fast = WheelRendererProbe(spinning).paint(painter, size, countersAt(programFrames, true), table, font)
        == WheelRendererProbe::Path::FrameCache;
    painter.end();

    PlainCachedRenderer plain;
    WheelRenderer spinning2;
    WheelRenderer idle2;
    warmUp(spinning2);
    warmUp(idle2);
    std::vector<double> p, b2Spin, b2Idle;
    for (int i = 0; i < programFrames; ++i) {
        p.push_back(timeFrame(device, [&](QPainter &q) { plain.paint(q, size, countersAt(i, true), table, font); }));
        b2Spin.push_back(program(spinning2, i, true));
        b2Idle.push_back(program(idle2, i, false));
    }

    const Stats sa = stats(a), ss = stats(bSpin), si = stats(bIdle), sc = stats(c);
    const Stats sp = stats(p), ss2 = stats(b2Spin), si2 = stats(b2Idle);
    out << QString("%1x%2  a reference %3 ms | b program: spin %4 ms (mean %5), idle %6 ms (mean %7)%8 | "
                   "c blit %9 ms | a/b %10 (idle %11) | b/c %12 (idle %13) || p plain cached %14 ms | "
                   "p/b %15 (idle %16)\n")
               .arg(size.width())
               .arg(size.height())
               .arg(sa.median, 0, 'f', 2)
               .arg(ss.median, 0, 'f', 3)
               .arg(ss.mean, 0, 'f', 3)
               .arg(si.median, 0, 'f', 3)
               .arg(si.mean, 0, 'f', 3)
               .arg(fast ? "" : " [fallback]")
               .arg(sc.median, 0, 'f', 3)
               .arg(sa.median / ss.median, 0, 'f', 0)
               .arg(sa.median / si.median, 0, 'f', 0)
               .arg(ss.median / sc.median, 0, 'f', 2)
               .arg(si.median / sc.median, 0, 'f', 2)
               .arg(sp.median, 0, 'f', 3)
               .arg(sp.median / ss2.median, 0, 'f', 1)
               .arg(sp.median / si2.median, 0, 'f', 1);
    out.flush();
    // Checked after the timings, so that the passes start from the same heap
    // as they always did: frame buffers placed differently blit at
    // different speeds, which would move the figures without any change in
    // the renderer.
    if (!sameFrames(size, table, font)) {
        out << "  the contenders drew different frames: the figures above are void\n";
        return false;
    }
    return true;
}

long peakRssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

QSize photoSizeOf(int k, bool phone)
{
    for (int i = 0; phone && i < 2; ++i)
        if (phonePhotoPrizes[i] == k)
            return phonePhotoSizes[i];
    return photoSize;
}

// Run in its own process: the 48 MB images written here (768 MB for the
// largest phone photo) would otherwise count towards the peak being measured.
int makePhotos(const QString &folder, bool phone)
{
    for (int k = 0; k < PrizeTable::prizeCount; ++k)
        writePicture(QDir(folder).filePath(QString::number(k) + ".jpg"), photoSizeOf(k, phone), k, "JPEG",
                     photoQuality);
    return 0;
}

int benchPhotos(const QString &program, bool phone, QTextStream &out)
{
    QTemporaryDir folder;
    if (QProcess::execute(program, { phone ? "--make-phone-photos" : "--make-photos", folder.path() }) != 0) {
        out << "could not write the photos\n";
        return 1;
    }
    const long before = peakRssKiB();
    const QSize size(1920, 1080);
    const PrizeTable table = tableFor(folder.path(), ".jpg");
    QImage device(size, QImage::Format_RGB32);
    const QFont font = LabelFont::forTable(table);
    WheelRenderer renderer;
    WheelRendererProbe probe(renderer);
    std::vector<double> ms;
    int firstFrameDecodes = 0;
    for (int i = 0; i < programFrames; ++i) {
        ms.push_back(timeFrame(device, [&](QPainter &p) { renderer.paint(p, size, countersAt(i, true), table, font); }));
        probe.waitForDrawing();
        if (i == 0) {
            probe.waitForWork(); // the peak below includes the decodes and the frame cache
            firstFrameDecodes = probe.pictureDecodes();
        }
    }
    const Stats t = stats(ms);
    const int decodesAfterFirst = probe.pictureDecodes() - firstFrameDecodes;
    const QString photos = phone ? QString("six %1x%2 JPEGs, one %3x%4 and one %5x%6")
                                       .arg(photoSize.width())
                                       .arg(photoSize.height())
                                       .arg(phonePhotoSizes[0].width())
                                       .arg(phonePhotoSizes[0].height())
                                       .arg(phonePhotoSizes[1].width())
                                       .arg(phonePhotoSizes[1].height())
                                 : QString("eight %1x%2 JPEGs").arg(photoSize.width()).arg(photoSize.height());
    out << QString("photos: %1 at 1920x1080: peak RSS %2 MiB (%3 MiB before the first frame), "
                   "decodes %4 for the first frame and %5 after it, frame median %6 ms, mean %7 ms\n")
               .arg(photos)
               .arg(peakRssKiB() / 1024.0, 0, 'f', 1)
               .arg(before / 1024.0, 0, 'f', 1)
               .arg(firstFrameDecodes)
               .arg(decodesAfterFirst)
               .arg(t.median, 0, 'f', 3)
               .arg(t.mean, 0, 'f', 3);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({ "photos", "Measure peak memory with eight camera photos instead of frame times." });
    parser.addOption({ "phone-photos", "As --photos, with two of the photos of 108 and 200 megapixels." });
    parser.addOption({ "make-photos", "Write the photos into <folder> and exit.", "folder" });
    parser.addOption({ "make-phone-photos", "Write the phone photos into <folder> and exit.", "folder" });
    parser.addOption({ "shot", "Write one frame at 500x500 with the benchmark's pictures to <file>.", "file" });
    parser.process(app);
    QTextStream out(stdout);

    if (parser.isSet("make-photos"))
        return makePhotos(parser.value("make-photos"), false);
    if (parser.isSet("make-phone-photos"))
        return makePhotos(parser.value("make-phone-photos"), true);
    if (parser.isSet("photos") || parser.isSet("phone-photos"))
        return benchPhotos(QCoreApplication::applicationFilePath(), parser.isSet("phone-photos"), out);

    QTemporaryDir folder;
    for (int k = 0; k < PrizeTable::prizeCount; ++k)
        writePicture(QDir(folder.path()).filePath(QString::number(k) + ".png"), QSize(pictureSide, pictureSide), k,
                     "PNG", -1);
    const PrizeTable table = tableFor(folder.path(), ".png");
    if (parser.isSet("shot")) {
        QImage frame(500, 500, QImage::Format_RGB32);
        const QFont font = LabelFont::forTable(table);
        WheelRenderer renderer;
        QPainter painter(&frame);
        WheelRendererProbe(renderer).paintDecoded(painter, frame.size(), WheelRenderer::Counters(), table, font);
        painter.end();
        return frame.save(parser.value("shot")) ? 0 : 1;
    }
    out << "ms per frame, medians; b = the program's renderer, spin = the wheel moving every "
        << ringStepsPerWheelStep << " ring steps, idle = only the ring turning\n";
    for (const QSize size : { QSize(500, 500), QSize(1000, 1000), QSize(1920, 1080) })
        if (!benchSize(size, table, out))
            return 1;
    return 0;
}
