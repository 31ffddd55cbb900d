// SPDX-License-Identifier: GPL-3.0-or-later
#include "filesizelimit.h"
#include "namedpipe.h"
#include "draw/drawrules.h"
#include "prizes/prizefile.h"
#include "readonlyfolder.h"
#include "smalldisk.h"
#include "testfiles.h"
#include "workingfolder.h"

#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// A prize file as an operator types it in Notepad: Chinese names, spaces, a
// quoted comma, full-width punctuation, an ASCII name and two keys left out.
const QString notepadFile = QStringLiteral("[text]\nval_t0=一等奖：电视机\nval_p0=图片/一等奖.png\n"
                                           "val_t1=二等奖 笔记本电脑\nval_p1=pic/1.png\nval_t2=\"三等奖, 耳机\"\n"
                                           "val_t3=Mug\nval_t4=谢谢参与\nval_t5=再来一次！\nval_p5=奖品/再来.jpg\n"
                                           "val_t6=五折券\nval_t7=神秘大奖\nfontSize=20\n");
// The same file as GBK bytes ("ANSI" on a Chinese Windows).
const QByteArray notepadFileGbk(
    "[text]\nval_t0=\xd2\xbb\xb5\xc8\xbd\xb1\xa3\xba\xb5\xe7\xca\xd3\xbb\xfa\nval_p0=\xcd\xbc\xc6\xac/"
    "\xd2\xbb\xb5\xc8\xbd\xb1.png\nval_t1=\xb6\xfe\xb5\xc8\xbd\xb1 \xb1\xca\xbc\xc7\xb1\xbe\xb5\xe7\xc4\xd4\n"
    "val_p1=pic/1.png\nval_t2=\"\xc8\xfd\xb5\xc8\xbd\xb1, \xb6\xfa\xbb\xfa\"\nval_t3=Mug\nval_t4=\xd0\xbb\xd0\xbb"
    "\xb2\xce\xd3\xeb\nval_t5=\xd4\xd9\xc0\xb4\xd2\xbb\xb4\xce\xa3\xa1\nval_p5=\xbd\xb1\xc6\xb7/\xd4\xd9\xc0\xb4.jpg\n"
    "val_t6=\xce\xe5\xd5\xdb\xc8\xaf\nval_t7=\xc9\xf1\xc3\xd8\xb4\xf3\xbd\xb1\nfontSize=20\n");

// What notepadFile holds, with the defaults for the keys it leaves out.
PrizeTable notepadPrizes()
{
    // The position in this list is the prize number, so entry k must match the val_tk line of
    // notepadFile: entry 3 is the ASCII "Mug". Entry 2 has no quotes, since those in the file only
    // keep the comma inside the value.
    const QStringList names { QStringLiteral("一等奖：电视机"), QStringLiteral("二等奖 笔记本电脑"),
                              QStringLiteral("三等奖, 耳机"), QStringLiteral("Mug"), QStringLiteral("谢谢参与"),
                              QStringLiteral("再来一次！"), QStringLiteral("五折券"), QStringLiteral("神秘大奖") };
    PrizeTable prizes;
    // Defaults go in first, then the three assignments below replace pictures 0, 1 and 5, the only
    // val_p keys notepadFile sets. Prizes 2, 3, 4, 6 and 7 keep their default picture, which is
    // what a load must fill in for them. A picture key added to notepadFile needs an assignment
    // here and the same line in the GBK copy.
    for (int k = 0; k < PrizeTable::prizeCount; ++k)
        prizes.prizes[k] = { names.at(k), PrizeTable::defaultPicture(k) };
    prizes.prizes[0].picture = QStringLiteral("图片/一等奖.png");
    prizes.prizes[1].picture = QStringLiteral("pic/1.png");
    prizes.prizes[5].picture = QStringLiteral("奖品/再来.jpg");
    prizes.fontSize = 20;
    return prizes;
}

// Every name, picture and the font size, so that a comparison shows which differs.
QStringList texts(const PrizeTable &table)
{
    // Flattening the table lets QCOMPARE name the index of the first difference. With eight
    // prizes, name k stands at 2k, picture k at 2k + 1 and the font size at 16, so a difference at
    // index 11 means the picture of prize 5.
    QStringList all;
    for (const PrizeTable::Prize &prize : table.prizes)
        all << prize.name << prize.picture;
    return all << QString::number(table.fontSize);
}

// text in UTF-16 with its byte-order mark, as Notepad saves "Unicode".
QByteArray utf16(const QString &text, bool bigEndian)
{
    // The mark is U+FEFF in the byte order of the text that follows, so its two bytes swap along
    // with those of every character.
    QByteArray bytes = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    // The loop runs over UTF-16 code units, not characters, so a character outside the BMP goes
    // out as its two surrogates without a special case. For 一, U+4E00, high is 4E and low is 00:
    // the bytes are 00 4E in little-endian order and 4E 00 in big-endian order.
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}

// Prize k is named name + k and shows picture + k, so that each value in a
// file tells where it came from.
PrizeTable numbered(const QString &name, const QString &picture)
{
    // The font size is left as PrizeTable sets it; a test that depends on it passes its own text
    // to save or sets the field. As an example, numbered("n", "p") gives prize 5 the name "n5" and
    // the picture "p5", so a value stored under the wrong key or index shows at once.
    PrizeTable prizes;
    for (int k = 0; k < PrizeTable::prizeCount; ++k)
        prizes.prizes[k] = { name + QString::number(k), picture + QString::number(k) };
    return prizes;
}

} // namespace

class TestPrizeFile : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the files of another.
    void init();

    void missingFileGivesDefaultsAndCreatesNothing();
    void relativePathFollowsWorkingFolder();
    void parseFontSize_data();
    void parseFontSize();
    void fontSizeFromFile_data();
    void fontSizeFromFile();
    void fontSizeIsSavedAsTyped_data();
    void fontSizeIsSavedAsTyped();
    void roundTripKeepsTexts_data();
    void roundTripKeepsTexts();
    void saveWritesExactlyTheSeventeenKeysInOrder();
    void saveKeepsKeysItDoesNotOwn();
    void savedFileIsEscapedAsciiInEveryBuild();
    void handEditedEncoding_data();
    void handEditedEncoding();
    void everyNotepadEncodingReadsAlike_data();
    void everyNotepadEncodingReadsAlike();
    void savedHandEditedFileIsTheProgramsOwnForm_data();
    void savedHandEditedFileIsTheProgramsOwnForm();
    void saveKeepsHandEditedKeysReadable();
    void saveKeepsOddValuesItDoesNotOwn_data();
    void saveKeepsOddValuesItDoesNotOwn();
    void hostileFileReadsAsDefaults_data();
    void hostileFileReadsAsDefaults();
    void megabyteValueIsRead();
    void saveOverAPipeNeverWaitsOnIt();
    void saveKeepsPermissionsAndFollowsLinks();
    void saveGoesOnWhereNoPermissionsAreKept();
    void saveOnAFullDiskSaysSo();
    void newFileTakesTheUmask_data();
    void newFileTakesTheUmask();
    void failedSaveIsReportedAndKeepsOldFile_data();
    void failedSaveIsReportedAndKeepsOldFile();

private:
    // Owns the temporary folder of the current row. Replacing the pointer deletes the old folder
    // with its contents, and the last one goes when the test object is destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Valid only once init() has run. The file name is the one a PrizeFile built without a path
    // uses, as relativePathFollowsWorkingFolder checks.
    QString iniPath() const { return m_dir->filePath(QStringLiteral("peizhi.ini")); }
};

void TestPrizeFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A failure here makes Qt Test skip the test function, so the tests may use m_dir without
    // checking it again.
    QVERIFY(m_dir->isValid());
}

void TestPrizeFile::missingFileGivesDefaultsAndCreatesNothing()
{
    // Nothing has been written since init(), so the path names no file and each value must come
    // from the defaults.
    const PrizeTable t = PrizeFile(iniPath()).load();
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        QCOMPARE(t.prizes[k].name, QStringLiteral("华丽登场"));
        // The default name is the same for every prize, but the default picture carries the prize
        // number: prize 3 shows ./pic/3.png.
        QCOMPARE(t.prizes[k].picture, QStringLiteral("./pic/%1.png").arg(k));
    }
    QCOMPARE(t.fontSize, 16);
    // A load must not leave an empty settings file behind, so the folder has to be as bare as
    // init() made it.
    QVERIFY(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

void TestPrizeFile::relativePathFollowsWorkingFolder()
{
    // Must stay in scope until the last load: both PrizeFile objects below are built without a
    // path, and their file is expected in this folder.
    const WorkingFolder folder;
    QVERIFY(folder.isValid());
    QVERIFY(PrizeFile().save(numbered(QStringLiteral("n"), QStringLiteral("p")), QStringLiteral("20")));
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("peizhi.ini"))));
    // A second PrizeFile object does the reading, so values still held by the one that saved
    // cannot make the test pass.
    const PrizeTable t = PrizeFile().load();
    QCOMPARE(t.prizes[5].name, QStringLiteral("n5"));
    QCOMPARE(t.fontSize, 20);
}

void TestPrizeFile::parseFontSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    // Only an empty text means "not set" and gives 16. A text that is present but is no number
    // gives 0, as the rows below show, so the two cases must stay apart.
    QTest::newRow("empty is the default") << QString() << 16;
    QTest::newRow("one digit") << "5" << 5;
    QTest::newRow("two digits") << "42" << 42;
    QTest::newRow("hand-edited three digits") << "100" << 100;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("plus sign") << "+7" << 7;
    QTest::newRow("negative") << "-3" << -3;
    // White space around the number is dropped before it is read, but white space inside it, as in
    // "1 2" below, makes the whole text invalid.
    QTest::newRow("surrounding white space") << " \t12 \n" << 12;
    // Trimming leaves nothing here, yet the result is 0 and not 16: whether the text is empty has
    // to be decided before the spaces are removed.
    QTest::newRow("only spaces is present, not a number") << "   " << 0;
    QTest::newRow("letters") << "ab" << 0;
    // The whole text must be a number. A parser that stops at the first letter, as atoi does,
    // would return 12 here.
    QTest::newRow("trailing letters") << "12ab" << 0;
    QTest::newRow("inner space") << "1 2" << 0;
    QTest::newRow("decimal point") << "1.5" << 0;
    QTest::newRow("hexadecimal") << "0x10" << 0;
    QTest::newRow("largest int") << "2147483647" << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int: with the minus sign in
    // front the literal would have a wider type than the column.
    QTest::newRow("smallest int") << "-2147483648" << int(-2147483647 - 1);
    // One past the limit gives 0, the same as letters do; the value is neither clamped to
    // 2147483647 nor wrapped round to a negative number.
    QTest::newRow("just above the range") << "2147483648" << 0;
    QTest::newRow("just below the range") << "-2147483649" << 0;
    QTest::newRow("far out of range") << "99999999999999999999999" << 0;
    // These digits are Unicode decimal digits but not ASCII, and a Chinese input method types them
    // easily. They count as letters do.
    QTest::newRow("full-width digits") << QStringLiteral("１２") << 0;
}

void TestPrizeFile::parseFontSize()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(PrizeFile::parseFontSize(text), expected);
}

void TestPrizeFile::fontSizeFromFile_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("expected");
    // The empty line leaves a file with the section but no fontSize key. It must read like the
    // next row, where the key is there with nothing after the equals sign.
    QTest::newRow("missing key") << QByteArray() << 16;
    QTest::newRow("empty value") << QByteArray("fontSize=") << 16;
    QTest::newRow("letters") << QByteArray("fontSize=ab") << 0;
    // The quotes keep the spaces through the INI reader, so the text reaching the number parser is
    // " 24 " and the trimming there yields 24.
    QTest::newRow("quoted with spaces") << QByteArray("fontSize=\" 24 \"") << 24;
    QTest::newRow("hand-edited 100") << QByteArray("fontSize=100") << 100;
    QTest::newRow("out of range") << QByteArray("fontSize=99999999999") << 0;
}

void TestPrizeFile::fontSizeFromFile()
{
    QFETCH(QByteArray, line);
    QFETCH(int, expected);
    // The bytes are written by hand rather than through save, so that the load is tested on text
    // the program itself did not produce.
    QVERIFY(TestFiles::write(iniPath(), "[text]\n" + line + "\n"));
    QCOMPARE(PrizeFile(iniPath()).load().fontSize, expected);
}

void TestPrizeFile::fontSizeIsSavedAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("readBack");
    // An empty text is stored as empty and not as "16"; the default appears only on reading.
    QTest::newRow("empty") << QString() << 16;
    QTest::newRow("one digit") << "5" << 5;
    // The file must hold "07" although it reads as 7. Saving the parsed number would lose the
    // zero.
    QTest::newRow("leading zero") << "07" << 7;
    QTest::newRow("three digits") << "100" << 100;
    QTest::newRow("letters") << "ab" << 0;
}

// The text goes to the file, not the number it reads as, nor the table's.
void TestPrizeFile::fontSizeIsSavedAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(int, readBack);
    PrizeTable prizes = numbered(QStringLiteral("n"), QStringLiteral("p"));
    // 42 is in no row, so if save took the font size from the table instead of from the typed
    // text, both comparisons below would fail.
    prizes.fontSize = 42;
    QVERIFY(PrizeFile(iniPath()).save(prizes, typed));
    // QSettings gives the stored text itself, before PrizeFile turns it into a number. For the
    // empty row this compares a null with an empty QString, which Qt treats as equal.
    QCOMPARE(QSettings(iniPath(), QSettings::IniFormat).value(QStringLiteral("text/fontSize")).toString(), typed);
    QCOMPARE(PrizeFile(iniPath()).load().fontSize, readBack);
}

void TestPrizeFile::roundTripKeepsTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readBack");
    const QString fallback = QStringLiteral("华丽登场");
    QTest::newRow("Chinese") << QStringLiteral("一等奖：电视机") << QStringLiteral("一等奖：电视机");
    QTest::newRow("spaces inside") << "a b  c" << "a b  c";
    // An INI reader drops bare spaces at the ends of a value, so these survive only if the writer
    // puts the value in quotes.
    QTest::newRow("leading and trailing spaces") << "  padded  " << "  padded  ";
    QTest::newRow("only spaces counts as present") << "   " << "   ";
    QTest::newRow("backslashes") << R"(C:\图片\奖品 1.png)" << R"(C:\图片\奖品 1.png)";
    QTest::newRow("double and single quotes") << R"(say "hi" it's)" << R"(say "hi" it's)";
    // An unquoted comma would make the settings class return a list of three strings instead of
    // one text.
    QTest::newRow("commas") << "a, b,c" << "a, b,c";
    QTest::newRow("INI punctuation") << "k=v; #x [s]" << "k=v; #x [s]";
    QTest::newRow("tab and newline") << "a\tb\nc" << "a\tb\nc";
    QTest::newRow("emoji outside the BMP") << QStringLiteral("🎁 gift") << QStringLiteral("🎁 gift");
    // The only row where the text read differs from the text saved. Spaces alone, a few rows up,
    // are kept as they are.
    QTest::newRow("empty takes the default") << QString() << fallback;
}

void TestPrizeFile::roundTripKeepsTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, readBack);
    PrizeTable prizes = numbered(QStringLiteral("n"), QStringLiteral("p"));
    // The text is tried once as a name and once as a picture, at different prizes, because the two
    // kinds of key have different defaults; the other entries keep their numbered values.
    prizes.prizes[3].name = text;
    prizes.prizes[6].picture = text;
    QVERIFY(PrizeFile(iniPath()).save(prizes, QStringLiteral("16")));

    const PrizeTable t = PrizeFile(iniPath()).load();
    QCOMPARE(t.prizes[3].name, readBack);
    // readBack holds the default name in the empty row, which is wrong for a picture. There the
    // default is built from the prize number, hence ./pic/6.png.
    const QString pictureBack = text.isEmpty() ? QStringLiteral("./pic/6.png") : readBack;
    QCOMPARE(t.prizes[6].picture, pictureBack);
    // An entry that was not changed must come through intact, so a badly escaped neighbour cannot
    // have swallowed or shifted it.
    QCOMPARE(t.prizes[2].name, QStringLiteral("n2"));

    // Another reader of the same format, such as a later run, sees the same text.
    QSettings other(iniPath(), QSettings::IniFormat);
    // This compares with text, not readBack: in the empty row the file must hold an empty value,
    // with the default supplied by PrizeFile only when it loads.
    QCOMPARE(other.value(QStringLiteral("text/val_t3")).toString(), text);
}

void TestPrizeFile::saveWritesExactlyTheSeventeenKeysInOrder()
{
    // The Chinese character in each name gives the ASCII check at the end something to fail on if
    // a save wrote it unescaped.
    const PrizeTable prizes = numbered(QStringLiteral("奖"), QStringLiteral("/p/"));
    QVERIFY(PrizeFile(iniPath()).save(prizes, QStringLiteral("5")));

    QSettings s(iniPath(), QSettings::IniFormat);
    QCOMPARE(s.childGroups(), QStringList { QStringLiteral("text") });
    s.beginGroup(QStringLiteral("text"));
    // The size check catches a key too many, and the loop with the font size below catches one
    // that is missing or wrong. Eight names, eight pictures and the font size make the seventeen.
    QCOMPARE(s.allKeys().size(), PrizeFile::keyCount);
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        QCOMPARE(s.value(QStringLiteral("val_t%1").arg(k)).toString(), prizes.prizes[k].name);
        QCOMPARE(s.value(QStringLiteral("val_p%1").arg(k)).toString(), prizes.prizes[k].picture);
    }
    QCOMPARE(s.value(QStringLiteral("fontSize")).toString(), QStringLiteral("5"));

    // Values are stored as the settings class escapes them: plain ASCII only.
    const QByteArray bytes = TestFiles::read(iniPath());
    // The cast matters where char is signed: there a byte such as 0xE5 is negative and would pass
    // a plain comparison with 0x80.
    for (char c : bytes)
        QVERIFY2(static_cast<unsigned char>(c) < 0x80, bytes.constData());
}

void TestPrizeFile::saveKeepsKeysItDoesNotOwn()
{
    // One key to be replaced, one unknown key in the same section and one in a section of its own.
    // A save that cleared the file or the section first would lose the last two.
    QVERIFY(TestFiles::write(iniPath(), "[text]\nval_t0=old\nnote=keep me\n[other]\nx=1\n"));
    QVERIFY(PrizeFile(iniPath()).save(numbered(QStringLiteral("n"), QStringLiteral("p")), QString()));
    QSettings s(iniPath(), QSettings::IniFormat);
    QCOMPARE(s.value(QStringLiteral("text/note")).toString(), QStringLiteral("keep me"));
    QCOMPARE(s.value(QStringLiteral("other/x")).toString(), QStringLiteral("1"));
    QCOMPARE(s.value(QStringLiteral("text/val_t0")).toString(), QStringLiteral("n0"));
    QCOMPARE(PrizeFile(iniPath()).load().fontSize, 16); // empty font size reads as the default
}

// The file format is the escaped ASCII of Qt 5's QSettings, so that any
// Qt 5 program keeps reading it. Both the Qt 5 and the Qt 6 build run this
// test against the same bytes, so their files are identical.
void TestPrizeFile::savedFileIsEscapedAsciiInEveryBuild()
{
    PrizeTable prizes = numbered(QStringLiteral("n"), QStringLiteral("p"));
    // An INI reader takes hex digits after \x for as long as they come, so the a and 1 following 奖
    // must be escaped too: \x5956\x61\x31. In the picture a space follows \x54c1 and ends the
    // escape, so the 1 after it stays plain. The space at the end of the name is what puts that
    // value in quotes.
    prizes.prizes[0] = { QStringLiteral("一等奖a1 "), QStringLiteral("C:\\图片\\奖品 1.png") }; // hex digits after an escape
    // 🎁 is U+1F381, stored as its surrogates \xd83c\xdf81; F is a hex digit and becomes \x46. The
    // comma puts the picture in quotes, and as it is no hex digit it ends the \x7f before it.
    prizes.prizes[1] = { QStringLiteral("🎁F"), QStringLiteral("é\x7f,x") }; // outside the BMP; DEL; a comma
    // Escaped quotes, a tab and an inner space do not by themselves put a value in quotes. The
    // empty picture is written as a key with nothing after the equals sign.
    prizes.prizes[2] = { QStringLiteral("say \"hi\"\tok"), QString() };
    const QString fontSize = QStringLiteral("16");
    // The keys stand in alphabetical order, fontSize first, then the pictures, then the names, and
    // not in the order in which the table holds them.
    const QByteArray expected = "[text]\n"
                                "fontSize=16\n"
                                "val_p0=C:\\\\\\x56fe\\x7247\\\\\\x5956\\x54c1 1.png\n"
                                "val_p1=\"\\xe9\\x7f,x\"\n"
                                "val_p2=\n"
                                "val_p3=p3\nval_p4=p4\nval_p5=p5\nval_p6=p6\nval_p7=p7\n"
                                "val_t0=\"\\x4e00\\x7b49\\x5956\\x61\\x31 \"\n"
                                "val_t1=\\xd83c\\xdf81\\x46\n"
                                "val_t2=say \\\"hi\\\"\\tok\n"
                                "val_t3=n3\nval_t4=n4\nval_t5=n5\nval_t6=n6\nval_t7=n7\n";
    QVERIFY(PrizeFile(iniPath()).save(prizes, fontSize));
    QCOMPARE(TestFiles::read(iniPath()), expected);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // The expected bytes are exactly what Qt 5's own QSettings writes.
    const QString plain = m_dir->filePath(QStringLiteral("plain.ini"));
    {
        // The block ends the life of this QSettings before the file is read: its destructor is
        // what writes the values out.
        QSettings s(plain, QSettings::IniFormat);
        for (int k = 0; k < PrizeTable::prizeCount; ++k) {
            s.setValue(QStringLiteral("text/val_t%1").arg(k), prizes.prizes[k].name);
            s.setValue(QStringLiteral("text/val_p%1").arg(k), prizes.prizes[k].picture);
        }
        s.setValue(QStringLiteral("text/fontSize"), fontSize);
    }
    QCOMPARE(TestFiles::read(plain), expected);
#endif
    const PrizeTable t = PrizeFile(iniPath()).load();
    QCOMPARE(t.prizes[0].name, prizes.prizes[0].name);
    QCOMPARE(t.prizes[0].picture, prizes.prizes[0].picture);
    QCOMPARE(t.prizes[1].name, prizes.prizes[1].name);
    QCOMPARE(t.prizes[1].picture, prizes.prizes[1].picture);
    // Picture 2 is left out of the comparison because it was saved empty and so reads back as its
    // default, not as the empty text in prizes.
    QCOMPARE(t.prizes[2].name, prizes.prizes[2].name);
}

// Hand-edited files in the encodings editors write read the same in every
// build, and a save turns them into the program's own escaped form with the
// same names.
void TestPrizeFile::handEditedEncoding_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("name0");
    QTest::addColumn<QString>("picture0");
    QTest::addColumn<QString>("keptKey"); // a key the program does not own, or empty
    QTest::addColumn<QString>("keptValue");
    const QString none;
    const QByteArray utf8 = QStringLiteral("[text]\nval_t0=一等奖\nval_p0=图片/一.png\n").toUtf8();
    QTest::newRow("UTF-8 without a byte-order mark")
        << utf8 << QStringLiteral("一等奖") << QStringLiteral("图片/一.png") << none << none;
    QTest::newRow("UTF-8 with a byte-order mark")
        << QByteArray("\xEF\xBB\xBF") + utf8 << QStringLiteral("一等奖") << QStringLiteral("图片/一.png") << none << none;
    QTest::newRow("UTF-8 with CRLF, a comment and quotes")
        << QStringLiteral("; 奖品\r\n[text]\r\nval_t0=\"一等奖, 电视\"\r\nval_p0=a.png ; 注释\r\n").toUtf8()
        << QStringLiteral("一等奖, 电视") << QStringLiteral("a.png") << none << none;
    // If the characters are turned into \x escapes on the way to the settings reader, the letters
    // and digits after 奖 must not run into the escape: \x5956 followed by a plain abc1 would read
    // as one long hex number.
    QTest::newRow("UTF-8 followed by hex letters and digits")
        << QStringLiteral("[text]\nval_t0=奖abc1\nval_p0=奖1.png\n").toUtf8() << QStringLiteral("奖abc1")
        << QStringLiteral("奖1.png") << none << none;
    // "é" in UTF-8 is C3 A9, which is also a GBK character.
    QTest::newRow("UTF-8 whose bytes are GBK as well")
        << QByteArray("[text]\nval_t0=caf\xc3\xa9\nval_p0=a.png\n") << QStringLiteral("café") << QStringLiteral("a.png")
        << none << none;

    // GBK bytes as Chinese editors save them: 一等奖 D2BB B5C8 BDB1, 图片 CDBC C6AC.
    const QByteArray gbk("[text]\nval_t0=\xd2\xbb\xb5\xc8\xbd\xb1\nval_p0=\xcd\xbc\xc6\xac/\xd2\xbb.png\n");
    // These bytes are not valid UTF-8, which is how they can be told from the rows above.
    QTest::newRow("GBK") << gbk << QStringLiteral("一等奖") << QStringLiteral("图片/一.png") << none << none;
    // ; 奖品 / 备注=保留 / ; 注释
    QTest::newRow("GBK with CRLF, a comment and a kept key")
        << QByteArray("; \xbd\xb1\xc6\xb7\r\n[text]\r\nval_t0=\xd2\xbb\xb5\xc8\xbd\xb1\r\n\xb1\xb8\xd7\xa2=\xb1\xa3\xc1\xf4\r\n"
                      "val_p0=\xcd\xbc\xc6\xac/\xd2\xbb.png ; \xd7\xa2\xca\xcd\r\n")
        << QStringLiteral("一等奖") << QStringLiteral("图片/一.png") << QStringLiteral("text/备注") << QStringLiteral("保留");
    // [其他] / x=是
    QTest::newRow("GBK after a byte-order mark, with a section of its own")
        << QByteArray("\xEF\xBB\xBF") + gbk + QByteArray("[\xc6\xe4\xcb\xfb]\nx=\xca\xc7\n") << QStringLiteral("一等奖")
        << QStringLiteral("图片/一.png") << QStringLiteral("其他/x") << QStringLiteral("是");
    // 燈籠 is 9FF4 BB5C: read byte by byte, its last byte would be a backslash
    // that takes the line end with it.
    QTest::newRow("GBK whose second byte is a backslash")
        << QByteArray("[text]\nval_t0=\x9f\xf4\xbb\\\nval_p0=\xbb\\" "a1.png\n") << QStringLiteral("燈籠")
        << QStringLiteral("籠a1.png") << none << none;

    // With no character above 0x7F, each second byte is zero. The byte-order mark must decide the
    // encoding, as the bytes taken one at a time are all plain ASCII.
    const QString ascii = QStringLiteral("[text]\r\nval_t0=Mug\r\nval_p0=C:/mug.png\r\n");
    QTest::newRow("UTF-16 LE holding ASCII only")
        << utf16(ascii, false) << QStringLiteral("Mug") << QStringLiteral("C:/mug.png") << none << none;
    QTest::newRow("UTF-16 BE with a prize outside the BMP and a kept key")
        << utf16(QStringLiteral("[text]\nval_t0=🎁 礼物\n备注=保留\nval_p0=a.png\n"), true)
        << QStringLiteral("🎁 礼物") << QStringLiteral("a.png") << QStringLiteral("text/备注") << QStringLiteral("保留");
    // chopped(1) removes the second byte of 奖, leaving an odd number of bytes. The half character
    // is dropped and the name ends at 一等, without a replacement character. The name key comes last
    // so that the cut falls inside it.
    QTest::newRow("UTF-16 LE cut short in its last character")
        << utf16(QStringLiteral("[text]\nval_p0=a.png\nval_t0=一等奖"), false).chopped(1) << QStringLiteral("一等")
        << QStringLiteral("a.png") << none << none;

    // 0xE9 and 0xFC could each begin a GBK pair, but the line end and the full stop that follow
    // them cannot complete one, so the file is read as Latin-1.
    QTest::newRow("Latin-1 bytes that are not UTF-8")
        << QByteArray("[text]\nval_t0=caf\xe9\nval_p0=\xfc.png\n") << QStringLiteral("café") << QStringLiteral("ü.png")
        << none << none;
    // Here the lead byte has no partner at all, so a check for pairs must stop at the end of the
    // data and not look past it.
    QTest::newRow("Latin-1 letter at the very end, with no byte after it")
        << QByteArray("[text]\nval_p0=a.png\nval_t0=caf\xe9") << QStringLiteral("café") << QStringLiteral("a.png")
        << none << none;
    // The mark announces UTF-8, but a lone 0xE9 before a line end is not valid UTF-8. The mark is
    // dropped and the rest is judged by its bytes, as in the GBK row with a mark.
    QTest::newRow("Latin-1 after a byte-order mark")
        << QByteArray("\xEF\xBB\xBF[text]\r\nval_t0=caf\xe9\r\nval_p0=a.png\r\n") << QStringLiteral("café")
        << QStringLiteral("a.png") << none << none;
    // The decoders take 0x80 and 0xFF alone (the euro sign and a private
    // character) and the letter after each as ASCII, but no GBK editor
    // writes either byte.
    QTest::newRow("Latin-1 with a byte 0x80 before a letter")
        << QByteArray("[text]\nval_t0=\xd2\xbb\x80" "A\nval_p0=a.png\n") << QStringLiteral("\u00d2\u00bb\u0080A")
        << QStringLiteral("a.png") << none << none;
    // D2 BB on its own would be 一 in GBK. The one byte 0xFF rules GBK out for the whole file, so
    // those two bytes become the separate letters Ò and ». The C++ literal is split before the A
    // because A is a hex digit and would otherwise extend the escape.
    QTest::newRow("Latin-1 with a byte 0xFF before a letter")
        << QByteArray("[text]\nval_t0=\xd2\xbb\xff" "A\nval_p0=a.png\n") << QStringLiteral("\u00d2\u00bb\u00ffA")
        << QStringLiteral("a.png") << none << none;
    // A space, 0x20, is too low to be the second byte of a GBK pair, so B5 stands alone. The valid
    // pair D2 BB before it does not save the GBK reading: one misfit decides for the whole file.
    QTest::newRow("Latin-1 with a GBK lead byte before a space")
        << QByteArray("[text]\nval_t0=\xd2\xbb\xb5 x\nval_p0=a.png\n") << QStringLiteral("\u00d2\u00bb\u00b5 x")
        << QStringLiteral("a.png") << none << none;
    // The settings class returns a list for this value, and a list is not taken as a name. The
    // picture key is absent, so its default is expected as well.
    QTest::newRow("unquoted comma reads as a list, so the default")
        << QByteArray("[text]\nval_t0=a, b\n") << QStringLiteral("华丽登场") << QStringLiteral("./pic/0.png") << none
        << none;
    QTest::newRow("quoted comma")
        << QByteArray("[text]\nval_t0=\"a, b\"\n") << QStringLiteral("a, b") << QStringLiteral("./pic/0.png") << none
        << none;
    // The first val_t0 stands before any section and the second in another one, so neither is
    // text/val_t0. The one in [other] belongs to somebody else and has to survive the save.
    QTest::newRow("keys outside the section are ignored")
        << QByteArray("val_t0=top\n[other]\nval_t0=x\n") << QStringLiteral("华丽登场") << QStringLiteral("./pic/0.png")
        << QStringLiteral("other/val_t0") << QStringLiteral("x");
    // After the C++ escapes the file holds C:\\x.png, which the INI reader turns into C:\x.png. A
    // file that is already ASCII must not have its backslashes doubled again.
    QTest::newRow("ASCII with windows line ends and an escaped backslash")
        << QByteArray("[text]\r\nval_t0=win\r\nval_p0=C:\\\\x.png\r\n") << QStringLiteral("win")
        << QStringLiteral("C:\\x.png") << none << none;
    QTest::newRow("escaped ASCII as the program writes it")
        << QByteArray("[text]\nval_t0=\\x4e00\\x7b49\\x5956\nval_p0=\\x56fe.png\n") << QStringLiteral("一等奖")
        << QStringLiteral("图.png") << none << none;
}

void TestPrizeFile::handEditedEncoding()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, name0);
    QFETCH(QString, picture0);
    QFETCH(QString, keptKey);
    QFETCH(QString, keptValue);
    QVERIFY(TestFiles::write(iniPath(), contents));
    const PrizeTable t = PrizeFile(iniPath()).load();
    QCOMPARE(t.prizes[0].name, name0);
    QCOMPARE(t.prizes[0].picture, picture0);
    QCOMPARE(TestFiles::read(iniPath()), contents); // reading never rewrites the file

    // The table just loaded is saved unchanged, as when an operator saves without editing. None of
    // the rows sets a font size, so the text passed is the default, 16.
    QVERIFY(PrizeFile(iniPath()).save(t, QString::number(t.fontSize)));
    const QByteArray saved = TestFiles::read(iniPath());
    for (char c : saved)
        QVERIFY2(uchar(c) < 0x80, saved.constData());
    // Comparing with the row's values and not with t alone shows that the names mean the same in
    // the escaped file as they did in the original encoding.
    const PrizeTable again = PrizeFile(iniPath()).load();
    QCOMPARE(again.prizes[0].name, name0);
    QCOMPARE(again.prizes[0].picture, picture0);
    // Rows without a foreign key leave keptKey empty. The others check that both the key and its
    // value were converted, read here by QSettings without help from PrizeFile.
    if (!keptKey.isEmpty())
        QCOMPARE(QSettings(iniPath(), QSettings::IniFormat).value(keptKey).toString(), keptValue);
}

// A file saved by Notepad in any of its encodings, with either line end,
// reads as the same prizes; a save turns it into the program's own form, the
// very bytes a save of those prizes writes anywhere, which read back the same.
void TestPrizeFile::everyNotepadEncodingReadsAlike_data()
{
    QTest::addColumn<QByteArray>("contents");
    // replace() changes the string it is called on, so it works on a copy and the shared constant
    // stays as it is for the LF rows. The GBK bytes on the next line are treated the same way.
    const QString crlf = QString(notepadFile).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray gbkCrlf = QByteArray(notepadFileGbk).replace("\n", "\r\n");
    const QByteArray utf8Bom("\xEF\xBB\xBF");
    // Five encodings with two line ends give ten rows, and they all share one expected result,
    // notepadPrizes().
    QTest::newRow("UTF-8, LF") << notepadFile.toUtf8();
    QTest::newRow("UTF-8, CRLF") << crlf.toUtf8();
    QTest::newRow("UTF-8 with a byte-order mark, LF") << utf8Bom + notepadFile.toUtf8();
    QTest::newRow("UTF-8 with a byte-order mark, CRLF") << utf8Bom + crlf.toUtf8();
    QTest::newRow("GBK, LF") << notepadFileGbk;
    QTest::newRow("GBK, CRLF") << gbkCrlf;
    QTest::newRow("UTF-16 LE, LF") << utf16(notepadFile, false);
    QTest::newRow("UTF-16 LE, CRLF") << utf16(crlf, false);
    QTest::newRow("UTF-16 BE, LF") << utf16(notepadFile, true);
    QTest::newRow("UTF-16 BE, CRLF") << utf16(crlf, true);
}

void TestPrizeFile::everyNotepadEncodingReadsAlike()
{
    QFETCH(QByteArray, contents);
    const PrizeTable expected = notepadPrizes();
    QVERIFY(TestFiles::write(iniPath(), contents));
    QCOMPARE(texts(PrizeFile(iniPath()).load()), texts(expected));

    // The inner load is an argument, so it finishes before the save touches the file. The text 20
    // is the font size that notepadFile holds.
    QVERIFY(PrizeFile(iniPath()).save(PrizeFile(iniPath()).load(), QStringLiteral("20")));
    const QString fresh = m_dir->filePath(QStringLiteral("fresh.ini"));
    QVERIFY(PrizeFile(fresh).save(expected, QStringLiteral("20")));
    // Equal bytes show more than equal prizes would: nothing of the old encoding, mark or line
    // ends is left, and the keys the operator left out are written with their defaults.
    QCOMPARE(TestFiles::read(iniPath()), TestFiles::read(fresh));
    QCOMPARE(texts(PrizeFile(iniPath()).load()), texts(expected));
}

// A hand-edited file holding only the program's own keys comes out of a save
// byte for byte as the program writes the same prizes into a new file.
void TestPrizeFile::savedHandEditedFileIsTheProgramsOwnForm_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("name0");
    QTest::addColumn<QString>("picture0");
    QTest::newRow("UTF-8") << QStringLiteral("[text]\nval_t0=一等奖\nval_p0=图片/一.png\nfontSize=16\n").toUtf8()
                           << QStringLiteral("一等奖") << QStringLiteral("图片/一.png");
    // U+FEFF encoded by toUtf8() gives the bytes EF BB BF, so the mark is part of the literal
    // here. The GBK row below has to spell out these bytes, as its text is not Unicode.
    QTest::newRow("UTF-8 after a byte-order mark, with CRLF and a comment")
        << QStringLiteral("\uFEFF; 奖品\r\n[text]\r\nval_t0=一等奖\r\nval_p0=图片/一.png\r\nfontSize=16\r\n").toUtf8()
        << QStringLiteral("一等奖") << QStringLiteral("图片/一.png");
    QTest::newRow("GBK")
        << QByteArray("[text]\nval_t0=\xd2\xbb\xb5\xc8\xbd\xb1\nval_p0=\xcd\xbc\xc6\xac/\xd2\xbb.png\nfontSize=16\n")
        << QStringLiteral("一等奖") << QStringLiteral("图片/一.png");
    QTest::newRow("GBK after a byte-order mark, with CRLF and a comment")
        << QByteArray("\xEF\xBB\xBF; \xbd\xb1\xc6\xb7\r\n[text]\r\nval_t0=\xd2\xbb\xb5\xc8\xbd\xb1\r\n"
                      "val_p0=\xcd\xbc\xc6\xac/\xd2\xbb.png\r\nfontSize=16\r\n")
        << QStringLiteral("一等奖") << QStringLiteral("图片/一.png");
    QTest::newRow("Latin-1") << QByteArray("[text]\nval_t0=caf\xe9\nval_p0=\xfc.png\nfontSize=16\n")
                             << QStringLiteral("café") << QStringLiteral("ü.png");
    QTest::newRow("Latin-1 after a byte-order mark, with a comment")
        << QByteArray("\xEF\xBB\xBF; caf\xe9\n[text]\nval_t0=caf\xe9\nval_p0=\xfc.png\nfontSize=16\n")
        << QStringLiteral("café") << QStringLiteral("ü.png");
}

void TestPrizeFile::savedHandEditedFileIsTheProgramsOwnForm()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, name0);
    QFETCH(QString, picture0);
    QVERIFY(TestFiles::write(iniPath(), contents));
    QVERIFY(PrizeFile(iniPath()).save(PrizeFile(iniPath()).load(), QStringLiteral("16")));

    // none.ini does not exist, so this load is a short way to a table of defaults. Only prize 0 is
    // then set, as the rows give values for that prize alone.
    PrizeTable expected = PrizeFile(m_dir->filePath(QStringLiteral("none.ini"))).load();
    expected.prizes[0] = { name0, picture0 };
    const QString fresh = m_dir->filePath(QStringLiteral("fresh.ini"));
    QVERIFY(PrizeFile(fresh).save(expected, QStringLiteral("16")));
    // The file written from nothing has no comments, so equality also means that the comments in
    // the hand-edited file are gone after a save.
    QCOMPARE(TestFiles::read(iniPath()), TestFiles::read(fresh));
}

void TestPrizeFile::saveKeepsHandEditedKeysReadable()
{
    // Key, section name and values are all outside ASCII, since a section or key name has to be
    // converted as well as a value.
    QVERIFY(TestFiles::write(iniPath(), QStringLiteral("[text]\nval_t0=一\n备注=保留 ü\n[其他]\nx=是\n").toUtf8()));
    QVERIFY(PrizeFile(iniPath()).save(numbered(QStringLiteral("n"), QStringLiteral("p")), QString()));
    const QByteArray saved = TestFiles::read(iniPath());
    for (char c : saved)
        QVERIFY2(uchar(c) < 0x80, saved.constData());
    // Read by QSettings alone: another program must find the foreign keys under their Chinese
    // names although the file now holds only escapes.
    QSettings s(iniPath(), QSettings::IniFormat);
    QCOMPARE(s.value(QStringLiteral("text/备注")).toString(), QStringLiteral("保留 ü"));
    QCOMPARE(s.value(QStringLiteral("其他/x")).toString(), QStringLiteral("是"));
    QCOMPARE(s.value(QStringLiteral("text/val_t0")).toString(), QStringLiteral("n0"));
}

// A save reads back what it wrote, every key, and fails when the file does
// not hold it. Values of any kind the settings class reads must pass.
void TestPrizeFile::saveKeepsOddValuesItDoesNotOwn_data()
{
    QTest::addColumn<QByteArray>("line");
    // The settings class returns this as a list of three strings, the one kind of value the test
    // also compares item by item.
    QTest::newRow("a list") << QByteArray("x=a, b,c");
    QTest::newRow("a byte array") << QByteArray("x=@ByteArray(abc)");
    QTest::newRow("a rectangle") << QByteArray("x=@Rect(1 2 3 4)");
    QTest::newRow("a size") << QByteArray("x=@Size(1 2)");
    QTest::newRow("nothing") << QByteArray("x=@Invalid()");
    QTest::newRow("a variant of unknown type") << QByteArray("x=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x6MyType)");
    QTest::newRow("a broken variant") << QByteArray("x=@Variant(garbage");
    QTest::newRow("a double") << QByteArray("x=@Variant(\\0\\0\\0\\x6@\\t!\\xfb\\x54\\x44-\\x18)");
    QTest::newRow("a double that is not a number") << QByteArray("x=@Variant(\\0\\0\\0\\x6\\x7f\\xf8\\0\\0\\0\\0\\0\\0)");
    QTest::newRow("an open quote") << QByteArray("x=\"open");
    // Whichever of the two values the settings class picks before the save, it must return the
    // same one after it.
    QTest::newRow("a key twice") << QByteArray("x=1\nx=2");
    QTest::newRow("an empty key") << QByteArray("=v");
    // The file then has [other] and [empty] with nothing in them, so other/x does not exist and
    // the value read before the save is invalid, as in the row with an empty key.
    QTest::newRow("a section only") << QByteArray("[empty]");
}

void TestPrizeFile::saveKeepsOddValuesItDoesNotOwn()
{
    QFETCH(QByteArray, line);
    // The odd line stands in a section of its own ahead of [text], so the old val_t0 below it also
    // shows whether the save can still replace the program's own key.
    QVERIFY(TestFiles::write(iniPath(), "[other]\n" + line + "\n[text]\nval_t0=old\n"));
    QVariant before;
    {
        // The expected value is whatever QSettings itself makes of the line, so the rows need no
        // column for it. The block closes this reader before the save replaces the file.
        const QSettings s(iniPath(), QSettings::IniFormat);
        before = s.value(QStringLiteral("other/x"));
    }
    QString error;
    QVERIFY2(PrizeFile(iniPath()).save(numbered(QStringLiteral("n"), QStringLiteral("p")), QStringLiteral("9"), &error),
             qPrintable(error));
    const QSettings s(iniPath(), QSettings::IniFormat);
    QCOMPARE(s.value(QStringLiteral("text/val_t0")).toString(), QStringLiteral("n0"));
    // The settings class writes numbers as text, so only the text is kept.
    const QVariant after = s.value(QStringLiteral("other/x"));
    // A valid value must still have its key afterwards. Without this check a lost key could pass,
    // since a missing value and one with no text form both give an empty string below.
    QVERIFY(s.contains(QStringLiteral("other/x")) || !before.isValid());
    QCOMPARE(after.toString(), before.toString());
    // A list of several strings has an empty toString(), so the comparison above says nothing
    // about it and the items have to be compared here.
    if (before.userType() == QMetaType::QStringList)
        QCOMPARE(after.toStringList(), before.toStringList());
}

void TestPrizeFile::hostileFileReadsAsDefaults_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("binary garbage") << "garbage";
    QTest::newRow("tens of megabytes") << "huge";
    QTest::newRow("a folder") << "folder";
#ifdef Q_OS_UNIX
    QTest::newRow("a named pipe") << "fifo";
    QTest::newRow("a dangling link") << "dangling";
    QTest::newRow("a link to a device") << "device";
#endif
}

void TestPrizeFile::hostileFileReadsAsDefaults()
{
    QFETCH(QString, kind);
    // Declared outside the branches so that the pipe is still there during the load and for the
    // check after it.
    std::unique_ptr<NamedPipe> pipe;
    if (kind == QLatin1String("garbage")) {
        QByteArray bytes;
        // A fixed seed gives the same bytes on every run, so a failure can be repeated.
        quint32 x = 12345;
        for (int i = 0; i < 100000; ++i) {
            // Unsigned arithmetic wraps at 2^32 by definition, which this generator relies on. The
            // top byte is used because the low bits of such a sequence repeat after very few
            // steps.
            x = x * 1664525u + 1013904223u;
            bytes.append(char(x >> 24));
        }
        QVERIFY(TestFiles::write(iniPath(), bytes));
    } else if (kind == QLatin1String("huge")) {
        // The file begins with a valid prize name, yet the default is expected at the end, so the
        // file must be turned down for its size and not because it cannot be parsed.
        // megabyteValueIsRead marks the other side: about one megabyte still has to load.
        QVERIFY(TestFiles::write(iniPath(), "[text]\nval_t0=big\n" + QByteArray(40 * 1024 * 1024, 'x')));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("peizhi.ini")));
    } else if (kind == QLatin1String("fifo")) {
        pipe = std::make_unique<NamedPipe>(iniPath()); // opening it for reading would block
        QVERIFY(pipe->isValid());
    } else if (kind == QLatin1String("dangling")) {
        // The target is not created, so the path exists as a link but leads to nothing and must
        // read like a missing file.
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("nowhere")), iniPath()));
    } else {
        // The device yields zero bytes without end, so a read up to the end of the file would not
        // return. This branch takes any kind not named above, so a new row needs its own branch
        // before it.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), iniPath()));
    }
    const PrizeTable t = PrizeFile(iniPath()).load();
    if (pipe)
        QVERIFY2(!pipe->unblockedAReader(), "the read waited on the pipe until the watchdog opened its write end");
    // The random bytes are expected to hold no valid font size or picture key, so these defaults
    // are checked for that row too.
    QCOMPARE(t.fontSize, 16);
    for (int k = 0; k < PrizeTable::prizeCount; ++k)
        QCOMPARE(t.prizes[k].picture, QStringLiteral("./pic/%1.png").arg(k));
    // Whatever the settings class made of garbage, the names are texts.
    if (kind != QLatin1String("garbage"))
        QCOMPARE(t.prizes[0].name, QStringLiteral("华丽登场"));
}

void TestPrizeFile::megabyteValueIsRead()
{
    // One ASCII letter per byte makes the file slightly over 1 MiB, which must stay within what a
    // load accepts.
    const QString big(1024 * 1024, QLatin1Char('m'));
    PrizeTable prizes = numbered(QStringLiteral("n"), QStringLiteral("p"));
    prizes.prizes[0].name = big;
    QVERIFY(PrizeFile(iniPath()).save(prizes, QStringLiteral("16")));
    QCOMPARE(PrizeFile(iniPath()).load().prizes[0].name, big);
}

// The old file is read for the keys it holds; a pipe in its place has none,
// and is replaced without ever being opened for reading.
void TestPrizeFile::saveOverAPipeNeverWaitsOnIt()
{
#ifdef Q_OS_WIN
    QSKIP("Windows keeps named pipes out of folders: none can stand at the file's path");
#endif
    NamedPipe pipe(iniPath());
    QVERIFY(pipe.isValid());
    QString error;
    // The result is kept instead of being checked at once, so that a save that waited on the pipe
    // is reported as that and not just as a failed save.
    const bool ok = PrizeFile(iniPath()).save(numbered(QStringLiteral("n"), QStringLiteral("p")), QStringLiteral("9"), &error);
    QVERIFY2(!pipe.unblockedAReader(), "the save waited on the pipe until the watchdog opened its write end");
    QVERIFY2(ok, qPrintable(error));
    // The pipe must have given way to a regular file; writing into the pipe would have left it in
    // place.
    QVERIFY(QFileInfo(iniPath()).isFile());
    QCOMPARE(PrizeFile(iniPath()).load().prizes[7].picture, QStringLiteral("p7"));
}

void TestPrizeFile::saveKeepsPermissionsAndFollowsLinks()
{
#ifdef Q_OS_WIN
    QSKIP("Windows has no POSIX permission bits, and QFile::link makes shortcuts there, not links");
#endif
    const QString real = m_dir->filePath(QStringLiteral("real.ini"));
    QVERIFY(TestFiles::write(real, "[text]\nval_t0=before\n"));
    // Mode 0640 differs from what a new file gets under a usual umask, so a save that creates a
    // new file without copying the permissions is noticed.
    QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QVERIFY(QFile::link(real, iniPath()));

    QVERIFY(PrizeFile(iniPath()).save(numbered(QStringLiteral("n"), QStringLiteral("p")), QStringLiteral("9")));
    // Renaming a finished copy onto the link's own path would replace the link with a file and
    // leave real.ini with its old contents. The link must remain, and the new values must be in
    // its target, as checked below.
    QVERIFY(QFileInfo(iniPath()).isSymLink());
    // Qt's permission flags use one hex digit each for owner, current user, group and others,
    // hence 0x7777 and not an octal mask. The test process owns the file, so the user bits repeat
    // the owner's.
    QCOMPARE(QFileInfo(real).permissions() & 0x7777,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadUser | QFile::WriteUser);
    QCOMPARE(PrizeFile(real).load().prizes[0].name, QStringLiteral("n0"));

    // A new file is readable by others, as any file the operator creates.
    const QString fresh = m_dir->filePath(QStringLiteral("fresh.ini"));
    QVERIFY(PrizeFile(fresh).save(numbered(QStringLiteral("n"), QStringLiteral("p")), QString()));
    QVERIFY(QFileInfo(fresh).permissions() & QFile::ReadOther);
    // The three are real.ini, the link peizhi.ini and fresh.ini. Hidden files are listed too, so
    // that a leftover temporary copy with a dot name would be counted.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 3); // no temporary copies left
}

// A file system that keeps no permission bits (fchmod says ENOSYS, as a FAT
// stick through FUSE does): the prizes and the rules are saved all the
// same, with the keys the file held kept. Before, the save failed, saying
// the disk was full.
void TestPrizeFile::saveGoesOnWhereNoPermissionsAreKept()
{
#ifndef WHEEL_NOMODEBITS
    QSKIP("the preload that takes permission bits away is built on Linux only");
#else
    QVERIFY(TestFiles::write(iniPath(), "[text]\nval_t0=before\n[other]\nkept=yes\n"));
    QProcess save;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(WHEEL_NOMODEBITS));
    // Under AddressSanitizer its runtime would have to come first.
    env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
    save.setProcessEnvironment(env);
    save.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("support/savetool")), { m_dir->path() });
    QVERIFY(save.waitForFinished(30000));
    const QString out = QString::fromUtf8(save.readAllStandardOutput());
    QCOMPARE(save.exitCode(), 0);
    QCOMPARE(out, QStringLiteral("prizes: saved\nrules: saved\n"));
    const PrizeFile file(iniPath());
    QCOMPARE(file.load().prizes[0].name, QStringLiteral("新的一等奖"));
    QCOMPARE(DrawRules::loadFrom(file).quantity[0], std::optional<int>(1));
    QVERIFY(file.read([](const QSettings &s) { QCOMPARE(s.value(QStringLiteral("other/kept")).toString(), QStringLiteral("yes")); }));
#endif
}

// Only a disk that is full is reported as full (a write cut short by a
// limit on file sizes says the disk still has room, above).
void TestPrizeFile::saveOnAFullDiskSaysSo()
{
    const QString folder = m_dir->filePath(QStringLiteral("disk"));
    const SmallDisk disk(folder, 256 * 1024);
    if (!disk.available())
        QSKIP("a file system of the test's own needs root on Linux");
    const QString ini = QDir(folder).filePath(QStringLiteral("peizhi.ini"));
    QVERIFY(PrizeFile(ini).save(numbered(QStringLiteral("n"), QStringLiteral("p")), QStringLiteral("9")));
    const QByteArray before = TestFiles::read(ini);
    {
        QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    QString error;
    QVERIFY(!PrizeFile(ini).save(numbered(QStringLiteral("m"), QStringLiteral("q")), QStringLiteral("9"), &error));
    QCOMPARE(error, QStringLiteral("磁盘空间不足，文件未能完整写入"));
    QCOMPARE(TestFiles::read(ini), before);
}

void TestPrizeFile::newFileTakesTheUmask_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("mode");
    // The mode is 0666 with the bits of the mask taken away: 0666 & ~022 is 0644. The execute bits
    // are absent even with a mask of 0, as the last row shows.
    QTest::newRow("usual") << 022 << 0644;
    QTest::newRow("shared with the group") << 002 << 0664;
    QTest::newRow("private") << 077 << 0600;
    QTest::newRow("none") << 0 << 0666;
}

// A first save makes the file as the operator's other programs would, and
// leaves the process's umask as it found it.
void TestPrizeFile::newFileTakesTheUmask()
{
#ifdef Q_OS_WIN
    QSKIP("Windows has no umask");
#else
    QFETCH(int, mask);
    QFETCH(int, mode);
    // The umask belongs to the whole process, so the old one is kept to be put back. Nothing
    // between here and the restoring call may return early, or later tests would run under this
    // row's mask.
    const mode_t saved = ::umask(mode_t(mask));
    const bool ok = PrizeFile(iniPath()).save(numbered(QStringLiteral("n"), QStringLiteral("p")), QString());
    // umask() returns the mask it replaces, so this one call restores the original and tells what
    // the save left in force.
    const mode_t during = ::umask(saved);
    QVERIFY(ok);
    QCOMPARE(int(during), mask);
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(iniPath()).constData(), &st), 0);
    // 07777 removes the file type from st_mode and keeps the permission, set-id and sticky bits,
    // so an unexpected special bit would fail the comparison as well.
    QCOMPARE(int(st.st_mode & 07777), mode);
#endif
}

// Each way a save can fail is reported with the reason that fits it, and
// leaves the old file, if any, as it was.
void TestPrizeFile::failedSaveIsReportedAndKeepsOldFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("sizeLimit"); // bytes per file while saving; 0 for none
    QTest::addColumn<QStringList>("filesAfter");
    QTest::addColumn<QString>("reason");
    const QStringList prizeFile { QStringLiteral("peizhi.ini") };
    // A limit on the file's size, not a full disk: the disk still has room.
    const QString cutShort = QStringLiteral("文件未能完整写入（磁盘仍有空间，写入或读回时出错）");
    QTest::newRow("no space left for the new file") << "over" << 16 << prizeFile << cutShort;
    QTest::newRow("room for a copy of the old file, not for the new values") << "over" << 1024 << prizeFile << cutShort;
    // The settings class writes a lock file beside the file first; its
    // process id, program, host and boot names take well under 1 KiB.
    QTest::newRow("no space for the first file, nor for the settings' lock")
        << "first" << 16 << QStringList() << cutShort;
    QTest::newRow("no space for the first file, but for the settings' lock")
        << "first" << 1024 << QStringList() << cutShort;
    QTest::newRow("a file stands where the folder must be")
        << "nofolder" << 0 << QStringList { QStringLiteral("gone") }
        << QStringLiteral("文件所在的文件夹不存在（可能已被删除或移走）");
    QTest::newRow("a folder stands at the file's path")
        << "folder" << 0 << QStringList() << QStringLiteral("该路径已被其他对象（如文件夹）占用");
    QTest::newRow("a read-only folder") << "readonly" << 0 << prizeFile << QStringLiteral("文件夹只读或没有写入权限");
    // UTF-16 without its byte-order mark cannot be told from other bytes:
    // the file reads as no prizes at all, and a save would lose what it holds.
    QTest::newRow("an old file the settings cannot read")
        << "unreadable" << 0 << prizeFile << QStringLiteral("原有文件无法读取或格式无法识别，为免丢失其中的内容未覆盖它");
}

void TestPrizeFile::failedSaveIsReportedAndKeepsOldFile()
{
    QFETCH(QString, how);
    QFETCH(int, sizeLimit);
    // Only the rows with a size limit depend on it; the others still run where no such limit
    // exists.
    if (sizeLimit > 0 && !FileSizeLimit::available)
        QSKIP("no limit on file sizes on this system to make the disk run full");
    QFETCH(QStringList, filesAfter);
    QFETCH(QString, reason);
    // The old names and pictures differ from the new ones in every entry, so a file mixed from
    // both would be noticed.
    const PrizeTable oldPrizes = numbered(QStringLiteral("old"), QStringLiteral("old"));
    // Several kilobytes: more than a size limit leaves room for.
    const PrizeTable newPrizes = numbered(QString(200, QLatin1Char('n')), QString(200, QLatin1Char('p')));
    // A copy, since the nofolder row points it at a file inside "gone", which is itself a file.
    QString path = iniPath();
    QByteArray before;
    if (how == QLatin1String("over") || how == QLatin1String("readonly")) {
        // The old file comes from a normal save, made before any limit is in force. Its bytes are
        // kept so that the comparison afterwards covers the whole file and not just its values.
        QVERIFY(PrizeFile(path).save(oldPrizes, QStringLiteral("12")));
        before = TestFiles::read(path);
        QVERIFY(!before.isEmpty());
    } else if (how == QLatin1String("unreadable")) {
        // mid(2) cuts off the byte-order mark that utf16() puts in front, leaving the bare UTF-16
        // units.
        before = utf16(QStringLiteral("[text]\r\nval_t0=old4\r\n"), false).mid(2);
        QVERIFY(TestFiles::write(path, before));
    } else if (how == QLatin1String("nofolder")) {
        QVERIFY(TestFiles::write(m_dir->filePath(QStringLiteral("gone")), "a file, not a folder"));
        path = m_dir->filePath(QStringLiteral("gone/peizhi.ini"));
    } else if (how == QLatin1String("folder")) {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("peizhi.ini")));
    }
    // Open to others, as a read-only folder's user must reach into it.
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::permissions(m_dir->path()) | QFile::ExeOther));
    // Starts as true, so only an answer of false from save can satisfy the check below.
    bool ok = true;
    QString error;
    {
        // The limit and the read-only state last only for this block. They must be gone before the
        // checks, which read the folder, and before the temporary folder is removed.
        std::unique_ptr<FileSizeLimit> limit;
        if (sizeLimit > 0)
            limit = std::make_unique<FileSizeLimit>(sizeLimit);
        std::unique_ptr<ReadOnlyFolder> readOnly;
        if (how == QLatin1String("readonly")) {
            readOnly = std::make_unique<ReadOnlyFolder>(m_dir->path());
            // Some processes, such as those run by root, may write to a folder whatever its
            // permissions say, so the save would succeed and the row would prove nothing.
            if (!readOnly->available())
                QSKIP("a folder cannot be made read-only for this process here");
        }
        ok = PrizeFile(path).save(newPrizes, QStringLiteral("30"), &error);
    }
    QVERIFY(!ok);
    // The texts are compared in full, so a change to a message shown to the operator has to be
    // made in the data rows too.
    QCOMPARE(error, reason);
    // Empty for the rows that had no old file: first, nofolder and folder.
    if (!before.isEmpty()) {
        QCOMPARE(TestFiles::read(path), before);
        // Nothing of the failed save lingers: a later read sees the old
        // values and leaves the file as it was.
        PrizeFile(path).load();
        QCOMPARE(TestFiles::read(path), before);
    }
    if (how == QLatin1String("over")) {
        // The bytes are already known to be unchanged; this shows that they still load as the old
        // prizes, with the font size 12 they were saved with and not the 30 of the failed save.
        const PrizeTable t = PrizeFile(path).load();
        QCOMPARE(t.prizes[4].name, QStringLiteral("old4"));
        QCOMPARE(t.fontSize, 12);
    }
    // The file's size goes into the message because it tells an empty file left behind from one
    // that was partly written.
    if (how == QLatin1String("first"))
        QVERIFY2(!QFileInfo::exists(path), "a prize file of " + QByteArray::number(QFileInfo(path).size()) + " bytes");
    // No copy, lock or half-written file is left behind.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System), filesAfter);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestPrizeFile)
#include "tst_prizefile.moc"
