// SPDX-License-Identifier: GPL-3.0-or-later
#include "byname.h"
#include "filesizelimit.h"
#include "markingtranslator.h"
#include "modalhandler.h"
#include "prizes/form.h"
#include "readonlyfolder.h"
#include "productinfo.h"
#include "testfiles.h"
#include "testplatform.h"
#include "workingfolder.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Tests the settings window from outside: its layout, texts and focus order, what its editors
// accept, and how a save moves the typed texts into peizhi.ini and the prize table. Widgets are
// reached by object name through small helpers. Editors, table and file keys are all turned into
// lists of 17 entries in one order, so a whole state is compared at once. Most save tests load the
// prizes, fill the editors, change them, save through clickSave(), then compare the box, the file,
// the table and the editors. Each test works in a folder of its own, because the file has a
// relative name.
constexpr int prizeCount = PrizeTable::prizeCount;

// The object names of the prize rows, written out as the connect-by-name
// slots and any outside reader expect them.
struct RowNames
{
    const char *nameLabel;
    const char *nameEdit;
    const char *pathLabel;
    const char *pictureEdit;
    const char *chooser;
};

// Indexed by prize. Row k has the editors k1 and k2, the chooser k1 and the labels 17 + 2k and 18
// + 2k; row 3 has lineEdit31, lineEdit32, toolButton31, label_23 and label_24.
const RowNames rowNames[prizeCount] = {
    { "label_17", "lineEdit01", "label_18", "lineEdit02", "toolButton01" },
    { "label_19", "lineEdit11", "label_20", "lineEdit12", "toolButton11" },
    { "label_21", "lineEdit21", "label_22", "lineEdit22", "toolButton21" },
    { "label_23", "lineEdit31", "label_24", "lineEdit32", "toolButton31" },
    { "label_25", "lineEdit41", "label_26", "lineEdit42", "toolButton41" },
    { "label_27", "lineEdit51", "label_28", "lineEdit52", "toolButton51" },
    { "label_29", "lineEdit61", "label_30", "lineEdit62", "toolButton61" },
    { "label_31", "lineEdit71", "label_32", "lineEdit72", "toolButton71" },
};

// Like the finders below, gives null when the form has no such widget; k must be from 0 to
// prizeCount - 1.
QLabel *nameLabel(const Form &form, int k)
{
    return form.findChild<QLabel *>(QLatin1String(rowNames[k].nameLabel));
}

QLabel *pathLabel(const Form &form, int k)
{
    return form.findChild<QLabel *>(QLatin1String(rowNames[k].pathLabel));
}

QLineEdit *nameEdit(const Form &form, int k)
{
    return form.findChild<QLineEdit *>(QLatin1String(rowNames[k].nameEdit));
}

QLineEdit *pictureEdit(const Form &form, int k)
{
    return form.findChild<QLineEdit *>(QLatin1String(rowNames[k].pictureEdit));
}

QLineEdit *fontSizeEdit(const Form &form)
{
    return form.findChild<QLineEdit *>(QStringLiteral("lineEdit_fontSize"));
}

QPushButton *saveButton(const Form &form)
{
    return form.findChild<QPushButton *>(QStringLiteral("pushButton_save"));
}

QToolButton *chooserButton(const Form &form, int k)
{
    return form.findChild<QToolButton *>(QLatin1String(rowNames[k].chooser));
}

// The 17 texts in save order: name and picture of each prize, then the size.
QStringList editorTexts(const Form &form)
{
    QStringList texts;
    for (int k = 0; k < prizeCount; ++k)
        texts << nameEdit(form, k)->text() << pictureEdit(form, k)->text();
    return texts << fontSizeEdit(form)->text();
}

// The same order as editorTexts(), so the two lists can be compared. The size is a number here: a
// typed "07" comes out as "7".
QStringList tableTexts(const PrizeTable &table)
{
    QStringList texts;
    for (const PrizeTable::Prize &prize : table.prizes)
        texts << prize.name << prize.picture;
    return texts << QString::number(table.fontSize);
}

// Takes a list in the order of editorTexts(): name k at 2k, picture k at 2k + 1, the size last, at
// 16. setText() does not ask the validator, so texts that could not be typed get in as well.
void setEditorTexts(Form &form, const QStringList &texts)
{
    for (int k = 0; k < prizeCount; ++k) {
        nameEdit(form, k)->setText(texts.at(2 * k));
        pictureEdit(form, k)->setText(texts.at(2 * k + 1));
    }
    fontSizeEdit(form)->setText(texts.at(2 * prizeCount));
}

// The key at each index belongs to the text at that index in editorTexts(); text/val_t3 is at 6.
QStringList fileKeys()
{
    QStringList keys;
    for (int k = 0; k < prizeCount; ++k)
        keys << QStringLiteral("text/val_t%1").arg(k) << QStringLiteral("text/val_p%1").arg(k);
    return keys << QStringLiteral("text/fontSize");
}

// Types text key by key, as a keyboard or input method would deliver it;
// QTest::keyClicks only knows ASCII.
void typeText(QWidget *widget, const QString &text)
{
    // The editor takes the text of the event, so the key code does not matter. One event per
    // character lets the validator judge each step.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The text a label, button or line editor shows.
QString shownText(const QWidget *w)
{
    if (auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    // QAbstractButton covers both the save button and the choosers, which are tool buttons.
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    if (auto *editor = qobject_cast<const QLineEdit *>(w))
        return editor->text();
    return QString();
}

// What makes a save fail. The two size limits differ in whether a file was there before, and so in
// what must be left afterwards.
enum class WriteFault { FileSizeLimit, FileSizeLimitFirstSave, FolderRemoved, FolderAtFilePath, ReadOnlyFolder };

} // namespace

// Lets the enum be a column of test data; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(WriteFault)

class TestForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowIsFixedWithTheProductTitle();
    void saveButtonSitsBottomRight();
    void rowReadsLeftToRightBelowThePreviousOne_data();
    void rowReadsLeftToRightBelowThePreviousOne();
    void slotsAreConnectedByName_data();
    void slotsAreConnectedByName();
    void textsAreTranslatedInContextForm_data();
    void textsAreTranslatedInContextForm();
    void focusFollowsCreationOrder();
    void backgroundIsTheScaledBuiltInImage();

    void fontSizeEditorRefusesTyping_data();
    void fontSizeEditorRefusesTyping();
    void fontSizeSaved_data();
    void fontSizeSaved();

    void saveWritesTheSeventeenTexts();
    void chooserFillsItsOwnRow_data();
    void chooserFillsItsOwnRow();
    void failedSaveKeepsEverything_data();
    void failedSaveKeepsEverything();
    void roundTripThroughTheWindow_data();
    void roundTripThroughTheWindow();

private:
    // Saves through the button and accepts the box that follows.
    ModalSeen clickSave(Form &form);

    std::unique_ptr<WorkingFolder> m_folder;
};

void TestForm::initTestCase()
{
    // The file dialog remembers its state in the user's settings; keep that
    // out of the real home folder.
    QStandardPaths::setTestModeEnabled(true);
}

void TestForm::init()
{
    m_folder = std::make_unique<WorkingFolder>();
    QVERIFY(m_folder->isValid());
}

void TestForm::cleanup()
{
    m_folder.reset();
}

// The handler is armed before the click, because the box holds mouseClick() until it is dismissed.
// When no box came, the result says so in its seen field, which callers check.
ModalSeen TestForm::clickSave(Form &form)
{
    ModalSeen seen;
    ModalHandler handler;
    // The form is handed over too, so that its visibility while the box is open can be noted.
    handler.acceptBox(&seen, &form);
    QTest::mouseClick(saveButton(form), Qt::LeftButton);
    return seen;
}

void TestForm::windowIsFixedWithTheProductTitle()
{
    Form form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.size(), QSize(480, 336));
    // The minimum and maximum sizes are equal, so the resize is held to them.
    form.resize(640, 480);
    QCOMPARE(form.size(), QSize(480, 336));
    QCOMPARE(form.minimumSize(), QSize(480, 336));
    QCOMPARE(form.maximumSize(), QSize(480, 336));
    QCOMPARE(form.windowTitle(), productTitle());
    QVERIFY(!form.isModal() && form.windowModality() == Qt::NonModal);
    // Until the file is read the table holds no names and the default size.
    QCOMPARE(form.prizeTable().fontSize, 16);
    QCOMPARE(form.prizeTable().prizes[0].name, QString());
}

void TestForm::saveButtonSitsBottomRight()
{
    Form form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Ends 7 pixels from the right edge (398 + 75 = 473 of 480) and 2 from the bottom (308 + 26 =
    // 334 of 336).
    QCOMPARE(saveButton(form)->geometry(), QRect(398, 308, 75, 26));
    QVERIFY(saveButton(form)->isVisible());
}

void TestForm::rowReadsLeftToRightBelowThePreviousOne_data()
{
    QTest::addColumn<int>("k");
    for (int k = 0; k < prizeCount; ++k)
        QTest::addRow("row %d", k) << k;
}

void TestForm::rowReadsLeftToRightBelowThePreviousOne()
{
    QFETCH(int, k);
    Form form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QWidget *column = form.findChild<QWidget *>(QStringLiteral("layoutWidget"));
    QVERIFY(column);
    QCOMPARE(column->geometry(), QRect(9, 8, 463, 268));

    const QWidget *const row[] = { nameLabel(form, k), nameEdit(form, k), pathLabel(form, k), pictureEdit(form, k),
                                   chooserButton(form, k) };
    const QWidget *previous = nullptr;
    for (const QWidget *w : row) {
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->parentWidget(), column);
        // A child's geometry is in its parent's coordinates, so it is compared with the column's
        // rect(), which starts at 0, 0, and not with its geometry().
        QVERIFY(column->rect().contains(w->geometry()));
        if (previous) {
            // QRect::right() is the last column inside: an editor at x 10 and 20 wide ends at 29,
            // and the next widget may start at 30.
            QVERIFY2(w->x() > previous->geometry().right(), qPrintable(w->objectName()));
            // On one line: each one's middle lies within the other's height.
            const QRect a = w->geometry();
            const QRect b = previous->geometry();
            QVERIFY2(a.center().y() >= b.top() && a.center().y() <= b.bottom(), qPrintable(w->objectName()));
            QVERIFY2(b.center().y() >= a.top() && b.center().y() <= a.bottom(), qPrintable(w->objectName()));
        }
        previous = w;
    }
    // Row 0 has no row above it to compare with.
    if (k > 0) {
        QVERIFY(nameEdit(form, k)->y() > nameEdit(form, k - 1)->geometry().bottom());
        QVERIFY(chooserButton(form, k)->y() > chooserButton(form, k - 1)->geometry().bottom());
    }
}

void TestForm::slotsAreConnectedByName_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::newRow("save") << "pushButton_save";
    for (const RowNames &names : rowNames)
        QTest::newRow(names.chooser) << QString::fromLatin1(names.chooser);
}

void TestForm::slotsAreConnectedByName()
{
    QFETCH(QString, objectName);
    Form form;
    // Slots connected by name are looked up at run time, so a renamed widget would still compile
    // and its button would just do nothing. Taking the connection away shows that it was there.
    QVERIFY2(ByName::disconnectClicked(form, objectName), qPrintable(objectName));
}

void TestForm::textsAreTranslatedInContextForm_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("sourceText");

    QTest::newRow("save") << "pushButton_save" << "保存";
    const char *const numbers[prizeCount] = { "一", "二", "三", "四", "五", "六", "七", "八" };
    for (int k = 0; k < prizeCount; ++k)
        QTest::newRow(rowNames[k].nameLabel) << QString::fromLatin1(rowNames[k].nameLabel)
                                             << QStringLiteral("奖项%1名称：").arg(QString::fromUtf8(numbers[k]));
    // The path labels and choosers read the same in each row, so the first and last row stand for
    // all.
    for (int k : { 0, prizeCount - 1 }) {
        QTest::newRow(rowNames[k].pathLabel) << QString::fromLatin1(rowNames[k].pathLabel) << "  图片路径：";
        QTest::newRow(rowNames[k].chooser) << QString::fromLatin1(rowNames[k].chooser) << "...";
    }
    QTest::newRow("font size label") << "label_33" << "字体大小：";
    // Even the size the editor starts with is looked up as a text.
    QTest::newRow("font size") << "lineEdit_fontSize" << "16";
    // The contact number is filled in after the lookup.
    QTest::newRow("advert") << "label"
                            << QStringLiteral("<html><head/><body><p>如需定做软件，请联系作者！QQ：%1</p></body></html>")
                                   .arg(QLatin1String(contactNumber));
}

void TestForm::textsAreTranslatedInContextForm()
{
    QFETCH(QString, objectName);
    QFETCH(QString, sourceText);
    // Made before the form, which takes its texts while it is built.
    const MarkingTranslator translator;
    Form form;
    const QWidget *w = form.findChild<QWidget *>(objectName);
    QVERIFY2(w, qPrintable(objectName));
    // The marked text carries the context, so a text looked up under a context other than Form
    // would not match.
    QCOMPARE(shownText(w), MarkingTranslator::marked("Form", sourceText));
}

void TestForm::focusFollowsCreationOrder()
{
    Form form;
    // The save button first, then name, picture and chooser of each row, then the size: 26 names.
    // Any other widget that takes the Tab key, such as the draw rules' button, would make the
    // lists differ.
    QStringList expected = { QStringLiteral("pushButton_save") };
    for (int k = 0; k < prizeCount; ++k)
        expected << QLatin1String(rowNames[k].nameEdit) << QLatin1String(rowNames[k].pictureEdit)
                 << QLatin1String(rowNames[k].chooser);
    expected << QStringLiteral("lineEdit_fontSize");

    QStringList order;
    QWidget *start = saveButton(form);
    QWidget *w = start;
    // The focus chain is a ring, so the walk ends when it is back at the save button. The limit on
    // the size ends it after 27 names should it not come back, and the comparison then fails.
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != start && order.size() <= expected.size());
    QCOMPARE(order, expected);
}

void TestForm::backgroundIsTheScaledBuiltInImage()
{
    Form form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QImage picture = QImage(QStringLiteral("://9.png"));
    QVERIFY(!picture.isNull());
    // The picture may be translucent: it lies over the window's own colour.
    QImage expected(480, 336, QImage::Format_RGB32);
    expected.fill(form.palette().window().color());
    // The painter is a temporary and finishes at the end of this line, before the image is read.
    // The scaling mode matters, because the pixels are compared exactly.
    QPainter(&expected).drawImage(0, 0, picture.scaled(480, 336, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    const QImage shot = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.size(), expected.size());

    // The strip between the prize rows and the advert label, left of the
    // font-size label (but for the draw rules' button), and the margin above
    // the rows show no child widget.
    const QRect rulesButton = form.findChild<QPushButton *>(QStringLiteral("pushButton_rules"))->geometry();
    // The rows' column covers x from 9 and y from 8 to 275, so the strips above it, to its left
    // and below it from y 277 are free.
    const QRegion uncovered = QRegion(0, 277, 330, 33) - rulesButton + QRect(0, 0, 480, 8) + QRect(0, 0, 9, 276);
    for (const QRect &area : uncovered)
        QCOMPARE(shot.copy(area), expected.copy(area));
    // A second paint draws the same pixels from the kept copy.
    QCOMPARE(form.grab().toImage().convertToFormat(QImage::Format_RGB32), shot);
}

void TestForm::fontSizeEditorRefusesTyping_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");

    QTest::newRow("third digit refused") << "16" << "3" << "16";
    // Two digits are the most that can be typed; a key that does not fit is dropped and the ones
    // after it are still tried, so "a1b" leaves "1".
    QTest::newRow("two digits typed") << "" << "42" << "42";
    QTest::newRow("only the first two of three") << "" << "123" << "12";
    QTest::newRow("letters refused") << "" << "a1b" << "1";
    QTest::newRow("sign refused") << "" << "-5" << "5";
    QTest::newRow("space refused") << "" << " 7 " << "7";
    // Unicode counts this character as a digit too, so a check by QChar::isDigit() would let it
    // in.
    QTest::newRow("full-width digit refused") << "" << "８" << "";
}

void TestForm::fontSizeEditorRefusesTyping()
{
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(QString, result);

    Form form;
    QLineEdit *size = fontSizeEdit(form);
    size->setText(start);
    // Puts the cursor behind the text with nothing selected, so typing adds to the text and does
    // not replace it.
    size->end(false);
    typeText(size, typed);
    QCOMPARE(size->text(), result);
}

void TestForm::fontSizeSaved_data()
{
    QTest::addColumn<QString>("inFile");   // null: no file at start
    QTest::addColumn<QString>("typed");    // null: the editor is left alone
    QTest::addColumn<QString>("shown");    // editor text before the save
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("fontSize");

    // A null string, which isNull() tells from the empty one: null leaves the editor alone, while
    // an empty text clears it and types nothing.
    const QString untouched;
    QTest::newRow("default") << QString() << untouched << "16" << "16" << 16;
    // The file gets the empty text as it was typed; only the table turns it into 16.
    QTest::newRow("empty editor gives 16") << QString() << "" << "16" << "" << 16;
    QTest::newRow("one digit") << QString() << "5" << "16" << "5" << 5;
    // The file keeps the text "07", the table the number 7.
    QTest::newRow("leading zero") << QString() << "07" << "16" << "07" << 7;
    // Three digits cannot be typed, but a size that came from the file is shown and saved
    // unchanged.
    QTest::newRow("hand-edited 100 written back") << "100" << untouched << "100" << "100" << 100;
    // Letters are read as 0, and the save writes that 0 in place of them.
    QTest::newRow("hand-edited letters") << "ab" << untouched << "0" << "0" << 0;
}

void TestForm::fontSizeSaved()
{
    QFETCH(QString, inFile);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, written);
    QFETCH(int, fontSize);

    if (!inFile.isNull())
        QVERIFY(TestFiles::write(QStringLiteral("peizhi.ini"), "[text]\nfontSize=" + inFile.toUtf8() + "\n"));
    Form form;
    form.loadPrizes();
    form.fillEditors();
    QCOMPARE(fontSizeEdit(form)->text(), shown);
    if (!typed.isNull()) {
        // Without this, the two digits already there would leave no room for the typed ones.
        fontSizeEdit(form)->clear();
        typeText(fontSizeEdit(form), typed);
    }
    form.show();
    const ModalSeen seen = clickSave(form);
    QVERIFY(seen.seen);

    QCOMPARE(QSettings(QStringLiteral("peizhi.ini"), QSettings::IniFormat).value("text/fontSize").toString(), written);
    QCOMPARE(form.prizeTable().fontSize, fontSize);
    // The editor still shows what was typed, not the number the table made of it: "07" stays "07".
    QCOMPARE(fontSizeEdit(form)->text(), typed.isNull() ? shown : typed);
}

void TestForm::saveWritesTheSeventeenTexts()
{
    Form form;
    form.loadPrizes();
    form.fillEditors();
    QStringList typed;
    for (int k = 0; k < prizeCount; ++k)
        typed << QStringLiteral("奖品 %1").arg(k) << QStringLiteral("/pictures/p%1.jpg").arg(k);
    typed << QStringLiteral("24");
    // Index 2k is the name and 2k + 1 the picture, so these are the name of prize 3 and the
    // picture of prize 5.
    typed[2 * 3] = QString();     // an empty name
    typed[2 * 5 + 1] = QString(); // an empty picture
    setEditorTexts(form, typed);
    form.show();

    const ModalSeen seen = clickSave(form);
    QVERIFY(seen.seen);
    QCOMPARE(seen.className, QStringLiteral("QMessageBox"));
    QCOMPARE(seen.title, QStringLiteral("保存："));
    QCOMPARE(seen.text, QStringLiteral("信息已保存！"));
    QCOMPARE(seen.icon, QMessageBox::Information);
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
    QVERIFY(seen.yesIsDefault);
    QVERIFY(!seen.hasParent);
    QVERIFY2(seen.formVisible, "the window closes only after the box is dismissed");
    QVERIFY(!form.isVisible());

    const QSettings file(QStringLiteral("peizhi.ini"), QSettings::IniFormat);
    // The window writes its own section only, and starts no section for the draw rules.
    QCOMPARE(file.childGroups(), QStringList { QStringLiteral("text") });
    QStringList keys = file.allKeys();
    QStringList expectedKeys = fileKeys();
    // Sorted on both sides, as the order in which QSettings lists its keys is not the save order.
    // The values below are compared in the unsorted order, which lines up with the typed texts.
    keys.sort();
    expectedKeys.sort();
    QCOMPARE(keys, expectedKeys);
    const QStringList all = fileKeys();
    for (int i = 0; i < all.size(); ++i)
        QCOMPARE(file.value(all.at(i)).toString(), typed.at(i));

    QStringList table = typed;
    // An empty text stays empty in the file and in the editor; only the table puts the default in
    // its place.
    table[2 * 3] = QStringLiteral("华丽登场");
    table[2 * 5 + 1] = QStringLiteral("./pic/5.png");
    QCOMPARE(tableTexts(form.prizeTable()), table);
    QCOMPARE(editorTexts(form), typed);

    // Shown again, the window holds what was typed, not the file's defaults.
    form.show();
    QCOMPARE(editorTexts(form), typed);
}

void TestForm::chooserFillsItsOwnRow_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<bool>("choose");
    for (int k = 0; k < prizeCount; ++k) {
        QTest::addRow("row %d cancelled", k) << k << false;
        QTest::addRow("row %d chosen", k) << k << true;
    }
}

void TestForm::chooserFillsItsOwnRow()
{
    QFETCH(int, k);
    QFETCH(bool, choose);
    if (choose && TestPlatform::underWine())
        QSKIP("Qt's own file dialog hangs under Wine once a file is selected in it (Windows shows its native one)");

    QVERIFY(QDir().mkdir(QStringLiteral("pictures")));
    const QString picture = QDir::current().absoluteFilePath(QStringLiteral("pictures/prize %1.png").arg(k));
    // The picture must really exist, as a dialog for opening files does not accept a name that is
    // not there.
    QImage(4, 4, QImage::Format_RGB32).save(picture);

    Form form;
    form.loadPrizes();
    form.fillEditors();
    form.show();
    const QStringList before = editorTexts(form);

    QString title;
    QStringList filters;
    QString directory;
    QWidget *dialogParent = nullptr;
    ModalHandler handler;
    // Runs while the dialog is open, inside the mouseClick() below. It only notes what it sees,
    // and the comparisons wait until the dialog is gone.
    handler.arm([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        // Any other window is closed so that the click can return; the title then stays empty and
        // the comparison fails.
        if (!dialog) {
            modal->close();
            return;
        }
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        directory = dialog->directory().absolutePath();
        dialogParent = dialog->parentWidget();
        if (choose) {
            dialog->selectFile(picture);
            // accept() is protected in QFileDialog but public in QDialog. The cast makes it
            // callable, and since it is virtual the file dialog's own version still runs.
            static_cast<QDialog *>(dialog)->accept(); // as the Open button does
        } else {
            dialog->reject();
        }
    });
    QTest::mouseClick(chooserButton(form, k), Qt::LeftButton);

    QCOMPARE(title, QStringLiteral("Open Image"));
    QCOMPARE(filters, QStringList { QStringLiteral("Image Files(*.jpg *.png)") });
    QCOMPARE(directory, QDir::currentPath());
    QCOMPARE(dialogParent, &form);
    QStringList after = before;
    // Cancelling does not keep the old picture: it empties the picture of that row. The other 16
    // texts must stay as they were.
    after[2 * k + 1] = choose ? picture : QString();
    QCOMPARE(editorTexts(form), after);

    // An emptied picture saves as empty and the table takes the default.
    const ModalSeen seen = clickSave(form);
    QVERIFY(seen.seen);
    QCOMPARE(form.prizeTable().prizes[k].picture, choose ? picture : QStringLiteral("./pic/%1.png").arg(k));
    QCOMPARE(pictureEdit(form, k)->text(), after.at(2 * k + 1));
}

void TestForm::failedSaveKeepsEverything_data()
{
    QTest::addColumn<WriteFault>("fault");
    QTest::addColumn<QString>("reason");
    // A limit on the file's size, not a full disk: the disk still has room.
    const QString cutShort = QStringLiteral("文件未能完整写入（磁盘仍有空间，写入或读回时出错）");
    QTest::newRow("disk full") << WriteFault::FileSizeLimit << cutShort;
    QTest::newRow("disk full at the first save") << WriteFault::FileSizeLimitFirstSave << cutShort;
    QTest::newRow("working folder removed")
        << WriteFault::FolderRemoved << QStringLiteral("文件所在的文件夹不存在（可能已被删除或移走）");
    QTest::newRow("folder at the file path")
        << WriteFault::FolderAtFilePath << QStringLiteral("该路径已被其他对象（如文件夹）占用");
    QTest::newRow("read-only folder") << WriteFault::ReadOnlyFolder << QStringLiteral("文件夹只读或没有写入权限");
}

void TestForm::failedSaveKeepsEverything()
{
    QFETCH(WriteFault, fault);
    QFETCH(QString, reason);
    if (!FileSizeLimit::available && (fault == WriteFault::FileSizeLimit || fault == WriteFault::FileSizeLimitFirstSave))
        QSKIP("no limit on file sizes on this system to make the disk run full");
#ifdef Q_OS_WIN
    if (fault == WriteFault::FolderRemoved)
        QSKIP("Windows does not remove a folder that a process works in");
#endif

    // A folder inside the test's own one, so that it can be removed or made read-only while the
    // outer one stays.
    const QString work = m_folder->filePath(QStringLiteral("work folder"));
    QVERIFY(QDir().mkdir(work));
    QVERIFY(QDir::setCurrent(work));
    // Taken before the fault sets in, because the message must name the full path even when the
    // folder is gone.
    const QString path = QDir(work).absoluteFilePath(QStringLiteral("peizhi.ini"));
    // Hand-written, so a rewrite by the settings class could not match it.
    const QByteArray old = "[text]\r\nval_t0 = old prize\r\n; kept by hand\r\nfontSize=20\r\n";
    // For the first save nothing is put at the path; for the folder fault a folder takes the
    // file's place.
    if (fault == WriteFault::FolderAtFilePath)
        QVERIFY(QDir().mkdir(path));
    else if (fault != WriteFault::FileSizeLimitFirstSave)
        QVERIFY(TestFiles::write(path, old));

    Form form;
    form.loadPrizes();
    form.fillEditors();
    form.show();
    // Read after loading, so it holds what the old file or the defaults gave. A failed save must
    // leave the table like this.
    const QStringList tableBefore = tableTexts(form.prizeTable());
    QStringList typed;
    for (int k = 0; k < prizeCount; ++k)
        typed << QStringLiteral("新奖品%1").arg(k) << QStringLiteral("./mine/%1.jpg").arg(k);
    typed << QStringLiteral("9");
    setEditorTexts(form, typed);

    // Kept outside the block, whose end lifts the size limit and the write protection. The checks
    // that follow, and the second save, need the folder in its normal state again.
    ModalSeen seen;
    {
        std::unique_ptr<FileSizeLimit> limit;
        if (fault == WriteFault::FileSizeLimit)
            limit = std::make_unique<FileSizeLimit>(16);
        // Room for the settings class's lock file (process id, program, host
        // and boot names), not for the typed prizes.
        if (fault == WriteFault::FileSizeLimitFirstSave)
            limit = std::make_unique<FileSizeLimit>(256);
        // Only now, so that loading still found the folder and the fault hits the save alone.
        if (fault == WriteFault::FolderRemoved)
            QVERIFY(QDir(work).removeRecursively());
        std::unique_ptr<ReadOnlyFolder> readOnly;
        if (fault == WriteFault::ReadOnlyFolder) {
            // Its user must reach into it.
            QVERIFY(QFile::setPermissions(m_folder->path(), QFile::permissions(m_folder->path()) | QFile::ExeOther));
            readOnly = std::make_unique<ReadOnlyFolder>(work);
            if (!readOnly->available())
                QSKIP("a folder cannot be made read-only for this process here");
        }
        seen = clickSave(form);
    }

    QVERIFY(seen.seen);
    QCOMPARE(seen.className, QStringLiteral("QMessageBox"));
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QVERIFY(!seen.hasParent);
    QVERIFY(seen.title.contains(QStringLiteral("保存失败")));
    QVERIFY2(seen.text.contains(path), qPrintable(seen.text));
    // The line break at the end makes sure that this is the whole reason and not the start of a
    // longer one.
    QVERIFY2(seen.text.contains(QStringLiteral("原因：") + reason + QLatin1Char('\n')), qPrintable(seen.text));
    QVERIFY(!seen.text.contains(QStringLiteral("信息已保存！")));

    QVERIFY(form.isVisible());
    // The window stays open with the typed texts in it, so the user can try again without typing
    // them anew.
    QCOMPARE(editorTexts(form), typed);
    QCOMPARE(tableTexts(form.prizeTable()), tableBefore);
    switch (fault) {
    case WriteFault::FileSizeLimit:
    case WriteFault::ReadOnlyFolder:
        // Byte for byte the old file, and the listing below shows that no lock file or
        // half-written copy lies beside it.
        QCOMPARE(TestFiles::read(path), old);
        QCOMPARE(QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList { QStringLiteral("peizhi.ini") });
        break;
    case WriteFault::FileSizeLimitFirstSave:
        // There was no file before, so a failed first save must leave the folder empty, without a
        // cut-off file that the next start would read.
        QCOMPARE(QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        break;
    case WriteFault::FolderRemoved:
        // The save must not create the folder anew.
        QVERIFY(!QFileInfo::exists(work));
        break;
    case WriteFault::FolderAtFilePath:
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY(QDir(path).isEmpty());
        break;
    }

    // In the other two cases the obstacle is still there after the block, so a second save could
    // not succeed.
    if (fault == WriteFault::FileSizeLimit || fault == WriteFault::FileSizeLimitFirstSave
        || fault == WriteFault::ReadOnlyFolder) {
        // Once the disk has room again, or the folder takes writes, the same
        // texts save normally.
        const ModalSeen retry = clickSave(form);
        QCOMPARE(retry.text, QStringLiteral("信息已保存！"));
        QVERIFY(!form.isVisible());
        // No typed text is empty and the size is a plain "9", so the table equals the typed texts
        // without any default or change.
        QCOMPARE(tableTexts(form.prizeTable()), typed);
    }
}

void TestForm::roundTripThroughTheWindow_data()
{
    // tst_prizefile goes through the characters the file format must carry
    // one by one; here one text holds them all.
    QTest::addColumn<QString>("text");
    // Blanks at both ends, quotes, backslashes, a Chinese character, and the signs that separate
    // or start something in an ini file.
    QTest::newRow("everything") << " \"C:\\a b\\奖,=;#.png\" ";
}

void TestForm::roundTripThroughTheWindow()
{
    QFETCH(QString, text);

    Form form;
    form.loadPrizes();
    form.fillEditors();
    for (int k = 0; k < prizeCount; ++k) {
        // The digit goes behind the text in the name and before it in the picture, so one value
        // starts with the blank and the other ends with it.
        nameEdit(form, k)->setText(text + QString::number(k));
        pictureEdit(form, k)->setText(QString::number(k) + text);
    }
    form.show();
    // Read back from the editors, so the comparison is with what they really hold.
    const QStringList typed = editorTexts(form);
    QVERIFY(clickSave(form).seen);
    QCOMPARE(tableTexts(form.prizeTable()), typed);

    // The next start reads back exactly what was typed.
    Form next;
    // This form shares nothing with the first one but the file, so the texts must have come
    // through it.
    next.loadPrizes();
    next.fillEditors();
    QCOMPARE(editorTexts(next), typed);
}

QTEST_MAIN(TestForm)
#include "tst_form.moc"
