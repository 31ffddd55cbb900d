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
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// What the reader derives from a state, whatever the file held.
void checkDerived(const DrawRecord::State &s)
{
    require(s.firstBrokenLine >= 0 && s.firstBrokenLine <= s.lines, "broken line outside the lines read");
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
    if (s.firstBrokenLine != 0)
        require(words.contains(QString::number(s.firstBrokenLine)), "the broken line not named");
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

    require(read.size == kept.size, "the file's size not the one counted");
    require(read.lastNumber == before.lastNumber + 1 && kept.lastNumber == read.lastNumber,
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
    if (stepped)
        return read; // the ended line may count as an entry now: nothing more to compare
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
        entry.reason = QStringLiteral("主持人误点, \"重抽\"\r\n");
        state = appendAndCompare(record, state, entry);
    }

    DrawRecord::Entry newRound;
    newRound.kind = DrawRecord::Kind::NewRound;
    state = appendAndCompare(record, state, newRound);
    require(state.round.empty(), "a new round holds draws");
    return 0;
}
