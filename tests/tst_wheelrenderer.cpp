#include "labelfont.h"
#include "resources/builtinimages.h"
#include "mainwindow/wheelmotion.h"
#include "mainwindow/wheelrenderer.h"
#include "prizes/prizetable.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <climits>
#include <cmath>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Counters = WheelRenderer::Counters;
using Mode = WheelRenderer::Mode;

const std::array<QRgb, PrizeTable::prizeCount> pictureColours = {
    qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 200, 0), qRgb(255, 128, 0),
    qRgb(128, 0, 255), qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(128, 64, 0),
};

enum class Hue { Cyan, Pink, Green, Yellow, Dark, Other };

// The sector disc's colours clockwise from the top.
const std::array<Hue, 8> sectorHues = { Hue::Cyan, Hue::Pink, Hue::Green, Hue::Yellow,
                                        Hue::Cyan, Hue::Pink, Hue::Green, Hue::Yellow };

Hue hueOf(QRgb c)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    if (r < 60 && g < 60 && b < 60)
        return Hue::Dark;
    if (r < 120 && g > 150 && b > 180)
        return Hue::Cyan;
    if (r > 180 && g < 120 && b > 80)
        return Hue::Pink;
    if (r < 150 && g > 150 && b < 150)
        return Hue::Green;
    if (r > 180 && g > 160 && b < 120)
        return Hue::Yellow;
    return Hue::Other;
}

bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) < 24;
}

Counters counters(int ringStep, int wheelStep)
{
    Counters c;
    c.ringStep = ringStep;
    c.wheelStep = wheelStep;
    return c;
}

QImage render(WheelRenderer &renderer, QSize size, const Counters &c, const PrizeTable &table, const QFont &font)
{
    QImage frame(size, QImage::Format_RGB32); // the format of the window's backing store
    frame.fill(Qt::magenta);
    QPainter painter(&frame);
    renderer.paint(painter, size, c, table, font);
    return frame;
}

QImage render(WheelRenderer &renderer, QSize size, const Counters &c, const PrizeTable &table)
{
    return render(renderer, size, c, table, LabelFont::forTable(table));
}

QImage renderOnce(Mode mode, QSize size, const Counters &c, const PrizeTable &table)
{
    WheelRenderer renderer(mode);
    return render(renderer, size, c, table);
}

int differingPixels(const QImage &a, const QImage &b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

QPoint polar(QPoint centre, double degreesFromTop, double radius)
{
    const double a = degreesFromTop * M_PI / 180;
    return centre + QPoint(int(std::lround(radius * std::sin(a))), int(std::lround(-radius * std::cos(a))));
}

quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xffffffffu;
    for (const char ch : data) {
        crc ^= quint8(ch);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 v)
{
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (24 - 8 * i));
    return b;
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    return bigEndian(quint32(data.size())) + type + data + bigEndian(crc32(type + data));
}

// A well-formed PNG header announcing width × height, with no pixel data.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    const QByteArray ihdr = bigEndian(width) + bigEndian(height) + QByteArray("\x08\x06\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IEND", QByteArray());
}

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage noise(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    return image;
}

// A small real JPEG whose frame header claims a huge size.
QByteArray jpegClaiming(quint16 width, quint16 height)
{
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::green);
    QByteArray bytes = encoded(small, "JPEG");
    const int sof = bytes.indexOf(QByteArray("\xff\xc0", 2));
    if (sof >= 0) {
        bytes[sof + 5] = char(height >> 8);
        bytes[sof + 6] = char(height & 0xff);
        bytes[sof + 7] = char(width >> 8);
        bytes[sof + 8] = char(width & 0xff);
    }
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestWheelRenderer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void frameProbes_data();
    void frameProbes();
    void backgroundStretchesOverWideWindow();

    void cachedMatchesLiteral_data();
    void cachedMatchesLiteral();
    void fastMatchesLiteral_data();
    void fastMatchesLiteral();
    void otherTargets_data();
    void otherTargets();
    void fastFollowsEveryChange();
    void fastStaysCloseForUnreducedAngles();

    void ringAngleAtExtremeSteps_data();
    void ringAngleAtExtremeSteps();

    void replacedPictureShowsAtNextPaint();
    void hostilePicturesDrawNothing_data();
    void hostilePicturesDrawNothing();
    void largePicturesAreReducedOnce_data();
    void largePicturesAreReducedOnce();

    void fontSizeZeroHidesNames();
    void hugeNameIsDrawnFromItsStart();

private:
    QString picturePath(int k) const { return m_dir.filePath(QString("prize%1.png").arg(k)); }
    QPoint pictureCentre(QSize window) const;

    QTemporaryDir m_dir;
    PrizeTable m_table;
};

void TestWheelRenderer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        QImage picture(100, 100, QImage::Format_RGB32);
        picture.fill(pictureColours[k]);
        QVERIFY(picture.save(picturePath(k)));
        m_table.prizes[k].name = QString::fromUtf8("奖品 %1").arg(k + 1);
        m_table.prizes[k].picture = picturePath(k);
    }
    m_table.fontSize = 16;
}

QPoint TestWheelRenderer::pictureCentre(QSize window) const
{
    const WheelGeometry g = WheelGeometry::compute(window.width(), window.height(), m_table.fontSize);
    return g.centre + g.picture.topLeft() + QPoint(g.picture.width() / 2, g.picture.height() / 2);
}

void TestWheelRenderer::frameProbes_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("wheelStep");

    QTest::newRow("500 x 500 before any spin") << QSize(500, 500) << 0;
    QTest::newRow("500 x 500 after one step") << QSize(500, 500) << -1;
    QTest::newRow("500 x 500 after three steps") << QSize(500, 500) << -3;
    QTest::newRow("800 x 500 after a spin of 83 steps") << QSize(800, 500) << -83;
}

// The program's renderer, probed where the description puts things.
void TestWheelRenderer::frameProbes()
{
    QFETCH(QSize, window);
    QFETCH(int, wheelStep);
    const QImage frame = renderOnce(Mode::Fast, window, counters(5, wheelStep), m_table);
    const QPoint centre(window.width() / 2, window.height() / 2);
    const double s = std::min(window.width(), window.height());

    // Sector j sits at 45 × (j + wheelStep) degrees; probe each position a
    // little off its middle line, clear of the pointer and the pictures.
    for (int position = 0; position < 8; ++position) {
        const int sector = ((position - wheelStep) % 8 + 8) % 8;
        const QPoint p = polar(centre, 45.0 * position + 12, 0.15 * s);
        QVERIFY2(hueOf(frame.pixel(p)) == sectorHues[sector],
                 qPrintable(QString("position %1 expects sector %2").arg(position).arg(sector)));
    }
    // Prize k is drawn at the wheel angle plus 45 × k: the one at the top is under the pointer.
    const int top = ((-wheelStep) % 8 + 8) % 8;
    QVERIFY(near(frame.pixel(pictureCentre(window)), pictureColours[top]));
    const int right = (top + 2) % 8;
    QVERIFY(near(frame.pixel(polar(centre, 90, centre.y() - pictureCentre(window).y())), pictureColours[right]));

    QCOMPARE(hueOf(frame.pixel(centre + QPoint(-int(0.07 * s), 0))), Hue::Dark); // the badge's black disc
    QCOMPARE(hueOf(frame.pixel(centre + QPoint(0, int(0.104 * s)))), Hue::Pink); // its rim
    QCOMPARE(hueOf(frame.pixel(centre + QPoint(0, -int(0.1 * s)))), Hue::Dark);  // the pointer
}

void TestWheelRenderer::backgroundStretchesOverWideWindow()
{
    const QSize window(800, 500);
    const QImage frame = renderOnce(Mode::Fast, window, counters(0, 0), m_table);
    const QImage background = BuiltinImages::source(BuiltinImages::Background)
                                  .scaled(window, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // Outside the ring of lights only the background shows.
    for (const QPoint p : { QPoint(0, 0), QPoint(799, 0), QPoint(0, 499), QPoint(799, 499), QPoint(60, 250),
                            QPoint(740, 250), QPoint(400, 2) })
        QCOMPARE(frame.pixel(p), background.pixel(p));
    QVERIFY(differingPixels(frame, background) > 0);
}

void TestWheelRenderer::cachedMatchesLiteral_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("ringStep");
    QTest::addColumn<int>("wheelStep");
    QTest::addColumn<int>("fontSize");

    QTest::newRow("500 x 500 at rest") << QSize(500, 500) << 0 << 0 << 16;
    QTest::newRow("500 x 500 turned") << QSize(500, 500) << 7 << -3 << 16;
    QTest::newRow("800 x 500 large font") << QSize(800, 500) << 35 << -9 << 40;
    QTest::newRow("450 x 450 after a spin") << QSize(450, 450) << 13 << -80 << 16;
    QTest::newRow("333 x 617") << QSize(333, 617) << 22 << -5 << 9;
    QTest::newRow("small 120 x 90") << QSize(120, 90) << 3 << -1 << 16;
    QTest::newRow("tiny 21 x 21") << QSize(21, 21) << 1 << -2 << 16;
}

void TestWheelRenderer::cachedMatchesLiteral()
{
    QFETCH(QSize, window);
    QFETCH(int, ringStep);
    QFETCH(int, wheelStep);
    QFETCH(int, fontSize);
    PrizeTable table = m_table;
    table.fontSize = fontSize;
    const QImage literal = renderOnce(Mode::Literal, window, counters(ringStep, wheelStep), table);
    const QImage cached = renderOnce(Mode::Cached, window, counters(ringStep, wheelStep), table);
    QCOMPARE(differingPixels(cached, literal), 0);
}

void TestWheelRenderer::fastMatchesLiteral_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("ringStep");
    QTest::addColumn<int>("wheelStep");
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<bool>("bandPath");

    QTest::newRow("500 x 500 at rest") << QSize(500, 500) << 0 << 0 << 16 << true;
    QTest::newRow("500 x 500 turned") << QSize(500, 500) << 17 << -6 << 16 << true;
    QTest::newRow("1000 x 700") << QSize(1000, 700) << 29 << -2 << 16 << true;
    QTest::newRow("451 x 800 large font") << QSize(451, 800) << 4 << -85 << 60 << true;
    QTest::newRow("band reaching past the centre") << QSize(500, 500) << 9 << -1 << 250 << false;
    QTest::newRow("negative fontSize") << QSize(500, 500) << 9 << -1 << -5 << false;
    QTest::newRow("too small for the band") << QSize(150, 150) << 2 << -1 << 16 << false;
}

void TestWheelRenderer::fastMatchesLiteral()
{
    QFETCH(QSize, window);
    QFETCH(int, ringStep);
    QFETCH(int, wheelStep);
    QFETCH(int, fontSize);
    QFETCH(bool, bandPath);
    PrizeTable table = m_table;
    table.fontSize = fontSize;

    WheelRenderer fast(Mode::Fast);
    const QImage frame = render(fast, window, counters(ringStep, wheelStep), table);
    QCOMPARE(fast.lastPath() == Mode::Fast, bandPath);
    const QImage literal = renderOnce(Mode::Literal, window, counters(ringStep, wheelStep), table);
    QCOMPARE(differingPixels(frame, literal), 0);
}

void TestWheelRenderer::otherTargets_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<qreal>("pixelRatio");
    QTest::addColumn<bool>("bandPath");

    QTest::newRow("premultiplied ARGB") << int(QImage::Format_ARGB32_Premultiplied) << 1.0 << true;
    QTest::newRow("24-bit RGB falls back") << int(QImage::Format_RGB888) << 1.0 << false;
    QTest::newRow("high-DPI target falls back") << int(QImage::Format_RGB32) << 2.0 << false;
}

// Targets a frame blit cannot serve exactly are drawn the cached way.
void TestWheelRenderer::otherTargets()
{
    QFETCH(int, format);
    QFETCH(qreal, pixelRatio);
    QFETCH(bool, bandPath);
    const QSize window(500, 500);
    auto draw = [&](Mode mode, Mode *path) {
        QImage target(window * pixelRatio, QImage::Format(format));
        target.setDevicePixelRatio(pixelRatio);
        target.fill(Qt::magenta);
        WheelRenderer renderer(mode);
            QPainter painter(&target);
        renderer.paint(painter, window, counters(4, -1), m_table, LabelFont::forTable(m_table));
        *path = renderer.lastPath();
        return target;
    };
    Mode path;
    const QImage literal = draw(Mode::Literal, &path);
    const QImage fast = draw(Mode::Fast, &path);
    QCOMPARE(path == Mode::Fast, bandPath);
    QCOMPARE(differingPixels(fast, literal), 0);
}

// One renderer kept across frames, as in the window: every change of a
// counter, name, picture path, fontSize or window size shows in the next frame.
void TestWheelRenderer::fastFollowsEveryChange()
{
    WheelRenderer fast(Mode::Fast);
    PrizeTable table = m_table;
    QSize window(500, 500);
    for (int frame = 0; frame < 24; ++frame) {
        if (frame == 6)
            table.prizes[2].name = QStringLiteral("new name");
        if (frame == 9)
            table.prizes[4].picture = picturePath(6);
        if (frame == 12)
            table.fontSize = 22;
        if (frame == 15)
            window = QSize(640, 480);
        // Ring products below a turn, where the literal way's unreduced angle is the same.
        const Counters c = counters(frame * 3 % 36, -(frame / 2));
        const QImage fastFrame = render(fast, window, c, table);
        QCOMPARE(fast.lastPath(), Mode::Fast);
        const QImage literal = renderOnce(Mode::Literal, window, c, table);
        QVERIFY2(differingPixels(fastFrame, literal) == 0, qPrintable(QString("frame %1").arg(frame)));
    }
}

// The literal way rotates by the unreduced product; the program by the
// product reduced to a turn. The two rotations sample a few pixels differently.
void TestWheelRenderer::fastStaysCloseForUnreducedAngles()
{
    const QSize window(500, 500);
    const Counters c = counters(1000, 0); // 10000 degrees, the same as 280
    const QImage fast = renderOnce(Mode::Fast, window, c, m_table);
    const QImage literal = renderOnce(Mode::Literal, window, c, m_table);
    int differing = 0;
    for (int y = 1; y < window.height() - 1; ++y) {
        for (int x = 1; x < window.width() - 1; ++x) {
            if (fast.pixel(x, y) == literal.pixel(x, y))
                continue;
            ++differing;
            // Isolated: no two differing pixels side by side in a row.
            QVERIFY(fast.pixel(x + 1, y) == literal.pixel(x + 1, y));
        }
    }
    QVERIFY2(differing <= window.width() * window.height() / 1000, qPrintable(QString::number(differing)));
}

void TestWheelRenderer::ringAngleAtExtremeSteps_data()
{
    QTest::addColumn<int>("ringStep");
    QTest::addColumn<int>("degreesPerStep");

    QTest::newRow("largest step") << INT_MAX << 10;
    QTest::newRow("one before the largest") << INT_MAX - 1 << 10;
    QTest::newRow("smallest step") << INT_MIN << 10;
    QTest::newRow("largest step, 7 degrees") << INT_MAX << 7;
}

// Far beyond the 32-bit product the ring shows the product modulo 360:
// exactly the frame the literal way draws at that reduced angle.
void TestWheelRenderer::ringAngleAtExtremeSteps()
{
    QFETCH(int, ringStep);
    QFETCH(int, degreesPerStep);
    Counters extreme = counters(ringStep, -2);
    extreme.ringDegreesPerStep = degreesPerStep;
    const long long exact = (static_cast<long long>(ringStep) * degreesPerStep % 360 + 360) % 360;
    QCOMPARE(WheelMotion::ringAngle(ringStep, degreesPerStep), int(exact));
    Counters reduced = counters(int(exact), -2);
    reduced.ringDegreesPerStep = 1;

    const QSize window(500, 500);
    const QImage literal = renderOnce(Mode::Literal, window, reduced, m_table);
    QCOMPARE(differingPixels(renderOnce(Mode::Fast, window, extreme, m_table), literal), 0);
    QCOMPARE(differingPixels(renderOnce(Mode::Cached, window, extreme, m_table), literal), 0);
}

void TestWheelRenderer::replacedPictureShowsAtNextPaint()
{
    // BMP: the file's size depends only on the picture's dimensions.
    const QString path = m_dir.filePath("replaced.bmp");
    QImage red(100, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(path));
    PrizeTable table = m_table;
    table.prizes[0].picture = path;

    WheelRenderer renderer;
    const QSize window(500, 500);
    QVERIFY(near(render(renderer, window, counters(0, 0), table).pixel(pictureCentre(window)), qRgb(255, 0, 0)));
    const int decodes = renderer.pictureDecodeCount();
    render(renderer, window, counters(1, 0), table);
    QCOMPARE(renderer.pictureDecodeCount(), decodes); // nothing changed, nothing decoded

    // Same path, same size on disk, rewritten in place at once.
    QImage blue(100, 100, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QCOMPARE(encoded(blue, "BMP").size(), encoded(red, "BMP").size());
    QVERIFY(writeFile(path, encoded(blue, "BMP")));
    QVERIFY(near(render(renderer, window, counters(2, 0), table).pixel(pictureCentre(window)), qRgb(0, 0, 255)));
    QCOMPARE(renderer.pictureDecodeCount(), decodes + 1);
}

void TestWheelRenderer::hostilePicturesDrawNothing_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("draws");

    const QByteArray png = encoded(noise(QSize(100, 100)), "PNG");
    const QString d = m_dir.path() + QLatin1Char('/');
    QVERIFY(writeFile(d + "corrupt.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(300, '\x5a')));
    QVERIFY(writeFile(d + "truncated.png", png.left(png.size() / 2)));
    QVERIFY(writeFile(d + "empty.png", QByteArray()));
    QVERIFY(writeFile(d + "text.jpg", "not a picture at all\n"));
    QVERIFY(writeFile(d + "png-named.jpg", png));
    QVERIFY(QDir(d).mkpath("folder.png"));
    QCOMPARE(::mkfifo(QFile::encodeName(d + "pipe.png").constData(), 0600), 0);
    QCOMPARE(::symlink("nowhere.png", QFile::encodeName(d + "dangling.png").constData()), 0);
    QVERIFY(writeFile(d + "gigantic.png", pngHeaderOnly(100000, 100000)));
    QVERIFY(writeFile(d + "huge.jpg", jpegClaiming(60000, 60000)));

    QTest::newRow("corrupt") << d + "corrupt.png" << false;
    QTest::newRow("truncated") << d + "truncated.png" << false;
    QTest::newRow("empty") << d + "empty.png" << false;
    QTest::newRow("text with a picture's suffix") << d + "text.jpg" << false;
    QTest::newRow("folder") << d + "folder.png" << false;
    QTest::newRow("pipe (must not block)") << d + "pipe.png" << false;
    QTest::newRow("device") << QStringLiteral("/dev/zero") << false;
    QTest::newRow("dangling link") << d + "dangling.png" << false;
    QTest::newRow("PNG header claiming 100000 x 100000") << d + "gigantic.png" << false;
    QTest::newRow("JPEG header claiming 60000 x 60000") << d + "huge.jpg" << false;
    QTest::newRow("empty path") << QString() << false;
    QTest::newRow("PNG named .jpg still loads") << d + "png-named.jpg" << true;
}

void TestWheelRenderer::hostilePicturesDrawNothing()
{
    QFETCH(QString, path);
    QFETCH(bool, draws);
    const QSize window(500, 500);
    PrizeTable table = m_table;
    table.prizes[0].picture = path;

    WheelRenderer renderer;
    const QImage frame = render(renderer, window, counters(0, 0), table);
    const int decodes = renderer.pictureDecodeCount();
    render(renderer, window, counters(1, 0), table);
    QCOMPARE(renderer.pictureDecodeCount(), decodes); // a failure is remembered, not retried every frame

    PrizeTable missing = m_table;
    missing.prizes[0].picture = m_dir.filePath("missing.png");
    const QImage nothing = renderOnce(Mode::Fast, window, counters(0, 0), missing);
    QCOMPARE(differingPixels(frame, nothing) == 0, !draws);
}

void TestWheelRenderer::largePicturesAreReducedOnce_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QSize>("size");

    QTest::newRow("camera-sized JPEG, reduced while decoding") << "JPEG" << QSize(3000, 2000);
    QTest::newRow("large PNG, reduced after decoding") << "PNG" << QSize(1500, 700);
}

// Large pictures are kept reduced; resizing the window rescales them without
// decoding again.
void TestWheelRenderer::largePicturesAreReducedOnce()
{
    QFETCH(QString, format);
    QFETCH(QSize, size);
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(qRgb(0, 200, 0));
    const QString path = m_dir.filePath("large." + format.toLower());
    QVERIFY(picture.save(path, qPrintable(format)));
    PrizeTable table = m_table;
    table.prizes[0].picture = path;

    WheelRenderer renderer;
    const int before = renderer.pictureDecodeCount();
    for (const QSize window : { QSize(500, 500), QSize(900, 700), QSize(300, 300) }) {
        const QImage frame = render(renderer, window, counters(0, 0), table);
        QVERIFY(near(frame.pixel(pictureCentre(window)), qRgb(0, 200, 0)));
    }
    QCOMPARE(renderer.pictureDecodeCount() - before, PrizeTable::prizeCount);
}

void TestWheelRenderer::fontSizeZeroHidesNames()
{
    const QSize window(500, 500);
    PrizeTable named = m_table;
    named.fontSize = 0;
    PrizeTable unnamed = named;
    for (auto &prize : unnamed.prizes)
        prize.name.clear();

    for (const Mode mode : { Mode::Literal, Mode::Fast }) {
        WheelRenderer renderer(mode);
        // The window's font keeps its last positive size.
        QFont font = LabelFont::forTable(named);
        font.setPointSize(16);
        const QImage withNames = render(renderer, window, counters(0, 0), named, font);
        QCOMPARE(differingPixels(withNames, renderOnce(mode, window, counters(0, 0), unnamed)), 0);
    }
    // The names do show at a positive size.
    QVERIFY(differingPixels(renderOnce(Mode::Fast, window, counters(0, 0), m_table),
                            [&] {
                                PrizeTable t = m_table;
                                for (auto &prize : t.prizes)
                                    prize.name.clear();
                                return renderOnce(Mode::Fast, window, counters(0, 0), t);
                            }())
            > 0);
}

void TestWheelRenderer::hugeNameIsDrawnFromItsStart()
{
    // A megabyte name, as a hand-edited file may hold, is laid out only as far
    // as its first 1024 characters. Text taller than its band shows its first
    // lines, so the frame is the same as with the whole name.
    const QString head = QStringLiteral("奖 ab ").repeated(1024 / 5 + 1).left(1024);
    PrizeTable huge = m_table;
    huge.prizes[0].name = head + QStringLiteral("XYZ W ").repeated(180000);
    huge.prizes[3].name = QString(1023, QLatin1Char('A')) + QStringLiteral("😀 tail"); // a pair at the cut
    PrizeTable cut = huge;
    cut.prizes[0].name = head;
    cut.prizes[3].name = QString(1023, QLatin1Char('A'));
    const QSize window(500, 500);
    for (const Mode mode : { Mode::Literal, Mode::Fast })
        QCOMPARE(differingPixels(renderOnce(mode, window, counters(0, 0), huge),
                                 renderOnce(mode, window, counters(0, 0), cut)),
                 0);
}

QTEST_MAIN(TestWheelRenderer)
#include "tst_wheelrenderer.moc"

