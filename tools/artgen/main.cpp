// SPDX-License-Identifier: GPL-3.0-or-later
// Paints the wheel artwork, the icons and the sample prize pictures and
// writes them under a repository root, or with --check lists the committed
// files that differ from what it would write.
#include "tools/artgen/artwork.h"
#include "tools/artgen/iconcontainers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

struct Output
{
    QString path; // relative to the repository root
    QByteArray bytes;
};

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool badgeFontInstalled()
{
    return QFontDatabase().families().contains(QStringLiteral("WenQuanYi Micro Hei"));
}

// The PNG goes through a file so that --check compares exactly what
// Artwork::writePng would leave in the repository.
bool encodePng(const QImage &image, const QTemporaryDir &scratch, QByteArray *bytes)
{
    const QString path = scratch.filePath(QStringLiteral("piece.png"));
    QFile file(path);
    if (!Artwork::writePng(image, path) || !file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return true;
}

// Every file artgen writes, with its contents; empty when a PNG cannot be encoded.
QVector<Output> paintAll(QTextStream &err)
{
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        err << "artgen: cannot make a temporary folder\n";
        return {};
    }
    QVector<Output> outputs;
    for (const Artwork::Piece &piece : Artwork::allPieces()) {
        Output output{piece.path, {}};
        if (!encodePng(piece.image, scratch, &output.bytes)) {
            err << "artgen: cannot encode " << piece.path << "\n";
            return {};
        }
        outputs.append(output);
    }
    // The Windows and macOS program icons: the badge drawn at each size.
    QList<QImage> badges;
    for (int side : { 32, 64, 128, 256 })
        badges.append(Artwork::centreBadge(side));
    outputs.append({QStringLiteral("resources/icons/luckywheel.ico"), IconContainers::ico(badges)});
    outputs.append({QStringLiteral("resources/icons/luckywheel.icns"), IconContainers::icns(badges)});
    return outputs;
}

int write(const QDir &root, const QVector<Output> &outputs, QTextStream &err)
{
    for (const Output &output : outputs) {
        const QString path = root.filePath(output.path);
        QDir().mkpath(QFileInfo(path).path());
        if (!writeBytes(path, output.bytes)) {
            err << "artgen: cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}

// Byte for byte, so it only passes where the committed files were painted:
// antialiasing differs a little between Qt versions and CPUs.
int check(const QDir &root, const QVector<Output> &outputs, QTextStream &out)
{
    int differing = 0;
    for (const Output &output : outputs) {
        QFile file(root.filePath(output.path));
        if (!file.open(QIODevice::ReadOnly)) {
            out << "missing: " << output.path << "\n";
            ++differing;
        } else if (file.readAll() != output.bytes) {
            out << "differs: " << output.path << "\n";
            ++differing;
        }
    }
    if (differing > 0)
        out << differing << " of " << outputs.size() << " files differ from what artgen paints\n";
    return differing > 0 ? 1 : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Fonts need a GUI application object, but no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QGuiApplication::arguments().mid(1);
    const bool checkOnly = !args.isEmpty() && args.first() == QStringLiteral("--check");
    if (checkOnly)
        args.removeFirst();
    if (args.size() != 1 || args.first().startsWith(QLatin1Char('-'))) {
        err << "usage: artgen [--check] <repository root>\n"
               "  writes the artwork under the root; with --check writes nothing and lists\n"
               "  the files that differ from what it would write (exit status 1 if any)\n";
        return 2;
    }
    if (!badgeFontInstalled()) {
        err << "artgen: the font \"WenQuanYi Micro Hei\" (fonts-wqy-microhei) is needed for the badge\n";
        return 1;
    }
    const QDir root(args.first());
    if (checkOnly && !root.exists()) {
        err << "artgen: no folder " << args.first() << "\n";
        return 2;
    }
    const QVector<Output> outputs = paintAll(err);
    if (outputs.isEmpty())
        return 1;
    return checkOnly ? check(root, outputs, out) : write(root, outputs, err);
}
