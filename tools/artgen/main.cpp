// Paints the wheel artwork, the icons and the sample prize pictures and
// writes them as PNG files under a repository root.
#include "tools/artgen/artwork.h"
#include "tools/artgen/iconcontainers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTextStream>

namespace {

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool badgeFontInstalled()
{
    return QFontDatabase().families().contains(QStringLiteral("WenQuanYi Micro Hei"));
}

} // namespace

int main(int argc, char *argv[])
{
    // Fonts need a GUI application object, but no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 2) {
        err << "usage: artgen <repository root>\n";
        return 2;
    }
    if (!badgeFontInstalled()) {
        err << "artgen: the font \"WenQuanYi Micro Hei\" (fonts-wqy-microhei) is needed for the badge\n";
        return 1;
    }
    const QDir root(args.at(1));
    for (const Artwork::Piece &piece : Artwork::allPieces()) {
        const QString path = root.filePath(piece.path);
        QDir().mkpath(QFileInfo(path).path());
        if (!Artwork::writePng(piece.image, path)) {
            err << "artgen: cannot write " << path << "\n";
            return 1;
        }
    }
    // The Windows and macOS program icons: the badge drawn at each size.
    QList<QImage> badges;
    for (int side : { 32, 64, 128, 256 })
        badges.append(Artwork::centreBadge(side));
    const QString ico = root.filePath(QStringLiteral("resources/icons/luckywheel.ico"));
    const QString icns = root.filePath(QStringLiteral("resources/icons/luckywheel.icns"));
    if (!writeBytes(ico, IconContainers::ico(badges)) || !writeBytes(icns, IconContainers::icns(badges))) {
        err << "artgen: cannot write the .ico and .icns icons\n";
        return 1;
    }
    return 0;
}
