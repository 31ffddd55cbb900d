// SPDX-License-Identifier: GPL-3.0-or-later
// The record under the faults of a real night: lines damaged by hand or by a
// disk, numbers that do not run on, a second writer on the same record, a
// program killed while it holds the folder, a disk that fills.
#include "draw/drawrecord.h"
#include "draw/drawrules.h"
#include "draw/prizedraw.h"
#include "draw/recordlock.h"
#include "prizes/prizefile.h"
#include "smalldisk.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <memory>
#include <set>

namespace {

// Only the first prize can come up, quantity times; the rest weigh 0.
DrawRules firstPrizeOnly(int quantity)
{
    DrawRules rules;
    rules.quantity[0] = quantity;
    for (int k = 1; k < PrizeTable::prizeCount; ++k)
        rules.weight[k] = 0;
    return rules;
}

bool waitWritten(QSignalSpy &written, int count)
{
    return written.count() >= count || QTest::qWaitFor([&] { return written.count() >= count; }, 10000);
}

// Spins and records count times; false if one was refused or not written.
bool spin(PrizeDraw &draw, int count)
{
    QSignalSpy written(&draw, &PrizeDraw::written);
    for (int i = 0; i < count; ++i) {
        QString refusal;
        const std::optional<int> prize = draw.start(&refusal);
        if (!prize || !draw.stop(*prize, QStringLiteral("奖品%1").arg(*prize + 1)) || !waitWritten(written, i + 1)
            || !written.last().at(0).toBool())
            return false;
    }
    return true;
}

// A record of draws of the first prize numbered numbers, each line's check
// value made anew, as a hand that knows the chain would make them.
QByteArray recordNumbered(const QList<qint64> &numbers)
{
    DrawRecord::State state;
    QByteArray bytes;
    for (const qint64 number : numbers) {
        DrawRecord::Entry entry;
        entry.time = QStringLiteral("2027-01-04 20:00:00 +00:00");
        entry.prize = 0;
        entry.name = QStringLiteral("一等奖");
        state.lastNumber = number - 1;
        QByteArray check;
        const QByteArray line = DrawRecord::bytesFor(state, bytes.size(), entry, &check);
        state.appended(entry, check, line.size());
        bytes += line;
    }
    return bytes;
}

} // namespace

class TestRecordFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void damagedLinesAreCountedAndReported_data();
    void damagedLinesAreCountedAndReported();
    void numbersThatDoNotRunOnAreReported_data();
    void numbersThatDoNotRunOnAreReported();
    void editedLineInsideTheTailReadIsFound();

    void anotherWritersLineCountsFirst();
    void twoWritersNeverShareANumber();
    void folderIsTakenOverFromAKilledHolder();
    void fullDiskRefusesTheSpinAndKeepsTheDraw();

private:
    QString iniPath() const { return m_dir->filePath(QStringLiteral("peizhi.ini")); }
    QString recordPath() const { return m_dir->filePath(QStringLiteral("jilu.csv")); }
    QString tool(const QString &name) const
    {
        return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("support/") + name);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestRecordFaults::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestRecordFaults::damagedLinesAreCountedAndReported_data()
{
    QTest::addColumn<int>("field"); // of the second draw's line: 0 its number ... 8 its check value
    QTest::addColumn<QByteArray>("damage");
    QTest::addColumn<bool>("counted");
    QTest::addColumn<QString>("words");
    const QString readable = QStringLiteral("第 3 行含有无法读出的字符");
    const char *names[] = { "number", "time", "kind", "prize", "name", "left", "voided number", "note", "check value" };
    for (int field = 0; field < 9; ++field)
        QTest::addRow("a NUL in its %s", names[field])
            << field << QByteArray(1, '\0') << true << (field == 8 ? QStringLiteral("第 3 行被修改或删除") : readable);
    QTest::newRow("its name not UTF-8") << 4 << QByteArray("\xFF\xFE") << true << readable;
    QTest::newRow("its prize not a number") << 3 << QByteArray("x") << false << QStringLiteral("第 3 行无法读出，未计入");
}

// A line damaged inside (a NUL from a disk, bytes from another encoding)
// counts as long as its prize can be read, and is reported by its number;
// before, the text stopped at the NUL and the draw went uncounted, so that
// the prize could be drawn once more than it exists.
void TestRecordFaults::damagedLinesAreCountedAndReported()
{
    QFETCH(int, field);
    QFETCH(QByteArray, damage);
    QFETCH(bool, counted);
    QFETCH(QString, words);
    QVERIFY(firstPrizeOnly(3).saveTo(PrizeFile(iniPath())));
    QRandomGenerator random(1);
    {
        PrizeDraw draw(PrizeFile(iniPath()), &random);
        QVERIFY(spin(draw, 3));
    }
    QList<QByteArray> lines = TestFiles::read(recordPath()).split('\n');
    QList<QByteArray> fields = lines[2].split(',');
    QCOMPARE(fields.size(), 9);
    QByteArray &f = fields[field];
    f.insert(f.size() / 2, damage);
    if (damage == "x")
        f = damage;
    lines[2] = fields.join(',');
    QVERIFY(TestFiles::write(recordPath(), lines.join('\n')));

    PrizeDraw draw(PrizeFile(iniPath()), &random);
    const DrawRecord::State &record = draw.record();
    QCOMPARE(*draw.left()[0], counted ? 0 : 1);
    QCOMPARE(int(record.round.size()), counted ? 3 : 2);
    QCOMPARE(record.firstBrokenLine, qint64(3));
    const QString said = DrawRecord::chainInWords(record);
    QVERIFY2(said.contains(words), qPrintable(said));
    QCOMPARE(record.flawCount, qint64(field == 8 ? 0 : 1));
    if (field != 8) {
        QCOMPARE(record.flaws.front().line, qint64(3));
        QCOMPARE(record.flaws.front().counted, counted);
    }
    QString refusal;
    QCOMPARE(draw.start(&refusal).has_value(), !counted);
}

void TestRecordFaults::numbersThatDoNotRunOnAreReported_data()
{
    QTest::addColumn<QList<qint64>>("numbers");
    QTest::addColumn<qint64>("gapLine"); // counted from 1, the header's
    QTest::addColumn<qint64>("next");    // the number of the line a draw adds
    constexpr qint64 int32Max = std::numeric_limits<qint32>::max();
    constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
    QTest::newRow("running on") << QList<qint64> { 1, 2, 3 } << qint64(0) << qint64(4);
    QTest::newRow("jumps") << QList<qint64> { 1, 2, 7, 8, 40 } << qint64(4) << qint64(41);
    QTest::newRow("a repeat") << QList<qint64> { 1, 2, 2, 3 } << qint64(4) << qint64(4);
    QTest::newRow("not from one") << QList<qint64> { 5, 6 } << qint64(2) << qint64(7);
    QTest::newRow("to 2^31-1") << QList<qint64> { 1, int32Max } << qint64(3) << int32Max + 1;
    QTest::newRow("to 2^63-1") << QList<qint64> { 1, int64Max } << qint64(3) << int64Max;
}

// Numbers that do not run on show like a broken chain, even where a hand
// made the check values anew; the next line goes on from the last number,
// and a number at the very end of the range stays there (a repeat) rather
// than wrapping round.
void TestRecordFaults::numbersThatDoNotRunOnAreReported()
{
    QFETCH(QList<qint64>, numbers);
    QFETCH(qint64, gapLine);
    QFETCH(qint64, next);
    DrawRules rules;
    rules.record = true;
    QVERIFY(rules.saveTo(PrizeFile(iniPath())));
    QVERIFY(TestFiles::write(recordPath(), recordNumbered(numbers)));
    QRandomGenerator random(2);
    PrizeDraw draw(PrizeFile(iniPath()), &random);
    QCOMPARE(draw.record().firstBrokenLine, qint64(0));
    QCOMPARE(draw.record().firstNumberGap, gapLine);
    QCOMPARE(DrawRecord::chainInWords(draw.record()),
             gapLine ? QStringLiteral("第 %1 行：序号不连续").arg(gapLine) : QStringLiteral("记录完整"));
    QVERIFY(spin(draw, 1));
    const DrawRecord::State after = DrawRecord(recordPath()).read();
    QCOMPARE(after.lastNumber, next);
    QCOMPARE(after.firstBrokenLine, qint64(0));
    QCOMPARE(after.firstNumberGap, gapLine ? gapLine : qint64(0));
}

// A record past the size read whole is checked from its end: a line edited
// there is found, and the words say only the end was read.
void TestRecordFaults::editedLineInsideTheTailReadIsFound()
{
    DrawRecord::State state;
    QByteArray big;
    while (big.size() <= DrawRecord::maxReadBytes + (1 << 20)) {
        DrawRecord::Entry entry;
        entry.time = QStringLiteral("2027-01-04 20:00:00 +00:00");
        entry.prize = int(state.lastNumber % PrizeTable::prizeCount);
        entry.name = QStringLiteral("奖品");
        QByteArray check;
        const QByteArray bytes = DrawRecord::bytesFor(state, big.size(), entry, &check);
        state.appended(entry, check, bytes.size());
        big += bytes;
    }
    // A line some 1000 lines before the end, well inside the part read.
    const int at = big.lastIndexOf(QStringLiteral("奖品").toUtf8(), big.size() - 60000);
    QVERIFY(at > big.size() - DrawRecord::maxReadBytes);
    big.replace(at, 6, QStringLiteral("大奖").toUtf8());
    QVERIFY(TestFiles::write(recordPath(), big));
    const DrawRecord::State read = DrawRecord(recordPath()).read();
    QVERIFY(read.tailOnly);
    QVERIFY(read.firstBrokenLine > 0);
    const QString words = DrawRecord::chainInWords(read);
    QVERIFY2(words.contains(QStringLiteral("被修改或删除")), qPrintable(words));
    QVERIFY2(words.contains(QStringLiteral("只核对了最后 8 MiB")), qPrintable(words));
    QCOMPARE(read.lastNumber, state.lastNumber);
}

// Two draws on one record in one process, as two programs on one shared
// folder would be: while one spins the other cannot start, and the line one
// wrote counts for the other before it draws, which goes on from it.
void TestRecordFaults::anotherWritersLineCountsFirst()
{
    QVERIFY(firstPrizeOnly(1).saveTo(PrizeFile(iniPath())));
    QRandomGenerator random(3);
    PrizeDraw first(PrizeFile(iniPath()), &random);
    PrizeDraw second(PrizeFile(iniPath()), &random);
    QString refusal;
    const std::optional<int> prize = first.start(&refusal);
    QCOMPARE(prize, std::optional<int>(0));
    QVERIFY(!second.start(&refusal));
    QVERIFY2(refusal.contains(QStringLiteral("另一个程序正在写入这个记录")), qPrintable(refusal));
    QSignalSpy written(&first, &PrizeDraw::written);
    QVERIFY(first.stop(0, QStringLiteral("一等奖")));
    QVERIFY(waitWritten(written, 1));

    // The one first prize is gone for the second as well.
    QVERIFY(!second.start(&refusal));
    QVERIFY2(refusal.contains(QStringLiteral("权重都是 0")), qPrintable(refusal));
    QCOMPARE(second.record().lastNumber, qint64(1));
    QCOMPARE(*second.left()[0], 0);

    // Without a quantity both draw, one line after the other.
    DrawRules rules;
    rules.record = true;
    QVERIFY(first.setRules(rules));
    QVERIFY(second.setRules(rules));
    QVERIFY(spin(second, 1));
    QVERIFY(spin(first, 1));
    QVERIFY(spin(second, 1));
    const DrawRecord::State after = DrawRecord(recordPath()).read();
    QCOMPARE(after.lines, qint64(5)); // one header
    QCOMPARE(after.lastNumber, qint64(4));
    QCOMPARE(after.firstBrokenLine, qint64(0));
    QCOMPARE(after.firstNumberGap, qint64(0));
    QCOMPARE(first.record().lastNumber, qint64(3));
    QCOMPARE(second.record().lastNumber, qint64(4));
}

// Two processes draw at once on one record through the program's own
// classes, each as fast as it can: no number twice, no line lost, the
// chain holds, and a prize of 500 is drawn 500 times at most in all.
void TestRecordFaults::twoWritersNeverShareANumber()
{
    constexpr int each = 1000;
    constexpr int counted = 500;
    DrawRules rules;
    rules.quantity[0] = counted;
    for (int k = 2; k < PrizeTable::prizeCount; ++k)
        rules.weight[k] = 0;
    QVERIFY(rules.saveTo(PrizeFile(iniPath())));
    QProcess writers[2];
    for (QProcess &writer : writers) {
        writer.start(tool(QStringLiteral("drawcrashtool")), { m_dir->path(), QString::number(each) });
        QVERIFY2(writer.waitForStarted(), qPrintable(writer.errorString()));
    }
    std::set<qint64> numbers;
    for (QProcess &writer : writers) {
        QVERIFY(writer.waitForFinished(300000));
        QVERIFY2(writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0,
                 writer.readAllStandardError().constData());
        const QString out = QString::fromUtf8(writer.readAllStandardOutput());
        const QRegularExpression line(QStringLiteral("recorded (\\d+)"));
        int said = 0;
        for (auto it = line.globalMatch(out); it.hasNext(); ++said)
            QVERIFY2(numbers.insert(it.next().captured(1).toLongLong()).second, "a number recorded twice");
        QCOMPARE(said, each);
    }
    const DrawRecord::State record = DrawRecord(recordPath()).read();
    QCOMPARE(record.firstBrokenLine, qint64(0));
    QCOMPARE(record.firstNumberGap, qint64(0));
    QCOMPARE(record.lastNumber, qint64(2 * each));
    QCOMPARE(record.lines, qint64(2 * each + 1));
    QCOMPARE(*numbers.begin(), qint64(1));
    QCOMPARE(*numbers.rbegin(), qint64(2 * each));
    QVERIFY(record.drawn(0) <= counted);
    QCOMPARE(record.drawn(0) + record.drawn(1), 2 * each);
    qInfo("%d draws of the counted prize, %d of the other", record.drawn(0), record.drawn(1));
}

// The folder's lock of a program killed outright (SIGKILL; TerminateProcess
// on Windows) stays behind as a file; the next program sees its process
// gone and takes the folder over. While it lives, it is named.
void TestRecordFaults::folderIsTakenOverFromAKilledHolder()
{
    QProcess holder;
    holder.start(tool(QStringLiteral("recordlocktool")), { m_dir->path() });
    QVERIFY2(holder.waitForStarted(), qPrintable(holder.errorString()));
    QVERIFY(holder.waitForReadyRead(30000));
    QCOMPARE(holder.readAllStandardOutput().trimmed(), QByteArray("held"));
    RecordLock lock(recordPath());
    QVERIFY(!lock.take());
    const QString words = lock.holderInWords();
    QVERIFY2(words.contains(QStringLiteral("进程 %1").arg(holder.processId())), qPrintable(words));
    QVERIFY2(words.contains(QDir::toNativeSeparators(m_dir->path())), qPrintable(words));

    holder.kill();
    QVERIFY(holder.waitForFinished());
    QVERIFY(QFile::exists(lock.path())); // left behind
    QVERIFY(lock.take());
    QVERIFY(lock.isHeld());
    // And a program started now is kept out by this one.
    QProcess next;
    next.start(tool(QStringLiteral("recordlocktool")), { m_dir->path() });
    QVERIFY(next.waitForFinished(30000));
    QCOMPARE(next.readAllStandardOutput().trimmed(), QByteArray("refused"));
}

// On a disk without room for a few lines the spin is refused before the
// wheel turns. A disk that fills during the spin keeps the draw, which goes
// to the record once room is made.
void TestRecordFaults::fullDiskRefusesTheSpinAndKeepsTheDraw()
{
    const QString folder = m_dir->filePath(QStringLiteral("disk"));
    const SmallDisk disk(folder, 512 * 1024);
    if (!disk.available())
        QSKIP("a file system of the test's own needs root on Linux");
    const PrizeFile file(QDir(folder).filePath(QStringLiteral("peizhi.ini")));
    QVERIFY(firstPrizeOnly(1).saveTo(file));
    const QString record = QDir(folder).filePath(QStringLiteral("jilu.csv"));
    const QString filler = QDir(folder).filePath(QStringLiteral("filler"));
    const auto fill = [&](qint64 leave) {
        QFile f(filler);
        if (!f.open(QIODevice::Append))
            return false;
        const QByteArray block(4096, 'x');
        while (QStorageInfo(folder).bytesAvailable() > leave && f.write(block) == block.size() && f.flush()) {
        }
        return true;
    };
    QRandomGenerator random(4);
    PrizeDraw draw(file, &random);
    QVERIFY(fill(16 * 1024));
    QString refusal;
    QVERIFY(!draw.start(&refusal));
    QVERIFY2(refusal.contains(QStringLiteral("磁盘空间不足")), qPrintable(refusal));
    QVERIFY2(refusal.contains(QDir::toNativeSeparators(record)), qPrintable(refusal));
    QVERIFY(!QFile::exists(record));
    QVERIFY(QFile::remove(filler));

    const std::optional<int> prize = draw.start(&refusal);
    QVERIFY2(prize, qPrintable(refusal));
    QVERIFY(fill(0)); // full while the wheel turns
    QSignalSpy written(&draw, &PrizeDraw::written);
    QVERIFY(draw.stop(*prize, QStringLiteral("一等奖")));
    QVERIFY(waitWritten(written, 1));
    QVERIFY(!written.first().at(0).toBool());
    QVERIFY(written.first().at(3).toBool());
    QCOMPARE(*draw.left()[0], 0);
    QCOMPARE(int(draw.unwritten().size()), 1);
    QVERIFY(QFile::remove(filler));
    QVERIFY(waitWritten(written, 2));
    QVERIFY(written.last().at(0).toBool());
    const DrawRecord::State after = DrawRecord(record).read();
    QCOMPARE(after.lastNumber, qint64(1));
    QCOMPARE(after.drawn(0), 1);
    QCOMPARE(after.firstBrokenLine, qint64(0));
}

QTEST_GUILESS_MAIN(TestRecordFaults)
#include "tst_recordfaults.moc"
