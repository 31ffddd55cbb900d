// SPDX-License-Identifier: GPL-3.0-or-later
// Saves the prizes and the draw's rules into FOLDER's peizhi.ini, as the
// settings and rules windows do, and prints how each went, for the test of
// saves on a file system without permission bits (tst_prizefile, which runs
// it with nomodebits preloaded). It says so first if the preload is not in.
//
//   savetool FOLDER

#include "draw/drawrules.h"
#include "prizes/prizefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2)
        return 2;
    QTemporaryFile probe;
    if (!probe.open() || ::fchmod(probe.handle(), 0600) == 0 || errno != ENOSYS) {
        std::printf("permission bits still kept\n");
        return 3;
    }
    const PrizeFile file(QDir(args.at(1)).filePath(QStringLiteral("peizhi.ini")));
    PrizeTable prizes = file.load();
    prizes.prizes[0].name = QStringLiteral("新的一等奖");
    QString error;
    std::printf("prizes: %s\n", file.save(prizes, QStringLiteral("18"), &error) ? "saved" : qPrintable(error));
    DrawRules rules;
    rules.quantity[0] = 1;
    error.clear();
    std::printf("rules: %s\n", rules.saveTo(file, &error) ? "saved" : qPrintable(error));
    return 0;
}
