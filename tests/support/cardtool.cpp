// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the winner's card the end-to-end tests expect to see, from what the
// record's line says, with the program's own drawing, on the machine the
// tests run on (its fonts), and prints where the card, its name and its
// proof stand as JSON:
//
//   cardtool WIDTH HEIGHT OUT.png NAME PICTURE NUMBER TIME CHECK [CHANCE]
//            [--winner=NAME] [--detail=DETAIL] [--masked]
//
// The picture decodes as the program's card has it decoded (PictureCache);
// CHANCE is a number from 0 to 1, left out where the card tells none. With
// --winner the card names the list's winner (and prints where they stand).

#include "show/winnercard.h"

#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <cstdio>
#include <optional>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    std::optional<Participant> winner;
    bool masked = false;
    for (int k = args.size() - 1; k > 0; --k) {
        const QString &arg = args.at(k);
        if (arg.startsWith(QLatin1String("--winner="))) {
            if (!winner)
                winner = Participant();
            winner->name = arg.mid(9);
        } else if (arg.startsWith(QLatin1String("--detail="))) {
            if (!winner)
                winner = Participant();
            winner->detail = arg.mid(9);
        } else if (arg == QLatin1String("--masked")) {
            masked = true;
        } else {
            continue;
        }
        args.removeAt(k);
    }
    if (args.size() < 9) {
        std::fprintf(stderr, "usage: cardtool WIDTH HEIGHT OUT.png NAME PICTURE NUMBER TIME CHECK [CHANCE]\n");
        return 2;
    }
    const QSize window(args.at(1).toInt(), args.at(2).toInt());
    WinnerCard::Content content;
    content.name = args.at(4);
    content.picture = args.at(5);
    content.proof.line = CardProof::Line::Written;
    content.proof.number = args.at(6).toLongLong();
    content.proof.time = args.at(7);
    content.proof.check = args.at(8).toLatin1();
    if (args.size() > 9)
        content.proof.chance = args.at(9).toDouble();
    content.winner = winner;
    content.listed = winner.has_value();
    content.masked = masked;

    const CardLayout layout = WinnerCard::layoutFor(window, content);
    QImage picture;
    if (!content.picture.isEmpty() && !layout.picture().isEmpty()) {
        PictureCache pictures;
        pictures.picture(content.picture, layout.picture().width());
        pictures.finish();
        picture = pictures.picture(content.picture, layout.picture().width()).image;
    }
    QImage frame(window, QImage::Format_RGB32);
    frame.fill(Qt::black);
    QPainter painter(&frame);
    WinnerCard::paintCard(painter, layout, content, picture);
    painter.end();
    if (!frame.save(args.at(3)))
        return 1;
    const auto json = [](const QRect &r) {
        return QJsonObject { { "x", r.x() }, { "y", r.y() }, { "width", r.width() }, { "height", r.height() } };
    };
    const QJsonObject out { { "card", json(layout.card()) }, { "name", json(layout.name()) },
                            { "proof", json(layout.proof()) }, { "winner", json(layout.winner()) } };
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    return 0;
}
