// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the program's WheelGeometry for a window size and label font size
// as JSON, so that the end-to-end tests take where the wheel draws what from
// the program itself instead of a copy of its factors.
//
//   wheelgeometry WIDTH HEIGHT [FONTSIZE]
//
// Rectangles are relative to the centre and unrotated, as the renderer uses
// them; FONTSIZE defaults to a new prize table's.

#include "mainwindow/render/wheelgeometry.h"
#include "prizes/prizetable.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QRect>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

std::optional<int> number(const char *text)
{
    bool ok = false;
    const int value = QByteArray(text).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QJsonObject json(const QRect &r)
{
    return QJsonObject { { "x", r.x() }, { "y", r.y() }, { "width", r.width() }, { "height", r.height() } };
}

QJsonObject json(const QPoint &p)
{
    return QJsonObject { { "x", p.x() }, { "y", p.y() } };
}

} // namespace

int main(int argc, char **argv)
{
    const std::optional<int> width = argc > 2 ? number(argv[1]) : std::nullopt;
    const std::optional<int> height = argc > 2 ? number(argv[2]) : std::nullopt;
    const std::optional<int> fontSize = argc > 3 ? number(argv[3]) : PrizeTable::defaultFontSize;
    if (argc > 4 || !width || !height || *width < 0 || *height < 0 || !fontSize) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT [FONTSIZE]\n", argc > 0 ? argv[0] : "wheelgeometry");
        return EXIT_FAILURE;
    }
    const WheelGeometry g = WheelGeometry::compute(*width, *height, *fontSize);
    const QJsonObject out {
        { "window", QJsonObject { { "width", g.window.width() }, { "height", g.window.height() } } },
        { "fontSize", *fontSize },
        { "wheelSize", g.wheelSize },
        { "centre", json(g.centre) },
        { "ring", json(g.ring) },
        { "disc", json(g.disc) },
        { "badge", json(g.badge) },
        { "pointer", json(g.pointer) },
        { "picture", json(g.picture) },
        { "nameBand", json(g.nameBand) },
    };
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Indented).constData(), stdout);
    return EXIT_SUCCESS;
}
