// SPDX-License-Identifier: GPL-3.0-or-later
#include "namedpipe.h"
#include "platform/fileprobe.h"
#include "testfiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Checks how FileProbe tells ordinary files from everything else a path can lead to, how it
// notices that a file was replaced, and how it moves a new file over an old one. Each test builds
// its case in a fresh temporary folder, then compares what FileProbe reports with what was put
// there. The path cases go through both identity() and openRegular(), which must agree. The
// replace cases also look at what is left in the folder, after success and after failure.
class TestFileProbe : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void whatIsAtAPath_data();
    void whatIsAtAPath();
    void replacementChangesTheIdentity();
    void timesKeepTheirFraction();
    void replaceTakesTheOldFilesPlace_data();
    void replaceTakesTheOldFilesPlace();
    void failedReplaceKeepsBoth();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFileProbe::init()
{
    // Assigning the new folder destroys the one of the test before, and QTemporaryDir removes its
    // contents with it. That is why there is no cleanup().
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestFileProbe::whatIsAtAPath_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("exists");
    // Whether the path leads to an ordinary file. Only then is a size compared and an open file
    // expected; a folder or a pipe exists but is not regular.
    QTest::addColumn<bool>("regular");
    QTest::newRow("ordinary file") << "file" << true << true;
    QTest::newRow("empty file") << "empty" << true << true;
    QTest::newRow("file in a Chinese-named folder") << "chinese" << true << true;
    QTest::newRow("nothing") << "missing" << false << false;
    QTest::newRow("empty path") << "emptypath" << false << false;
    QTest::newRow("folder") << "folder" << true << false;
#ifdef Q_OS_WIN
    // Names of devices, in every folder and with any extension, and the
    // device namespace; never opened.
    QTest::newRow("pipe in the device namespace") << "winpipe" << true << false;
    for (const char *name : { "NUL", "con", "COM1", "aux.png", "nul:", "LPT1 .txt", "\\\\.\\COM1" })
        QTest::addRow("device %s", name) << QStringLiteral("device:") + QLatin1String(name) << true << false;
#else
    // Links are followed: what counts is the target. So a link to a file is regular, one to a
    // device is not, and a dangling one counts as nothing there.
    QTest::newRow("link to a file") << "link" << true << true;
    QTest::newRow("named pipe") << "fifo" << true << false;
    QTest::newRow("link to a device") << "device" << true << false;
    QTest::newRow("dangling link") << "dangling" << false << false;
#endif
}

// The identity and the guarded open agree on what an ordinary file is, and
// neither waits on a pipe.
void TestFileProbe::whatIsAtAPath()
{
    QFETCH(QString, kind);
    QFETCH(bool, exists);
    QFETCH(bool, regular);
    const QByteArray bytes = kind == QLatin1String("empty") ? QByteArray() : QByteArray("[text]\nval_t0=x\n");
    QString at = path(QStringLiteral("p.png"));
    // Declared out here so that the pipe is still there when the path is probed and opened below.
    std::unique_ptr<NamedPipe> pipe;
    if (kind == QLatin1String("file") || kind == QLatin1String("empty")) {
        QVERIFY(TestFiles::write(at, bytes));
    } else if (kind == QLatin1String("link")) {
        QVERIFY(TestFiles::write(path(QStringLiteral("real.png")), bytes));
        QVERIFY(QFile::link(path(QStringLiteral("real.png")), at));
    } else if (kind == QLatin1String("emptypath")) {
        at.clear();
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("p.png")));
    } else if (kind == QLatin1String("fifo")) {
        pipe = std::make_unique<NamedPipe>(at);
        QVERIFY(pipe->isValid());
    } else if (kind == QLatin1String("device")) {
        // A device that any user may read without end, so an open that let it through would
        // succeed and go unnoticed but for the null check below.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), at));
    } else if (kind == QLatin1String("dangling")) {
        QVERIFY(QFile::link(path(QStringLiteral("nowhere")), at));
    } else if (kind == QLatin1String("chinese")) {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("奖品图片")));
        // With the system's own separators, so on Windows the path has backslashes.
        at = QDir::toNativeSeparators(path(QStringLiteral("奖品图片/一等奖.png")));
        QVERIFY(TestFiles::write(at, bytes));
    } else if (kind == QLatin1String("winpipe")) {
        // The process id keeps the names of two runs at the same time apart, since pipe names are
        // shared by the whole system.
        at = QStringLiteral("\\\\.\\pipe\\luckywheel-test-%1").arg(QCoreApplication::applicationPid());
        pipe = std::make_unique<NamedPipe>(at);
        QVERIFY(pipe->isValid());
    } else if (kind.startsWith(QLatin1String("device:"))) {
        // Cuts off the seven characters of "device:". "device:NUL" becomes NUL inside the test
        // folder, while a name that starts with a backslash is a full path already and is used as
        // it is.
        const QString name = kind.mid(7);
        at = name.startsWith(QLatin1Char('\\')) ? name : QDir::toNativeSeparators(path(name));
    }

    const FileProbe::Identity id = FileProbe::identity(at);
    QCOMPARE(id.exists, exists);
    QCOMPARE(id.regular, regular);
    if (regular)
        QCOMPARE(id.size, qint64(bytes.size()));

    const std::unique_ptr<QFile> file = FileProbe::openRegular(at);
    if (pipe)
        QVERIFY2(!pipe->unblockedAReader(), "the open waited on the pipe until the watchdog opened its write end");
    // Anything that is not an ordinary file must give null, not a file object that failed to open.
    QCOMPARE(file != nullptr, regular);
    if (file) {
        QVERIFY(file->isOpen());
        // Exactly ReadOnly: with the Text flag, Windows line ends would be changed on reading.
        QCOMPARE(file->openMode(), QIODevice::ReadOnly);
        QCOMPARE(file->fileName(), at); // an image reader goes by its suffix
        QCOMPARE(file->size(), qint64(bytes.size()));
        QCOMPARE(file->readAll(), bytes);
    }
}

// A file of the same size put in place of another, as an editor saves it,
// is a different file.
void TestFileProbe::replacementChangesTheIdentity()
{
    const QString at = path(QStringLiteral("p.png"));
    const QString other = path(QStringLiteral("other.png"));
    // Both contents are five bytes long, so the size cannot tell the files apart.
    QVERIFY(TestFiles::write(at, "first"));
    QVERIFY(TestFiles::write(other, "other"));
    const FileProbe::Identity before = FileProbe::identity(at);
    // Two looks at an untouched file must be equal, or a change would be reported where there was
    // none.
    QCOMPARE(FileProbe::identity(at), before);
    if (before.inode == 0)
        QSKIP("without inode numbers a file of the same size and times cannot be told from the one it replaced");

    const QDateTime time = QFileInfo(at).lastModified();
    // QFile::rename() does not overwrite, so the old file has to go first. Both files existed side
    // by side before, so the new one cannot have been given the inode number of the old.
    QVERIFY(QFile::remove(at));
    QVERIFY(QFile::rename(other, at));
    QFile replaced(at);
    // setFileTime() needs an open file, and ReadWrite opens it without cutting its contents.
    QVERIFY(replaced.open(QIODevice::ReadWrite));
    QVERIFY(replaced.setFileTime(time, QFileDevice::FileModificationTime)); // even the same time
    replaced.close();
    const FileProbe::Identity after = FileProbe::identity(at);
    QVERIFY(after.exists && after.regular);
    QCOMPARE(after.size, before.size);
    QVERIFY(after != before);
}

void TestFileProbe::timesKeepTheirFraction()
{
    const QString at = path(QStringLiteral("p.png"));
    QVERIFY(TestFiles::write(at, "x"));
    // 1700000000123 ms are 1700000000 s and 123 ms, and 123 ms are 123000000 ns, the two parts
    // expected below.
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(Q_INT64_C(1700000000123));
    QFile file(at);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
    file.close();
    const FileProbe::Identity id = FileProbe::identity(at);
    QCOMPARE(id.mtimeSec, Q_INT64_C(1700000000));
    // Two saves within one second must still differ.
    QCOMPARE(id.mtimeNsec, Q_INT64_C(123000000));
    // The change time is set by the system and not by the test, so the test can only ask that it
    // is filled in.
    QVERIFY(id.ctimeSec > 0);
}

void TestFileProbe::replaceTakesTheOldFilesPlace_data()
{
    QTest::addColumn<bool>("oldFileExists");
    QTest::newRow("over an old file") << true;
    QTest::newRow("where there was none") << false;
}

void TestFileProbe::replaceTakesTheOldFilesPlace()
{
    QFETCH(bool, oldFileExists);
    const QString from = path(QStringLiteral("peizhi.ini.new"));
    const QString to = path(QStringLiteral("peizhi.ini"));
    QVERIFY(TestFiles::write(from, "new"));
    if (oldFileExists)
        QVERIFY(TestFiles::write(to, "old contents"));
    QVERIFY(FileProbe::replace(from, to));
    QCOMPARE(TestFiles::read(to), QByteArray("new"));
    // The full listing, hidden entries included, shows that neither the .new file nor a temporary
    // one stays behind.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList { QStringLiteral("peizhi.ini") });
}

void TestFileProbe::failedReplaceKeepsBoth()
{
    const QString from = path(QStringLiteral("peizhi.ini.new"));
    const QString to = path(QStringLiteral("peizhi.ini"));
    QVERIFY(TestFiles::write(from, "new"));
    // A folder with a file in it stands at the target, which a file cannot replace. Both sides
    // must come through the failure unchanged.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("peizhi.ini")));
    QVERIFY(TestFiles::write(to + QStringLiteral("/inside"), "kept"));
    QVERIFY(!FileProbe::replace(from, to));
    QCOMPARE(TestFiles::read(from), QByteArray("new"));
    QCOMPARE(TestFiles::read(to + QStringLiteral("/inside")), QByteArray("kept"));
    // A source that does not exist must fail as well, and must not leave an empty target behind.
    QVERIFY(!FileProbe::replace(path(QStringLiteral("missing")), path(QStringLiteral("new.ini"))));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("new.ini"))));
}

// No window is needed, so the test runs on a QCoreApplication and without a display.
QTEST_GUILESS_MAIN(TestFileProbe)
#include "tst_fileprobe.moc"
