// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the program as its prize file (peizhi.ini) and
// reads the sections the draw and the sounds keep there, [draw] and [sound];
// then saves them back as the rules window and the 声音 menu do. What is
// read must be in range; a save must read back as saved and leave the
// prizes and the other section as they were, or fail and leave the file as
// it was.
//
// The whole input is the file. Built with -fsanitize=fuzzer this is a
// libFuzzer target (tools/fuzz.sh); without it, replay_main.cpp feeds saved
// inputs to it as a regression test.

#include "draw/drawrules.h"
#include "prizes/prizefile.h"
#include "prizes/prizetable.h"
#include "sound/soundchoice.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QTemporaryDir *workDir = nullptr;
int copies = 0;

void require(bool holds, const char *what)
{
    if (holds)
        return;
    std::fprintf(stderr, "sections fuzz: %s\n", what);
    std::abort();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The file as a restart would find it: a copy at a path never read before,
// which no file QSettings keeps in memory from an earlier read can stand in
// for (it knows a file by its path, size and time, and a save within the
// same millisecond can keep all three).
PrizeFile restarted(const PrizeFile &file)
{
    const QString dir = workDir->filePath(QString::number(copies++));
    const QString path = QDir(dir).filePath(QStringLiteral("peizhi.ini"));
    if (!QDir().mkpath(dir) || !writeFile(path, readFile(file.path())))
        std::abort();
    return PrizeFile(path);
}

void forget(const PrizeFile &copy)
{
    QDir(QFileInfo(copy.path()).path()).removeRecursively();
}

bool samePrizes(const PrizeTable &a, const PrizeTable &b)
{
    for (int k = 0; k < PrizeTable::prizeCount; ++k)
        if (a.prizes[k].name != b.prizes[k].name || a.prizes[k].picture != b.prizes[k].picture)
            return false;
    return a.fontSize == b.fontSize;
}

struct Sections
{
    DrawRules rules;
    bool soundOn = true;
    PrizeTable prizes;
};

Sections readBack(const PrizeFile &file)
{
    const PrizeFile copy = restarted(file);
    Sections s { DrawRules::loadFrom(copy), SoundChoice::loadFrom(copy), copy.load() };
    forget(copy);
    return s;
}

void checkRange(const DrawRules &rules)
{
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        if (rules.quantity[k])
            require(*rules.quantity[k] >= 0 && *rules.quantity[k] <= DrawRules::maxQuantity, "a quantity out of range");
        if (rules.weight[k])
            require(*rules.weight[k] >= 0 && *rules.weight[k] <= DrawRules::maxWeight, "a weight out of range");
    }
}

// A save either reads back as meant, with the rest of the file as it was,
// or fails and leaves the file's bytes alone.
void checkSave(bool saved, const PrizeFile &file, const QByteArray &bytesBefore, const Sections &meant)
{
    if (!saved) {
        require(readFile(file.path()) == bytesBefore, "a failed save changed the file");
        return;
    }
    const Sections now = readBack(file);
    require(now.rules == meant.rules, "the rules read back otherwise");
    require(now.soundOn == meant.soundOn, "the sound choice read back otherwise");
    require(samePrizes(now.prizes, meant.prizes), "a save of a section changed the prizes");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // QSettings warns about every broken file; millions of lines help nobody.
    QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false\n*.debug=false"));
    static int argc = 1;
    static char name[] = "fuzz_sections";
    static char *argv[] = { name, nullptr };
    new QCoreApplication(argc, argv); // lives until exit, as the fuzzer does
    workDir = new QTemporaryDir;
    if (!workDir->isValid())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A folder of its own for each input, for the reason restarted() gives.
    const QString dir = workDir->filePath(QStringLiteral("input%1").arg(copies++));
    const PrizeFile file(QDir(dir).filePath(QStringLiteral("peizhi.ini")));
    if (!QDir().mkpath(dir) || !writeFile(file.path(), QByteArray(reinterpret_cast<const char *>(data), int(size))))
        std::abort();

    Sections found { DrawRules::loadFrom(file), SoundChoice::loadFrom(file), file.load() };
    checkRange(found.rules);

    // The rules saved as they were read, then changed as the window would.
    QByteArray before = readFile(file.path());
    checkSave(found.rules.saveTo(file), file, before, found);

    Sections changed = found;
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        if (!changed.rules.quantity[k])
            changed.rules.quantity[k] = k == 0 ? DrawRules::maxQuantity : k;
        else
            changed.rules.quantity[k].reset();
    }
    changed.rules.weight[7] = DrawRules::maxWeight;
    changed.rules.record = !changed.rules.record;
    before = readFile(file.path());
    const bool rulesSaved = changed.rules.saveTo(file);
    checkSave(rulesSaved, file, before, rulesSaved ? changed : found);
    const Sections &now = rulesSaved ? changed : found;

    // The sound switched over and back.
    for (const bool on : { !now.soundOn, now.soundOn }) {
        Sections meant = now;
        meant.soundOn = on;
        before = readFile(file.path());
        checkSave(SoundChoice::saveTo(file, on), file, before, meant);
    }
    QDir(dir).removeRecursively();
    return 0;
}
