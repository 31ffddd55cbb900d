// SPDX-License-Identifier: GPL-3.0-or-later
#include "byname.h"
#include "mainwindow/widget.h"
#include "markingtranslator.h"
#include "prizes/form.h"
#include "productinfo.h"
#include "widgettestaccess.h"
#include "workingfolder.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Exercises a real Widget through its public window, its named child buttons and the private parts
// WidgetTestAccess hands out. Each test builds its own Widget, so nothing carries over from one to
// the next, and init() and cleanup() put a new WorkingFolder around each run, including each data
// row. The tests that look for stray files rely on that folder being the current directory and
// starting empty. Slots ending in _data fill the table that the slot of the same stem reads with
// QFETCH, one run per row.
class TestWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowStartsAt500x500AndStaysResizable();
    void windowShowsWithItsFirstFrameBuilt();
    void buttonsStayAtTheTopLeft_data();
    void buttonsStayAtTheTopLeft();
    void slotsAreConnectedByName_data();
    void slotsAreConnectedByName();
    void textsAreTranslatedInContextWidget_data();
    void textsAreTranslatedInContextWidget();
    void focusMovesFromStartToSettings();
    void startingCreatesNoPrizeFile();
    void settingsButtonShowsTheOneWindow();

private:
    // Holds the folder between init() and cleanup(), so it outlives the Widget that a test keeps
    // on its stack.
    std::unique_ptr<WorkingFolder> m_folder;
};

void TestWidget::init()
{
    // Made before the test body runs, so the Widget is constructed with the folder already in
    // place. If the check below fails, Qt Test skips the test function.
    m_folder = std::make_unique<WorkingFolder>();
    QVERIFY(m_folder->isValid());
}

void TestWidget::cleanup()
{
    m_folder.reset();
}

void TestWidget::windowStartsAt500x500AndStaysResizable()
{
    Widget w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Measured after exposure, so a size changed while the window was being shown would be
    // noticed.
    QCOMPARE(w.size(), QSize(500, 500));
    QCOMPARE(w.objectName(), QStringLiteral("Widget"));
    QCOMPARE(w.windowTitle(), productTitle());
    QVERIFY(w.windowTitle().endsWith(QLatin1String(contactNumber)));
    // These two limits are Qt's defaults. A fixed-size window would have both equal to 500x500 and
    // fail here.
    QCOMPARE(w.minimumSize(), QSize(0, 0));
    QCOMPARE(w.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QVERIFY(w.isWindow());
    // The settings form exists from the start but stays hidden, and having no parent makes it a
    // window of its own.
    QVERIFY(!WidgetTestAccess::settings(w)->isVisible());
    QVERIFY(WidgetTestAccess::settings(w)->parentWidget() == nullptr);
}

// The frame cache started as the window is made is taken in before the
// window shows, so that it goes up with its first frame rather than showing
// unpainted while that is built; the first frame needs no other.
void TestWidget::windowShowsWithItsFirstFrameBuilt()
{
    Widget w;
    WheelRenderer &renderer = WidgetTestAccess::renderer(w);
    // The spy attaches after construction, so it counts only what is emitted from here on.
    QSignalSpy built(&renderer, &WheelRenderer::frameCacheReady);
    QCoreApplication::processEvents();
    QCOMPARE(built.count(), 0); // under way, or done and not taken in
    w.show();
    // No event loop runs between show() and this check, so the signal has to arrive inside show()
    // itself. The later count, after a forced repaint, must still be 1, which rules out a second
    // build for the first frame.
    QCOMPARE(built.count(), 1);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.repaint();
    QCoreApplication::processEvents();
    QCOMPARE(built.count(), 1);
}

void TestWidget::buttonsStayAtTheTopLeft_data()
{
    // Where the operator clicks, whatever the size of the window.
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<QRect>("geometry");
    // Rectangles are x, y, width, height in window coordinates. The first button covers rows 4 to
    // 29 and the second starts at 31, leaving one row free between them.
    QTest::newRow("start, first size") << "pushButton" << QSize(500, 500) << QRect(4, 4, 81, 26);
    QTest::newRow("settings, first size") << "pushButton_2" << QSize(500, 500) << QRect(4, 31, 53, 26);
    QTest::newRow("start, resized") << "pushButton" << QSize(800, 300) << QRect(4, 4, 81, 26);
    QTest::newRow("settings, resized") << "pushButton_2" << QSize(800, 300) << QRect(4, 31, 53, 26);
}

void TestWidget::buttonsStayAtTheTopLeft()
{
    QFETCH(QString, objectName);
    QFETCH(QSize, windowSize);
    QFETCH(QRect, geometry);

    Widget w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.resize(windowSize);
    // The window system may apply a resize late, so this polls until the size is reached before
    // the geometry is read.
    QTRY_COMPARE(w.size(), windowSize);
    auto *button = w.findChild<QPushButton *>(objectName);
    QVERIFY(button);
    QCOMPARE(button->geometry(), geometry);
    QVERIFY(button->isVisible());
    QVERIFY(button->isEnabled());
}

void TestWidget::slotsAreConnectedByName_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::newRow("start") << "pushButton";
    QTest::newRow("settings") << "pushButton_2";
}

void TestWidget::slotsAreConnectedByName()
{
    QFETCH(QString, objectName);
    Widget w;
    // Passes only if the helper reports true for this button; the object name goes into the
    // failure message.
    QVERIFY2(ByName::disconnectClicked(w, objectName), qPrintable(objectName));
}

void TestWidget::textsAreTranslatedInContextWidget_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("sourceText");
    QTest::newRow("start") << "pushButton" << "启动转盘";
    QTest::newRow("settings") << "pushButton_2" << "设置";
}

void TestWidget::textsAreTranslatedInContextWidget()
{
    QFETCH(QString, objectName);
    QFETCH(QString, sourceText);
    // Nothing passes this object on, so creating it has to be enough to put it into effect. It
    // must come before the Widget, whose button texts are read straight after construction.
    const MarkingTranslator translator;
    Widget w;
    auto *button = w.findChild<QPushButton *>(objectName);
    QVERIFY(button);
    QCOMPARE(button->text(), MarkingTranslator::marked("Widget", sourceText));
}

void TestWidget::focusMovesFromStartToSettings()
{
    Widget w;
    auto *start = w.findChild<QPushButton *>(QStringLiteral("pushButton"));
    auto *settings = w.findChild<QPushButton *>(QStringLiteral("pushButton_2"));
    QWidget *next = start->nextInFocusChain();
    // The focus chain also holds widgets that Tab does not stop at, so these are skipped. The
    // chain is a ring: with no other Tab stop the walk would come back to the start button and the
    // comparison would fail.
    while (next && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    QCOMPARE(next, static_cast<QWidget *>(settings));
}

void TestWidget::startingCreatesNoPrizeFile()
{
    {
        // The inner block destroys the Widget before the folder is listed, so a file written on
        // closing is caught as well as one written at startup.
        Widget w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(WidgetTestAccess::settings(w)->prizeTable().fontSize, 16);
    }
    // Hidden files count too, while "." and ".." are left out because they would keep the list
    // from ever being empty.
    QVERIFY(QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

void TestWidget::settingsButtonShowsTheOneWindow()
{
    Widget w;
    w.show();
    Form *form = WidgetTestAccess::settings(w);
    QVERIFY(form);
    QVERIFY(!form->isVisible());
    auto *nameEditor = form->findChild<QLineEdit *>(QStringLiteral("lineEdit21"));
    auto *lastPictureEditor = form->findChild<QLineEdit *>(QStringLiteral("lineEdit72"));
    QVERIFY(nameEditor && lastPictureEditor);
    // Filled from the prize table before it is first shown.
    QCOMPARE(nameEditor->text(), QStringLiteral("华丽登场"));
    QCOMPARE(lastPictureEditor->text(), QStringLiteral("./pic/7.png"));

    auto *settingsButton = w.findChild<QPushButton *>(QStringLiteral("pushButton_2"));
    // First of three clicks: one opens the form, one comes while it is already open, and one
    // follows close(). The form must not be modal, or the main window could not take the second
    // click.
    QTest::mouseClick(settingsButton, Qt::LeftButton);
    QVERIFY(form->isVisible());
    QVERIFY(!form->isModal());
    QVERIFY(w.isEnabled());
    QTest::keyClicks(nameEditor, QStringLiteral(" TV"));
    QTest::mouseClick(settingsButton, Qt::LeftButton);
    // Closing may only hide the form, since the pointers to it and its editors are used again
    // below.
    form->close();
    QTest::mouseClick(settingsButton, Qt::LeftButton);

    // The same window comes back with what was typed and not saved.
    QCOMPARE(WidgetTestAccess::settings(w), form);
    QVERIFY(form->isVisible());
    QCOMPARE(nameEditor->text(), QStringLiteral("华丽登场 TV"));
    int forms = 0;
    // Counts the Form objects among all top-level windows, hidden ones included, so a second form
    // created by a click would raise the total to 2.
    for (QWidget *top : QApplication::topLevelWidgets())
        forms += qobject_cast<Form *>(top) ? 1 : 0;
    QCOMPARE(forms, 1);
    // The typed " TV" lives only in the editor; neither typing nor closing may write the file.
    QVERIFY(!QFileInfo::exists(QStringLiteral("peizhi.ini")));
}

// Supplies main() with the QApplication that widgets need. The moc include below is required
// because a Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestWidget)
#include "tst_widget.moc"
