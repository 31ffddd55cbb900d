// SPDX-License-Identifier: GPL-3.0-or-later
// Holds the record's folder as a running wheel does, until it is killed, for
// the test of a folder taken over from a program that crashed
// (tst_recordfaults): prints "held" once it holds it, "refused" if another
// does.
//
//   recordlocktool FOLDER

#include "draw/recordlock.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2)
        return 2;
    RecordLock lock(QDir(args.at(1)).filePath(QStringLiteral("jilu.csv")));
    if (!lock.take()) {
        std::printf("refused\n");
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    return app.exec();
}
