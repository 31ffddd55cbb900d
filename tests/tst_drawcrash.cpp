// SPDX-License-Identifier: GPL-3.0-or-later
#include "draw/drawrecord.h"
#include "draw/drawrules.h"
#include "prizes/prizefile.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestDrawCrash : public QObject
{
    Q_OBJECT

private slots:
    void killedAtAnyMomentLosesNoDraw();
};

// Draws are made and recorded while the process is killed outright (SIGKILL;
// TerminateProcess on Windows, as taskkill /F does) at random moments, and
// started again on the same folder. Every draw it said was recorded is in
// the record, which never holds a half line and whose chain always holds.
void TestDrawCrash::killedAtAnyMomentLosesNoDraw()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    DrawRules rules;
    rules.record = true;
    QVERIFY(rules.saveTo(PrizeFile(dir.filePath(QStringLiteral("peizhi.ini")))));
    const QString tool = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("support/drawcrashtool"));
    const QString record = dir.filePath(QStringLiteral("jilu.csv"));
    QRandomGenerator random = QRandomGenerator::securelySeeded();
    constexpr int kills = 60;
    int said = 0; // the highest line number the tool said it had recorded
    for (int round = 0; round < kills; ++round) {
        QProcess process;
        process.start(tool, { dir.path(), QStringLiteral("100000") });
        QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
        // Once it draws (a start under a sanitizer takes a while), at a moment
        // of chance.
        QVERIFY2(process.waitForReadyRead(30000), "the tool recorded nothing");
        QTest::qWait(int(random.bounded(0, 300)));
        process.kill();
        QVERIFY(process.waitForFinished());
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const QRegularExpression line(QStringLiteral("recorded (\\d+)"));
        for (auto it = line.globalMatch(out); it.hasNext();)
            said = std::max(said, it.next().captured(1).toInt());

        const DrawRecord::State state = DrawRecord(record).read();
        QVERIFY2(!state.halfLine, qPrintable(QString("after kill %1").arg(round + 1)));
        QCOMPARE(state.firstBrokenLine, 0);
        QVERIFY2(state.lastNumber >= said, qPrintable(QString("%1 recorded, %2 said").arg(state.lastNumber).arg(said)));
        // The header and one line a draw, numbered without gaps; a fast
        // machine draws past the size read whole, and then the record is read
        // from its end, where the chain still shows a line missing.
        if (!state.tailOnly)
            QCOMPARE(state.lines, state.lastNumber + 1);
    }
    const DrawRecord::State state = DrawRecord(record).read();
    qInfo("%d kills; %d draws said to be recorded, %lld in the record", kills, said, static_cast<long long>(state.lastNumber));
    QVERIFY(said > kills); // the kills came while it was drawing, not before
}

QTEST_GUILESS_MAIN(TestDrawCrash)
#include "tst_drawcrash.moc"
