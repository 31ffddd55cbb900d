// SPDX-License-Identifier: GPL-3.0-or-later
// Draws and records draw after draw in a folder, as the wheel does at each
// stop, for the test that kills it at random moments (tst_drawcrash): after
// each line reaches the disk it prints "recorded N", N the line's number.
//
//   drawcrashtool FOLDER COUNT
//
// The prize file in FOLDER holds the rules; COUNT draws, then it ends.

#include "draw/prizedraw.h"
#include "prizes/prizefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3)
        return 2;
    const int count = args.at(2).toInt();
    PrizeDraw draw(PrizeFile(QDir(args.at(1)).filePath(QStringLiteral("peizhi.ini"))), QRandomGenerator::system());
    int made = 0;
    const auto next = [&] {
        QString refusal;
        const std::optional<int> prize = draw.start(&refusal);
        if (!prize || !draw.stop(*prize, QStringLiteral("奖品%1").arg(*prize + 1))) {
            std::fprintf(stderr, "refused: %s\n", qPrintable(refusal));
            app.exit(1);
        }
    };
    QObject::connect(&draw, &PrizeDraw::written, &app, [&](bool ok, const QString &, const QString &reason) {
        if (!ok) {
            std::fprintf(stderr, "not written: %s\n", qPrintable(reason));
            app.exit(1);
            return;
        }
        std::printf("recorded %lld\n", static_cast<long long>(draw.record().lastNumber));
        std::fflush(stdout);
        if (++made == count)
            app.quit();
        else
            QTimer::singleShot(0, &app, next);
    });
    QTimer::singleShot(0, &app, next);
    return app.exec();
}
