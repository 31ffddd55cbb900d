// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the program as its prize file or as a prize
// picture, then draws one frame of the wheel offscreen with the real renderer.
//
// Input layout: the first byte chooses what the rest is. Its lowest bit set
// means a picture, written under the extension picked by the next four bits
// (the extension steers Qt's choice of image reader); clear means a prize file.
// Built with -fsanitize=fuzzer this is a libFuzzer target (tools/fuzz.sh);
// without it, replay_main.cpp feeds saved inputs to it as a regression test.

#include "mainwindow/render/labelfont.h"
#include "mainwindow/render/wheelrenderer.h"
#include "prizes/prizefile.h"
#include "prizes/prizetable.h"
#include "wheelrendererprobe.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QTemporaryDir>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int frameSide = 160; // small frames keep the fuzzer fast; every layer still draws
constexpr std::uint8_t pictureBit = 0x01;
constexpr std::array<const char *, 16> extensions = {
    "png", "jpg", "gif", "bmp", "tif", "webp", "tga", "ico",
    "icns", "wbmp", "pbm", "pgm", "ppm", "xbm", "xpm", "dat",
};

QTemporaryDir *workDir = nullptr;
WheelRenderer *renderer = nullptr;
QFont *labelFont = nullptr;
int inputNumber = 0;

bool writeFile(const QString &path, const std::uint8_t *data, std::size_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size);
}

void drawFrame(const PrizeTable &table)
{
    QImage frame(frameSide, frameSide, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::black);
    LabelFont::follow(*labelFont, table); // as the window's does
    QPainter painter(&frame);
    // Drawn once the pictures have decoded in the background, so that every
    // input goes through the whole picture path.
    WheelRendererProbe(*renderer).paintDecoded(painter, frame.size(), WheelRenderer::Counters(), table, *labelFont);
}

void fuzzPrizeFile(const std::uint8_t *data, std::size_t size)
{
    const QString path = workDir->filePath(QStringLiteral("peizhi.ini"));
    if (!writeFile(path, data, size))
        std::abort();
    drawFrame(PrizeFile(path).load());
}

void fuzzPicture(std::uint8_t selector, const std::uint8_t *data, std::size_t size)
{
    // A new name for every input, so that no cached decode of an earlier
    // input can stand in for this one.
    const QString path = workDir->filePath(QStringLiteral("picture%1.%2")
                                               .arg(inputNumber++)
                                               .arg(QLatin1String(extensions[(selector >> 1) % extensions.size()])));
    if (!writeFile(path, data, size))
        std::abort();
    PrizeTable table;
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        table.prizes[k].name = PrizeTable::defaultName();
        table.prizes[k].picture = path;
    }
    drawFrame(table);
    QFile::remove(path);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Image readers warn about every broken file; millions of lines help nobody.
    QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false\n*.debug=false"));
    static int argc = 1;
    static char name[] = "fuzz_prizes";
    static char *argv[] = { name, nullptr };
    new QGuiApplication(argc, argv); // lives until exit, as the fuzzer does
    workDir = new QTemporaryDir;
    if (!workDir->isValid())
        std::abort();
    renderer = new WheelRenderer;
    labelFont = new QFont(LabelFont::forTable(PrizeTable()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] & pictureBit)
        fuzzPicture(data[0], data + 1, size - 1);
    else
        fuzzPrizeFile(data + 1, size - 1);
    return 0;
}
