// SPDX-License-Identifier: GPL-3.0-or-later
#include "draw/drawodds.h"
#include "draw/drawrecord.h"
#include "draw/drawrules.h"
#include "draw/prizedraw.h"
#include "filesizelimit.h"
#include "namedpipe.h"
#include "prizes/prizefile.h"
#include "readonlyfolder.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <cmath>
#include <memory>

using Left = DrawOdds::Left;

Q_DECLARE_METATYPE(Left)
Q_DECLARE_METATYPE(DrawRules)

namespace {

// Rules from a text each: "" leaves a value unset.
DrawRules rulesOf(const QStringList &quantities, const QStringList &weights, bool record = false)
{
    DrawRules rules;
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        rules.quantity[k] = DrawRules::parseQuantity(quantities.value(k));
        rules.weight[k] = DrawRules::parseWeight(weights.value(k));
    }
    rules.record = record;
    return rules;
}

// n copies of value: Qt 5's lists have no such constructor.
template <typename T>
QList<T> repeated(const T &value, int n = PrizeTable::prizeCount)
{
    QList<T> list;
    for (int i = 0; i < n; ++i)
        list.append(value);
    return list;
}

QStringList repeated(const char *text, int n = PrizeTable::prizeCount)
{
    return QStringList(repeated(QString::fromLatin1(text), n));
}

// Chi-square of counts against the chances, over the prizes that can come up.
double chiSquare(const std::array<int, PrizeTable::prizeCount> &counts, const DrawOdds &odds, int draws)
{
    double sum = 0;
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        const double expected = odds.chance(k) * draws;
        if (expected > 0)
            sum += (counts[k] - expected) * (counts[k] - expected) / expected;
    }
    return sum;
}

// The record's lines as they are in the file, the header first.
QList<QByteArray> recordLines(const QString &path)
{
    QList<QByteArray> lines = TestFiles::read(path).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Waits for the line on its way to the disk, as the window's event loop does.
bool waitWritten(QSignalSpy &written, int count)
{
    return written.count() >= count || QTest::qWaitFor([&] { return written.count() >= count; }, 10000);
}

} // namespace

class TestDraw : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void rulesParse_data();
    void rulesParse();
    void rulesFromTheFile_data();
    void rulesFromTheFile();
    void rulesAndPrizesKeepEachOther();
    void defaultRulesMakeNoFile();

    void chances_data();
    void chances();
    void drawsFollowTheChances_data();
    void drawsFollowTheChances();
    void defaultDrawIsTheUniformOne();

    void countedPrizesRunOut_data();
    void countedPrizesRunOut();
    void countsSurviveARestart();
    void voidsAndRoundsCount();

    void chainShowsTampering_data();
    void chainShowsTampering();
    void halfLineIsReportedAndSteppedOver();
    void hostileRecordsReadWithoutHarm_data();
    void hostileRecordsReadWithoutHarm();
    void largeRecordIsReadFromItsEnd();

    void unwritableRecordStopsTheSpin_data();
    void unwritableRecordStopsTheSpin();
    void failedStopIsReportedWithTheDraw();

private:
    QString iniPath() const { return m_dir->filePath(QStringLiteral("peizhi.ini")); }
    QString recordPath() const { return m_dir->filePath(QStringLiteral("jilu.csv")); }
    // A draw on a fresh prize file in the folder holding rules.
    std::unique_ptr<PrizeDraw> drawWith(const DrawRules &rules, QRandomGenerator *random);
    // Spins until the draw refuses or limit spins, recording each; the prizes drawn.
    std::vector<int> spinAll(PrizeDraw &draw, int limit, QString *refusal);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestDraw::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

std::unique_ptr<PrizeDraw> TestDraw::drawWith(const DrawRules &rules, QRandomGenerator *random)
{
    const PrizeFile file(iniPath());
    if (!rules.saveTo(file))
        return nullptr;
    return std::make_unique<PrizeDraw>(file, random);
}

std::vector<int> TestDraw::spinAll(PrizeDraw &draw, int limit, QString *refusal)
{
    std::vector<int> drawn;
    QSignalSpy written(&draw, &PrizeDraw::written);
    for (int spin = 0; spin < limit; ++spin) {
        const std::optional<int> prize = draw.start(refusal);
        if (!prize)
            break;
        drawn.push_back(*prize);
        if (draw.stop(*prize, QStringLiteral("奖品%1").arg(*prize)) && !waitWritten(written, int(drawn.size())))
            break;
    }
    return drawn;
}

void TestDraw::rulesParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("quantity"); // -1: unset
    QTest::addColumn<int>("weight");
    QTest::newRow("empty is unset") << "" << -1 << -1;
    QTest::newRow("zero") << "0" << 0 << 0;
    QTest::newRow("spaces around") << " 7 " << 7 << 7;
    QTest::newRow("a leading zero") << "012" << 12 << 12;
    QTest::newRow("the largest weight") << "1000" << 1000 << 1000;
    QTest::newRow("past the largest weight") << "1001" << 1001 << -1;
    QTest::newRow("the largest quantity") << "99999" << 99999 << -1;
    QTest::newRow("past the largest quantity") << "100000" << -1 << -1;
    QTest::newRow("negative") << "-1" << -1 << -1;
    QTest::newRow("a plus sign") << "+3" << -1 << -1;
    QTest::newRow("a decimal point") << "2.5" << -1 << -1;
    QTest::newRow("an exponent") << "1e3" << -1 << -1;
    QTest::newRow("letters") << "abc" << -1 << -1;
    QTest::newRow("full-width digits") << QStringLiteral("１２") << -1 << -1;
    QTest::newRow("past 32 bits") << "99999999999999999999" << -1 << -1;
}

void TestDraw::rulesParse()
{
    QFETCH(QString, text);
    QFETCH(int, quantity);
    QFETCH(int, weight);
    QCOMPARE(DrawRules::parseQuantity(text).value_or(-1), quantity);
    QCOMPARE(DrawRules::parseWeight(text).value_or(-1), weight);
}

void TestDraw::rulesFromTheFile_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<DrawRules>("expected");
    QTest::newRow("no section: nothing set") << QByteArray("[text]\nval_t0=a\n") << DrawRules();
    QTest::newRow("counts, weights and the record")
        << QByteArray("[draw]\ncount0=1\ncount2=50\nweight1=4\nweight7=0\nrecord=true\n")
        << rulesOf({ "1", "", "50" }, { "", "4", "", "", "", "", "", "0" }, true);
    QTest::newRow("empty values are unset") << QByteArray("[draw]\ncount0=\nweight0=\nrecord=\n") << DrawRules();
    QTest::newRow("hostile values are as if absent")
        << QByteArray("[draw]\ncount0=-5\ncount1=999999999999\ncount2=abc\nweight3=1001\nweight4=\"7, 8\"\nrecord=yes\n")
        << DrawRules();
    QByteArray many("[draw]\n");
    for (int i = 0; i < 5000; ++i)
        many += "key" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
    QTest::newRow("thousands of keys of its own") << many + "count3=2\n" << rulesOf({ "", "", "", "2" }, {});
}

void TestDraw::rulesFromTheFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(DrawRules, expected);
    QVERIFY(TestFiles::write(iniPath(), contents));
    QVERIFY(DrawRules::loadFrom(PrizeFile(iniPath())) == expected);
}

// A save of the prizes keeps the rules, and a save of the rules keeps the
// prizes and every other key; a reader of the prize file alone reads it as before.
void TestDraw::rulesAndPrizesKeepEachOther()
{
    const PrizeFile file(iniPath());
    PrizeTable prizes = file.load();
    prizes.prizes[3].name = QStringLiteral("电视机");
    QVERIFY(file.save(prizes, QStringLiteral("20")));
    const DrawRules rules = rulesOf({ "3", "", "1" }, { "2" }, true);
    QVERIFY(rules.saveTo(file));
    QCOMPARE(file.load().prizes[3].name, QStringLiteral("电视机"));
    QCOMPARE(file.load().fontSize, 20);

    prizes.prizes[3].name = QStringLiteral("冰箱");
    QVERIFY(file.save(prizes, QStringLiteral("20")));
    QVERIFY(DrawRules::loadFrom(file) == rules);
    QCOMPARE(file.load().prizes[3].name, QStringLiteral("冰箱"));

    // Unset again: the section goes, the prizes stay.
    QVERIFY(DrawRules().saveTo(file));
    QVERIFY(DrawRules::loadFrom(file) == DrawRules());
    QVERIFY(!TestFiles::read(iniPath()).contains("[draw]"));
    QCOMPARE(file.load().prizes[3].name, QStringLiteral("冰箱"));
}

// With nothing set, no prize file and no record appear.
void TestDraw::defaultRulesMakeNoFile()
{
    QVERIFY(DrawRules().saveTo(PrizeFile(iniPath())));
    QRandomGenerator random(1);
    PrizeDraw draw(PrizeFile(iniPath()), &random);
    QString refusal;
    const std::vector<int> drawn = spinAll(draw, 20, &refusal);
    QCOMPARE(int(drawn.size()), 20);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestDraw::chances_data()
{
    QTest::addColumn<DrawRules>("rules");
    QTest::addColumn<Left>("left");
    QTest::addColumn<QList<double>>("chances");
    QTest::addColumn<int>("refusal");
    const Left none {};
    QTest::newRow("nothing set: one in eight each") << DrawRules() << none
                                                    << repeated(0.125) << int(DrawOdds::Refusal::None);
    QTest::newRow("one weight 0") << rulesOf({}, { "0" }) << none
                                  << QList<double> { 0, 1 / 7.0, 1 / 7.0, 1 / 7.0, 1 / 7.0, 1 / 7.0, 1 / 7.0, 1 / 7.0 }
                                  << int(DrawOdds::Refusal::None);
    QTest::newRow("weights 1, 2 and 4, the rest 0")
        << rulesOf({}, { "1", "2", "4", "0", "0", "0", "0", "0" }) << none
        << QList<double> { 1 / 7.0, 2 / 7.0, 4 / 7.0, 0, 0, 0, 0, 0 } << int(DrawOdds::Refusal::None);
    QTest::newRow("a prize gone takes its weight with it")
        << rulesOf({ "1" }, { "5" }) << Left { 0 } << QList<double> { 0, 1 / 7.0, 1 / 7.0, 1 / 7.0, 1 / 7.0, 1 / 7.0, 1 / 7.0, 1 / 7.0 }
        << int(DrawOdds::Refusal::None);
    Left allGone;
    allGone.fill(0);
    QTest::newRow("every prize gone") << rulesOf(repeated("1"), {}) << allGone << repeated(0.0)
                                      << int(DrawOdds::Refusal::NothingLeft);
    Left someLeft = allGone;
    someLeft[5] = 2;
    QTest::newRow("the prizes left weigh 0")
        << rulesOf(repeated("1"), { "", "", "", "", "", "0" }) << someLeft << repeated(0.0)
        << int(DrawOdds::Refusal::NoWeightLeft);
}

void TestDraw::chances()
{
    QFETCH(DrawRules, rules);
    QFETCH(Left, left);
    QFETCH(QList<double>, chances);
    QFETCH(int, refusal);
    const DrawOdds odds(rules, left);
    for (int k = 0; k < PrizeTable::prizeCount; ++k)
        QVERIFY2(std::abs(odds.chance(k) - chances[k]) < 1e-12, qPrintable(QString("prize %1").arg(k)));
    QCOMPARE(int(odds.refusal()), refusal);
}

void TestDraw::drawsFollowTheChances_data()
{
    QTest::addColumn<DrawRules>("rules");
    QTest::newRow("equal") << DrawRules();
    QTest::newRow("one weight 0") << rulesOf({}, { "0" });
    QTest::newRow("weights 1, 2 and 4") << rulesOf({}, { "1", "2", "4", "0", "0", "0", "0", "0" });
    QTest::newRow("weights 1 to 8") << rulesOf({}, { "1", "2", "3", "4", "5", "6", "7", "8" });
}

// 80 000 draws from the operating system's source against the published
// chances: with at most 7 degrees of freedom a chi-square above 50 comes by
// chance with probability 1.4e-8. A prize at chance 0 never comes up.
void TestDraw::drawsFollowTheChances()
{
    QFETCH(DrawRules, rules);
    const DrawOdds odds(rules, Left {});
    constexpr int draws = 80000;
    std::array<int, PrizeTable::prizeCount> counts {};
    for (int i = 0; i < draws; ++i)
        ++counts[std::size_t(odds.draw(*QRandomGenerator::system()))];
    for (int k = 0; k < PrizeTable::prizeCount; ++k)
        if (odds.chance(k) == 0)
            QCOMPARE(counts[k], 0);
    const double x2 = chiSquare(counts, odds, draws);
    QVERIFY2(x2 < 50, qPrintable(QString("chi-square %1").arg(x2)));
}

// With nothing set a draw is the number the generator gives below 8, as it
// always was: the same prize for the same generator.
void TestDraw::defaultDrawIsTheUniformOne()
{
    const DrawOdds odds(DrawRules(), Left {});
    for (quint32 seed = 1; seed <= 200; ++seed) {
        QRandomGenerator a(seed);
        QRandomGenerator b(seed);
        QCOMPARE(odds.draw(a), int(b.bounded(8)));
    }
}

void TestDraw::countedPrizesRunOut_data()
{
    QTest::addColumn<DrawRules>("rules");
    QTest::addColumn<QList<int>>("counts");
    QTest::newRow("1, 3 and 50 of three prizes, none of the rest")
        << rulesOf({ "1", "3", "50", "0", "0", "0", "0", "0" }, {}) << QList<int> { 1, 3, 50, 0, 0, 0, 0, 0 };
    QTest::newRow("one of each, weighted") << rulesOf(repeated("1"), { "8", "7", "6", "5", "4", "3", "2", "1" })
                                           << repeated(1);
}

// Counted prizes drawn to the end: each exactly as often as there are, then
// the start is refused and says why, and a new round fills them up again.
void TestDraw::countedPrizesRunOut()
{
    QFETCH(DrawRules, rules);
    QFETCH(QList<int>, counts);
    QRandomGenerator random(7);
    const std::unique_ptr<PrizeDraw> draw = drawWith(rules, &random);
    QVERIFY(draw);
    QString refusal;
    const std::vector<int> drawn = spinAll(*draw, 1000, &refusal);
    for (int k = 0; k < PrizeTable::prizeCount; ++k)
        QCOMPARE(int(std::count(drawn.begin(), drawn.end(), k)), counts[k]);
    QCOMPARE(refusal, QStringLiteral("奖品已全部抽完"));
    for (int k = 0; k < PrizeTable::prizeCount; ++k)
        QVERIFY(draw->gone()[k]);
    QCOMPARE(int(recordLines(recordPath()).size()), 1 + int(drawn.size()));
    QCOMPARE(draw->record().firstBrokenLine, 0);

    QSignalSpy written(draw.get(), &PrizeDraw::written);
    draw->newRound();
    QVERIFY(waitWritten(written, 1));
    QVERIFY(written.first().at(0).toBool());
    for (int k = 0; k < PrizeTable::prizeCount; ++k)
        QVERIFY(draw->left()[k] == std::optional<int>(counts[k]));
    QVERIFY(draw->start(&refusal));
}

// How many are left follows from the quantities and the record alone: a
// new start, or another machine with a copy of the folder, counts the same.
void TestDraw::countsSurviveARestart()
{
    QRandomGenerator random(3);
    const DrawRules rules = rulesOf({ "2", "2", "2" }, { "1", "1", "1", "0", "0", "0", "0", "0" });
    Left before;
    {
        const std::unique_ptr<PrizeDraw> draw = drawWith(rules, &random);
        QString refusal;
        QCOMPARE(int(spinAll(*draw, 4, &refusal).size()), 4);
        before = draw->left();
    }
    QTemporaryDir copy;
    for (const QString &name : { QStringLiteral("peizhi.ini"), QStringLiteral("jilu.csv") })
        QVERIFY(QFile::copy(m_dir->filePath(name), copy.filePath(name)));
    for (const QString &folder : { m_dir->path(), copy.path() }) {
        PrizeDraw again(PrizeFile(QDir(folder).filePath(QStringLiteral("peizhi.ini"))), &random);
        QVERIFY(again.left() == before);
        int left = 0;
        for (const std::optional<int> &n : again.left())
            left += n.value_or(0);
        QCOMPARE(left, 2);
    }
}

// A void gives its prize back and is a line of its own; a new round fills
// every quantity again; the record is only ever appended to.
void TestDraw::voidsAndRoundsCount()
{
    QRandomGenerator random(11);
    const std::unique_ptr<PrizeDraw> draw = drawWith(rulesOf({ "1", "1" }, { "1", "1", "0", "0", "0", "0", "0", "0" }), &random);
    QString refusal;
    QCOMPARE(int(spinAll(*draw, 2, &refusal).size()), 2);
    QVERIFY(!draw->start(&refusal));
    const DrawRecord::Entry last = *draw->record().lastDraw();
    const QByteArray before = TestFiles::read(recordPath());

    QSignalSpy written(draw.get(), &PrizeDraw::written);
    draw->voidLastDraw(QStringLiteral("主持人误点"));
    QVERIFY(waitWritten(written, 1));
    QVERIFY(TestFiles::read(recordPath()).startsWith(before));
    QCOMPARE(*draw->left()[last.prize], 1);
    QCOMPARE(draw->record().lastDraw()->number, last.number - 1);
    const std::optional<int> again = draw->start(&refusal);
    QVERIFY(again == std::optional<int>(last.prize));

    // While a spin's line is still to come, no other line goes in before it.
    QVERIFY(draw->writing());
    draw->newRound();
    draw->voidLastDraw(QStringLiteral("太早"));
    QVERIFY(draw->stop(*again, QStringLiteral("奖品")));
    QVERIFY(waitWritten(written, 2));
    QVERIFY(!draw->writing());
    QCOMPARE(draw->record().lastNumber, 4);

    draw->newRound();
    QVERIFY(waitWritten(written, 3));
    QCOMPARE(draw->record().round.size(), std::size_t(0));
    QCOMPARE(*draw->left()[0], 1);
    QCOMPARE(*draw->left()[1], 1);
    const DrawRecord::State read = DrawRecord(recordPath()).read();
    QCOMPARE(read.firstBrokenLine, 0);
    QCOMPARE(read.lastNumber, 5);
    const QList<QByteArray> lines = recordLines(recordPath());
    QVERIFY(lines.at(3).contains(QStringLiteral("作废").toUtf8()));
    QVERIFY(lines.at(3).contains(QStringLiteral("主持人误点").toUtf8()));
    QVERIFY(lines.at(4).contains(QStringLiteral("抽奖").toUtf8()));
    QVERIFY(!lines.at(4).contains(QStringLiteral("太早").toUtf8()));
    QVERIFY(lines.at(5).contains(QStringLiteral("新一轮").toUtf8()));
}

void TestDraw::chainShowsTampering_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("brokenLine");
    // Lines counted from 1, the header's; draws on lines 2 to 6.
    QTest::newRow("a prize edited") << "edit" << 4;
    QTest::newRow("a line deleted") << "delete" << 3;
    QTest::newRow("a line put in") << "insert" << 4;
    QTest::newRow("two lines swapped") << "swap" << 3;
    QTest::newRow("the last line deleted: nothing shows") << "drop last" << 0;
    QTest::newRow("the header changed") << "header" << 1;
}

// The chain tells the first line that does not fit; the program never
// mends it, and the next line goes on from the last as it stands.
void TestDraw::chainShowsTampering()
{
    QFETCH(QString, how);
    QFETCH(int, brokenLine);
    QRandomGenerator random(5);
    {
        const std::unique_ptr<PrizeDraw> draw = drawWith(rulesOf({}, {}, true), &random);
        QString refusal;
        QCOMPARE(int(spinAll(*draw, 5, &refusal).size()), 5);
    }
    QList<QByteArray> lines = recordLines(recordPath());
    QCOMPARE(lines.size(), 6);
    if (how == "edit")
        lines[3].replace(QStringLiteral("奖品").toUtf8(), QStringLiteral("大奖").toUtf8());
    else if (how == "delete")
        lines.removeAt(2);
    else if (how == "insert")
        lines.insert(3, lines.at(2));
    else if (how == "swap")
        lines.swapItemsAt(2, 3);
    else if (how == "drop last")
        lines.removeLast();
    else if (how == "header")
        lines[0] = "\xEF\xBB\xBFnumber,time,kind,prize,name,left,voided,note,check\r";
    const QByteArray tampered = lines.join('\n') + '\n';
    QVERIFY(TestFiles::write(recordPath(), tampered));

    PrizeDraw draw(PrizeFile(iniPath()), &random);
    QCOMPARE(draw.record().firstBrokenLine, brokenLine);
    QCOMPARE(DrawRecord::chainInWords(draw.record()),
             brokenLine ? QStringLiteral("第 %1 行被修改或删除").arg(brokenLine) : QStringLiteral("记录完整"));
    QString refusal;
    QCOMPARE(int(spinAll(draw, 1, &refusal).size()), 1);
    QVERIFY(TestFiles::read(recordPath()).startsWith(tampered));
    const DrawRecord::State after = DrawRecord(recordPath()).read();
    QCOMPARE(after.firstBrokenLine, brokenLine);
    QCOMPARE(after.lines, lines.size() + 1);
}

// A record cut short in its last line (a power cut during a copy): the half
// line is reported and counts for nothing, and the next line starts on a
// line of its own and fits the chain.
void TestDraw::halfLineIsReportedAndSteppedOver()
{
    QRandomGenerator random(9);
    {
        const std::unique_ptr<PrizeDraw> draw = drawWith(rulesOf({ "5" }, { "1", "0", "0", "0", "0", "0", "0", "0" }), &random);
        QString refusal;
        QCOMPARE(int(spinAll(*draw, 3, &refusal).size()), 3);
    }
    QByteArray bytes = TestFiles::read(recordPath());
    bytes.chop(20);
    QVERIFY(TestFiles::write(recordPath(), bytes));

    PrizeDraw draw(PrizeFile(iniPath()), &random);
    QVERIFY(draw.record().halfLine);
    QCOMPARE(*draw.left()[0], 3); // the half line's draw is not counted
    QVERIFY(DrawRecord::chainInWords(draw.record()).contains(QStringLiteral("最后一行不完整")));
    QString refusal;
    QCOMPARE(int(spinAll(draw, 1, &refusal).size()), 1);
    const QList<QByteArray> lines = recordLines(recordPath());
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines.at(3).size() < lines.at(4).size()); // the half line, then the new one whole
    const DrawRecord::State after = DrawRecord(recordPath()).read();
    QCOMPARE(after.firstBrokenLine, 4); // the half line itself
    QVERIFY(!after.halfLine);
    QCOMPARE(*PrizeDraw::leftFor(draw.rules(), after)[0], 2);
}

void TestDraw::hostileRecordsReadWithoutHarm_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("brokenLine");
    QByteArray binary(4096, '\0');
    QRandomGenerator bytes(1);
    for (char &c : binary)
        c = char(bytes.bounded(256));
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("random bytes") << binary << 1;
    QTest::newRow("one line, no line end") << QByteArray("just text") << 0;
    QTest::newRow("lines without commas") << QByteArray("a\r\nb\r\nc\r\n") << 1;
    QTest::newRow("a line of a million commas") << QByteArray("x\r\n") + QByteArray(1 << 20, ',') + "\r\n" << 1;
}

// Whatever stands in the record, it is read without a crash; counts come
// from the lines that read as draws; the next line is appended after it.
void TestDraw::hostileRecordsReadWithoutHarm()
{
    QFETCH(QByteArray, contents);
    QFETCH(int, brokenLine);
    QRandomGenerator random(2);
    QVERIFY(rulesOf({}, {}, true).saveTo(PrizeFile(iniPath())));
    QVERIFY(TestFiles::write(recordPath(), contents));
    PrizeDraw draw(PrizeFile(iniPath()), &random);
    QCOMPARE(draw.record().firstBrokenLine, brokenLine);
    QString refusal;
    QCOMPARE(int(spinAll(draw, 2, &refusal).size()), 2);
    QVERIFY(TestFiles::read(recordPath()).startsWith(contents));
    QCOMPARE(draw.record().lastNumber, 2);
}

// Past 8 MiB only the record's end is read and checked, and says so; the
// chain holds there, and the next lines go on from it.
void TestDraw::largeRecordIsReadFromItsEnd()
{
    QVERIFY(rulesOf({}, {}, true).saveTo(PrizeFile(iniPath())));
    // Lines as the program writes them, made here without a disk's wait.
    DrawRecord::State state;
    QByteArray big;
    while (big.size() <= DrawRecord::maxReadBytes + (1 << 20)) {
        DrawRecord::Entry entry;
        entry.time = DrawRecord::timeText(QDateTime::currentDateTime());
        entry.prize = int(big.size() % PrizeTable::prizeCount);
        entry.name = QStringLiteral("奖品");
        QByteArray check;
        const QByteArray bytes = DrawRecord::bytesFor(state, big.size(), entry, &check);
        state.appended(entry, check, bytes.size());
        big += bytes;
    }
    QVERIFY(TestFiles::write(recordPath(), big));
    QRandomGenerator random(4);
    PrizeDraw draw(PrizeFile(iniPath()), &random);
    QVERIFY(draw.record().tailOnly);
    QCOMPARE(draw.record().firstBrokenLine, 0);
    QCOMPARE(draw.record().lastNumber, state.lastNumber);
    QVERIFY(draw.record().round.size() < state.round.size());
    QVERIFY(DrawRecord::chainInWords(draw.record()).contains(QStringLiteral("只核对了最后 8 MiB")));
    QString refusal;
    QCOMPARE(int(spinAll(draw, 2, &refusal).size()), 2);
    const DrawRecord::State after = DrawRecord(recordPath()).read();
    QCOMPARE(after.firstBrokenLine, 0);
    QCOMPARE(after.lastNumber, state.lastNumber + 2);
}

void TestDraw::unwritableRecordStopsTheSpin_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder at its path") << "folder" << QStringLiteral("该路径已被其他对象（如文件夹）占用");
    QTest::newRow("a pipe at its path") << "pipe" << QStringLiteral("该路径已被其他对象（如文件夹）占用");
    QTest::newRow("a read-only folder") << "readonly" << QStringLiteral("文件夹或文件只读，或没有写入权限");
}

// A record that cannot be opened stops the spin before the wheel turns,
// naming the file and the reason; once the cause is gone the draw goes on.
void TestDraw::unwritableRecordStopsTheSpin()
{
    QFETCH(QString, how);
    QFETCH(QString, reason);
    QRandomGenerator random(6);
    QVERIFY(rulesOf({ "3" }, {}).saveTo(PrizeFile(iniPath())));
    std::unique_ptr<NamedPipe> pipe;
    std::unique_ptr<ReadOnlyFolder> readOnly;
    if (how == "folder") {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("jilu.csv")));
    } else if (how == "pipe") {
#ifdef Q_OS_WIN
        QSKIP("Windows keeps named pipes out of folders: none can stand at the record's path");
#endif
        pipe = std::make_unique<NamedPipe>(recordPath());
        QVERIFY(pipe->isValid());
    } else {
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::permissions(m_dir->path()) | QFile::ExeOther));
        readOnly = std::make_unique<ReadOnlyFolder>(m_dir->path());
        if (!readOnly->available())
            QSKIP("a folder cannot be made read-only for this process here");
    }
    PrizeDraw draw(PrizeFile(iniPath()), &random);
    QString refusal;
    QVERIFY(!draw.start(&refusal));
    QVERIFY2(refusal.contains(QStringLiteral("本次不开始抽奖")), qPrintable(refusal));
    QVERIFY2(refusal.contains(QDir::toNativeSeparators(recordPath())), qPrintable(refusal));
    QVERIFY2(refusal.contains(reason), qPrintable(refusal));
    if (pipe)
        QVERIFY(!pipe->unblockedAReader());

    readOnly.reset();
    pipe.reset();
    QDir(m_dir->path()).rmdir(QStringLiteral("jilu.csv"));
    QFile::remove(recordPath());
    QCOMPARE(int(spinAll(draw, 1, &refusal).size()), 1);
    QCOMPARE(int(recordLines(recordPath()).size()), 2);
}

// The disk fills during the spin: the stop reports the draw's result and
// the reason at once, nothing half written stays, and nothing recorded
// before is lost. The draw counts all the same (a prize of one cannot come
// up again), no spin starts while it waits, and it reaches the record, in
// its place, once the disk takes it again, with nothing done but room made.
void TestDraw::failedStopIsReportedWithTheDraw()
{
    if (!FileSizeLimit::available)
        QSKIP("no limit on file sizes on this system to make the disk run full");
    QRandomGenerator random(8);
    // Only the first prize can come up, and only three times.
    const std::unique_ptr<PrizeDraw> draw = drawWith(rulesOf({ "3" }, { "1", "0", "0", "0", "0", "0", "0", "0" }), &random);
    QString refusal;
    QCOMPARE(int(spinAll(*draw, 2, &refusal).size()), 2);
    const QByteArray before = TestFiles::read(recordPath());

    const std::optional<int> prize = draw->start(&refusal);
    QCOMPARE(prize, std::optional<int>(0));
    QSignalSpy written(draw.get(), &PrizeDraw::written);
    {
        const FileSizeLimit limit(before.size() + 10);
        QVERIFY(draw->stop(*prize, QStringLiteral("一等奖")));
        QVERIFY(waitWritten(written, 1));
        QVERIFY(!written.first().at(0).toBool());
        QCOMPARE(written.first().at(1).toString(), QStringLiteral("奖项1 一等奖"));
        QCOMPARE(written.first().at(2).toString().left(6), QStringLiteral("磁盘空间不足"));
        QVERIFY(written.first().at(3).toBool()); // kept: it counts
        QCOMPARE(TestFiles::read(recordPath()), before);
        QCOMPARE(*draw->left()[0], 0);
        QVERIFY(draw->gone()[0]);
        QCOMPARE(int(draw->unwritten().size()), 1);
        QCOMPARE(draw->unwritten().front().name, QStringLiteral("一等奖"));
        QVERIFY(!draw->unwritten().front().time.isEmpty());
        QVERIFY(draw->writing());
        QVERIFY(!draw->start(&refusal));
        QVERIFY2(refusal.contains(QStringLiteral("还没有写进抽奖记录")), qPrintable(refusal));
        // Tried again while the disk is still full: still waiting, nothing written.
        QTest::qWait(PrizeDraw::retryInterval * 2 + 200);
        QCOMPARE(written.count(), 1);
        QCOMPARE(TestFiles::read(recordPath()), before);
    }
    // Room again: the draw goes in by itself.
    QVERIFY(waitWritten(written, 2));
    QVERIFY(written.at(1).at(0).toBool());
    QVERIFY(draw->unwritten().empty());
    QVERIFY(!draw->writing());
    const DrawRecord::State after = DrawRecord(recordPath()).read();
    QCOMPARE(after.firstBrokenLine, 0);
    QCOMPARE(after.firstNumberGap, 0);
    QCOMPARE(after.lastNumber, 3);
    QCOMPARE(after.drawn(0), 3);
    QVERIFY(TestFiles::read(recordPath()).startsWith(before));
    QCOMPARE(draw->record().lastNumber, 3);
    QCOMPARE(*draw->left()[0], 0);
    QVERIFY(!draw->start(&refusal));
    QVERIFY2(refusal.contains(QStringLiteral("权重都是 0")), qPrintable(refusal));
}

QTEST_GUILESS_MAIN(TestDraw)
#include "tst_draw.moc"
