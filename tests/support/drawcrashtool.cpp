// SPDX-License-Identifier: GPL-3.0-or-later
// Draws and records draw after draw in a folder, as the wheel does at each
// stop, for the tests that kill it at random moments and that run two of it
// at once on one record (tst_drawcrash, tst_recordfaults): after each line
// reaches the disk it prints "recorded N", N the line's number.
//
//   drawcrashtool FOLDER COUNT
//
// The prize file in FOLDER holds the rules; COUNT draws, then it ends. A
// spin the draw refuses because another writer holds the record is asked
// again at once; once nothing is left to draw it prints "nothing left" and
// ends.

#include "draw/prizedraw.h"
#include "prizes/prizefile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QRandomGenerator>
#include <QTimer>

#include <functional>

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
    QDeadlineTimer patience(30000);
    std::function<void()> next = [&] {
        QString refusal;
        const std::optional<int> prize = draw.start(&refusal);
        if (prize && draw.stop(*prize, QStringLiteral("奖品%1").arg(*prize + 1))) {
            patience.setRemainingTime(30000);
            return;
        }
        if (refusal.contains(QStringLiteral("另一个程序正在写入")) && !patience.hasExpired()) {
            QTimer::singleShot(1, &app, next);
            return;
        }
        if (refusal == QStringLiteral("奖品已全部抽完") || refusal.contains(QStringLiteral("权重都是 0"))) {
            std::printf("nothing left\n");
            std::fflush(stdout);
            app.quit();
            return;
        }
        std::fprintf(stderr, "refused: %s\n", qPrintable(refusal));
        app.exit(1);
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
