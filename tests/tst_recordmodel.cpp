// SPDX-License-Identifier: GPL-3.0-or-later
#include "draw/drawrecord.h"
#include "draw/recordmodel.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {

// A record made as the program makes it: each line's bytes and check from
// DrawRecord, the state kept in memory taking each in turn.
class Record
{
public:
    DrawRecord::State state;
    QByteArray bytes;

    void draw(int prize, const QString &name, std::optional<int> left = std::nullopt)
    {
        DrawRecord::Entry e;
        e.prize = prize;
        e.name = name;
        e.left = left;
        add(e);
    }
    void voidLast(const QString &reason, std::optional<int> left = std::nullopt)
    {
        const DrawRecord::Entry last = *state.lastDraw();
        DrawRecord::Entry e;
        e.kind = DrawRecord::Kind::Void;
        e.prize = last.prize;
        e.name = last.name;
        e.voided = last.number;
        e.reason = reason;
        e.left = left;
        add(e);
    }
    void newRound()
    {
        DrawRecord::Entry e;
        e.kind = DrawRecord::Kind::NewRound;
        add(e);
    }
    // The record as the file holds it, read back.
    DrawRecord::State read(const QByteArray &fileBytes) const
    {
        const QString path = m_dir.filePath(QStringLiteral("jilu.csv"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(fileBytes) != fileBytes.size())
            return DrawRecord::State();
        file.close();
        return DrawRecord(path).read();
    }

private:
    void add(DrawRecord::Entry e)
    {
        e.time = QStringLiteral("2026-12-18 20:%1:00 +08:00").arg(state.lastNumber + 1, 2, 10, QLatin1Char('0'));
        QByteArray check;
        const QByteArray line = DrawRecord::bytesFor(state, state.size, e, &check);
        state.appended(e, check, line.size());
        bytes += line;
    }

    QTemporaryDir m_dir;
};

QStringList rowTexts(const RecordModel &model, int row)
{
    QStringList texts;
    for (int column = 0; column < model.columnCount(); ++column)
        texts << model.index(row, column).data().toString();
    return texts;
}

// Every signal a view takes its rows from.
struct Spies
{
    explicit Spies(RecordModel &model)
        : registered(registerTypes()), inserted(&model, &QAbstractItemModel::rowsInserted), reset(&model, &QAbstractItemModel::modelReset),
          changed(&model, &QAbstractItemModel::dataChanged), removed(&model, &QAbstractItemModel::rowsRemoved),
          layout(&model, &QAbstractItemModel::layoutChanged)
    {
    }
    static bool registerTypes()
    {
        qRegisterMetaType<QList<QPersistentModelIndex>>();
        qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
        return true;
    }
    int all() const { return inserted.count() + reset.count() + changed.count() + removed.count() + layout.count(); }

    bool registered; // before the spies: layoutChanged's arguments
    QSignalSpy inserted, reset, changed, removed, layout;
};

} // namespace

class TestRecordModel : public QObject
{
    Q_OBJECT

private slots:
    void rowsShowTheRoundNewestFirst_data();
    void rowsShowTheRoundNewestFirst();
    void appendedLinesInsertTheirRowsOnly();
    void anotherRoundOrAChangedFileResets_data();
    void anotherRoundOrAChangedFileResets();
};

void TestRecordModel::rowsShowTheRoundNewestFirst_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("newest, a prize without end")
        << 0 << QStringList { "4", "2026-12-18 20:04:00", "抽奖", "奖项8 谢谢参与", "不限", "" };
    QTest::newRow("a void") << 1 << QStringList { "3", "2026-12-18 20:03:00", "作废", "奖项3 蓝牙耳机", "5", "作废第 2 次：主持人误点" };
    QTest::newRow("the draw it takes back")
        << 2 << QStringList { "2", "2026-12-18 20:02:00", "抽奖", "奖项3 蓝牙耳机", "4", "已作废" };
    QTest::newRow("oldest") << 3 << QStringList { "1", "2026-12-18 20:01:00", "抽奖", "奖项1 笔记本电脑", "0", "" };
    QTest::newRow("past the last row") << 4 << QStringList { "", "", "", "", "", "" };
}

// The same texts the window showed when it built a cell per line.
void TestRecordModel::rowsShowTheRoundNewestFirst()
{
    QFETCH(int, row);
    QFETCH(QStringList, texts);
    Record record;
    record.draw(0, QStringLiteral("笔记本电脑"), 0);
    record.draw(2, QStringLiteral("蓝牙耳机"), 4);
    record.voidLast(QStringLiteral("主持人误点"), 5);
    record.draw(7, QStringLiteral("谢谢参与"));
    RecordModel model;
    model.follow(record.state);
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.columnCount(), 6);
    QCOMPARE(rowTexts(model, row), texts);
    QStringList header;
    for (int column = 0; column < model.columnCount(); ++column)
        header << model.headerData(column, Qt::Horizontal).toString();
    QCOMPARE(header, (QStringList { "序号", "时间", "类型", "奖品", "剩余", "说明" }));
}

// A spin's line adds its row at the top and leaves the others be; a void
// changes the note of the draw it takes back; the same record looked at
// again, or read again from its unchanged file, changes nothing.
void TestRecordModel::appendedLinesInsertTheirRowsOnly()
{
    Record record;
    record.draw(0, QStringLiteral("笔记本电脑"));
    record.draw(1, QStringLiteral("平板电脑"));
    RecordModel model;
    model.follow(record.state);
    Spies spies(model);

    record.draw(2, QStringLiteral("蓝牙耳机"));
    model.follow(record.state);
    QCOMPARE(spies.inserted.count(), 1);
    QCOMPARE(spies.inserted.at(0).at(1).toInt(), 0);
    QCOMPARE(spies.inserted.at(0).at(2).toInt(), 0);
    QCOMPARE(spies.all(), 1);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.index(0, RecordModel::NumberColumn).data().toString(), QStringLiteral("3"));
    QCOMPARE(model.index(2, RecordModel::NumberColumn).data().toString(), QStringLiteral("1"));

    record.voidLast(QStringLiteral("误点"));
    model.follow(record.state);
    QCOMPARE(spies.inserted.count(), 2);
    QCOMPARE(spies.changed.count(), 1);
    const QModelIndex note = spies.changed.at(0).at(0).toModelIndex();
    QCOMPARE(note.row(), 1);
    QCOMPARE(note.column(), int(RecordModel::NoteColumn));
    QCOMPARE(note.data().toString(), QStringLiteral("已作废"));
    QCOMPARE(spies.reset.count(), 0);

    // Lines that came while nobody looked (the window hidden): one insert.
    record.draw(3, QStringLiteral("保温杯"));
    record.draw(4, QStringLiteral("购物卡"));
    spies.inserted.clear();
    model.follow(record.state);
    QCOMPARE(spies.inserted.count(), 1);
    QCOMPARE(spies.inserted.at(0).at(2).toInt(), 1);
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(rowTexts(model, 0).at(RecordModel::PrizeColumn), QStringLiteral("奖项5 购物卡"));
    QCOMPARE(rowTexts(model, 1).at(RecordModel::PrizeColumn), QStringLiteral("奖项4 保温杯"));

    const int before = spies.all();
    model.follow(record.state);
    model.follow(record.read(record.bytes));
    QCOMPARE(spies.all(), before);
    QCOMPARE(model.rowCount(), 6);
}

void TestRecordModel::anotherRoundOrAChangedFileResets_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("oldestPrize");
    QTest::newRow("a new round") << "new round" << 0 << QString();
    // Running numbers never repeat: more lines than before are not taken
    // for lines added to the round shown.
    QTest::newRow("a new round with more lines") << "new round, three draws" << 3 << QStringLiteral("奖项6 雨伞");
    QTest::newRow("a line edited in the file") << "edited" << 2 << QStringLiteral("奖项1 游戏笔记本");
    QTest::newRow("a line added to the file by hand") << "added by hand" << 3 << QStringLiteral("奖项1 笔记本电脑");
}

void TestRecordModel::anotherRoundOrAChangedFileResets()
{
    QFETCH(QString, change);
    QFETCH(int, rows);
    QFETCH(QString, oldestPrize);
    Record record;
    record.draw(0, QStringLiteral("笔记本电脑"));
    record.draw(1, QStringLiteral("蓝牙耳机"));
    RecordModel model;
    model.follow(record.state);
    Spies spies(model);

    DrawRecord::State now;
    if (change.startsWith(QLatin1String("new round"))) {
        record.newRound();
        if (change.endsWith(QLatin1String("three draws")))
            for (int k = 5; k < 8; ++k)
                record.draw(k, QStringLiteral("雨伞"));
        now = record.state;
    } else if (change == QLatin1String("edited")) {
        // The same length in UTF-8: only the chain shows it.
        QByteArray edited = record.bytes;
        edited.replace(QStringLiteral("笔记本电脑").toUtf8(), QStringLiteral("游戏笔记本").toUtf8());
        now = record.read(edited);
        QCOMPARE(now.size, record.state.size);
        QVERIFY(now.firstBrokenLine != 0);
    } else {
        // A copy of the last line with the next number: chained wrong, and
        // a third line the round had not.
        QByteArray added = record.bytes;
        const int lastLine = int(added.lastIndexOf("\r\n", added.size() - 3)) + 2;
        QByteArray copy = added.mid(lastLine);
        copy.replace(0, 1, "3");
        now = record.read(added + copy);
        QCOMPARE(int(now.round.size()), 3);
    }
    model.follow(now);
    QCOMPARE(spies.reset.count(), 1);
    QCOMPARE(spies.inserted.count(), 0);
    QCOMPARE(model.rowCount(), rows);
    QCOMPARE(model.index(rows - 1, RecordModel::PrizeColumn).data().toString(), oldestPrize);
}

QTEST_GUILESS_MAIN(TestRecordModel)
#include "tst_recordmodel.moc"
