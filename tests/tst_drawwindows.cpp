// SPDX-License-Identifier: GPL-3.0-or-later
#include "draw/drawrecord.h"
#include "draw/drawrules.h"
#include "draw/prizedraw.h"
#include "draw/recordlock.h"
#include "filesizelimit.h"
#include "mainwindow/wheelmotion.h"
#include "mainwindow/widget.h"
#include "modalhandler.h"
#include "prizes/form.h"
#include "prizes/prizefile.h"
#include "testfiles.h"
#include "widgettestaccess.h"
#include "workingfolder.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSettings>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

// Drives a real wheel window the way a user does, through its menu actions, buttons and line
// editors, and checks what the rules and record windows show and what reaches peizhi.ini and
// jilu.csv. A test finds a window it has opened by object name among the top-level widgets. Each
// test starts in a working folder of its own, since the files go by relative names. Rules that
// must hold from the start are saved before the Widget is built. Message boxes are answered by a
// handler armed before the click that raises them, and the spin runs by calling its tick directly.
QWidget *topLevel(const QString &objectName)
{
    // Hidden windows are in this list too, so finding one does not show that it is open; callers
    // check isVisible() where that matters.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == objectName)
            return w;
    return nullptr;
}

// Looks among the actions added to the window itself and compares the whole text, with the "…" at
// its end. Null when there is none.
QAction *menuAction(Widget &w, const QString &text)
{
    for (QAction *action : w.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

class TestDrawWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void wheelMenuHoldsTheDrawWindows();
    void settingsWindowOpensTheRules();
    void rulesRefuseWhatCannotBeAndSayWhy_data();
    void rulesRefuseWhatCannotBeAndSayWhy();
    void chancesFollowTheTyping();
    void savedRulesGoToTheirSection();
    void nothingLeftRefusesTheSpin();
    void startWaitsForTheRecord();
    void recordWindowShowsTheRoundAndTakesBackTheLast();
    void secondVoidTakesBackTheDrawBeforeTheFirst();
    void weightsAloneSavedInAnEmptyFolderAreKeptAndRecorded();
    void recordWindowFollowsTheDrawOnlyWhileShown();
    void recordBoxShowsWhenTheRecordIsOn();
    void drawWindowsCloseWithTheWheel();
    void secondCopyInTheFolderDrawsNothing();
    void unwrittenDrawShowsInTheRecordWindow();

private:
    // Null when the menu lacks the action or no such window came up, so each caller checks it
    // before use.
    QWidget *openRules(Widget &w);
    // Spins to the stop, as the timers would, and waits for the record.
    void spin(Widget &w);

    std::unique_ptr<WorkingFolder> m_folder;
    std::unique_ptr<ModalHandler> m_modals;
};

// Runs before every test and every data row; when a check fails here, QtTest does not run the test
// itself.
void TestDrawWindows::init()
{
    m_folder = std::make_unique<WorkingFolder>();
    QVERIFY(m_folder->isValid());
    m_modals = std::make_unique<ModalHandler>();
}

void TestDrawWindows::cleanup()
{
    // The handler goes before the folder, the reverse of the order in init().
    m_modals.reset();
    m_folder.reset();
}

QWidget *TestDrawWindows::openRules(Widget &w)
{
    QAction *rules = menuAction(w, QStringLiteral("抽奖规则…"));
    if (!rules)
        return nullptr;
    // trigger() runs the connected slot before it returns, so the window can be looked for at
    // once.
    rules->trigger();
    return topLevel(QStringLiteral("RulesWindow"));
}

// A failed check in here returns from spin() only: the test is marked as failed, but its caller
// runs on.
void TestDrawWindows::spin(Widget &w)
{
    auto *start = w.findChild<QPushButton *>(QStringLiteral("pushButton"));
    QVERIFY(start->isEnabled());
    // click() does nothing on a disabled button, hence the check before it.
    start->click();
    QVERIFY(WidgetTestAccess::spinTimer(w).isActive());
    // Each call stands for one timeout. No event loop turns meanwhile, so the spin takes no real
    // time and ends when a tick stops the timer.
    while (WidgetTestAccess::spinTimer(w).isActive())
        WidgetTestAccess::spinTick(w);
    // QTRY_VERIFY lets events through until the button comes back on, which
    // startWaitsForTheRecord() ties to the draw's line being written.
    QTRY_VERIFY(start->isEnabled());
}

// Everything the draw adds is behind the wheel's right-click menu; the window
// itself is as it was.
void TestDrawWindows::wheelMenuHoldsTheDrawWindows()
{
    Widget w;
    // Under this policy Qt builds the right-click menu from the widget's own actions, the list
    // menuAction() searches.
    QCOMPARE(w.contextMenuPolicy(), Qt::ActionsContextMenu);
    QVERIFY(menuAction(w, QStringLiteral("抽奖规则…")));
    QAction *record = menuAction(w, QStringLiteral("抽奖记录…"));
    QVERIFY(record);
    record->trigger();
    QWidget *window = topLevel(QStringLiteral("RecordWindow"));
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("抽奖记录"));
    // The search goes through the whole object tree while the record window is open, so buttons of
    // anything added below the wheel would be counted too.
    QCOMPARE(w.findChildren<QPushButton *>().size(), 2);
}

void TestDrawWindows::settingsWindowOpensTheRules()
{
    Widget w;
    Form *form = WidgetTestAccess::settings(w);
    auto *rules = form->findChild<QPushButton *>(QStringLiteral("pushButton_rules"));
    QVERIFY(rules);
    // Clear of the specified widgets, which keep their places.
    for (QWidget *other : form->findChildren<QWidget *>())
        if (other != rules && other->parentWidget() == form && other->isVisibleTo(form))
            QVERIFY2(!rules->geometry().intersects(other->geometry()), qPrintable(other->objectName()));
    rules->click();
    QWidget *window = topLevel(QStringLiteral("RulesWindow"));
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("抽奖规则"));
    // No peizhi.ini was written, so the row shows the name a prize has by default.
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("label_name3"))->text(), QStringLiteral("华丽登场"));
}

void TestDrawWindows::rulesRefuseWhatCannotBeAndSayWhy_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("reason");
    const QString quantity = QStringLiteral("数量须为 0 到 99999 的整数，留空为不限。");
    const QString weight = QStringLiteral("权重须为 0 到 1000 的整数，留空为 1。");
    // The texts are typed key by key, and only the key that breaks the rule is dropped: "3" goes
    // in, "-" does not.
    QTest::newRow("a minus sign") << "lineEdit_count2" << "3-" << "3" << quantity;
    QTest::newRow("a sixth digit") << "lineEdit_count2" << "123456" << "12345" << quantity;
    QTest::newRow("a letter") << "lineEdit_weight0" << "2x" << "2" << weight;
    // 1, 10 and 100 are within the range; the last key would make 1001, so 100 stays. The next row
    // shows that the bound itself is allowed.
    QTest::newRow("past 1000") << "lineEdit_weight0" << "1001" << "100" << weight;
    QTest::newRow("1000 itself") << "lineEdit_weight0" << "1000" << "1000" << QString();
}

void TestDrawWindows::rulesRefuseWhatCannotBeAndSayWhy()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, reason);
    Widget w;
    QWidget *rules = openRules(w);
    QVERIFY(rules);
    auto *edit = rules->findChild<QLineEdit *>(field);
    // Keys, not setText(), because a line editor's validator is only asked about typed input.
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), kept);
    // An empty reason is contained in any hint, so for that row the check below decides: the hint
    // must lack the words both reasons share.
    QCOMPARE(rules->findChild<QLabel *>(QStringLiteral("label_hint"))->text().contains(reason), true);
    if (reason.isEmpty())
        QVERIFY(!rules->findChild<QLabel *>(QStringLiteral("label_hint"))->text().contains(QStringLiteral("须为")));
}

// The chance of each prize on the next spin follows what is typed, before
// anything is saved.
void TestDrawWindows::chancesFollowTheTyping()
{
    Widget w;
    QWidget *rules = openRules(w);
    QVERIFY(rules);
    // Eight prizes of equal weight: 100 / 8 = 12.5.
    QCOMPARE(rules->findChild<QLabel *>(QStringLiteral("label_chance0"))->text(), QStringLiteral("12.5 %"));
    const QStringList weights { "1", "2", "4", "0", "0", "0", "0", "0" };
    for (int k = 0; k < 8; ++k)
        QTest::keyClicks(rules->findChild<QLineEdit *>(QStringLiteral("lineEdit_weight%1").arg(k)), weights[k]);
    // The weights add up to 7, so the chances are 1/7, 2/7, 4/7 and 0.
    const QStringList chances { "14.3 %", "28.6 %", "57.1 %", "0.0 %" };
    for (int k = 0; k < 4; ++k)
        QCOMPARE(rules->findChild<QLabel *>(QStringLiteral("label_chance%1").arg(k))->text(), chances[k]);
    // A quantity of 0 takes prize 2 and its weight 4 out of the draw. 1 + 2 = 3 remain, and prize
    // 0 rises to 1/3.
    QTest::keyClicks(rules->findChild<QLineEdit *>(QStringLiteral("lineEdit_count2")), "0");
    QCOMPARE(rules->findChild<QLabel *>(QStringLiteral("label_chance0"))->text(), QStringLiteral("33.3 %"));
    QCOMPARE(rules->findChild<QLabel *>(QStringLiteral("label_left2"))->text(), QStringLiteral("0"));
    QCOMPARE(rules->findChild<QLabel *>(QStringLiteral("label_left1"))->text(), QStringLiteral("不限"));
    QVERIFY(!QFile::exists(QStringLiteral("peizhi.ini")));
}

void TestDrawWindows::savedRulesGoToTheirSection()
{
    Widget w;
    QWidget *rules = openRules(w);
    QVERIFY(rules);
    QTest::keyClicks(rules->findChild<QLineEdit *>(QStringLiteral("lineEdit_count0")), "1");
    QTest::keyClicks(rules->findChild<QLineEdit *>(QStringLiteral("lineEdit_weight5")), "7");
    rules->findChild<QPushButton *>(QStringLiteral("pushButton_save"))->click();
    QSettings file(QStringLiteral("peizhi.ini"), QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("draw/count0")).toString(), QStringLiteral("1"));
    QCOMPARE(file.value(QStringLiteral("draw/weight5")).toString(), QStringLiteral("7"));
    QVERIFY(!file.contains(QStringLiteral("text/val_t0"))); // the prizes are the settings window's to write
    // With no name in the file, loading still gives the default one.
    QCOMPARE(PrizeFile().load().prizes[0].name, QStringLiteral("华丽登场"));
}

// When every prize is gone, the start button does not spin, and says why.
void TestDrawWindows::nothingLeftRefusesTheSpin()
{
    DrawRules rules;
    rules.quantity.fill(0);
    QVERIFY(rules.saveTo(PrizeFile()));
    Widget w;
    auto *start = w.findChild<QPushButton *>(QStringLiteral("pushButton"));
    ModalSeen seen;
    // Armed first, because the box runs inside click(), which returns only once the box is
    // answered.
    m_modals->answerBox(&seen, QMessageBox::Ok);
    start->click();
    QVERIFY(seen.seen);
    QCOMPARE(seen.text, QStringLiteral("奖品已全部抽完"));
    QVERIFY(!WidgetTestAccess::spinTimer(w).isActive());
    QVERIFY(start->isEnabled());
    QVERIFY(!QFile::exists(QStringLiteral("jilu.csv")));
}

// With the record on, the wheel may spin again only once the stop's line is
// on the disk: the button stays off until then.
void TestDrawWindows::startWaitsForTheRecord()
{
    DrawRules rules;
    rules.record = true;
    QVERIFY(rules.saveTo(PrizeFile()));
    // A fixed seed makes the spin the same on every run. The generator is declared before the
    // window that is given its address, so it outlives it.
    QRandomGenerator random(12);
    Widget w(nullptr, &random);
    auto *start = w.findChild<QPushButton *>(QStringLiteral("pushButton"));
    start->click();
    while (WidgetTestAccess::spinTimer(w).isActive())
        WidgetTestAccess::spinTick(w);
    QVERIFY(!start->isEnabled()); // no event came in between: the line is not taken in yet
    QTRY_VERIFY(start->isEnabled());
    const DrawRecord::State record = DrawRecord(QStringLiteral("jilu.csv")).read();
    QCOMPARE(record.lastNumber, 1);
    // The remainder drops the full turns and leaves the sector the wheel stopped on; the recorded
    // prize must be that one.
    QCOMPARE(record.round.front().prize, WidgetTestAccess::spinSteps(w) % WheelMotion::sectorCount);
    QCOMPARE(record.round.front().name, QStringLiteral("华丽登场"));
}

void TestDrawWindows::recordWindowShowsTheRoundAndTakesBackTheLast()
{
    DrawRules rules;
    rules.quantity.fill(2);
    QVERIFY(rules.saveTo(PrizeFile()));
    QRandomGenerator random(21);
    Widget w(nullptr, &random);
    spin(w);
    spin(w);
    menuAction(w, QStringLiteral("抽奖记录…"))->trigger();
    QWidget *window = topLevel(QStringLiteral("RecordWindow"));
    QVERIFY(window);
    QAbstractItemModel *table = window->findChild<QTableView *>(QStringLiteral("tableView_draws"))->model();
    auto cell = [table](int row, int column) { return table->index(row, column).data().toString(); };
    QTRY_COMPARE(window->findChild<QLabel *>(QStringLiteral("label_chain"))->text(), QStringLiteral("记录完整"));
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(cell(0, 0), QStringLiteral("2")); // newest first

    auto *voidButton = window->findChild<QPushButton *>(QStringLiteral("pushButton_void"));
    ModalSeen asked;
    m_modals->answerBox(&asked, QMessageBox::Ok);
    voidButton->click(); // no reason typed
    QCOMPARE(asked.text, QStringLiteral("请先填写作废原因。"));
    QCOMPARE(table->rowCount(), 2);

    window->findChild<QLineEdit *>(QStringLiteral("lineEdit_reason"))->setText(QStringLiteral("误点"));
    ModalSeen confirmed;
    m_modals->answerBox(&confirmed, QMessageBox::Yes);
    voidButton->click();
    QVERIFY(confirmed.text.contains(QStringLiteral("作废第 2 次抽奖")));
    QTRY_COMPARE(table->rowCount(), 3);
    QCOMPARE(cell(0, 2), QStringLiteral("作废"));
    QVERIFY(cell(0, 5).contains(QStringLiteral("误点")));
    QCOMPARE(cell(1, 5), QStringLiteral("已作废"));
    const DrawRecord::State record = DrawRecord(QStringLiteral("jilu.csv")).read();
    QCOMPARE(record.firstBrokenLine, 0);
    QCOMPARE(record.lastDraw()->number, 1);
}

// 作废上一次 twice in a row: the second takes back the draw before the one
// the first took back, not that one again, and both show as taken back.
void TestDrawWindows::secondVoidTakesBackTheDrawBeforeTheFirst()
{
    DrawRules rules;
    rules.quantity.fill(3);
    QVERIFY(rules.saveTo(PrizeFile()));
    QRandomGenerator random(33);
    Widget w(nullptr, &random);
    for (int i = 0; i < 3; ++i)
        spin(w);
    const DrawRecord::State drawn = DrawRecord(QStringLiteral("jilu.csv")).read();
    QCOMPARE(drawn.round.size(), std::size_t(3));
    menuAction(w, QStringLiteral("抽奖记录…"))->trigger();
    QWidget *window = topLevel(QStringLiteral("RecordWindow"));
    QVERIFY(window);
    // The table by what it shows, whatever kind of view holds it.
    const QAbstractItemModel *table = window->findChild<QAbstractItemView *>()->model();
    const auto cell = [table](int row, int column) { return table->index(row, column).data().toString(); };
    QTRY_COMPARE(table->rowCount(), 3);

    auto *voidButton = window->findChild<QPushButton *>(QStringLiteral("pushButton_void"));
    for (const int number : { 3, 2 }) {
        QTRY_VERIFY(voidButton->isEnabled());
        window->findChild<QLineEdit *>(QStringLiteral("lineEdit_reason"))->setText(QStringLiteral("误点%1").arg(number));
        ModalSeen confirmed;
        m_modals->answerBox(&confirmed, QMessageBox::Yes);
        voidButton->click();
        QVERIFY2(confirmed.text.contains(QStringLiteral("作废第 %1 次抽奖").arg(number)), qPrintable(confirmed.text));
        QTRY_COMPARE(table->rowCount(), 3 + (4 - number));
    }
    // Newest first: the two voids, then the draws 3, 2 and 1.
    QCOMPARE(cell(0, 5), QStringLiteral("作废第 2 次：误点2"));
    QCOMPARE(cell(1, 5), QStringLiteral("作废第 3 次：误点3"));
    for (int row = 2; row < 5; ++row)
        QCOMPARE(cell(row, 0), QString::number(5 - row));
    QCOMPARE(cell(2, 5), QStringLiteral("已作废"));
    QCOMPARE(cell(3, 5), QStringLiteral("已作废"));
    QCOMPARE(cell(4, 5), QString());

    // The record, read as a restart reads it, says the same: only the first
    // draw stands, and the prizes of the other two are back.
    const DrawRecord::State record = DrawRecord(QStringLiteral("jilu.csv")).read();
    QCOMPARE(record.firstBrokenLine, 0);
    QCOMPARE(record.lastDraw()->number, 1);
    const int first = drawn.round.front().prize;
    const DrawOdds::Left left = PrizeDraw::leftFor(rules, record);
    for (int k = 0; k < PrizeTable::prizeCount; ++k)
        QCOMPARE(*left[k], k == first ? 2 : 3);
}

// Weights alone, the record box left off, saved where there is no prize
// file yet: the file is made with the weights, and every draw is recorded.
void TestDrawWindows::weightsAloneSavedInAnEmptyFolderAreKeptAndRecorded()
{
    QVERIFY(!QFile::exists(QStringLiteral("peizhi.ini")));
    QRandomGenerator random(8);
    auto w = std::make_unique<Widget>(nullptr, &random);
    QWidget *rules = openRules(*w);
    QVERIFY(rules);
    QVERIFY(!rules->findChild<QCheckBox *>(QStringLiteral("checkBox_record"))->isChecked());
    const QStringList weights { "1", "2", "4", "0", "0", "0", "0", "0" };
    for (int k = 0; k < PrizeTable::prizeCount; ++k)
        QTest::keyClicks(rules->findChild<QLineEdit *>(QStringLiteral("lineEdit_weight%1").arg(k)), weights[k]);
    rules->findChild<QPushButton *>(QStringLiteral("pushButton_save"))->click();
    QCOMPARE(rules->findChild<QLabel *>(QStringLiteral("label_hint"))->text(), QStringLiteral("规则已保存。"));
    rules->close();

    const DrawRules saved = DrawRules::loadFrom(PrizeFile());
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        QCOMPARE(saved.weight[k], std::optional<int>(weights[k].toInt()));
        QVERIFY(!saved.quantity[k]);
    }
    QVERIFY(!saved.record);

    for (int i = 0; i < 3; ++i)
        spin(*w);
    const DrawRecord::State record = DrawRecord(QStringLiteral("jilu.csv")).read();
    QCOMPARE(record.lastNumber, 3);
    QCOMPARE(record.firstBrokenLine, 0);
    for (const DrawRecord::Entry &e : record.round)
        QVERIFY2(e.prize < 3, qPrintable(QStringLiteral("prize %1 drawn at weight 0").arg(e.prize + 1)));

    // A restart keeps both.
    w.reset();
    Widget again(nullptr, &random);
    spin(again);
    QCOMPARE(DrawRecord(QStringLiteral("jilu.csv")).read().lastNumber, 4);
    QVERIFY(DrawRules::loadFrom(PrizeFile()) == saved);
}

// Shown, the window adds a row per line; hidden, it does nothing at all as
// the draw goes on, and catches up as it opens again, also with a file
// changed behind its back.
void TestDrawWindows::recordWindowFollowsTheDrawOnlyWhileShown()
{
    DrawRules rules;
    rules.record = true;
    QVERIFY(rules.saveTo(PrizeFile()));
    QRandomGenerator random(5);
    Widget w(nullptr, &random);
    spin(w);
    QAction *open = menuAction(w, QStringLiteral("抽奖记录…"));
    open->trigger();
    QWidget *window = topLevel(QStringLiteral("RecordWindow"));
    QVERIFY(window);
    auto *chain = window->findChild<QLabel *>(QStringLiteral("label_chain"));
    QAbstractItemModel *rows = window->findChild<QTableView *>(QStringLiteral("tableView_draws"))->model();
    QTRY_COMPARE(chain->text(), QStringLiteral("记录完整"));
    QCOMPARE(rows->rowCount(), 1);
    qRegisterMetaType<QList<QPersistentModelIndex>>();
    qRegisterMetaType<QAbstractItemModel::LayoutChangeHint>();
    QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
    QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
    QSignalSpy layout(rows, &QAbstractItemModel::layoutChanged);

    spin(w);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(rows->rowCount(), 2);

    window->close();
    inserted.clear();
    chain->setText(QString());
    spin(w);
    spin(w);
    QCOMPARE(inserted.count() + reset.count() + changed.count() + layout.count(), 0);
    QCOMPARE(rows->rowCount(), 2);
    QCOMPARE(chain->text(), QString());

    open->trigger();
    QCOMPARE(rows->rowCount(), 4); // at once, from what is kept
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(reset.count(), 0);
    QCOMPARE(rows->index(0, 0).data().toString(), QStringLiteral("4"));
    // The record read again as the window opened says changed(), and the
    // window fills its words anew: the read is done.
    chain->setText(QString());
    QTRY_COMPARE(chain->text(), QStringLiteral("记录完整"));
    QCOMPARE(reset.count(), 0); // the same file: the rows stay

    // The file as the window opens again is the one shown.
    window->close();
    QFile file(QStringLiteral("jilu.csv"));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const QByteArray name = QStringLiteral("华丽登场").toUtf8();
    const QByteArray edited = QStringLiteral("盛大开场").toUtf8();
    bytes.replace(bytes.indexOf(name), name.size(), edited);
    QVERIFY(file.seek(0) && file.write(bytes) == bytes.size());
    file.close();
    open->trigger();
    QTRY_COMPARE(chain->text(), QStringLiteral("第 2 行被修改或删除"));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(rows->rowCount(), 4);
    QVERIFY(rows->index(3, 3).data().toString().endsWith(QStringLiteral("盛大开场")));
}

// Quantities and weights switch the record on whatever the box says: the box
// shows it ticked and greyed meanwhile, and what the operator chose comes
// back, and is what is saved, once they are cleared.
void TestDrawWindows::recordBoxShowsWhenTheRecordIsOn()
{
    Widget w;
    QWidget *rules = openRules(w);
    QVERIFY(rules);
    auto *box = rules->findChild<QCheckBox *>(QStringLiteral("checkBox_record"));
    auto *count = rules->findChild<QLineEdit *>(QStringLiteral("lineEdit_count1"));
    QVERIFY(!box->isChecked() && box->isEnabled());
    QTest::keyClicks(count, "3");
    QVERIFY(box->isChecked() && !box->isEnabled());
    rules->findChild<QPushButton *>(QStringLiteral("pushButton_save"))->click();
    QVERIFY(box->isChecked() && !box->isEnabled());
    QSettings file(QStringLiteral("peizhi.ini"), QSettings::IniFormat);
    QVERIFY(!file.contains(QStringLiteral("draw/record"))); // the quantity records; the box was not chosen
    count->selectAll();
    QTest::keyClick(count, Qt::Key_Backspace);
    QVERIFY(!box->isChecked() && box->isEnabled());
    box->click();
    QVERIFY(box->isChecked() && box->isEnabled());
    QTest::keyClicks(rules->findChild<QLineEdit *>(QStringLiteral("lineEdit_weight2")), "5");
    QVERIFY(box->isChecked() && !box->isEnabled());
    rules->findChild<QPushButton *>(QStringLiteral("pushButton_save"))->click();
    QCOMPARE(DrawRules::loadFrom(PrizeFile()).record, true);
}

// Closing the wheel (its title bar, Alt+F4, a window manager's close) closes
// the rules and record windows, so that the program ends rather than going
// on unseen behind one of them; the settings window stays as it always has.
void TestDrawWindows::drawWindowsCloseWithTheWheel()
{
    Widget w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QWidget *rules = openRules(w);
    menuAction(w, QStringLiteral("抽奖记录…"))->trigger();
    QWidget *record = topLevel(QStringLiteral("RecordWindow"));
    QVERIFY(rules && rules->isVisible() && record && record->isVisible());
    Form *settings = WidgetTestAccess::settings(w);
    settings->show();
    QVERIFY(w.close());
    QVERIFY(!rules->isVisible());
    QVERIFY(!record->isVisible());
    QVERIFY(settings->isVisible());
}

// A second copy of the program in a folder whose record a running copy
// holds says so as it shows, names the other, and draws nothing; once the
// other has let go, the next press takes the folder over and spins.
void TestDrawWindows::secondCopyInTheFolderDrawsNothing()
{
    DrawRules rules;
    rules.quantity[0] = 1;
    QVERIFY(rules.saveTo(PrizeFile()));
    auto other = std::make_unique<RecordLock>(QStringLiteral("jilu.csv"));
    QVERIFY(other->take());
    QRandomGenerator random(5);
    Widget w(nullptr, &random);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QMessageBox *said = nullptr;
    QTRY_VERIFY((said = w.findChild<QMessageBox *>()) != nullptr);
    QCOMPARE(said->windowTitle(), QStringLiteral("抽奖记录正被使用"));
    QVERIFY2(said->text().contains(QStringLiteral("进程 %1").arg(QCoreApplication::applicationPid())),
             qPrintable(said->text()));
    said->accept();

    auto *start = w.findChild<QPushButton *>(QStringLiteral("pushButton"));
    ModalSeen refused;
    m_modals->answerBox(&refused, QMessageBox::Ok);
    start->click();
    QVERIFY(refused.text.contains(QStringLiteral("不能抽奖")));
    QVERIFY(!WidgetTestAccess::spinTimer(w).isActive());
    QVERIFY(!QFile::exists(QStringLiteral("jilu.csv")));

    other.reset();
    spin(w);
    QCOMPARE(DrawRecord(QStringLiteral("jilu.csv")).read().lastNumber, qint64(1));
}

// A draw the disk did not take: the stop says it counts, the record window
// lists it first as 未写入记录 with its prize and time, the next spin is
// refused, and once the disk takes it the row is the record's own line.
void TestDrawWindows::unwrittenDrawShowsInTheRecordWindow()
{
    if (!FileSizeLimit::available)
        QSKIP("no limit on file sizes on this system to make the disk run full");
    DrawRules rules;
    rules.quantity[0] = 2;
    for (int k = 1; k < PrizeTable::prizeCount; ++k)
        rules.weight[k] = 0;
    QVERIFY(rules.saveTo(PrizeFile()));
    QRandomGenerator random(3);
    Widget w(nullptr, &random);
    spin(w);
    menuAction(w, QStringLiteral("抽奖记录…"))->trigger();
    QWidget *window = topLevel(QStringLiteral("RecordWindow"));
    QAbstractItemModel *rows = window->findChild<QTableView *>(QStringLiteral("tableView_draws"))->model();
    auto *chain = window->findChild<QLabel *>(QStringLiteral("label_chain"));
    QTRY_COMPARE(rows->rowCount(), 1);
    const auto cell = [&](int row, int column) { return rows->index(row, column).data().toString(); };
    auto *start = w.findChild<QPushButton *>(QStringLiteral("pushButton"));
    {
        const FileSizeLimit limit(QFileInfo(QStringLiteral("jilu.csv")).size() + 10);
        ModalSeen told;
        m_modals->answerBox(&told, QMessageBox::Ok);
        spin(w);
        QTRY_VERIFY(told.seen);
        QVERIFY2(told.text.contains(QStringLiteral("这次抽奖已经计入")), qPrintable(told.text));
        QCOMPARE(rows->rowCount(), 2);
        QCOMPARE(cell(0, 0), QStringLiteral("—"));
        QCOMPARE(cell(0, 3), QStringLiteral("奖项1 华丽登场"));
        QVERIFY(!cell(0, 1).isEmpty());
        QCOMPARE(cell(0, 5), QStringLiteral("未写入记录"));
        QCOMPARE(cell(1, 0), QStringLiteral("1"));
        QVERIFY2(chain->text().contains(QStringLiteral("1 次抽奖未写入记录")), qPrintable(chain->text()));
        ModalSeen refused;
        m_modals->answerBox(&refused, QMessageBox::Ok);
        start->click();
        QVERIFY2(refused.text.contains(QStringLiteral("还没有写进抽奖记录")), qPrintable(refused.text));
        QVERIFY(!WidgetTestAccess::spinTimer(w).isActive());
    }
    QTRY_COMPARE_WITH_TIMEOUT(cell(0, 0), QStringLiteral("2"), 10000);
    QCOMPARE(rows->rowCount(), 2);
    QCOMPARE(cell(0, 5), QString());
    QVERIFY(!chain->text().contains(QStringLiteral("未写入记录")));
    QCOMPARE(DrawRecord(QStringLiteral("jilu.csv")).read().drawn(0), 2);
}

QTEST_MAIN(TestDrawWindows)
#include "tst_drawwindows.moc"
