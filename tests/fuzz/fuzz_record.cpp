// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the program as its record of the draws (jilu.csv),
// checks what it reads from them, and then appends to it as the draw does at
// a stop, a void and a new round: after each line the file read again must
// say what the program counted without reading it (what a restart finds is
// what was shown), and the new line must fit the chain whatever came before.
//
// The whole input is the file. Built with -fsanitize=fuzzer this is a
// libFuzzer target (tools/fuzz.sh); without it, replay_main.cpp feeds saved
// inputs to it as a regression test.

#include "draw/drawrecord.h"
#include "draw/drawrules.h"
#include "draw/prizedraw.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

namespace {

QTemporaryDir *workDir = nullptr;
DrawRules *counted = nullptr;

// A broken promise: said, then a crash the fuzzer saves the input of.
void require(bool holds, const char *what)
{
    if (holds)
        return;
    std::fprintf(stderr, "record fuzz: %s\n", what);
    std::abort();
}

bool writeFile(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | mode) && file.write(bytes) == bytes.size();
}

// A line's fields as the reader gives them back: the writer turns control
// characters into spaces, so that no line end can split a line.
QString asWritten(QString text)
{
    for (QChar &c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    return text;
}

// The running number after number, which stays at the largest there is.
qint64 after(qint64 number)
{
    return number < std::numeric_limits<qint64>::max() ? number + 1 : number;
}

// What the reader derives from a state, whatever the file held.
void checkDerived(const DrawRecord::State &s)
{
    require(s.firstBrokenLine >= 0 && s.firstBrokenLine <= s.lines, "broken line outside the lines read");
    require(s.firstNumberGap >= 0 && s.firstNumberGap <= s.lines, "number gap outside the lines read");
    require(s.wholeBytes >= 0 && s.wholeBytes <= s.size && (s.halfLine || s.wholeBytes == s.size),
            "the whole lines end elsewhere than read");
    require(int(s.flaws.size()) <= DrawRecord::flawsKept && s.flawCount >= qint64(s.flaws.size()),
            "flaws kept beyond those counted");
    for (const DrawRecord::Flaw &flaw : s.flaws)
        require(flaw.line >= 1 && flaw.line <= s.lines, "a flaw outside the lines read");
    require(s.exists || (s.lines == 0 && s.round.empty()), "lines read from no file");
    int draws = 0;
    for (const DrawRecord::Entry &e : s.round) {
        require(e.kind != DrawRecord::Kind::NewRound, "a new round inside the round");
        require(e.prize >= 0 && e.prize < PrizeTable::prizeCount, "an entry of no prize");
        draws += e.kind == DrawRecord::Kind::Draw;
    }
    int drawn = 0;
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        require(s.drawn(k) >= 0, "a prize drawn fewer than no times");
        drawn += s.drawn(k);
    }
    require(drawn <= draws, "more prizes drawn than draws");
    if (const std::optional<DrawRecord::Entry> last = s.lastDraw()) {
        require(last->kind == DrawRecord::Kind::Draw, "the last draw is no draw");
        for (const DrawRecord::Entry &e : s.round)
            require(e.kind != DrawRecord::Kind::Void || e.voided != last->number, "the last draw was taken back");
    }
    const DrawOdds::Left left = PrizeDraw::leftFor(*counted, s);
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        require(left[k].has_value() == counted->quantity[k].has_value(), "left for a prize without end");
        if (left[k])
            require(*left[k] >= 0 && *left[k] <= *counted->quantity[k], "more left than there are");
    }
    const QString words = DrawRecord::chainInWords(s);
    require(!words.isEmpty(), "the chain in no words");
    for (const qint64 line : { s.firstBrokenLine, s.firstNumberGap, s.flaws.empty() ? 0 : s.flaws.front().line })
        if (line != 0)
            require(words.contains(QString::number(line)), "a line at fault not named");
}

// Two states of the same file that must agree in all the program shows;
// withFlaws, in the lines of this round it names as unreadable too.
void requireSame(const DrawRecord::State &a, const DrawRecord::State &b, bool withFlaws, const char *what)
{
    const auto flaws = [](const DrawRecord::State &s) {
        return QStringList { QString::number(s.flawCount), s.flaws.empty() ? QString() : QString::number(s.flaws.front().line) };
    };
    const struct
    {
        bool same;
        const char *field;
    } fields[] = {
        { a.exists == b.exists, "exists" },
        { a.size == b.size, "size" },
        { a.lines == b.lines, "lines" },
        { a.lastNumber == b.lastNumber, "lastNumber" },
        { a.lastCheck == b.lastCheck, "lastCheck" },
        { a.halfLine == b.halfLine, "halfLine" },
        { a.wholeBytes == b.wholeBytes, "wholeBytes" },
        { a.firstBrokenLine == b.firstBrokenLine, "firstBrokenLine" },
        { a.firstNumberGap == b.firstNumberGap, "firstNumberGap" },
        { a.round.size() == b.round.size(), "round" },
        { !withFlaws || flaws(a) == flaws(b), "flaws" },
        { !withFlaws || DrawRecord::chainInWords(a) == DrawRecord::chainInWords(b), "chainInWords" },
        { a.winners.size() == b.winners.size() && a.earlierWinners.size() == b.earlierWinners.size(), "winners" },
    };
    for (const auto &f : fields)
        if (!f.same)
            std::fprintf(stderr, "record fuzz: %s differs\n", f.field);

    for (const auto &f : fields)
        require(f.same, what);
    // Texts as the file holds them: a name drawn with a control character
    // in it is written with a space there.
    for (std::size_t i = 0; i < a.round.size(); ++i) {
        const DrawRecord::Entry &x = a.round[i];
        const DrawRecord::Entry &y = b.round[i];
        require(x.number == y.number && x.kind == y.kind && x.prize == y.prize && x.left == y.left
                    && x.voided == y.voided && asWritten(x.name) == asWritten(y.name)
                    && asWritten(x.reason) == asWritten(y.reason) && asWritten(x.time) == asWritten(y.time)
                    && asWritten(x.winner.name) == asWritten(y.winner.name)
                    && asWritten(x.winner.detail) == asWritten(y.winner.detail),
                what);
    }
}

QByteArray fileBytes(const QString &path, qint64 from)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(from))
        std::abort();
    return file.readAll();
}

// Appends entry as the draw does, then reads the file again: it must hold
// what the state the program keeps says, and the new line must fit.
DrawRecord::State appendAndCompare(const DrawRecord &record, const DrawRecord::State &before, DrawRecord::Entry entry)
{
    entry.time = QStringLiteral("2026-12-18 20:00:11 +08:00");
    QByteArray check;
    const QByteArray bytes = DrawRecord::bytesFor(before, before.size, entry, &check);
    if (!writeFile(record.path(), bytes, QIODevice::Append))
        std::abort();
    DrawRecord::State kept = before;
    kept.appended(entry, check, bytes.size());
    const DrawRecord::State read = record.read();
    checkDerived(read);

    // Read on from where the reader stopped, as the draw does for the lines
    // another copy of the program added: the same as the file read whole.
    const QByteArray added = fileBytes(record.path(), before.wholeBytes);
    DrawRecord::State followed = before;
    followed.readOn(added);
    // The flaws named are this round's. Once a new round has begun in what
    // was added the file read whole names none of the round before; what a
    // state read on or counted keeps of those is not held to that here.
    DrawRecord::State since = before.withoutRound();
    since.readOn(added);
    const bool withFlaws = !since.newRoundSeen;
    requireSame(followed, read, withFlaws, "reading on says otherwise than reading whole");

    require(read.size == kept.size, "the file's size not the one counted");
    require(read.lastNumber == after(before.lastNumber) && kept.lastNumber == read.lastNumber,
            "the line's number does not follow the last");
    require(read.lastCheck == check, "the line's check value not read back");
    require(!read.halfLine, "the line appended reads as cut short");
    // The line cut short before, now ended, is a line of the file, and may
    // not fit; the one appended after it must.
    const int stepped = before.halfLine ? 1 : 0;
    require(read.lines == kept.lines + stepped, "lines counted not the lines read");
    if (before.firstBrokenLine != 0)
        require(read.firstBrokenLine == before.firstBrokenLine, "the first broken line moved");
    else
        require(read.firstBrokenLine == 0 || (stepped && read.firstBrokenLine == before.lines + 1),
                "the line appended does not fit the chain");
    // Its number follows the last, unless that was the largest there is. A
    // line cut short counts for nothing, its number neither: the line
    // appended after it may repeat that.
    const bool repeat = before.lastNumber == std::numeric_limits<qint64>::max();
    if (before.firstNumberGap != 0)
        require(read.firstNumberGap == before.firstNumberGap, "the first number gap moved");
    else
        require(read.firstNumberGap == 0 || ((stepped || repeat) && read.firstNumberGap == read.lines)
                    || (stepped && read.firstNumberGap == before.lines + 1),
                "the line appended does not follow the numbers");
    if (stepped)
        return read; // the ended line may count as an entry now: nothing more to compare
    requireSame(kept, read, withFlaws, "what the program counted is not what a restart reads");
    require(read.round.size() == kept.round.size(), "the round read is not the one kept");
    for (int k = 0; k < PrizeTable::prizeCount; ++k)
        require(read.drawn(k) == kept.drawn(k), "a prize drawn other times than counted");
    const std::optional<DrawRecord::Entry> readLast = read.lastDraw();
    const std::optional<DrawRecord::Entry> keptLast = kept.lastDraw();
    require(readLast.has_value() == keptLast.has_value() && (!readLast || readLast->number == keptLast->number),
            "the last draw read is not the one kept");
    if (entry.kind != DrawRecord::Kind::NewRound) {
        const DrawRecord::Entry &back = read.round.back();
        require(back.number == entry.number && back.kind == entry.kind && back.prize == entry.prize
                    && back.name == asWritten(entry.name) && back.left == entry.left
                    && back.reason == asWritten(entry.reason) && back.time == entry.time
                    && back.winner.name == asWritten(entry.winner.name)
                    && back.winner.detail == asWritten(entry.winner.detail)
                    && (entry.kind != DrawRecord::Kind::Void || back.voided == entry.voided),
                "the line appended reads back otherwise");
    }
    return read;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static int argc = 1;
    static char name[] = "fuzz_record";
    static char *argv[] = { name, nullptr };
    new QCoreApplication(argc, argv); // lives until exit, as the fuzzer does
    workDir = new QTemporaryDir;
    if (!workDir->isValid())
        std::abort();
    // Counted prizes, and one without end, as the rules window would set them.
    counted = new DrawRules;
    for (int k = 0; k + 1 < PrizeTable::prizeCount; ++k)
        counted->quantity[k] = k * 3;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const DrawRecord record(workDir->filePath(QStringLiteral("jilu.csv")));
    if (!writeFile(record.path(), QByteArray(reinterpret_cast<const char *>(data), int(size)), QIODevice::Truncate))
        std::abort();
    DrawRecord::State state = record.read();
    checkDerived(state);
    require(state.exists && state.size == qint64(size), "the file not read whole");

    // A stop on the last prize drawn, under its name as the file has it.
    const std::optional<DrawRecord::Entry> last = state.lastDraw();
    DrawRecord::Entry draw;
    draw.kind = DrawRecord::Kind::Draw;
    draw.prize = last ? last->prize : 0;
    draw.name = last ? last->name : QStringLiteral("奖品");
    // A record that names winners goes on naming them, as a draw from a list does.
    if (last && last->hasWinner())
        draw.winner = last->winner;
    if (const std::optional<int> left = PrizeDraw::leftFor(*counted, state)[draw.prize])
        draw.left = *left > 0 ? *left - 1 : 0;
    state = appendAndCompare(record, state, draw);

    // That draw taken back, then the one before it, as 作废上一次 twice.
    for (int i = 0; i < 2; ++i) {
        const std::optional<DrawRecord::Entry> undo = state.lastDraw();
        if (!undo)
            break;
        DrawRecord::Entry entry;
        entry.kind = DrawRecord::Kind::Void;
        entry.prize = undo->prize;
        entry.name = undo->name;
        entry.voided = undo->number;
        if (const auto won = state.winners.find(undo->number); won != state.winners.end())
            entry.winner = won->second.winner;
        entry.reason = QStringLiteral("主持人误点, \"重抽\"\r\n");
        state = appendAndCompare(record, state, entry);
    }

    DrawRecord::Entry newRound;
    newRound.kind = DrawRecord::Kind::NewRound;
    state = appendAndCompare(record, state, newRound);
    require(state.round.empty(), "a new round holds draws");
    require(state.winners.empty(), "a new round holds winners");
    return 0;
}
