// SPDX-License-Identifier: GPL-3.0-or-later
// The winner's card: its layout at every window size the wheel is drawn at,
// its proof against the record's own line, the keys while it shows, when it
// shows at all, and where the operator's windows open.
#include "draw/drawrecord.h"
#include "draw/drawrules.h"
#include "draw/prizedraw.h"
#include "draw/spindraw.h"
#include "filesizelimit.h"
#include "mainwindow/widget.h"
#include "modalhandler.h"
#include "participants/participantlist.h"
#include "participants/participantrules.h"
#include "prizes/prizefile.h"
#include "show/cardkeys.h"
#include "show/cardlayout.h"
#include "show/cardproof.h"
#include "show/cardshow.h"
#include "show/namemask.h"
#include "show/nameroll.h"
#include "show/rollschedule.h"
#include "show/operatorscreen.h"
#include "show/showchoice.h"
#include "show/winnercard.h"
#include "widgettestaccess.h"
#include "workingfolder.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(PresenterKeys::Command)
Q_DECLARE_METATYPE(CardKeys::Action)

namespace {

QAction *menuEntry(Widget &w, const QString &text)
{
    for (QAction *action : w.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

QWidget *topLevel(const QString &objectName)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == objectName)
            return w;
    return nullptr;
}

void press(Widget &w, int key)
{
    QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
    QTest::keyClick(to, Qt::Key(key));
}

WinnerCard *cardOf(Widget &w)
{
    return w.findChild<WinnerCard *>();
}

bool cardShown(Widget &w)
{
    WinnerCard *card = cardOf(w);
    return card && card->isVisible();
}

// What jilu.csv holds on its last line, field by field.
QStringList lastLine(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    return QString::fromUtf8(lines.last().trimmed()).split(QLatin1Char(','));
}

// Typed as a keyboard types it: Chinese characters as text without a key
// code of their own (as an input method hands them over).
void type(QWidget *to, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(to, c.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Press, to, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, to, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// A control of the card there and shown (the card makes them once needed).
bool visibleOn(QWidget *card, const char *name)
{
    QWidget *control = card->findChild<QWidget *>(QString::fromLatin1(name));
    return control && control->isVisible();
}

CardShow *showOf(Widget &w)
{
    return w.findChild<CardShow *>();
}

// The proof of a written draw with a chance, as long as the card's gets.
CardProof longProof()
{
    CardProof proof;
    proof.line = CardProof::Line::Written;
    proof.number = 123456;
    proof.time = QStringLiteral("2026-12-18 20:00:11 +08:00");
    proof.check = "0123456789abcdef";
    proof.chance = 1.0 / 3.0;
    return proof;
}

} // namespace

class TestCard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nameIsLargeAndNeverCut_data();
    void nameIsLargeAndNeverCut();
    void winnersNameNeverCut_data();
    void winnersNameNeverCut();
    void proofIsTheRecordsLine();
    void proofOfADrawNotWritten();
    void keysTable_data();
    void keysTable();
    void choiceKeptInItsSection();
    void cardAtTheStopAndItsKeys();
    void aVoidClosesItsCard();
    void aDrawTheDiskDidNotTakeSaysSo();
    void switchedOffShowsNone();
    void nothingSetShowsNoneAndWritesNothing();
    void cardWithoutRecord();
    void cardNamesTheListsWinner_data();
    void cardNamesTheListsWinner();
    void nameTypedOnTheCard();
    void anUnreadableListIsSaid();
    void escapeClosesTheOperatorsWindows();
    void operatorsWindowsOnTheOtherScreen();

private:
    std::unique_ptr<Widget> shownWheel(QRandomGenerator *random);
    void spinToTheStop(Widget &w);
    void rollToTheStop(Widget &w);

    std::unique_ptr<WorkingFolder> m_folder;
    std::unique_ptr<ModalHandler> m_modals;
};

void TestCard::init()
{
    m_folder = std::make_unique<WorkingFolder>();
    QVERIFY(m_folder->isValid());
    m_modals = std::make_unique<ModalHandler>();
}

void TestCard::cleanup()
{
    m_modals.reset();
    m_folder.reset();
}

std::unique_ptr<Widget> TestCard::shownWheel(QRandomGenerator *random)
{
    auto w = std::make_unique<Widget>(nullptr, random);
    w->show();
    QApplication::setActiveWindow(w.get());
    if (!QTest::qWaitForWindowActive(w.get()))
        return nullptr;
    return w;
}

// As the spin timer would, to the stop; then the line reaches the disk.
void TestCard::spinToTheStop(Widget &w)
{
    QVERIFY(WidgetTestAccess::spinTimer(w).isActive());
    while (WidgetTestAccess::spinTimer(w).isActive())
        WidgetTestAccess::spinTick(w);
    auto *start = w.findChild<QPushButton *>(QStringLiteral("pushButton"));
    QTRY_VERIFY(start->isEnabled());
}

// The names rolled to the winner, then the spin to its stop.
void TestCard::rollToTheStop(Widget &w)
{
    QTRY_VERIFY_WITH_TIMEOUT(WidgetTestAccess::spinTimer(w).isActive(), RollSchedule::totalMs + 10000);
    QVERIFY(!w.findChild<NameRoll *>()->isVisible());
    spinToTheStop(w);
}

// Every window size the renderer is tested at, with names of one to twenty
// Chinese characters and mixed text: the name at least 8 % of the window's
// height, every line within the card (at the device's pixel ratio too), and
// nothing of it lost; the parts one below the other, inside the window.
void TestCard::nameIsLargeAndNeverCut_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("aParagraph"); // longer than any prize's name: smaller, but never cut
    const QString han = QStringLiteral("特等奖全自动咖啡机一台与精美礼品套装任选");
    QVERIFY(han.size() == 20);
    const QList<QPair<QSize, qreal>> sizes = {
        { QSize(500, 500), 1.0 }, { QSize(500, 500), 1.5 }, { QSize(500, 500), 2.0 },
        { QSize(1920, 1080), 1.0 }, { QSize(3840, 2160), 1.0 }, { QSize(333, 617), 1.0 }, { QSize(120, 120), 1.0 },
    };
    QStringList names;
    for (int n : { 1, 2, 4, 7, 10, 13, 16, 20 })
        names << han.left(n);
    names << QStringLiteral("iPhone 16 Pro Max 256GB") << QStringLiteral("一等奖：Apple Watch Series 10 智能手表")
          << QStringLiteral("华为MateBook X Pro笔记本电脑") << QStringLiteral("Supercalifragilisticexpialidocious")
          << QStringLiteral("现金红包 ¥8888.88 元") << QStringLiteral("获得 特等奖：荣誉奖杯")
          << QStringLiteral("一等奖（限量版），价值一万元！");
    const QString paragraph = han.repeated(12);
    for (const auto &[size, ratio] : sizes) {
        for (const QString &name : names)
            QTest::addRow("%dx%d@%g %s", size.width(), size.height(), ratio, qPrintable(name))
                << size << ratio << name << false;
        // A thumbnail of a window holds no paragraph at any size one can read.
        if (size.height() >= 300)
            QTest::addRow("%dx%d@%g 240 characters", size.width(), size.height(), ratio)
                << size << ratio << paragraph << true;
    }
}

void TestCard::nameIsLargeAndNeverCut()
{
    QFETCH(QSize, window);
    QFETCH(qreal, ratio);
    QFETCH(QString, name);
    const CardLayout layout(window, WinnerCard::family(), name, longProof().pieces());
    const QRect inWindow(QPoint(), window);
    QVERIFY(inWindow.contains(layout.card()));
    QFETCH(bool, aParagraph);
    if (!aParagraph)
        QVERIFY(layout.nameFont().pixelSize() >= CardLayout::nameShare * window.height());

    // The name's lines are the name, without a character lost or added.
    QString joined = layout.nameLines().join(QString());
    QString wanted = name.simplified();
    wanted.remove(QLatin1Char(' '));
    joined.remove(QLatin1Char(' '));
    QCOMPARE(joined, wanted);
    // No line begins with closing punctuation, as Chinese type never does.
    for (const QString &line : layout.nameLines())
        QVERIFY2(!QStringLiteral("，。、：；！？）").contains(line.trimmed().left(1)) || line.trimmed().isEmpty(),
                 qPrintable(layout.nameLines().join(QLatin1Char('|'))));
    // Two lines break at the space where the second can hold the rest.
    if (layout.nameLines().size() == 2 && name.startsWith(QStringLiteral("获得 "))
        && QFontMetricsF(layout.nameFont()).horizontalAdvance(name.mid(3)) <= layout.name().width())
        QCOMPARE(layout.nameLines().first(), QStringLiteral("获得"));
    // Two lines at most, unless even the smallest type allowed needs more.
    if (layout.nameLines().size() > 2)
        QVERIFY2(layout.nameFont().pixelSize() <= int(std::ceil(CardLayout::nameShare * window.height())),
                 qPrintable(layout.nameLines().join(QLatin1Char('|'))));
    // A short name on one line wherever the window is as wide as high.
    if (window.width() >= window.height() && name.size() <= 4)
        QCOMPARE(layout.nameLines().size(), 1);

    // Measured as the window's device sets it: every line within the name's
    // place, the lines one below the other within its height.
    QImage device(window * ratio, QImage::Format_ARGB32_Premultiplied);
    device.setDevicePixelRatio(ratio);
    const QFontMetricsF metrics(layout.nameFont(), &device);
    for (const QString &line : layout.nameLines()) {
        QVERIFY2(metrics.horizontalAdvance(line) <= layout.name().width(), qPrintable(line));
        QVERIFY2(metrics.boundingRect(line).width() <= layout.name().width(), qPrintable(line));
    }
    QVERIFY(metrics.height() * layout.nameLines().size() <= layout.name().height());
    const QFontMetricsF proofMetrics(layout.proofFont(), &device);
    for (const QString &line : layout.proofLines())
        QVERIFY2(proofMetrics.horizontalAdvance(line) <= layout.proof().width(), qPrintable(line));
    QVERIFY(proofMetrics.height() * layout.proofLines().size() <= layout.proof().height());
    QCOMPARE(layout.proofLines().join(QString()).remove(CardLayout::separator()),
             longProof().pieces().join(QString()));

    // One below the other, within the card: 恭喜, the picture, the name, the
    // winner's room, the proof.
    const QList<QRect> parts = { layout.title(), layout.picture(), layout.name(), layout.winner(), layout.proof() };
    for (int k = 0; k < parts.size(); ++k) {
        if (parts[k].isEmpty())
            continue;
        QVERIFY2(layout.card().contains(parts[k]), qPrintable(QString::number(k)));
        for (int j = k + 1; j < parts.size(); ++j)
            QVERIFY2(!parts[k].intersects(parts[j]), qPrintable(QStringLiteral("%1 %2").arg(k).arg(j)));
    }
    // Room for the winner's name wherever there is room at all, and a
    // picture at the sizes a hall sees.
    if (window.height() >= 300 && !aParagraph) {
        QVERIFY(layout.winner().height() >= layout.proof().height() / std::max<int>(1, layout.proofLines().size()));
        QVERIFY(layout.picture().width() >= window.height() / 10);
    }
}

// The proof's number, time and check value are the record's line's own, to
// the character; the chance is the one the prize had as the spin started.
void TestCard::proofIsTheRecordsLine()
{
    DrawRules rules;
    rules.quantity = { 1, 2, 3, 4, std::nullopt, std::nullopt, std::nullopt, std::nullopt };
    rules.weight[4] = 5;
    QVERIFY(rules.saveTo(PrizeFile()));
    QRandomGenerator random(7);
    PrizeDraw draw(PrizeFile(), &random);
    for (int spin = 0; spin < 3; ++spin) {
        QString refusal;
        const std::optional<int> prize = draw.start(&refusal);
        QVERIFY2(prize, qPrintable(refusal));
        const double chance = draw.odds().chance(*prize);
        QSignalSpy written(&draw, &PrizeDraw::written);
        QVERIFY(draw.stop(*prize, QStringLiteral("奖品%1").arg(*prize)));
        QTRY_COMPARE(written.count(), 1);
        QVERIFY(written.first().at(0).toBool());

        const CardProof proof = CardProof::written(draw.record(), chance);
        const QStringList fields = lastLine(draw.recordPath());
        QCOMPARE(fields.size(), 9);
        QCOMPARE(QString::number(proof.number), fields.at(0));
        QCOMPARE(proof.time, fields.at(1));
        QCOMPARE(QString::fromLatin1(proof.check), fields.at(8));
        const QStringList pieces = proof.pieces();
        QCOMPARE(pieces.at(0), QStringLiteral("第 %1 次抽奖").arg(fields.at(0)));
        QCOMPARE(pieces.at(1), fields.at(1));
        QCOMPARE(pieces.at(2), QStringLiteral("中奖概率 %1").arg(CardProof::chanceText(chance)));
        QCOMPARE(pieces.at(3), QStringLiteral("校验值 %1").arg(fields.at(8)));
    }
    QCOMPARE(CardProof::chanceText(1.0 / 3.0), QStringLiteral("33.33%"));
    QCOMPARE(CardProof::chanceText(0.125), QStringLiteral("12.5%"));
    QCOMPARE(CardProof::chanceText(1.0), QStringLiteral("100%"));
    QCOMPARE(CardProof::chanceText(0.0), QStringLiteral("0%"));
}

void TestCard::proofOfADrawNotWritten()
{
    DrawRecord::Entry entry;
    entry.time = QStringLiteral("2026-12-18 20:00:11 +08:00");
    const QStringList pieces = CardProof::unwritten(entry, std::nullopt).pieces();
    QCOMPARE(pieces, QStringList({ QStringLiteral("未写入记录"), entry.time }));
    QVERIFY(!pieces.join(QString()).contains(QStringLiteral("校验")));
}

// Forward keys and Esc close a card that shows, and only a card that shows;
// the back key shows the last card again while the wheel stands.
void TestCard::keysTable_data()
{
    using C = PresenterKeys::Command;
    using A = CardKeys::Action;
    QTest::addColumn<PresenterKeys::Command>("command");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("last");
    QTest::addColumn<bool>("spinning");
    QTest::addColumn<CardKeys::Action>("action");
    QTest::newRow("forward, card up") << C::Spin << true << true << false << A::CloseCard;
    QTest::newRow("forward, no card") << C::Spin << false << true << false << A::AsEver;
    QTest::newRow("Esc, card up") << C::LeaveFullScreen << true << true << false << A::CloseCard;
    QTest::newRow("Esc, no card") << C::LeaveFullScreen << false << true << false << A::AsEver;
    QTest::newRow("back, a last card") << C::Back << false << true << false << A::ShowLastCard;
    QTest::newRow("back, none yet") << C::Back << false << false << false << A::Nothing;
    QTest::newRow("back, card up") << C::Back << true << true << false << A::Nothing;
    QTest::newRow("back, spinning") << C::Back << false << true << true << A::Nothing;
    QTest::newRow("F5, card up") << C::EnterFullScreen << true << true << false << A::AsEver;
    QTest::newRow("F11, card up") << C::ToggleFullScreen << true << true << false << A::AsEver;

    // And the keys behind the commands: PageUp is back, PageDown forward.
    QCOMPARE(PresenterKeys::keysFor(C::Back),
             QList<QKeySequence>({ QKeySequence(Qt::Key_PageUp), QKeySequence(Qt::Key_Left), QKeySequence(Qt::Key_Up) }));
    QVERIFY(PresenterKeys::keysFor(C::Spin).contains(QKeySequence(Qt::Key_PageDown)));
}

void TestCard::keysTable()
{
    QFETCH(PresenterKeys::Command, command);
    QFETCH(bool, shown);
    QFETCH(bool, last);
    QFETCH(bool, spinning);
    QFETCH(CardKeys::Action, action);
    CardKeys::State state;
    state.cardShown = shown;
    state.lastCard = last;
    state.spinning = spinning;
    QCOMPARE(CardKeys::actionFor(command, state), action);
}

void TestCard::choiceKeptInItsSection()
{
    const PrizeFile file;
    QVERIFY(ShowChoice().saveTo(file));
    QVERIFY(!QFile::exists(file.path())); // nothing chosen, nothing made

    ShowChoice choice;
    choice.card = false;
    choice.fullScreenAtStart = true;
    choice.screen = QStringLiteral("HDMI-1");
    QVERIFY(choice.saveTo(file));
    QCOMPARE(ShowChoice::loadFrom(file), choice);
    QSettings settings(file.path(), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("show/card")).toString(), QStringLiteral("false"));
    QCOMPARE(settings.value(QStringLiteral("show/fullScreenAtStart")).toString(), QStringLiteral("true"));

    QVERIFY(ShowChoice().saveTo(file));
    QSettings again(file.path(), QSettings::IniFormat);
    QVERIFY(again.childGroups().isEmpty() || !again.childGroups().contains(QStringLiteral("show")));
    QCOMPARE(ShowChoice::loadFrom(file), ShowChoice());

    QVERIFY(!ShowChoice().cardShown(false));
    QVERIFY(ShowChoice().cardShown(true));
    choice.card = true;
    QVERIFY(choice.cardShown(false));
}

// Quantities set: the card comes with the stop, showing the prize drawn and
// its line; the next forward key closes it without a spin, the one after
// spins; Esc closes it without leaving full screen; PageUp shows it again.
void TestCard::cardAtTheStopAndItsKeys()
{
    DrawRules rules;
    rules.quantity.fill(5);
    QVERIFY(rules.saveTo(PrizeFile()));
    QRandomGenerator random(11);
    std::unique_ptr<Widget> w = shownWheel(&random);
    QVERIFY(w);
    QVERIFY(menuEntry(*w, QStringLiteral("中奖展示"))->isChecked());

    press(*w, Qt::Key_PageDown);
    QVERIFY(!cardShown(*w));
    spinToTheStop(*w);
    QTRY_VERIFY(cardShown(*w));
    WinnerCard *card = cardOf(*w);
    const QStringList fields = lastLine(QStringLiteral("jilu.csv"));
    QCOMPARE(card->content().prize + 1, fields.at(3).toInt());
    QCOMPARE(card->content().name, fields.at(4));
    QCOMPARE(card->content().proof.pieces().at(0), QStringLiteral("第 %1 次抽奖").arg(fields.at(0)));
    QCOMPARE(card->content().proof.pieces().last(), QStringLiteral("校验值 %1").arg(fields.at(8)));
    QCOMPARE(card->content().proof.pieces().at(2), QStringLiteral("中奖概率 12.5%"));
    QVERIFY(card->celebrating());
    QCOMPARE(card->geometry(), CardLayout(w->size(), WinnerCard::family(), card->content().name,
                                          card->content().proof.pieces()).card());

    press(*w, Qt::Key_PageDown);
    QVERIFY(!cardShown(*w));
    QVERIFY(!WidgetTestAccess::spinTimer(*w).isActive());
    press(*w, Qt::Key_PageUp);
    QVERIFY(cardShown(*w));
    press(*w, Qt::Key_Space);
    QVERIFY(!cardShown(*w));
    QVERIFY(!WidgetTestAccess::spinTimer(*w).isActive());

    w->showFullScreen();
    QTRY_VERIFY(w->isFullScreen());
    press(*w, Qt::Key_PageUp);
    QVERIFY(cardShown(*w));
    press(*w, Qt::Key_Escape);
    QVERIFY(!cardShown(*w));
    QVERIFY(w->isFullScreen());
    press(*w, Qt::Key_Escape);
    QTRY_VERIFY(!w->isFullScreen());

    // A click on the card closes it too; the next forward key spins.
    press(*w, Qt::Key_PageUp);
    QVERIFY(cardShown(*w));
    QTest::mouseClick(cardOf(*w), Qt::LeftButton);
    QVERIFY(!cardShown(*w));
    // The second press of a double-click that closed it reaches the wheel
    // as a double-click, which is not to take it into full screen.
    QTest::mouseDClick(w.get(), Qt::LeftButton);
    QVERIFY(!w->isFullScreen());
    press(*w, Qt::Key_PageDown);
    QVERIFY(WidgetTestAccess::spinTimer(*w).isActive());
    press(*w, Qt::Key_PageUp); // not while the wheel turns
    QVERIFY(!cardShown(*w));
    spinToTheStop(*w);
    QTRY_VERIFY(cardShown(*w));
    QCOMPARE(cardOf(*w)->content().proof.number, 2);
}

void TestCard::aVoidClosesItsCard()
{
    DrawRules rules;
    rules.quantity.fill(2);
    QVERIFY(rules.saveTo(PrizeFile()));
    QRandomGenerator random(3);
    std::unique_ptr<Widget> w = shownWheel(&random);
    QVERIFY(w);
    press(*w, Qt::Key_PageDown);
    spinToTheStop(*w);
    QTRY_VERIFY(cardShown(*w));

    menuEntry(*w, QStringLiteral("抽奖记录…"))->trigger();
    QWidget *window = topLevel(QStringLiteral("RecordWindow"));
    QVERIFY(window);
    window->findChild<QLineEdit *>(QStringLiteral("lineEdit_reason"))->setText(QStringLiteral("误点"));
    ModalSeen confirmed;
    m_modals->answerBox(&confirmed, QMessageBox::Yes);
    window->findChild<QPushButton *>(QStringLiteral("pushButton_void"))->click();
    QTRY_VERIFY(!cardShown(*w));
    // Nor does the back key bring the draw taken back.
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    press(*w, Qt::Key_PageUp);
    QVERIFY(!cardShown(*w));
}

// The disk full at the stop: the draw counts, and its card says that its
// line is not in the record, with no number or check value to match.
void TestCard::aDrawTheDiskDidNotTakeSaysSo()
{
    if (!FileSizeLimit::available)
        QSKIP("no limit on file sizes on this system to make the disk run full");
    DrawRules rules;
    rules.quantity.fill(5);
    QVERIFY(rules.saveTo(PrizeFile()));
    QRandomGenerator random(23);
    std::unique_ptr<Widget> w = shownWheel(&random);
    QVERIFY(w);
    press(*w, Qt::Key_PageDown);
    spinToTheStop(*w);
    QTRY_VERIFY(cardShown(*w));
    press(*w, Qt::Key_PageDown);
    QVERIFY(!cardShown(*w));
    {
        const FileSizeLimit limit(QFileInfo(QStringLiteral("jilu.csv")).size() + 10);
        ModalSeen told;
        m_modals->answerBox(&told, QMessageBox::Ok);
        press(*w, Qt::Key_PageDown);
        spinToTheStop(*w);
        QTRY_VERIFY(told.seen);
        QTRY_VERIFY(cardShown(*w));
        const CardProof &proof = cardOf(*w)->content().proof;
        QCOMPARE(proof.line, CardProof::Line::Unwritten);
        QCOMPARE(proof.pieces().first(), QStringLiteral("未写入记录"));
        QVERIFY(!proof.time.isEmpty());
        QVERIFY(!proof.pieces().join(QString()).contains(QStringLiteral("校验值")));
    }
}

void TestCard::switchedOffShowsNone()
{
    DrawRules rules;
    rules.quantity.fill(5);
    QVERIFY(rules.saveTo(PrizeFile()));
    QRandomGenerator random(5);
    std::unique_ptr<Widget> w = shownWheel(&random);
    QVERIFY(w);
    QAction *entry = menuEntry(*w, QStringLiteral("中奖展示"));
    entry->trigger();
    QVERIFY(!entry->isChecked());
    QCOMPARE(ShowChoice::loadFrom(PrizeFile()).card, std::optional<bool>(false));
    press(*w, Qt::Key_PageDown);
    spinToTheStop(*w);
    QTest::qWait(50);
    QVERIFY(!cardShown(*w));
    press(*w, Qt::Key_PageUp);
    QVERIFY(!cardShown(*w));

    // Back on: the rules have it on anyway, so the key goes.
    entry->trigger();
    QVERIFY(entry->isChecked());
    QCOMPARE(ShowChoice::loadFrom(PrizeFile()).card, std::nullopt);
}

void TestCard::nothingSetShowsNoneAndWritesNothing()
{
    QRandomGenerator random(9);
    std::unique_ptr<Widget> w = shownWheel(&random);
    QVERIFY(w);
    QVERIFY(!menuEntry(*w, QStringLiteral("中奖展示"))->isChecked());
    QVERIFY(!menuEntry(*w, QStringLiteral("启动时全屏"))->isChecked());
    press(*w, Qt::Key_PageDown);
    spinToTheStop(*w);
    QTest::qWait(50);
    QVERIFY(!cardShown(*w));
    press(*w, Qt::Key_PageUp);
    QVERIFY(!cardShown(*w));
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// 中奖展示 ticked without any rule: the card shows the prize and its time,
// and no record is made for it.
void TestCard::cardWithoutRecord()
{
    QRandomGenerator random(13);
    std::unique_ptr<Widget> w = shownWheel(&random);
    QVERIFY(w);
    menuEntry(*w, QStringLiteral("中奖展示"))->trigger();
    QCOMPARE(ShowChoice::loadFrom(PrizeFile()).card, std::optional<bool>(true));
    press(*w, Qt::Key_PageDown);
    spinToTheStop(*w);
    QVERIFY(cardShown(*w));
    const CardProof &proof = cardOf(*w)->content().proof;
    QCOMPARE(proof.line, CardProof::Line::None);
    QCOMPARE(proof.pieces().size(), 1); // the time alone
    QVERIFY(!QFile::exists(QStringLiteral("jilu.csv")));
    // Nothing to name a winner in.
    QVERIFY(!visibleOn(cardOf(*w), "lineEdit_winner"));
}

// With a winner: the winner's name under 恭喜 as large as a prize's name
// and never cut, the detail beside it or below, masked where asked; then
// the picture, 获得 and the prize, the proof, one below the other.
void TestCard::winnersNameNeverCut_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("masked");
    // Names that crowd a small card: smaller type and picture, never cut.
    QTest::addColumn<bool>("crowded");
    const QList<QSize> sizes = { QSize(500, 500), QSize(1920, 1080), QSize(3840, 2160), QSize(333, 617) };
    for (const QSize &size : sizes) {
        const bool small = size.width() <= 500;
        const auto row = [&](const char *what, const QString &name, const QString &detail, bool masked, bool crowded) {
            QTest::addRow("%dx%d %s", size.width(), size.height(), what) << size << name << detail << masked << crowded;
        };
        row("two characters", QStringLiteral("张三"), QString(), false, false);
        row("with a staff number", QStringLiteral("张小三"), QStringLiteral("1001"), false, false);
        row("masked phone", QStringLiteral("欧阳小明"), QStringLiteral("销售部 13812345678"), true, false);
        row("long Latin name", QStringLiteral("Alexandria Ocasio-Cortez Montgomery"), QStringLiteral("市场部华东区销售二组"),
            false, small);
        row("long detail", QStringLiteral("李四"), QStringLiteral("华东区销售二组第三小队 副队长 兼 团建委员会委员"), false,
            small);
        row("typed paragraph", QStringLiteral("很长的名字").repeated(20), QString(), false, true);
    }
}

void TestCard::winnersNameNeverCut()
{
    QFETCH(QSize, window);
    QFETCH(QString, name);
    QFETCH(QString, detail);
    QFETCH(bool, masked);
    QFETCH(bool, crowded);
    WinnerCard::Content content;
    content.name = QStringLiteral("iPhone 16 Pro Max 256GB");
    content.proof = longProof();
    content.winner = Participant { name, detail };
    content.masked = masked;
    const Participant shown = *content.shownWinner();
    QCOMPARE(shown, masked ? NameMask::participant(*content.winner) : *content.winner);
    const CardLayout layout = WinnerCard::layoutFor(window, content);

    QString joined = layout.winnerLines().join(QString()).remove(QLatin1Char(' '));
    QCOMPARE(joined, QString(shown.name).remove(QLatin1Char(' ')));
    QCOMPARE(layout.detailLines().join(QString()).remove(QLatin1Char(' ')), QString(shown.detail).remove(QLatin1Char(' ')));
    if (!crowded)
        QVERIFY(layout.winnerFont().pixelSize() >= CardLayout::nameShare * window.height());
    QVERIFY(layout.nameLines().join(QString()).startsWith(QStringLiteral("获得")));

    // Every line within the winner's place, the detail beside the last
    // name's line only where both fit on it.
    const QFontMetricsF names(layout.winnerFont());
    const QFontMetricsF details(layout.detailFont());
    for (const QString &line : layout.winnerLines())
        QVERIFY2(names.horizontalAdvance(line) <= layout.winner().width(), qPrintable(line));
    if (layout.detailBeside())
        QVERIFY(names.horizontalAdvance(layout.winnerLines().last())
                    + details.horizontalAdvance(CardLayout::detailGap() + layout.detailLines().first())
                <= layout.winner().width());
    else
        for (const QString &line : layout.detailLines())
            QVERIFY2(details.horizontalAdvance(line) <= layout.winner().width(), qPrintable(line));
    const int below = layout.detailBeside() ? 0 : int(layout.detailLines().size());
    QVERIFY(names.height() * layout.winnerLines().size() + details.height() * below <= layout.winner().height());

    // 恭喜, the winner, the picture, 获得 the prize, the proof: in that order.
    const QList<QRect> parts = { layout.title(), layout.winner(), layout.picture(), layout.name(), layout.proof() };
    for (int k = 0; k < parts.size(); ++k) {
        if (parts[k].isEmpty())
            continue;
        QVERIFY2(layout.card().contains(parts[k]), qPrintable(QString::number(k)));
        for (int j = k + 1; j < parts.size(); ++j)
            if (!parts[j].isEmpty())
                QVERIFY2(parts[k].bottom() < parts[j].top(), qPrintable(QStringLiteral("%1 %2").arg(k).arg(j)));
    }
    if (!crowded)
        QVERIFY(layout.picture().width() >= window.height() / 10);
}

// A winner from the list on the card, masked where asked, after the names
// rolled to them: 未到场 offered by its button and by the blank key, either
// of which, pressed twice, closes the card and takes the draw back as 未到场, once; the next
// press draws the other person of the two. No name field.
void TestCard::cardNamesTheListsWinner_data()
{
    QTest::addColumn<bool>("masked");
    QTest::addColumn<bool>("byButton");
    QTest::addColumn<int>("key");
    QTest::newRow("the button") << false << true << 0;
    QTest::newRow("masked, B") << true << false << int(Qt::Key_B);
    QTest::newRow("the clicker's blank, period") << false << false << int(Qt::Key_Period);
}

void TestCard::cardNamesTheListsWinner()
{
    QFETCH(bool, masked);
    QFETCH(bool, byButton);
    QFETCH(int, key);
    DrawRules rules;
    rules.quantity.fill(5);
    QVERIFY(rules.saveTo(PrizeFile()));
    ParticipantRules participantRules;
    participantRules.mask = masked;
    QVERIFY(participantRules.saveTo(PrizeFile()));
    const Participant first { QStringLiteral("张小三"), QStringLiteral("13812345678") };
    const Participant second { QStringLiteral("李四"), QStringLiteral("1002") };
    QVERIFY(ParticipantList(QStringLiteral("电话"), { first, second })
                .save(ParticipantList::pathIn(QFileInfo(PrizeFile().path()).absolutePath())));
    QRandomGenerator random(29);
    std::unique_ptr<Widget> w = shownWheel(&random);
    QVERIFY(w);
    QVERIFY(menuEntry(*w, QStringLiteral("中奖展示"))->isChecked()); // a list records every draw
    QSignalSpy named(showOf(*w), &CardShow::winnerNamed);

    press(*w, Qt::Key_PageDown);
    NameRoll *roll = w->findChild<NameRoll *>();
    QVERIFY(roll->isVisible());
    QVERIFY(!WidgetTestAccess::spinTimer(*w).isActive()); // the names first
    press(*w, Qt::Key_B); // while the names roll: nothing
    press(*w, Qt::Key_PageUp);
    QVERIFY(!cardShown(*w));
    rollToTheStop(*w);
    QTRY_VERIFY(cardShown(*w));
    WinnerCard *card = cardOf(*w);
    QVERIFY(card->content().winner == first || card->content().winner == second);
    const Participant winner = *card->content().winner;
    QCOMPARE(roll->shown().back(), NameMask::shown(winner, masked));
    QCOMPARE(*card->content().shownWinner(), NameMask::shown(winner, masked));
    if (masked)
        QVERIFY(card->content().shownWinner()->name.contains(QLatin1Char('*')));
    // The record names the winner whole.
    QStringList fields = lastLine(QStringLiteral("jilu.csv"));
    QCOMPARE(fields.at(8), winner.name);
    QCOMPARE(fields.at(9), winner.detail);

    const CardLayout layout = WinnerCard::layoutFor(w->size(), card->content());
    QCOMPARE(card->geometry(), layout.card());
    QVERIFY(!visibleOn(card, "lineEdit_winner"));
    auto *button = card->findChild<QPushButton *>(QStringLiteral("pushButton_absent"));
    QVERIFY(button->isVisible());
    QVERIFY(button->text().contains(QStringLiteral("未到场")) && button->text().contains(WinnerCard::absentKeyText()));
    // Inside the card's frame, clear of 恭喜 and of the winner's name.
    const QRect onCard = button->geometry().translated(layout.card().topLeft());
    QVERIFY(layout.card().contains(onCard));
    QVERIFY(!onCard.intersects(layout.winner()));
    QVERIFY(onCard.left() > layout.title().center().x() + QFontMetrics(layout.titleFont()).horizontalAdvance(QStringLiteral("恭喜")) / 2);

    // The card as drawn names the winner as shown, not as listed.
    const auto drawnCard = [&](const WinnerCard::Content &content) {
        const CardLayout l = WinnerCard::layoutFor(w->size(), content);
        QImage image(l.card().size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.translate(-l.card().topLeft());
        WinnerCard::paintCard(painter, l, content, QImage());
        return image;
    };
    WinnerCard::Content unmasked = card->content();
    unmasked.masked = false;
    QCOMPARE(drawnCard(card->content()) == drawnCard(unmasked), !masked);

    const auto pressAbsent = [&] {
        if (byButton)
            QTest::mouseClick(button, Qt::LeftButton);
        else
            press(*w, key);
    };
    // The first press only asks again, on the button; left alone, the
    // question goes, and the next first press asks again.
    pressAbsent();
    QVERIFY(cardShown(*w));
    QVERIFY(card->absentAsking());
    QVERIFY(button->text().contains(QStringLiteral("确认未到场")));
    QVERIFY(layout.card().contains(button->geometry().translated(layout.card().topLeft())));
    QTRY_VERIFY_WITH_TIMEOUT(!card->absentAsking(), WinnerCard::absentConfirmMs + 3000);
    QVERIFY(!button->text().contains(QStringLiteral("确认")));
    QCOMPARE(lastLine(QStringLiteral("jilu.csv")).at(2), QStringLiteral("抽奖"));
    pressAbsent();
    QVERIFY(cardShown(*w));
    pressAbsent();
    QVERIFY(!cardShown(*w));
    // Taken back as 未到场, in the record as every void.
    QTRY_VERIFY((fields = lastLine(QStringLiteral("jilu.csv"))).at(2) == QStringLiteral("作废"));
    QCOMPARE(fields.at(6), QStringLiteral("1"));
    QCOMPARE(fields.at(7), QStringLiteral("未到场"));
    QTRY_VERIFY(!WidgetTestAccess::spinDraw(*w).draw().writing());
    press(*w, Qt::Key_B);
    press(*w, Qt::Key_PageUp); // the draw taken back has no card to show again
    QVERIFY(!cardShown(*w));
    QCOMPARE(named.count(), 0);

    // The next press draws the other one.
    press(*w, Qt::Key_PageDown);
    rollToTheStop(*w);
    QTRY_VERIFY(cardShown(*w));
    QCOMPARE(*cardOf(*w)->content().winner, winner == first ? second : first);
}

// Without a list, a draw in the record gets a field for the winner's name;
// the clicker's keys go on as ever until it is clicked. What is typed
// (spaces included, Enter closing) is said once as the card closes, and
// the card shown again names the winner. A card without a record has none.
void TestCard::nameTypedOnTheCard()
{
    DrawRules rules;
    rules.quantity.fill(5);
    QVERIFY(rules.saveTo(PrizeFile()));
    QRandomGenerator random(31);
    std::unique_ptr<Widget> w = shownWheel(&random);
    QVERIFY(w);
    QSignalSpy named(showOf(*w), &CardShow::winnerNamed);
    press(*w, Qt::Key_PageDown);
    spinToTheStop(*w);
    QTRY_VERIFY(cardShown(*w));
    auto *field = cardOf(*w)->findChild<QLineEdit *>(QStringLiteral("lineEdit_winner"));
    QVERIFY(field->isVisible());
    QVERIFY(!visibleOn(cardOf(*w), "pushButton_absent"));
    // No winner from a list: the blank key leaves the card as it is.
    press(*w, Qt::Key_B);
    press(*w, Qt::Key_Period);
    QVERIFY(cardShown(*w));
    const CardLayout layout = WinnerCard::layoutFor(w->size(), cardOf(*w)->content());
    QVERIFY(layout.winner().contains(field->geometry().translated(layout.card().topLeft())));
    // Empty, the field is the box the card draws (which the tests' own
    // drawing of the card has too): the card shows exactly that.
    QTRY_VERIFY_WITH_TIMEOUT(!cardOf(*w)->celebrating(), WinnerCard::celebrationMs + 5000);
    QImage expected(layout.card().size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&expected);
        painter.translate(-layout.card().topLeft());
        WinnerCard::paintCard(painter, layout, cardOf(*w)->content(), QImage());
    }
    // Compared where the field sits (the prize's name above it may take
    // its antialiasing from a frame drawn at another moment).
    QVERIFY(!WinnerCard::nameFieldRect(layout).isEmpty());
    const QRect around = WinnerCard::nameFieldRect(layout).translated(-layout.card().topLeft()).adjusted(-3, -3, 3, 3);
    QCOMPARE(cardOf(*w)->grab().toImage().convertToFormat(expected.format()).copy(around), expected.copy(around));
    // Not clicked: Space closes the card as ever, and nobody is named.
    QVERIFY(!field->hasFocus());
    press(*w, Qt::Key_Space);
    QVERIFY(!cardShown(*w));
    QCOMPARE(named.count(), 0);

    press(*w, Qt::Key_PageDown);
    spinToTheStop(*w);
    QTRY_VERIFY(cardShown(*w));
    QVERIFY(field->isVisible());
    QCOMPARE(field->text(), QString()); // a new draw, a new field
    QTest::mouseClick(field, Qt::LeftButton);
    QTRY_VERIFY(field->hasFocus());
    type(field, QStringLiteral("  王 五b. "));
    QVERIFY(cardShown(*w)); // the space, B and "." were typed, not the clicker's
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(!cardShown(*w));
    QCOMPARE(named.count(), 1);
    QCOMPARE(named.first().at(0).toString(), QStringLiteral("王 五b."));
    // In the record: a 登记 line naming draw 2.
    QStringList fields;
    QTRY_VERIFY((fields = lastLine(QStringLiteral("jilu.csv"))).at(2) == QStringLiteral("登记"));
    QCOMPARE(fields.at(6), QStringLiteral("2"));
    QCOMPARE(fields.at(8), QStringLiteral("王 五b."));
    QTRY_VERIFY(!WidgetTestAccess::spinDraw(*w).draw().writing());

    press(*w, Qt::Key_PageUp);
    QVERIFY(cardShown(*w));
    QCOMPARE(cardOf(*w)->content().winner, std::optional<Participant>(Participant { QStringLiteral("王 五b."), QString() }));
    QVERIFY(!field->isVisible());
    QVERIFY(!visibleOn(cardOf(*w), "pushButton_absent"));
    press(*w, Qt::Key_Escape);
    QVERIFY(!cardShown(*w));
    QCOMPARE(named.count(), 1);

    // Typed, then closed by a click on the card: named all the same.
    press(*w, Qt::Key_PageDown);
    spinToTheStop(*w);
    QTRY_VERIFY(cardShown(*w));
    QTest::mouseClick(field, Qt::LeftButton);
    type(field, QStringLiteral("赵六"));
    QTest::mouseClick(cardOf(*w), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(!cardShown(*w));
    QCOMPARE(named.count(), 2);
    QCOMPARE(named.last().at(0).toString(), QStringLiteral("赵六"));
}

// mingdan.csv cut short inside a quoted field: said over the wheel as it
// shows, and the wheel draws without a list (a card with a name field).
void TestCard::anUnreadableListIsSaid()
{
    DrawRules rules;
    rules.quantity.fill(5);
    QVERIFY(rules.saveTo(PrizeFile()));
    const QString path = ParticipantList::pathIn(QFileInfo(PrizeFile().path()).absolutePath());
    QFile list(path);
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("\xEF\xBB\xBF\xE5\xA7\x93\xE5\x90\x8D\r\n\"\xE5\xBC\xA0\xE4\xB8\x89\r\n");
    list.close();
    ModalSeen told;
    m_modals->answerBox(&told, QMessageBox::Ok);
    QRandomGenerator random(37);
    std::unique_ptr<Widget> w = shownWheel(&random);
    QVERIFY(w);
    QTRY_VERIFY(told.seen);
    QCOMPARE(told.title, QStringLiteral("参与名单"));
    QVERIFY2(told.text.contains(QFileInfo(path).fileName()), qPrintable(told.text));
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    press(*w, Qt::Key_PageDown);
    QVERIFY(!w->findChild<NameRoll *>()->isVisible());
    spinToTheStop(*w);
    QTRY_VERIFY(cardShown(*w));
    QVERIFY(!cardOf(*w)->content().winner);
    QVERIFY(visibleOn(cardOf(*w), "lineEdit_winner"));
    QVERIFY(QFile::exists(path)); // left as it was
}

void TestCard::escapeClosesTheOperatorsWindows()
{
    QRandomGenerator random(17);
    std::unique_ptr<Widget> w = shownWheel(&random);
    QVERIFY(w);
    for (const char *entry : { "抽奖规则…", "抽奖记录…" }) {
        menuEntry(*w, QString::fromUtf8(entry))->trigger();
        QWidget *window = QApplication::activeWindow();
        QTRY_VERIFY((window = QApplication::activeWindow()) != w.get() && window);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Escape);
        QVERIFY2(!window->isVisible(), entry);
        QTRY_COMPARE(QApplication::activeWindow(), w.get());
    }
}

// With the wheel full screen on one of two screens, the operator's windows
// open on the other; with one screen, where they always did.
void TestCard::operatorsWindowsOnTheOtherScreen()
{
    QRandomGenerator random(19);
    std::unique_ptr<Widget> w = shownWheel(&random);
    QVERIFY(w);
    QCOMPARE(OperatorScreen::screenFor(*w), nullptr); // not full screen
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.size() < 2) {
        w->showFullScreen();
        QTRY_VERIFY(w->isFullScreen());
        QCOMPARE(OperatorScreen::screenFor(*w), nullptr);
        QSKIP("one screen here: run with two (Qt 6's offscreen platform, tests/support/twoscreens.json)");
    }
    w->windowHandle()->setScreen(screens.last());
    w->move(screens.last()->geometry().topLeft());
    w->showFullScreen();
    QTRY_VERIFY(w->isFullScreen());
    QTRY_COMPARE(w->screen(), screens.last());
    QCOMPARE(OperatorScreen::screenFor(*w), QGuiApplication::primaryScreen());
    menuEntry(*w, QStringLiteral("抽奖记录…"))->trigger();
    QWidget *record = topLevel(QStringLiteral("RecordWindow"));
    QVERIFY(record);
    QTRY_VERIFY(QGuiApplication::primaryScreen()->geometry().contains(record->frameGeometry().center()));
    record->close();
    // 设置 too, the button being on the full-screen wheel.
    QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("pushButton_2")), Qt::LeftButton);
    QWidget *settings = topLevel(QStringLiteral("Form"));
    QVERIFY(settings && settings->isVisible());
    QTRY_VERIFY(QGuiApplication::primaryScreen()->geometry().contains(settings->frameGeometry().center()));
}

QTEST_MAIN(TestCard)
#include "tst_card.moc"
