// SPDX-License-Identifier: GPL-3.0-or-later
// The import of a list of people: 10 000 names with a staff number, from an
// .xlsx (libxlsxwriter's, shared strings), a CSV and a text file, read and
// taken as the import dialog takes them; and a million-row workbook, which
// must be refused early. Medians of several runs, printed; nothing asserted.
#include "participants/listfilereader.h"
#include "participants/listimport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int people = 10000;
constexpr int runs = 7;

QString nameOf(int i)
{
    static const QString family = QStringLiteral("张王李赵刘陈杨黄周吴徐孙马朱胡郭何林罗高");
    static const QString given = QStringLiteral("伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂");
    return QString(family.at(i % family.size())) + given.at((i / 20) % given.size()) + given.at((i / 400) % given.size());
}

bool writeBook(const QString &path, int rows)
{
    lxw_workbook_options options = {};
    options.constant_memory = rows > people ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *book = workbook_new_opt(path.toUtf8().constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "名单");
    worksheet_write_string(sheet, 0, 0, "姓名", nullptr);
    worksheet_write_string(sheet, 0, 1, "工号", nullptr);
    for (int i = 0; i < rows; ++i) {
        worksheet_write_string(sheet, lxw_row_t(i + 1), 0, nameOf(i).toUtf8().constData(), nullptr);
        worksheet_write_number(sheet, lxw_row_t(i + 1), 1, 10000 + i, nullptr);
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

bool writeText(const QString &path, QChar delimiter, bool bom)
{
    QString text = QStringLiteral("姓名") + delimiter + QStringLiteral("工号\r\n");
    for (int i = 0; i < people; ++i)
        text += nameOf(i) + delimiter + QString::number(10000 + i) + QStringLiteral("\r\n");
    QFile file(path);
    const QByteArray bytes = (bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8();
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Median milliseconds to read path and take its list; -1 when it fails
// (as it must for the million rows, whose refusal is what is timed).
double median(const QString &path, bool expectRefusal)
{
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer clock;
        clock.start();
        QString error;
        const std::optional<CellTable> table = ListFileReader::read(path, 0, &error);
        bool ok = false;
        if (table)
            ok = ListImport::take(*table, {0, 1, true}).list.people().size() == std::size_t(people);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (ok == expectRefusal) {
            std::fprintf(stderr, "%s: unexpected outcome (%s)\n", qPrintable(path), qPrintable(error));
            return -1;
        }
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("名单.xlsx"));
    const QString csv = dir.filePath(QStringLiteral("名单.csv"));
    const QString txt = dir.filePath(QStringLiteral("名单.txt"));
    const QString million = dir.filePath(QStringLiteral("million.xlsx"));
    if (!writeBook(xlsx, people) || !writeText(csv, QLatin1Char(','), true) || !writeText(txt, QLatin1Char('\t'), false) ||
        !writeBook(million, 1000000)) {
        std::fprintf(stderr, "fixtures could not be written\n");
        return 1;
    }
    std::printf("import of %d names with a staff number, median of %d runs (read + take):\n", people, runs);
    std::printf("  xlsx  %8.1f ms  (%lld bytes)\n", median(xlsx, false), QFile(xlsx).size());
    std::printf("  csv   %8.1f ms  (%lld bytes)\n", median(csv, false), QFile(csv).size());
    std::printf("  text  %8.1f ms  (%lld bytes)\n", median(txt, false), QFile(txt).size());
    std::printf("a million rows in an xlsx refused after %.1f ms (%lld bytes)\n", median(million, true),
                QFile(million).size());
    return 0;
}
