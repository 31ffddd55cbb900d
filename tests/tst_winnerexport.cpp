// SPDX-License-Identifier: GPL-3.0-or-later
#include "draw/drawrecord.h"
#include "draw/prizedraw.h"
#include "draw/recordmodel.h"
#include "draw/recordwindow.h"
#include "draw/winnerexport.h"
#include "participants/listfilereader.h"
#include "participants/participantlist.h"
#include "prizes/prizefile.h"
#include "readonlyfolder.h"
#include "systemtempfolder.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using Kind = DrawRecord::Kind;

// The record of two rounds, made line by line as the draw makes it:
// round one, a draw named by hand; round two, two winners from the list,
// one of them taken back as absent, and a name with a comma and a quote.
QByteArray twoRounds()
{
    DrawRecord::State state;
    QByteArray bytes;
    const auto add = [&](DrawRecord::Entry e) {
        QByteArray check;
        bytes += DrawRecord::bytesFor(state, state.size, e, &check);
        state.appended(e, check, bytes.size() - state.size);
        return e;
    };
    const auto draw = [](int prize, const QString &name, const Participant &winner, const char *time) {
        DrawRecord::Entry e;
        e.time = QString::fromLatin1(time) + QStringLiteral(" +08:00");
        e.kind = Kind::Draw;
        e.prize = prize;
        e.name = name;
        e.winner = winner;
        return e;
    };
    const DrawRecord::Entry first = add(draw(7, QStringLiteral("谢谢参与"), {}, "2026-12-18 20:00:00"));
    DrawRecord::Entry naming = draw(7, QStringLiteral("谢谢参与"), { QStringLiteral("赵六"), QString() }, "2026-12-18 20:00:30");
    naming.kind = Kind::Naming;
    naming.voided = first.number;
    add(naming);
    DrawRecord::Entry round;
    round.time = QStringLiteral("2026-12-18 21:00:00 +08:00");
    round.kind = Kind::NewRound;
    add(round);
    add(draw(0, QStringLiteral("笔记本电脑"), { QStringLiteral("张三"), QStringLiteral("1001") }, "2026-12-18 21:01:00"));
    const DrawRecord::Entry gone = add(draw(2, QStringLiteral("蓝牙耳机"), { QStringLiteral("李四"), QStringLiteral("1002") }, "2026-12-18 21:02:00"));
    DrawRecord::Entry absent = draw(2, QStringLiteral("蓝牙耳机"), gone.winner, "2026-12-18 21:02:30");
    absent.kind = Kind::Void;
    absent.voided = gone.number;
    absent.reason = QStringLiteral("未到场");
    add(absent);
    add(draw(2, QStringLiteral("蓝牙耳机"), { QStringLiteral("O\"Neil, Pat"), QStringLiteral("市场部") }, "2026-12-18 21:03:00"));
    return bytes;
}

#ifdef WHEEL_OPENPYXL_PYTHON
// Every sheet of an .xlsx as openpyxl, an independent reader, reads it:
// {"sheet": [[cell, ...], ...]}, numbers as numbers.
const char *readSheets = R"(import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
json.dump({ws.title: [[c for c in row] for row in ws.iter_rows(values_only=True)] for ws in book.worksheets},
          sys.stdout, ensure_ascii=True)
)";
#endif

QJsonArray rowOf(const QVariantList &cells)
{
    return QJsonArray::fromVariantList(cells);
}

} // namespace

// The winners list: what it holds, read back from its files by a reader of
// its own; the record window's 中奖人 column and its export.
class TestWinnerExport : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void xlsxReadsBackCellByCell_data();
    void xlsxReadsBackCellByCell();
    void xlsxSavedUnderAnyName_data();
    void xlsxSavedUnderAnyName();
    void csvIsWhatSpreadsheetsOpen();
    void unwritableFolderIsSaid();
    void recordWindowShowsAndExportsTheWinners();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString recordPath() const { return m_dir->filePath(QStringLiteral("jilu.csv")); }
};

void TestWinnerExport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(TestFiles::write(recordPath(), twoRounds()));
}

void TestWinnerExport::xlsxReadsBackCellByCell_data()
{
    QTest::addColumn<bool>("everyRound");
    QTest::addColumn<QJsonArray>("list");
    QTest::addColumn<QJsonArray>("voids");

    const QJsonArray head = rowOf({ "序号", "时间", "中奖人", "工号", "奖项", "奖品", "校验" });
    const QJsonArray voidHead = rowOf({ "序号", "时间", "作废序号", "中奖人", "工号", "奖项", "奖品", "说明", "校验" });
    const QJsonArray named = rowOf({ 1, "2026-12-18 20:00:00", "赵六", QVariant(), 8, "谢谢参与" });
    const QJsonArray zhang = rowOf({ 4, "2026-12-18 21:01:00", "张三", "1001", 1, "笔记本电脑" });
    const QJsonArray pat = rowOf({ 7, "2026-12-18 21:03:00", "O\"Neil, Pat", "市场部", 3, "蓝牙耳机" });
    const QJsonArray absent = rowOf({ 6, "2026-12-18 21:02:30", 5, "李四", "1002", 3, "蓝牙耳机", "未到场" });
    QTest::newRow("this round") << false << QJsonArray { head, zhang, pat } << QJsonArray { voidHead, absent };
    QTest::newRow("every round") << true << QJsonArray { head, named, zhang, pat } << QJsonArray { voidHead, absent };
}

// Written by libxlsxwriter under a Chinese file name, read by openpyxl: each
// cell as the record says (the check value checked against the record's
// own line), the draw taken back only on the sheet 作废.
void TestWinnerExport::xlsxReadsBackCellByCell()
{
#ifndef WHEEL_OPENPYXL_PYTHON
    QSKIP("no python3 with openpyxl (tools/deps.sh --test installs it)");
#else
    QFETCH(bool, everyRound);
    QFETCH(QJsonArray, list);
    QFETCH(QJsonArray, voids);

    const std::vector<std::vector<DrawRecord::Entry>> rounds = DrawRecord(recordPath()).rounds();
    QCOMPARE(rounds.size(), std::size_t(2));
    const QString path = m_dir->filePath(QStringLiteral("中奖名单 第二轮.xlsx"));
    QString error;
    QVERIFY2(WinnerExport(rounds, everyRound, QStringLiteral("工号")).save(path, WinnerExport::Format::Xlsx, &error),
             qPrintable(error));

    QProcess python;
    python.start(QStringLiteral(WHEEL_OPENPYXL_PYTHON), { QStringLiteral("-c"), QString::fromLatin1(readSheets), path });
    QVERIFY(python.waitForFinished(60000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    const QJsonObject sheets = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    QCOMPARE(sheets.keys(), (QStringList { "中奖名单", "作废" }));

    // The check values are the record's, line by line.
    std::map<qint64, QString> checks;
    for (const auto &round : rounds)
        for (const DrawRecord::Entry &e : round)
            checks[e.number] = QString::fromLatin1(e.check);
    const auto withChecks = [&checks](QJsonArray rows) {
        for (int r = 1; r < rows.size(); ++r) {
            QJsonArray row = rows.at(r).toArray();
            row.append(checks.at(qint64(row.at(0).toDouble())));
            rows.replace(r, row);
        }
        return rows;
    };
    QCOMPARE(sheets.value(QStringLiteral("中奖名单")).toArray(), withChecks(list));
    QCOMPARE(sheets.value(QStringLiteral("作废")).toArray(), withChecks(voids));
#endif
}

void TestWinnerExport::xlsxSavedUnderAnyName_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("temporaryFolder");

    QTest::newRow("Chinese name") << QString() << QStringLiteral("中奖名单 第二轮.xlsx") << QString();
    QTest::newRow("Chinese folder and name") << QStringLiteral("年会 2026/抽奖结果") << QStringLiteral("中奖名单.xlsx")
                                             << QString();
    QTest::newRow("system's temporary folder in Chinese")
        << QStringLiteral("年会") << QStringLiteral("中奖名单.xlsx") << QStringLiteral("用户 张三/临时");
}

// Wherever the operator saves it and whatever the system's temporary folder
// is called: libxlsxwriter opens its file with fopen, which on Windows takes
// the ANSI code page only, so these go wrong there first. Read back by the
// program's own reader (minizip), which every build has.
void TestWinnerExport::xlsxSavedUnderAnyName()
{
    QFETCH(QString, folder);
    QFETCH(QString, fileName);
    QFETCH(QString, temporaryFolder);

    const QString into = folder.isEmpty() ? m_dir->path() : m_dir->filePath(folder);
    QVERIFY(QDir().mkpath(into));
    std::unique_ptr<SystemTempFolder> temporary;
    if (!temporaryFolder.isEmpty()) {
        QVERIFY(QDir().mkpath(m_dir->filePath(temporaryFolder)));
        temporary = std::make_unique<SystemTempFolder>(m_dir->filePath(temporaryFolder));
        QCOMPARE(QDir::cleanPath(QDir::tempPath()), QDir::cleanPath(m_dir->filePath(temporaryFolder)));
    }
    const std::vector<std::vector<DrawRecord::Entry>> rounds = DrawRecord(recordPath()).rounds();
    const WinnerExport list(rounds, false, QStringLiteral("工号"));
    const QString path = QDir(into).filePath(fileName);
    QString error;
    QVERIFY2(list.save(path, WinnerExport::Format::Xlsx, &error), qPrintable(error));
    temporary.reset();
    // Nothing left behind: neither the library's scratch files nor ours.
    QVERIFY(QFile::exists(path));
    QCOMPARE(QDir(into).entryList({ QStringLiteral("winners-*") }, QDir::AllEntries | QDir::Hidden), QStringList());
    if (!temporaryFolder.isEmpty())
        QVERIFY(QDir(m_dir->filePath(temporaryFolder)).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

    const std::optional<CellTable> winners = ListFileReader::read(path, 0, &error);
    QVERIFY2(winners, qPrintable(error));
    QCOMPARE(winners->sheetNames, (QStringList { QStringLiteral("中奖名单"), QStringLiteral("作废") }));
    QStringList rows;
    for (const CellTable::Row &row : winners->rows) {
        QStringList cells;
        for (const CellTable::Cell &cell : row)
            cells << cell.text;
        rows << cells.join(QLatin1Char('|'));
    }
    const auto checkOf = [&rounds](qint64 number) {
        for (const DrawRecord::Entry &e : rounds.back())
            if (e.number == number)
                return QString::fromLatin1(e.check);
        return QString();
    };
    QCOMPARE(rows, (QStringList { QStringLiteral("序号|时间|中奖人|工号|奖项|奖品|校验"),
                                  QStringLiteral("4|2026-12-18 21:01:00|张三|1001|1|笔记本电脑|") + checkOf(4),
                                  QStringLiteral("7|2026-12-18 21:03:00|O\"Neil, Pat|市场部|3|蓝牙耳机|") + checkOf(7) }));
    const std::optional<CellTable> voids = ListFileReader::read(path, 1, &error);
    QVERIFY2(voids, qPrintable(error));
    QCOMPARE(voids->rows.size(), std::size_t(2));
    QCOMPARE(voids->rows.at(1).at(3).text, QStringLiteral("李四"));
    QCOMPARE(voids->rows.at(1).at(7).text, QStringLiteral("未到场"));
}

// CSV for Excel and WPS: a byte-order mark, CRLF, quotes where a field
// holds a comma or a quote, and the draw taken back marked, not left out.
void TestWinnerExport::csvIsWhatSpreadsheetsOpen()
{
    const std::vector<std::vector<DrawRecord::Entry>> rounds = DrawRecord(recordPath()).rounds();
    const WinnerExport list(rounds, false, QString());
    const QString path = m_dir->filePath(QStringLiteral("中奖名单.csv"));
    QVERIFY(list.save(path, WinnerExport::Format::Csv));
    const QByteArray bytes = TestFiles::read(path);
    QCOMPARE(bytes, list.csv());
    const auto checkOf = [&rounds](qint64 number) {
        for (const DrawRecord::Entry &e : rounds.back())
            if (e.number == number)
                return e.check;
        return QByteArray();
    };
    QCOMPARE(bytes,
             "\xEF\xBB\xBF"
                 + QStringLiteral("序号,时间,中奖人,中奖人信息,奖项,奖品,校验,已作废\r\n"
                            "4,2026-12-18 21:01:00,张三,1001,1,笔记本电脑,%1,\r\n"
                            "5,2026-12-18 21:02:00,李四,1002,3,蓝牙耳机,%2,是（未到场）\r\n"
                            "7,2026-12-18 21:03:00,\"O\"\"Neil, Pat\",市场部,3,蓝牙耳机,%3,\r\n")
                 .arg(QString::fromLatin1(checkOf(4)), QString::fromLatin1(checkOf(5)), QString::fromLatin1(checkOf(7)))
                       .toUtf8());
}

// A folder that cannot be written: said, with the file, and nothing left.
void TestWinnerExport::unwritableFolderIsSaid()
{
    const QString sub = m_dir->filePath(QStringLiteral("只读"));
    QVERIFY(QDir().mkdir(sub));
    const WinnerExport list(DrawRecord(recordPath()).rounds(), true, QString());
    const ReadOnlyFolder folder(sub);
    if (!folder.available())
        QSKIP("no way to make a folder read-only here");
    for (const WinnerExport::Format format : { WinnerExport::Format::Xlsx, WinnerExport::Format::Csv }) {
        const QString path = QDir(sub).filePath(QStringLiteral("中奖名单"));
        QString error;
        QVERIFY(!list.save(path, format, &error));
        QVERIFY2(error.contains(QStringLiteral("无法保存中奖名单")) && error.contains(QStringLiteral("中奖名单")),
                 qPrintable(error));
        QVERIFY(!QFile::exists(path));
    }
}

// The record window: 中奖人 beside the prize once the round has a winner,
// and its export, off the window's thread, said when done.
void TestWinnerExport::recordWindowShowsAndExportsTheWinners()
{
    DrawRules rules;
    rules.record = true;
    const PrizeFile file(m_dir->filePath(QStringLiteral("peizhi.ini")));
    QVERIFY(rules.saveTo(file));
    QRandomGenerator random(3);
    PrizeDraw draw(file, &random);
    RecordWindow window(draw);
    window.show();
    auto *table = window.findChild<QTableView *>(QStringLiteral("tableView_draws"));
    QVERIFY(table);
    QCOMPARE(table->model()->columnCount(), int(RecordModel::ColumnCount));
    QCOMPARE(table->horizontalHeader()->visualIndex(RecordModel::WinnerColumn), int(RecordModel::PrizeColumn) + 1);
    // Newest first: the last draw, then the void, then the draw it takes back.
    QCOMPARE(table->model()->index(0, RecordModel::WinnerColumn).data().toString(), QStringLiteral("O\"Neil, Pat（市场部）"));
    QCOMPARE(table->model()->index(2, RecordModel::WinnerColumn).data().toString(), QStringLiteral("李四（1002）"));

    QSignalSpy exported(&window, &RecordWindow::exported);
    const QString path = m_dir->filePath(QStringLiteral("名单.csv"));
    window.exportWinners(path, WinnerExport::Format::Csv, true);
    QVERIFY(exported.count() == 1 || exported.wait(10000));
    QVERIFY(exported.first().at(0).toBool());
    QVERIFY2(exported.first().at(1).toString().contains(QStringLiteral("已导出 3 次")), qPrintable(exported.first().at(1).toString()));
    QCOMPARE(TestFiles::read(path), WinnerExport(DrawRecord(recordPath()).rounds(), true, QString()).csv());
}

QTEST_MAIN(TestWinnerExport)
#include "tst_winnerexport.moc"
