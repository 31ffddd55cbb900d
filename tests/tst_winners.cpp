// SPDX-License-Identifier: GPL-3.0-or-later
#include "draw/drawrecord.h"
#include "draw/drawrules.h"
#include "draw/prizedraw.h"
#include "draw/spindraw.h"
#include "draw/winnerpick.h"
#include "participants/participantlist.h"
#include "participants/participantrules.h"
#include "prizes/prizefile.h"
#include "prizes/prizetable.h"
#include "testfiles.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>
#include <set>

Q_DECLARE_METATYPE(Participant)
Q_DECLARE_METATYPE(ParticipantRules)

namespace {

using Kind = DrawRecord::Kind;

Participant person(const char *name, const char *detail = "")
{
    return Participant { QString::fromUtf8(name), QString::fromUtf8(detail) };
}

DrawRecord::Entry drawOf(int prize, const Participant &winner = {})
{
    DrawRecord::Entry e;
    e.time = QStringLiteral("2026-12-18 20:00:11 +08:00");
    e.kind = Kind::Draw;
    e.prize = prize;
    e.name = QStringLiteral("奖品%1").arg(prize + 1);
    e.winner = winner;
    return e;
}

DrawRecord::Entry voidOf(const DrawRecord::Entry &draw, const QString &reason)
{
    DrawRecord::Entry e = drawOf(draw.prize, draw.winner);
    e.kind = Kind::Void;
    e.voided = draw.number;
    e.reason = reason;
    return e;
}

DrawRecord::Entry namingOf(const DrawRecord::Entry &draw, const Participant &winner)
{
    DrawRecord::Entry e = drawOf(draw.prize, winner);
    e.kind = Kind::Naming;
    e.voided = draw.number;
    return e;
}

DrawRecord::Entry newRound()
{
    DrawRecord::Entry e;
    e.time = QStringLiteral("2026-12-18 21:00:00 +08:00");
    e.kind = Kind::NewRound;
    return e;
}

// A record made line by line as the draw makes it: its bytes, and the state
// the draw keeps without reading them back.
struct Book
{
    DrawRecord::State state;
    QByteArray bytes;

    DrawRecord::Entry add(DrawRecord::Entry e)
    {
        QByteArray check;
        bytes += DrawRecord::bytesFor(state, state.size, e, &check);
        state.appended(e, check, bytes.size() - state.size);
        e.check = check;
        return e;
    }
};

// The record's lines, without their line ends.
QList<QByteArray> linesOf(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &line : lines)
        line.chop(line.endsWith('\r') ? 1 : 0);
    return lines;
}

std::multiset<Participant> multisetOf(const QList<Participant> &people)
{
    return std::multiset<Participant>(people.begin(), people.end());
}

bool waitFor(QSignalSpy &spy, int count)
{
    return spy.count() >= count || QTest::qWaitFor([&] { return spy.count() >= count; }, 10000);
}

const QString absent = QStringLiteral("未到场");

} // namespace

// Who won: the winners in the record's chain, who may win the next draw,
// and the draw run with a list on real files.
class TestWinners : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void linesKeepTheirLayout_data();
    void linesKeepTheirLayout();
    void winnerChangedShowsAsABrokenLine();
    void olderRecordReadsAndGoesOn();
    void earlierRoundsWinnersAreKept();

    void whoMayWin_data();
    void whoMayWin();
    void picksAreUniformAmongTheEligible();
    void standingsPerPerson();

    void everyoneOnceARoundThenRefused();
    void absentIsTakenBackAndNotDrawnAgain();
    void nameTypedWithoutAList();
    void listIsLoadedFromItsFile();

private:
    QString iniPath() const { return m_dir->filePath(QStringLiteral("peizhi.ini")); }
    QString recordPath() const { return m_dir->filePath(QStringLiteral("jilu.csv")); }
    // One spin, from its start to its line on the disk.
    bool spinOnce(SpinDraw &spin);

    std::unique_ptr<QTemporaryDir> m_dir;
    PrizeTable m_table;
    QRandomGenerator m_random;
};

void TestWinners::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    for (int k = 0; k < PrizeTable::prizeCount; ++k)
        m_table.prizes[k].name = QStringLiteral("奖品%1").arg(k + 1);
    m_random.seed(40);
}

bool TestWinners::spinOnce(SpinDraw &spin)
{
    QSignalSpy written(&spin.draw(), &PrizeDraw::written);
    if (!spin.start())
        return false;
    spin.stop();
    return waitFor(written, 1) && written.first().at(0).toBool();
}

// A line without a winner is the line it always was, under the header it
// always had; one with a winner has two fields more, inside its check value.
void TestWinners::linesKeepTheirLayout_data()
{
    QTest::addColumn<Participant>("winner");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("content"); // the line before its check value

    const QByteArray plainHeader("\xEF\xBB\xBF序号,时间,类型,奖项,奖品,剩余,作废序号,说明,校验");
    const QByteArray winnerHeader("\xEF\xBB\xBF序号,时间,类型,奖项,奖品,剩余,作废序号,说明,中奖人,中奖人信息,校验");
    QTest::newRow("no winner: as before") << Participant() << plainHeader
                                          << QByteArray("1,2026-12-18 20:00:11 +08:00,抽奖,3,奖品3,不限,,");
    QTest::newRow("winner and detail") << person("张三", "1001") << winnerHeader
                                       << QByteArray("1,2026-12-18 20:00:11 +08:00,抽奖,3,奖品3,不限,,,张三,1001");
    QTest::newRow("winner without detail") << person("张三") << winnerHeader
                                           << QByteArray("1,2026-12-18 20:00:11 +08:00,抽奖,3,奖品3,不限,,,张三,");
    QTest::newRow("a name with a comma and a quote") << person("O\"Neil, Pat", "A,1") << winnerHeader
        << QByteArray("1,2026-12-18 20:00:11 +08:00,抽奖,3,奖品3,不限,,,\"O\"\"Neil, Pat\",\"A,1\"");
}

void TestWinners::linesKeepTheirLayout()
{
    QFETCH(Participant, winner);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, content);

    Book book;
    const DrawRecord::Entry drawn = book.add(drawOf(2, winner));
    const QList<QByteArray> lines = linesOf(book.bytes);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), header);
    // The check value covers every field: the first 16 hex digits of
    // SHA-256 of the check before it (none for the first line), a line
    // feed and the line.
    const QByteArray check = QCryptographicHash::hash("\n" + content, QCryptographicHash::Sha256).toHex().left(16);
    QCOMPARE(lines.at(1), content + ',' + check);
    QCOMPARE(drawn.check, check);

    QVERIFY(TestFiles::write(recordPath(), book.bytes));
    const DrawRecord::State read = DrawRecord(recordPath()).read();
    QCOMPARE(DrawRecord::chainInWords(read), QStringLiteral("记录完整"));
    QCOMPARE(read.round.size(), std::size_t(1));
    QCOMPARE(read.round.front().winner, winner);
    QCOMPARE(read.round.front().check, check);
    QCOMPARE(read.winners.size(), std::size_t(winner.name.isEmpty() ? 0 : 1));
}

// The winner is inside the chain: a name changed afterwards is a changed
// line, whichever of the winner's fields it is in.
void TestWinners::winnerChangedShowsAsABrokenLine()
{
    Book book;
    book.add(drawOf(0, person("张三", "1001")));
    book.add(drawOf(1, person("李四", "13800138000")));
    book.add(drawOf(2, person("王五", "1003")));
    for (const auto &[from, to] : { std::pair<const char *, const char *> { "李四", "李斯" },
                                    { "13800138000", "13800138001" } }) {
        QByteArray edited = book.bytes;
        edited.replace(QByteArray(from), QByteArray(to));
        QVERIFY(edited != book.bytes);
        QVERIFY(TestFiles::write(recordPath(), edited));
        const DrawRecord::State read = DrawRecord(recordPath()).read();
        QCOMPARE(read.firstBrokenLine, qint64(3));
        QVERIFY(DrawRecord::chainInWords(read).contains(QStringLiteral("第 3 行被修改或删除")));
    }
}

// A record of today's layout (a draw and a void, check values worked out
// apart from the program) reads, checks and counts; the program goes on
// with lines that name winners under its header, and all of it checks.
void TestWinners::olderRecordReadsAndGoesOn()
{
    const QByteArray older = QByteArray("\xEF\xBB\xBF序号,时间,类型,奖项,奖品,剩余,作废序号,说明,校验\r\n"
                                        "1,2026-12-18 20:00:11 +08:00,抽奖,3,奖品3,4,,,f66271bcbd969a24\r\n"
                                        "2,2026-12-18 20:01:00 +08:00,作废,3,奖品3,5,1,主持人作废,5e9f53e350eca668\r\n");
    QVERIFY(TestFiles::write(recordPath(), older));
    DrawRules rules;
    rules.quantity[2] = 5;
    QVERIFY(rules.saveTo(PrizeFile(iniPath())));
    const ParticipantList list(QStringLiteral("工号"), { person("张三", "1001") });
    {
        SpinDraw spin(PrizeFile(iniPath()), m_table, &m_random);
        QCOMPARE(DrawRecord::chainInWords(spin.draw().record()), QStringLiteral("记录完整"));
        QCOMPARE(spin.draw().left()[2], std::optional<int>(5));
        spin.setParticipants(list);
        QVERIFY(spinOnce(spin));
    }
    const QByteArray now = TestFiles::read(recordPath());
    QVERIFY(now.startsWith(older)); // appended to, never mended
    const QList<QByteArray> lines = linesOf(now);
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines.at(3).startsWith("3,"), lines.at(3).constData());
    QCOMPARE(lines.at(3).count(','), 10);
    QVERIFY(lines.at(3).contains(",张三,1001,"));
    const DrawRecord::State read = DrawRecord(recordPath()).read();
    QCOMPARE(DrawRecord::chainInWords(read), QStringLiteral("记录完整"));
    QCOMPARE(read.round.size(), std::size_t(3));
    QCOMPARE(read.round.back().winner, person("张三", "1001"));
    QCOMPARE(read.round.front().winner, Participant());
}

// Earlier rounds' winners, less those taken back, named by hand included,
// are kept for 往轮中奖者不再参加: by the state the draw keeps, by the file
// read whole, and by the file read on in two pieces.
void TestWinners::earlierRoundsWinnersAreKept()
{
    Book book;
    book.add(drawOf(0, person("张三", "1001")));
    const DrawRecord::Entry gone = book.add(drawOf(1, person("李四")));
    book.add(voidOf(gone, absent));
    const DrawRecord::Entry unnamed = book.add(drawOf(2));
    book.add(namingOf(unnamed, person("赵六")));
    const qint64 half = book.bytes.size();
    book.add(newRound());
    book.add(drawOf(3, person("王五")));
    const DrawRecord::Entry taken = book.add(drawOf(3, person("张三", "1001")));
    book.add(voidOf(taken, QStringLiteral("主持人作废")));
    book.add(newRound());
    book.add(drawOf(4, person("孙七")));

    const std::multiset<Participant> earlier = multisetOf({ person("张三", "1001"), person("赵六"), person("王五") });
    QVERIFY(TestFiles::write(recordPath(), book.bytes));
    const DrawRecord::State whole = DrawRecord(recordPath()).read();
    const DrawRecord::State &kept = book.state;
    DrawRecord::State inPieces;
    inPieces.readOn(book.bytes.left(int(half)));
    DrawRecord::State later = inPieces.withoutRound();
    later.readOn(book.bytes.mid(int(half)));
    inPieces.follow(later);
    for (const DrawRecord::State *s : { &kept, &whole, static_cast<const DrawRecord::State *>(&inPieces) }) {
        QVERIFY(s->earlierWinners == earlier);
        QCOMPARE(s->winners.size(), std::size_t(1));
        QCOMPARE(s->winners.begin()->second.winner, person("孙七"));
    }
    const std::vector<std::vector<DrawRecord::Entry>> rounds = DrawRecord(recordPath()).rounds();
    QCOMPARE(rounds.size(), std::size_t(3));
    QCOMPARE(rounds[0].size(), std::size_t(5));
    QCOMPARE(rounds[2].back().check, book.state.lastCheck);
}

// Who may win the next draw, as copies per person: a table of the list, the
// round so far and the rules.
void TestWinners::whoMayWin_data()
{
    QTest::addColumn<ParticipantRules>("rules");
    QTest::addColumn<QString>("round"); // W name: won, A name: absent, V name: won and taken back, E name: earlier round
    QTest::addColumn<QStringList>("eligible");

    ParticipantRules none;
    ParticipantRules repeat;
    repeat.repeatWins = true;
    ParticipantRules earlierOut;
    earlierOut.earlierWinnersOut = true;
    const QStringList everyone { "甲", "乙", "丙", "丙" };

    QTest::newRow("nothing drawn: everyone") << none << "" << everyone;
    QTest::newRow("a winner is out") << none << "W甲" << QStringList { "乙", "丙", "丙" };
    QTest::newRow("a win taken back is in again") << none << "V甲" << everyone;
    QTest::newRow("repeat wins keep the winner in") << repeat << "W甲 W甲" << everyone;
    QTest::newRow("absent is out even with repeat wins") << repeat << "A乙" << QStringList { "甲", "丙", "丙" };
    QTest::newRow("one of two copies won: the other may") << none << "W丙" << QStringList { "甲", "乙", "丙" };
    QTest::newRow("earlier winners in by default") << none << "E甲" << everyone;
    QTest::newRow("earlier winners out when asked") << earlierOut << "E甲 E丙" << QStringList { "乙", "丙" };
    QTest::newRow("never below none") << earlierOut << "E乙 E乙 W乙" << QStringList { "甲", "丙", "丙" };
    QTest::newRow("a name not on the list changes nothing") << none << "W丁 A戊" << everyone;
    QTest::newRow("no one left") << none << "W甲 A乙 W丙 W丙" << QStringList();
}

void TestWinners::whoMayWin()
{
    QFETCH(ParticipantRules, rules);
    QFETCH(QString, round);
    QFETCH(QStringList, eligible);

    const ParticipantList list(QString(), { person("甲"), person("乙"), person("丙"), person("丙") });
    const QStringList steps = round.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    Book book;
    for (const QString &step : steps)
        if (step.startsWith(QLatin1Char('E')))
            book.add(drawOf(0, Participant { step.mid(1), QString() }));
    book.add(newRound());
    for (const QString &step : steps) {
        if (step.startsWith(QLatin1Char('E')))
            continue;
        const DrawRecord::Entry drawn = book.add(drawOf(0, Participant { step.mid(1), QString() }));
        if (!step.startsWith(QLatin1Char('W')))
            book.add(voidOf(drawn, step.startsWith(QLatin1Char('A')) ? absent : QStringLiteral("作废")));
    }

    const WinnerPick pick(list, rules, book.state);
    QCOMPARE(pick.eligibleCount(), eligible.size());
    // Every pick is one of the eligible, and over many each comes up.
    std::set<QString> seen;
    QRandomGenerator random(7);
    for (int i = 0; i < 200; ++i) {
        const std::optional<Participant> p = pick.pick(random);
        QCOMPARE(p.has_value(), !eligible.isEmpty());
        if (!p)
            break;
        QVERIFY2(eligible.contains(p->name), qPrintable(p->name));
        seen.insert(p->name);
    }
    QCOMPARE(seen, std::set<QString>(eligible.begin(), eligible.end()));
}

// Over many picks each eligible copy comes up as often as the next: a
// chi-square of the counts per person against the uniform chance among the
// eligible copies (丙 twice on the list, so twice as likely; 甲 won and 乙
// absent, never picked). Six people eligible, five degrees of freedom:
// 20.52 is the critical value at p = 0.001, and the seed is fixed, so that
// the test cannot flake. A pick that gave one of them a tenth more than its
// share over 60 000 picks would score some 85 on that person alone.
void TestWinners::picksAreUniformAmongTheEligible()
{
    std::vector<Participant> people;
    for (const char *name : { "甲", "乙", "丙", "丙", "丁", "戊", "己", "庚", "辛" })
        people.push_back(person(name));
    const ParticipantList list(QString(), people);
    Book book;
    book.add(drawOf(0, person("甲")));
    book.add(voidOf(book.add(drawOf(1, person("乙"))), absent));
    const WinnerPick pick(list, ParticipantRules(), book.state);
    QCOMPARE(pick.eligibleCount(), 7);

    constexpr int picks = 60000;
    constexpr double criticalValue = 20.52; // chi-square, 5 degrees of freedom, p = 0.001
    std::map<QString, int> counts;
    QRandomGenerator random(2027);
    for (int i = 0; i < picks; ++i)
        ++counts[pick.pick(random)->name];
    const std::map<QString, int> copies { { "丙", 2 }, { "丁", 1 }, { "戊", 1 }, { "己", 1 }, { "庚", 1 }, { "辛", 1 } };
    QCOMPARE(counts.size(), copies.size()); // and so neither 甲 nor 乙
    double chiSquare = 0;
    for (const auto &[name, n] : counts) {
        QVERIFY2(copies.count(name), qPrintable(name));
        const double expected = double(picks) * copies.at(name) / pick.eligibleCount();
        chiSquare += (n - expected) * (n - expected) / expected;
    }
    qInfo("chi-square %.2f, 5 degrees of freedom, threshold %.2f", chiSquare, criticalValue);
    QVERIFY2(chiSquare < criticalValue, qPrintable(QString::number(chiSquare)));
}

// What the list window shows per person: this round's prizes, 未到场 and
// earlier wins, dealt to the copies of one person in list order.
void TestWinners::standingsPerPerson()
{
    const ParticipantList list(QStringLiteral("工号"), { person("甲", "1"), person("乙", "2"), person("丙", "3"),
                                                        person("丙", "3"), person("丁", "4") });
    Book book;
    book.add(drawOf(5, person("丁", "4")));
    book.add(newRound());
    book.add(drawOf(0, person("丙", "3")));
    book.add(voidOf(book.add(drawOf(1, person("乙", "2"))), absent));
    const DrawRecord::Entry unnamed = book.add(drawOf(2));
    book.add(namingOf(unnamed, person("甲", "1")));
    const std::vector<QString> expected { "奖品3", "未到场", "奖品1", "", "往轮已中奖" };
    QCOMPARE(WinnerPick(list, ParticipantRules(), book.state).standings(), expected);
}

// With a list, each spin draws a winner, no one twice a round, recorded
// though no rule asks for a record; with no one left a spin is refused with
// the reason, and a new round lets everyone in again.
void TestWinners::everyoneOnceARoundThenRefused()
{
    const ParticipantList list(QStringLiteral("部门"), { person("甲", "市场"), person("乙", "财务"), person("丙", "市场"),
                                                        person("丙", "研发") });
    SpinDraw spin(PrizeFile(iniPath()), m_table, &m_random);
    QVERIFY(!spin.draw().recording());
    QSignalSpy standings(&spin, &SpinDraw::standingsChanged);
    spin.setParticipants(list);
    QVERIFY(spin.draw().recording());
    QVERIFY(standings.count() >= 1);
    std::multiset<Participant> winners;
    for (int i = 0; i < 4; ++i) {
        QVERIFY(spinOnce(spin));
        QVERIFY(spin.winner());
        winners.insert(*spin.winner());
    }
    QVERIFY(winners == multisetOf({ person("甲", "市场"), person("乙", "财务"), person("丙", "市场"), person("丙", "研发") }));
    QSignalSpy refused(&spin, &SpinDraw::refused);
    QVERIFY(!spin.start());
    QCOMPARE(refused.count(), 1);
    QVERIFY(refused.first().at(0).toString().contains(QStringLiteral("名单中已没有可以抽取的人")));
    QVERIFY(!spin.winner());
    for (const QString &text : spin.standings())
        QVERIFY(text.startsWith(QStringLiteral("奖品")));

    const DrawRecord::State read = DrawRecord(recordPath()).read();
    QCOMPARE(DrawRecord::chainInWords(read), QStringLiteral("记录完整"));
    QCOMPARE(read.winners.size(), std::size_t(4));

    QSignalSpy written(&spin.draw(), &PrizeDraw::written);
    spin.draw().newRound();
    QVERIFY(waitFor(written, 1));
    QVERIFY(spinOnce(spin));
    QVERIFY(spin.winner());
    ParticipantRules out;
    out.earlierWinnersOut = true;
    spin.setParticipantRules(out);
    QCOMPARE(WinnerPick(list, out, spin.draw().record()).eligibleCount(), 0);
    QVERIFY(!spin.start());
}

// 未到场: the draw taken back with that reason, its winner named in the void,
// its prize counted as not drawn, and that person not drawn again this round.
void TestWinners::absentIsTakenBackAndNotDrawnAgain()
{
    DrawRules rules;
    rules.quantity[0] = 1;
    for (int k = 1; k < PrizeTable::prizeCount; ++k)
        rules.weight[k] = 0;
    QVERIFY(rules.saveTo(PrizeFile(iniPath())));
    const ParticipantList list(QString(), { person("甲"), person("乙"), person("丙") });
    SpinDraw spin(PrizeFile(iniPath()), m_table, &m_random);
    spin.setParticipants(list);

    std::set<QString> absentees;
    for (int i = 0; i < 2; ++i) {
        QVERIFY(spinOnce(spin));
        const Participant gone = *spin.winner();
        QVERIFY(!absentees.count(gone.name));
        absentees.insert(gone.name);
        QCOMPARE(spin.draw().left()[0], std::optional<int>(0));
        QSignalSpy written(&spin.draw(), &PrizeDraw::written);
        spin.absent();
        QVERIFY(waitFor(written, 1));
        QCOMPARE(spin.draw().left()[0], std::optional<int>(1));
        const DrawRecord::Entry &voided = spin.draw().record().round.back();
        QCOMPARE(voided.kind, Kind::Void);
        QCOMPARE(voided.reason, absent);
        QCOMPARE(voided.winner, gone);
    }
    QVERIFY(spinOnce(spin));
    QVERIFY(!absentees.count(spin.winner()->name));
    std::vector<QString> standings = spin.standings();
    std::sort(standings.begin(), standings.end());
    QCOMPARE(standings, (std::vector<QString> { "奖品1", "未到场", "未到场" }));
    QCOMPARE(DrawRecord::chainInWords(DrawRecord(recordPath()).read()), QStringLiteral("记录完整"));
}

// Without a list the name typed on the card becomes the draw's winner, by a
// line of its own that names the draw; an empty name writes nothing.
void TestWinners::nameTypedWithoutAList()
{
    DrawRules rules;
    rules.record = true;
    QVERIFY(rules.saveTo(PrizeFile(iniPath())));
    SpinDraw spin(PrizeFile(iniPath()), m_table, &m_random);
    QVERIFY(spinOnce(spin));
    QVERIFY(!spin.winner());
    const qint64 drawn = spin.draw().record().lastNumber;
    const QByteArray before = TestFiles::read(recordPath());
    spin.nameWinner(QStringLiteral("  "));
    QCOMPARE(TestFiles::read(recordPath()), before);

    QSignalSpy written(&spin.draw(), &PrizeDraw::written);
    spin.nameWinner(QStringLiteral(" 张三 "));
    QVERIFY(waitFor(written, 1));
    QVERIFY(written.first().at(0).toBool());
    const QList<QByteArray> lines = linesOf(TestFiles::read(recordPath()));
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines.at(2).contains(QStringLiteral(",登记,").toUtf8() + QByteArray::number(spin.draw().record().round.front().prize + 1)),
             lines.at(2).constData());
    QVERIFY(lines.at(2).contains(QByteArray(",") + QByteArray::number(drawn) + ",,张三,,"));
    const DrawRecord::State read = DrawRecord(recordPath()).read();
    QCOMPARE(DrawRecord::chainInWords(read), QStringLiteral("记录完整"));
    QCOMPARE(read.winners.at(drawn).winner, person("张三"));
    // A naming is no draw: nothing more is counted.
    QCOMPARE(read.lastDraw()->number, drawn);
}

// The list kept beside the prize file is the one drawn from at the start.
void TestWinners::listIsLoadedFromItsFile()
{
    const ParticipantList list(QStringLiteral("工号"), { person("甲", "1") });
    QVERIFY(list.save(ParticipantList::pathIn(m_dir->path())));
    SpinDraw spin(PrizeFile(iniPath()), m_table, &m_random);
    QVERIFY(spin.listError().isEmpty());
    QCOMPARE(spin.participants(), list);
    QVERIFY(spinOnce(spin));
    QCOMPARE(spin.winner(), std::optional<Participant>(person("甲", "1")));
}

QTEST_GUILESS_MAIN(TestWinners)
#include "tst_winners.moc"
