// SPDX-License-Identifier: GPL-3.0-or-later
#include "draw/drawrecord.h"
#include "draw/drawrules.h"
#include "draw/prizedraw.h"
#include "draw/recordlock.h"
#include "draw/spindraw.h"
#include "filesizelimit.h"
#include "prizes/prizefile.h"
#include "prizes/prizetable.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Waits for what the draw hands to its worker to come back, as the window's
// event loop does.
bool waitFor(QSignalSpy &spy, int count)
{
    return spy.count() >= count || QTest::qWaitFor([&] { return spy.count() >= count; }, 10000);
}

// The allowed values startAllowed() said, in order.
QList<bool> allowed(const QSignalSpy &spy)
{
    QList<bool> values;
    for (const QList<QVariant> &args : spy)
        values << args.at(0).toBool();
    return values;
}

} // namespace

// The link between a spin and the draw, without a window: the start button's
// state, the prize's name handed to the record, the record's folder and the
// operator's messages, on real files in a folder of the test's own.
class TestSpinDraw : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void withoutRulesTheButtonComesBackAtTheStop();
    void recordedStopWaitsForItsLine();
    void refusalSaysWhyAndKeepsTheButton();
    void recordHeldElsewhereDrawsNothingUntilLetGo();
    void rulesSwitchedOnTakeTheFolder();
    void lineTheDiskRefusedIsSaidAndAskedAtClose();

private:
    QString iniPath() const { return m_dir->filePath(QStringLiteral("peizhi.ini")); }
    QString recordPath() const { return m_dir->filePath(QStringLiteral("jilu.csv")); }
    std::unique_ptr<SpinDraw> spinDrawWith(const DrawRules &rules);

    std::unique_ptr<QTemporaryDir> m_dir;
    PrizeTable m_table;
    QRandomGenerator m_random;
};

void TestSpinDraw::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    for (int k = 0; k < PrizeTable::prizeCount; ++k)
        m_table.prizes[k].name = QStringLiteral("奖品%1").arg(k + 1);
    m_random.seed(11);
}

void TestSpinDraw::cleanup()
{
    m_dir.reset();
}

std::unique_ptr<SpinDraw> TestSpinDraw::spinDrawWith(const DrawRules &rules)
{
    const PrizeFile file(iniPath());
    if (!rules.isDefault() && !rules.saveTo(file))
        return nullptr;
    return std::make_unique<SpinDraw>(file, m_table, &m_random);
}

// No rules: any prize, nothing written, no folder taken, and the start
// button back as the wheel stops.
void TestSpinDraw::withoutRulesTheButtonComesBackAtTheStop()
{
    const std::unique_ptr<SpinDraw> spin = spinDrawWith(DrawRules());
    QVERIFY(spin);
    QSignalSpy start(spin.get(), &SpinDraw::startAllowed);
    QSignalSpy refused(spin.get(), &SpinDraw::refused);
    const std::optional<int> prize = spin->start();
    QVERIFY(prize && *prize >= 0 && *prize < PrizeTable::prizeCount);
    QCOMPARE(allowed(start), QList<bool>({ false }));
    spin->stop();
    QCOMPARE(allowed(start), QList<bool>({ false, true }));
    QVERIFY(!spin->awaitingRecord());
    QCOMPARE(refused.count(), 0);
    QVERIFY(!QFile::exists(recordPath()));
    QVERIFY(!QFile::exists(recordPath() + QStringLiteral(".lock")));
    QVERIFY(spin->unwrittenInWords().isEmpty());
}

// Recorded: the button stays off until the stop's line is on the disk, and
// the line names the prize as the table calls it at the stop (the settings
// window may have renamed it during the spin).
void TestSpinDraw::recordedStopWaitsForItsLine()
{
    DrawRules rules;
    rules.record = true;
    const std::unique_ptr<SpinDraw> spin = spinDrawWith(rules);
    QVERIFY(spin);
    QSignalSpy start(spin.get(), &SpinDraw::startAllowed);
    QSignalSpy written(&spin->draw(), &PrizeDraw::written);
    const std::optional<int> prize = spin->start();
    QVERIFY(prize);
    m_table.prizes[*prize].name = QStringLiteral("改过的名字");
    spin->stop();
    QVERIFY(spin->awaitingRecord());
    QCOMPARE(allowed(start), QList<bool>({ false }));
    QVERIFY(waitFor(start, 2));
    QCOMPARE(allowed(start), QList<bool>({ false, true }));
    QVERIFY(!spin->awaitingRecord());
    QCOMPARE(written.count(), 1);
    QVERIFY(written.first().at(0).toBool());
    const QString record = QString::fromUtf8(TestFiles::read(recordPath()));
    QVERIFY2(record.contains(QStringLiteral("改过的名字")), qPrintable(record));
    QCOMPARE(DrawRecord(recordPath()).read().drawn(*prize), 1);
}

void TestSpinDraw::refusalSaysWhyAndKeepsTheButton()
{
    DrawRules rules;
    rules.quantity.fill(0);
    const std::unique_ptr<SpinDraw> spin = spinDrawWith(rules);
    QVERIFY(spin);
    QSignalSpy start(spin.get(), &SpinDraw::startAllowed);
    QSignalSpy refused(spin.get(), &SpinDraw::refused);
    QVERIFY(!spin->start());
    QCOMPARE(refused.count(), 1);
    QVERIFY(!refused.first().at(0).toString().isEmpty());
    QCOMPARE(start.count(), 0);
}

// Another holder of the folder (here a lock of the test's own, which the
// draw cannot tell from another process's): said on asking, named, and no
// draw until it lets go; then this one takes the folder and spins.
void TestSpinDraw::recordHeldElsewhereDrawsNothingUntilLetGo()
{
    DrawRules rules;
    rules.quantity[0] = 2;
    QVERIFY(rules.saveTo(PrizeFile(iniPath())));
    auto other = std::make_unique<RecordLock>(recordPath());
    QVERIFY(other->take());
    const std::unique_ptr<SpinDraw> spin = spinDrawWith(DrawRules());
    QSignalSpy held(spin.get(), &SpinDraw::heldElsewhere);
    QSignalSpy refused(spin.get(), &SpinDraw::refused);
    spin->sayHeldElsewhere();
    QCOMPARE(held.count(), 1);
    const QString words = held.first().at(0).toString();
    QVERIFY2(words.contains(QStringLiteral("进程 %1").arg(QCoreApplication::applicationPid())), qPrintable(words));
    QVERIFY(!spin->start());
    QCOMPARE(refused.count(), 1);
    QVERIFY(!QFile::exists(recordPath()));

    other.reset();
    QSignalSpy written(&spin->draw(), &PrizeDraw::written);
    QVERIFY(spin->start());
    spin->sayHeldElsewhere();
    QCOMPARE(held.count(), 1); // nothing more to say
    RecordLock third(recordPath());
    QVERIFY(!third.take()); // the folder is this program's now
    spin->stop();
    QVERIFY(waitFor(written, 1));
    QCOMPARE(DrawRecord(recordPath()).read().lastNumber, qint64(1));
}

// Rules set while the program runs take the folder; rules taken away again
// give it back.
void TestSpinDraw::rulesSwitchedOnTakeTheFolder()
{
    const std::unique_ptr<SpinDraw> spin = spinDrawWith(DrawRules());
    {
        RecordLock other(recordPath());
        QVERIFY(other.take());
    }
    DrawRules rules;
    rules.weight[2] = 5;
    QVERIFY(spin->draw().setRules(rules));
    {
        RecordLock other(recordPath());
        QVERIFY(!other.take());
    }
    QVERIFY(spin->draw().setRules(DrawRules()));
    RecordLock other(recordPath());
    QVERIFY(other.take());
}

// A line the disk did not take: the words name the draw, the record's whole
// path and the reason, the button comes back, and closing meanwhile is asked
// about with the draw listed.
void TestSpinDraw::lineTheDiskRefusedIsSaidAndAskedAtClose()
{
    if (!FileSizeLimit::available)
        QSKIP("no limit on file sizes on this system to make the disk run full");
    DrawRules rules;
    rules.quantity[0] = 3;
    rules.weight = { 1, 0, 0, 0, 0, 0, 0, 0 };
    const std::unique_ptr<SpinDraw> spin = spinDrawWith(rules);
    QVERIFY(spin);
    QSignalSpy start(spin.get(), &SpinDraw::startAllowed);
    QSignalSpy notWritten(spin.get(), &SpinDraw::notWritten);
    QSignalSpy written(&spin->draw(), &PrizeDraw::written);
    QCOMPARE(spin->start(), std::optional<int>(0));
    {
        const FileSizeLimit limit(10);
        spin->stop();
        QVERIFY(waitFor(notWritten, 1));
        const QString words = notWritten.first().at(0).toString();
        QVERIFY2(words.startsWith(QStringLiteral("奖项1 奖品1")), qPrintable(words));
        QVERIFY2(words.contains(QDir::toNativeSeparators(QFileInfo(recordPath()).absoluteFilePath())),
                 qPrintable(words));
        QVERIFY2(words.contains(QStringLiteral("磁盘空间不足")), qPrintable(words));
        QVERIFY2(words.contains(QStringLiteral("自动补写")), qPrintable(words)); // kept: it counts
        QCOMPARE(allowed(start), QList<bool>({ false, true }));
        const QString question = spin->unwrittenInWords();
        QVERIFY2(question.contains(QStringLiteral("还有 1 次抽奖")), qPrintable(question));
        QVERIFY2(question.contains(QStringLiteral("奖项1 奖品1")), qPrintable(question));
    }
    QVERIFY(waitFor(written, 2));
    QVERIFY(written.at(1).at(0).toBool());
    QVERIFY(spin->unwrittenInWords().isEmpty());
    QCOMPARE(notWritten.count(), 1);
}

QTEST_MAIN(TestSpinDraw)
#include "tst_spindraw.moc"
