#include "mainwindow/widget.h"
#include "prizes/form.h"
#include "productinfo.h"
#include "resources/stylesheets.h"
#include "widgettestaccess.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class TestWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowStartsAt500x500AndStaysResizable();
    void buttons_data();
    void buttons();
    void buttonsStayPutWhenResized();
    void focusMovesFromStartToSettings();
    void startingCreatesNoPrizeFile();
    void settingsButtonShowsTheSameWindow();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_savedCwd;
};

void TestWidget::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_savedCwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestWidget::cleanup()
{
    QDir::setCurrent(m_savedCwd);
}

void TestWidget::windowStartsAt500x500AndStaysResizable()
{
    Widget w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.size(), QSize(500, 500));
    QCOMPARE(w.objectName(), QStringLiteral("Widget"));
    QCOMPARE(w.windowTitle(), productTitle());
    QVERIFY(w.windowTitle().endsWith(QLatin1String(contactNumber)));
    QCOMPARE(w.minimumSize(), QSize(0, 0));
    QCOMPARE(w.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QVERIFY(w.isWindow());
    QVERIFY(!WidgetTestAccess::settings(w)->isVisible());
    QVERIFY(WidgetTestAccess::settings(w)->parentWidget() == nullptr);
}

void TestWidget::buttons_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::newRow("start") << "pushButton" << QRect(4, 4, 81, 26) << QStringLiteral("启动转盘");
    QTest::newRow("settings") << "pushButton_2" << QRect(4, 31, 53, 26) << QStringLiteral("设置");
}

void TestWidget::buttons()
{
    QFETCH(QString, objectName);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    Widget w;
    auto *button = w.findChild<QPushButton *>(objectName);
    QVERIFY(button);
    QCOMPARE(button->parentWidget(), &w);
    QCOMPARE(button->geometry(), geometry);
    QCOMPARE(button->text(), text);
    QCOMPARE(button->styleSheet(), StyleSheets::button());
    QVERIFY(button->isEnabled());
}

void TestWidget::buttonsStayPutWhenResized()
{
    Widget w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.resize(800, 300);
    QTRY_COMPARE(w.size(), QSize(800, 300));
    QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("pushButton"))->geometry(), QRect(4, 4, 81, 26));
    QCOMPARE(w.findChild<QPushButton *>(QStringLiteral("pushButton_2"))->geometry(), QRect(4, 31, 53, 26));
}

void TestWidget::focusMovesFromStartToSettings()
{
    Widget w;
    auto *start = w.findChild<QPushButton *>(QStringLiteral("pushButton"));
    auto *settings = w.findChild<QPushButton *>(QStringLiteral("pushButton_2"));
    QWidget *next = start->nextInFocusChain();
    while (next && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    QCOMPARE(next, static_cast<QWidget *>(settings));
}

void TestWidget::startingCreatesNoPrizeFile()
{
    {
        Widget w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(WidgetTestAccess::settings(w)->prizeTable().fontSize, 16);
    }
    QVERIFY(QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

void TestWidget::settingsButtonShowsTheSameWindow()
{
    Widget w;
    w.show();
    Form *form = WidgetTestAccess::settings(w);
    auto *settingsButton = w.findChild<QPushButton *>(QStringLiteral("pushButton_2"));
    QTest::mouseClick(settingsButton, Qt::LeftButton);
    QVERIFY(form->isVisible());
    auto *nameEditor = form->findChild<QLineEdit *>(QStringLiteral("lineEdit01"));
    QVERIFY(nameEditor);
    nameEditor->setText(QStringLiteral("typed, not saved"));
    form->close();
    QTest::mouseClick(settingsButton, Qt::LeftButton);
    QTest::mouseClick(settingsButton, Qt::LeftButton);
    QCOMPARE(WidgetTestAccess::settings(w), form);
    QVERIFY(form->isVisible());
    QCOMPARE(nameEditor->text(), QStringLiteral("typed, not saved"));
}

QTEST_MAIN(TestWidget)
#include "tst_widget.moc"
