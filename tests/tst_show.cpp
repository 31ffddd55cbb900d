// SPDX-License-Identifier: GPL-3.0-or-later
// The wheel on a draw night: the keys a presenter clicker sends, full
// screen on each screen and back, the cursor off the show, and the screen
// kept awake, asked of a real session bus.
#include "mainwindow/cursorhider.h"
#include "mainwindow/render/labelfont.h"
#include "mainwindow/widget.h"
#include "platform/screenawake.h"
#include "prizes/form.h"
#include "referencerenderer.h"
#include "widgettestaccess.h"
#include "workingfolder.h"

#if defined(WHEEL_SCREENSAVER_SERVICE)
#include "sessionbus.h"
#endif

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QRect startButton(4, 4, 81, 26);
const QRect settingsButton(4, 31, 53, 26);
// Where the operator's window stood before the show: not the start's place
// or size, so that coming back to it is seen.
const QRect ownPlace(120, 90, 640, 480);

QPushButton *button(Widget &w, const char *name)
{
    return w.findChild<QPushButton *>(QLatin1String(name));
}

QAction *menuEntry(Widget &w, const QString &text)
{
    for (QAction *action : w.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

QList<QAction *> screenEntries(Widget &w)
{
    QList<QAction *> entries;
    for (QAction *action : w.actions())
        if (action->text().startsWith(QStringLiteral("在屏幕 ")))
            entries.append(action);
    return entries;
}

// A key as the active window's focus takes it, shortcuts first.
void press(Widget &w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : &w;
    QTest::keyClick(to, Qt::Key(key), modifiers);
}

bool spinning(Widget &w)
{
    return WidgetTestAccess::spinTimer(w).isActive();
}

// The window's own frame (without the buttons), once its pictures are in
// and its frame cache is built for its size.
QImage ownFrame(Widget &w)
{
    WidgetTestAccess::grabWithPictures(w);
    QImage frame(w.size(), QImage::Format_RGB32);
    frame.fill(Qt::magenta);
    w.render(&frame, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return frame;
}

QImage referenceFrame(Widget &w)
{
    const PrizeTable &table = WidgetTestAccess::settings(w)->prizeTable();
    QImage frame(w.size(), QImage::Format_RGB32);
    frame.fill(Qt::magenta);
    QPainter painter(&frame);
    ReferenceRenderer().paint(painter, w.size(), WidgetTestAccess::counters(w), table, LabelFont::forTable(table));
    return frame;
}

} // namespace

class TestShow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keysOfAClicker_data();
    void keysOfAClicker();
    void keysDuringASpinChangeNothing();
    void typingInTheSettingsWindowNeverReachesTheWheel();
    void fullScreenAndBack_data();
    void fullScreenAndBack();
    void fullScreenFramesAreTheReference();
    void cursorHidesOnlyOverAFullScreenShow();
    void menuHasAnEntryPerScreen();
    void desktopIsAskedWhileTheWindowShows();
    void desktopThatComesLaterIsAsked();

private:
    // A wheel window shown and active at its own place.
    std::unique_ptr<Widget> shownWheel();

    std::unique_ptr<WorkingFolder> m_folder;
#if defined(WHEEL_SCREENSAVER_SERVICE)
    std::unique_ptr<SessionBus> m_bus;
#endif
};

void TestShow::initTestCase()
{
#if defined(WHEEL_SCREENSAVER_SERVICE)
    // Before any window: a process reaches its session bus once.
    m_bus = std::make_unique<SessionBus>(QStringLiteral(WHEEL_SCREENSAVER_SERVICE));
#endif
}

void TestShow::init()
{
    m_folder = std::make_unique<WorkingFolder>();
    QVERIFY(m_folder->isValid());
}

void TestShow::cleanup()
{
    m_folder.reset();
}

std::unique_ptr<Widget> TestShow::shownWheel()
{
    auto w = std::make_unique<Widget>();
    w->show();
    w->setGeometry(ownPlace);
    QApplication::setActiveWindow(w.get());
    if (!QTest::qWaitForWindowActive(w.get()))
        return nullptr;
    return w;
}

// Forward on a clicker is PageDown (Right, Down on some); Space and Enter
// on a keyboard. Back, blank and the keys with other modifiers do nothing.
void TestShow::keysOfAClicker_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("onSettingsButton");
    QTest::addColumn<bool>("spins");
    QTest::addColumn<bool>("fullScreen");
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::newRow("PageDown") << int(Qt::Key_PageDown) << none << false << true << false;
    QTest::newRow("Right") << int(Qt::Key_Right) << none << false << true << false;
    QTest::newRow("Down") << int(Qt::Key_Down) << none << false << true << false;
    QTest::newRow("Space") << int(Qt::Key_Space) << none << false << true << false;
    QTest::newRow("Return") << int(Qt::Key_Return) << none << false << true << false;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << false << true
                                  << false;
    QTest::newRow("Space on 设置") << int(Qt::Key_Space) << none << true << true << false;
    QTest::newRow("Return on 设置") << int(Qt::Key_Return) << none << true << true << false;
    QTest::newRow("PageDown on 设置") << int(Qt::Key_PageDown) << none << true << true << false;
    QTest::newRow("F5") << int(Qt::Key_F5) << none << false << false << true;
    QTest::newRow("Shift+F5") << int(Qt::Key_F5) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false << false << true;
    QTest::newRow("F11") << int(Qt::Key_F11) << none << false << false << true;
    QTest::newRow("PageUp") << int(Qt::Key_PageUp) << none << false << false << false;
    QTest::newRow("Left") << int(Qt::Key_Left) << none << false << false << false;
    QTest::newRow("Up") << int(Qt::Key_Up) << none << false << false << false;
    QTest::newRow("period") << int(Qt::Key_Period) << none << false << false << false;
    QTest::newRow("B") << int(Qt::Key_B) << none << false << false << false;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << none << false << false << false;
    QTest::newRow("Ctrl+PageDown") << int(Qt::Key_PageDown) << Qt::KeyboardModifiers(Qt::ControlModifier) << false
                                   << false << false;
    QTest::newRow("Alt+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::AltModifier) << false << false
                                << false;
}

void TestShow::keysOfAClicker()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, onSettingsButton);
    QFETCH(bool, spins);
    QFETCH(bool, fullScreen);
    std::unique_ptr<Widget> w = shownWheel();
    QVERIFY(w);
    QPushButton *focused = button(*w, onSettingsButton ? "pushButton_2" : "pushButton");
    focused->setFocus();
    QCOMPARE(QApplication::focusWidget(), focused);

    press(*w, key, modifiers);
    QCOMPARE(spinning(*w), spins);
    QCOMPARE(!button(*w, "pushButton")->isEnabled(), spins);
    QCOMPARE(w->isFullScreen(), fullScreen);
    // A key never opens the settings, whichever button has the focus.
    QVERIFY(!WidgetTestAccess::settings(*w)->isVisible());
    if (spins)
        QCOMPARE(WidgetTestAccess::counters(*w).wheelStep, 0); // the spin's first step is the timer's
}

// While a spin runs the start button is off: a key is then what a click on
// it would be, nothing. The wheel is held still (its timer stopped) so that
// what a key would start shows as the timer running again.
void TestShow::keysDuringASpinChangeNothing()
{
    std::unique_ptr<Widget> w = shownWheel();
    QVERIFY(w);
    press(*w, Qt::Key_PageDown);
    QVERIFY(spinning(*w));
    WidgetTestAccess::spinTimer(*w).stop();
    const int steps = WidgetTestAccess::spinSteps(*w);
    // The start button went off, and the focus went on to 设置.
    QCOMPARE(QApplication::focusWidget(), button(*w, "pushButton_2"));
    for (int key : { Qt::Key_PageDown, Qt::Key_Right, Qt::Key_Down, Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter }) {
        press(*w, key);
        QVERIFY2(!spinning(*w), qPrintable(QKeySequence(key).toString()));
    }
    QCOMPARE(WidgetTestAccess::spinSteps(*w), steps);
    QCOMPARE(WidgetTestAccess::counters(*w).wheelStep, 0);
    QVERIFY(!WidgetTestAccess::settings(*w)->isVisible());

    // To the stop, as the timer would go; then a key spins again.
    for (int k = 0; k < steps; ++k)
        WidgetTestAccess::spinTick(*w);
    QVERIFY(button(*w, "pushButton")->isEnabled());
    press(*w, Qt::Key_Space);
    QVERIFY(spinning(*w));
}

// The settings window is a window of its own: names with spaces, Enter and
// a clicker's keys typed there stay there.
void TestShow::typingInTheSettingsWindowNeverReachesTheWheel()
{
    std::unique_ptr<Widget> w = shownWheel();
    QVERIFY(w);
    QTest::mouseClick(button(*w, "pushButton_2"), Qt::LeftButton);
    Form *settings = WidgetTestAccess::settings(*w);
    QVERIFY(settings->isVisible());
    QApplication::setActiveWindow(settings);
    QVERIFY(QTest::qWaitForWindowActive(settings));
    auto *name = settings->findChild<QLineEdit *>(QStringLiteral("lineEdit01"));
    QVERIFY(name);
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("a b c"));
    for (int key : { Qt::Key_Return, Qt::Key_Enter, Qt::Key_PageDown, Qt::Key_Space, Qt::Key_F11, Qt::Key_F5 })
        QTest::keyClick(name, Qt::Key(key));
    QCOMPARE(name->text(), QStringLiteral("a b c "));
    QVERIFY(!spinning(*w));
    QVERIFY(button(*w, "pushButton")->isEnabled());
    QVERIFY(!w->isFullScreen());
    QCOMPARE(w->geometry(), ownPlace);
}

void TestShow::fullScreenAndBack_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("F11, F11") << "F11" << "F11";
    QTest::newRow("F11, Esc") << "F11" << "Esc";
    QTest::newRow("F5, Esc") << "F5" << "Esc";
    QTest::newRow("Shift+F5, Esc") << "Shift+F5" << "Esc";
    QTest::newRow("double-click, double-click") << "double-click" << "double-click";
    QTest::newRow("double-click, Esc") << "double-click" << "Esc";
    QTest::newRow("menu, menu") << "menu" << "menu";
    QTest::newRow("F5, F5 stays, F11") << "F5 F5" << "F11";
}

void TestShow::fullScreenAndBack()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    std::unique_ptr<Widget> w = shownWheel();
    QVERIFY(w);
    QAction *fullScreenEntry = menuEntry(*w, QStringLiteral("全屏"));
    QVERIFY(fullScreenEntry);
    QVERIFY(fullScreenEntry->isCheckable());
    QCOMPARE(fullScreenEntry->shortcut(), QKeySequence(Qt::Key_F11));
    const std::map<QString, std::function<void()>> ways = {
        { "F11", [&] { press(*w, Qt::Key_F11); } },
        { "F5", [&] { press(*w, Qt::Key_F5); } },
        { "Shift+F5", [&] { press(*w, Qt::Key_F5, Qt::ShiftModifier); } },
        { "Esc", [&] { press(*w, Qt::Key_Escape); } },
        { "double-click", [&] { QTest::mouseDClick(w.get(), Qt::LeftButton, {}, QPoint(320, 300)); } },
        { "menu", [&] { fullScreenEntry->trigger(); } },
    };
    QScreen *screen = w->screen();

    for (const QString &way : in.split(QLatin1Char(' ')))
        ways.at(way)();
    QTRY_VERIFY(w->isFullScreen());
    QTRY_COMPARE(w->geometry(), screen->geometry());
    QVERIFY(fullScreenEntry->isChecked());
    QCOMPARE(button(*w, "pushButton")->geometry(), startButton);
    QCOMPARE(button(*w, "pushButton_2")->geometry(), settingsButton);

    ways.at(out)();
    QTRY_VERIFY(!w->isFullScreen());
    QTRY_COMPARE(w->geometry(), ownPlace);
    QVERIFY(!fullScreenEntry->isChecked());
    QVERIFY(w->isVisible());
}

// Full screen is one more size: its frames are the reference's.
void TestShow::fullScreenFramesAreTheReference()
{
    std::unique_ptr<Widget> w = shownWheel();
    QVERIFY(w);
    WidgetTestAccess::ringTimer(*w).stop();
    press(*w, Qt::Key_F11);
    QTRY_COMPARE(w->size(), w->screen()->geometry().size());
    const QImage frame = ownFrame(*w);
    QCOMPARE(frame, referenceFrame(*w));
    press(*w, Qt::Key_Escape);
    QTRY_COMPARE(w->size(), ownPlace.size());
    QCOMPARE(ownFrame(*w), referenceFrame(*w));
}

void TestShow::cursorHidesOnlyOverAFullScreenShow()
{
    std::unique_ptr<Widget> w = shownWheel();
    QVERIFY(w);
    QWindow *window = w->windowHandle();
    const int hidden = CursorHider::hideAfterMs;
    // Not full screen: the cursor stays, however long the mouse rests.
    QTest::qWait(hidden + 300);
    QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);

    press(*w, Qt::Key_F11);
    QTRY_VERIFY(w->isFullScreen());
    QTest::mouseMove(window, QPoint(300, 300));
    QTest::qWait(hidden / 2);
    QCOMPARE(w->cursor().shape(), Qt::ArrowCursor); // not yet
    QTRY_COMPARE_WITH_TIMEOUT(w->cursor().shape(), Qt::BlankCursor, hidden * 2);
    // Hidden over the buttons too: they have no cursor of their own.
    QCOMPARE(button(*w, "pushButton")->cursor().shape(), Qt::BlankCursor);
    // The next move brings it back, over the wheel or a button alike.
    QTest::mouseMove(window, startButton.center());
    QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);
    QTRY_COMPARE_WITH_TIMEOUT(w->cursor().shape(), Qt::BlankCursor, hidden * 2);
    QTest::mouseMove(window, QPoint(500, 400));
    QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);

    // Out of full screen with the cursor hidden: it comes back, and stays.
    QTRY_COMPARE_WITH_TIMEOUT(w->cursor().shape(), Qt::BlankCursor, hidden * 2);
    press(*w, Qt::Key_Escape);
    QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);
    QTest::qWait(hidden + 300);
    QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);
}

// One entry per screen, in Qt's order (the primary first), named by the
// screen's name and size; each puts the wheel full screen on its screen,
// from full screen on another as well. With one screen (Qt 5's offscreen
// platform) the one entry is checked; the test runs again with two side by
// side where the platform can have them.
void TestShow::menuHasAnEntryPerScreen()
{
    std::unique_ptr<Widget> w = shownWheel();
    QVERIFY(w);
    const QList<QScreen *> screens = QGuiApplication::screens();
    const QList<QAction *> entries = screenEntries(*w);
    QCOMPARE(entries.size(), screens.size());
    for (int k = 0; k < screens.size(); ++k) {
        const QSize size = screens[k]->geometry().size() * screens[k]->devicePixelRatio();
        QCOMPARE(entries[k]->text(), QStringLiteral("在屏幕 %1 上全屏显示 (%2, %3×%4)")
                                         .arg(k + 1)
                                         .arg(screens[k]->name())
                                         .arg(size.width())
                                         .arg(size.height()));
    }
    for (int k = screens.size() - 1; k >= 0; --k) {
        entries[k]->trigger();
        QTRY_COMPARE(w->geometry(), screens[k]->geometry());
        QVERIFY(w->isFullScreen());
        QCOMPARE(w->screen(), screens[k]);
    }
    menuEntry(*w, QStringLiteral("全屏"))->trigger();
    QTRY_VERIFY(!w->isFullScreen());
    QTRY_COMPARE(w->geometry(), ownPlace);
    QCOMPARE(w->screen(), screens.first());
    if (screens.size() < 2)
        QSKIP("one screen: the entries of a second run where the platform has two");
}

// One Inhibit as the window shows, the UnInhibit of its cookie as it hides,
// again as it comes back, and as the window goes.
void TestShow::desktopIsAskedWhileTheWindowShows()
{
#if defined(WHEEL_SCREENSAVER_SERVICE)
    QVERIFY2(m_bus->error().isEmpty(), qPrintable(m_bus->error()));
    QVERIFY(m_bus->startService());
    const QString inhibit = QStringLiteral("Inhibit %1 ") + QCoreApplication::applicationName()
        + QStringLiteral(" 转盘正在展示");
    auto w = std::make_unique<Widget>();
    ScreenAwake &awake = WidgetTestAccess::screenAwake(*w);
    QVERIFY(!awake.held());
    QCOMPARE(m_bus->calls(1, 300), QStringList()); // made, not shown: nothing asked

    w->show();
    QVERIFY(awake.held());
    QCOMPARE(m_bus->calls(1, 5000), QStringList { inhibit.arg(1001) });
    QCOMPARE(m_bus->calls(2, 300).size(), 1); // exactly one

    w->hide();
    QVERIFY(!awake.held());
    QCOMPARE(m_bus->calls(2, 5000), (QStringList { inhibit.arg(1001), "UnInhibit 1001" }));

    w->show();
    QVERIFY(awake.held());
    QCOMPARE(m_bus->calls(3, 5000).value(2), inhibit.arg(1002));
    w.reset(); // as the program ends
    QCOMPARE(m_bus->calls(4, 5000).value(3), QStringLiteral("UnInhibit 1002"));
    QCOMPARE(m_bus->calls(5, 300).size(), 4);
    m_bus->stopService();
#else
    QSKIP("no session bus on this build");
#endif
}

// A desktop whose service starts after the program (a session still coming
// up), or restarts, is asked then: a new owner knows no earlier cookie.
void TestShow::desktopThatComesLaterIsAsked()
{
#if defined(WHEEL_SCREENSAVER_SERVICE)
    QVERIFY2(m_bus->error().isEmpty(), qPrintable(m_bus->error()));
    m_bus->stopService();
    const QString inhibit = QStringLiteral("Inhibit 1001 ") + QCoreApplication::applicationName()
        + QStringLiteral(" 转盘正在展示");
    auto w = std::make_unique<Widget>();
    w->show();
    QVERIFY(WidgetTestAccess::screenAwake(*w).held());
    QTest::qWait(300); // its Inhibit has found nobody

    QVERIFY(m_bus->startService());
    QCOMPARE(m_bus->calls(1, 5000), QStringList { inhibit });
    QCOMPARE(m_bus->calls(2, 300).size(), 1);

    QVERIFY(m_bus->startService()); // another instance: its numbers start again
    QCOMPARE(m_bus->calls(1, 5000), QStringList { inhibit });
    QCOMPARE(m_bus->calls(2, 300).size(), 1);

    w->hide();
    QCOMPARE(m_bus->calls(2, 5000), (QStringList { inhibit, "UnInhibit 1001" }));
    w.reset();
    QCOMPARE(m_bus->calls(3, 300).size(), 2);
    m_bus->stopService();
#else
    QSKIP("no session bus on this build");
#endif
}

QTEST_MAIN(TestShow)
#include "tst_show.moc"
