// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the participants' list readers as the import
// window reads them: a file chosen in it, or text pasted into it, taken as a
// list of people by the columns chosen, then kept in mingdan.csv. Whatever
// the bytes, these hold:
// - the reading ends, within the readers' bounds: no more rows than
//   CellTable::maxRows, no row wider than CellTable::maxColumns, no cell
//   longer than the bytes it came from could spell (the file for text, an
//   unpacked part's cap for a workbook);
// - a read or an import that fails says why (a non-empty error);
// - an import that succeeds holds at least one person, and every person has
//   a name, on one line, without space around it, as the window shows it;
// - that list saved to mingdan.csv and loaded back, as a restart does, is
//   the same list, detail and detail header included.
//
// The first byte says what the rest is and how it is taken: its two lowest
// bits the kind (0 a .txt file, 1 a .csv file, 2 text pasted into the
// window, 3 an .xlsx workbook, whose sheet is bit 2); bits 2 to 4 the names'
// column; bits 5 and 6 the second column (none, or the first three); bit 7
// whether the first row is a header. The rest is the file's bytes, written
// into a folder of its own, or the pasted text as UTF-8.
//
// Built with -fsanitize=fuzzer this is a libFuzzer target (tools/fuzz.sh);
// without it, replay_main.cpp feeds saved inputs to it as a regression test.

#include "participants/celltable.h"
#include "participants/delimitedtext.h"
#include "participants/listfilereader.h"
#include "participants/listimport.h"
#include "participants/participantlist.h"
#include "participants/xlsxreader.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

QTemporaryDir *workDir = nullptr;
int inputs = 0;

// A broken promise: said, then a crash the fuzzer saves the input of.
void require(bool holds, const char *what)
{
    if (holds)
        return;
    std::fprintf(stderr, "list fuzz: %s\n", what);
    std::abort();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

void checkBounds(const CellTable &table, qint64 longestCell)
{
    require(table.rows.size() <= std::size_t(CellTable::maxRows), "more rows than a list may have");
    for (const CellTable::Row &row : table.rows) {
        require(row.size() <= std::size_t(CellTable::maxColumns), "a row wider than a list may be");
        for (const CellTable::Cell &cell : row)
            require(cell.text.size() <= longestCell, "a cell longer than its bytes");
    }
}

// What the window does with a table once read: the preview's cells and
// columns' names, and the import with the columns chosen.
void checkImport(const CellTable &table, const ListImport::Choice &choice, const QString &folder)
{
    const std::size_t previewRows = std::min<std::size_t>(table.rows.size(), 20);
    for (std::size_t r = 0; r < previewRows; ++r)
        for (const CellTable::Cell &cell : table.rows[r])
            ListImport::oneLine(cell.text);
    for (int c = 0; c < table.columnCount(); ++c)
        require(!ListImport::columnName(table, c, choice.headerRow).isEmpty(), "a column without a name to choose it by");

    const ListImport::Outcome outcome = ListImport::take(table, choice);
    require(!outcome.summary().isEmpty(), "an import that says nothing");
    if (!outcome.ok) {
        require(!outcome.error.isEmpty(), "an import refused without a reason");
        return;
    }
    require(!outcome.list.isEmpty(), "an import taken with no one in it");
    for (const Participant &person : outcome.list.people()) {
        require(!person.name.isEmpty(), "a participant without a name");
        require(ListImport::oneLine(person.name) == person.name, "a name not on one line as shown");
        require(ListImport::oneLine(person.detail) == person.detail, "a detail not on one line as shown");
    }

    const QString path = ParticipantList::pathIn(folder);
    QString error;
    require(outcome.list.save(path, &error), "the list could not be saved in a folder of its own");
    ParticipantList loaded;
    error.clear();
    const bool read = ParticipantList::load(path, &loaded, &error);
    if (!read)
        std::fprintf(stderr, "list fuzz: %s\n", qPrintable(error));
    require(read, "the list saved could not be loaded");
    require(loaded == outcome.list, "the list loaded is not the list saved");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false\n*.debug=false"));
    static int argc = 1;
    static char name[] = "fuzz_list";
    static char *argv[] = { name, nullptr };
    new QCoreApplication(argc, argv); // lives until exit, as the fuzzer does
    workDir = new QTemporaryDir;
    if (!workDir->isValid())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t how = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const int kind = how & 3;
    ListImport::Choice choice;
    choice.nameColumn = (how >> 2) & 7;
    choice.detailColumn = ((how >> 5) & 3) - 1;
    choice.headerRow = (how & 0x80) != 0;

    const QString folder = workDir->filePath(QStringLiteral("input%1").arg(inputs++));
    if (!QDir().mkpath(folder))
        std::abort();

    std::optional<CellTable> table;
    QString error;
    qint64 longestCell = bytes.size();
    if (kind == 2) {
        table = DelimitedText::parseTabbed(QString::fromUtf8(bytes), &error);
    } else {
        static const char *const suffixes[] = { "txt", "csv", nullptr, "xlsx" };
        const QString path = QDir(folder).filePath(QStringLiteral("名单.%1").arg(QLatin1String(suffixes[kind])));
        if (!writeFile(path, bytes))
            std::abort();
        if (kind == 3)
            longestCell = XlsxReader::maxPartBytes;
        table = ListFileReader::read(path, kind == 3 ? (how >> 2) & 1 : 0, &error);
    }
    if (table) {
        checkBounds(*table, longestCell);
        checkImport(*table, choice, folder);
    } else {
        require(!error.isEmpty(), "a read refused without a reason");
    }
    QDir(folder).removeRecursively();
    return 0;
}
