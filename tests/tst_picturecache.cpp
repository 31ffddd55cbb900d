// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturecacheprobe.h"
#include "pictures/picturecache.h"
#include "platform/fileprobe.h"
#include "testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int side = 64;

enum class Change {
    Create,     // the file appears where none was
    Rewrite,    // written over in place
    RenameOver, // another file renamed into its place, as editors save
    Remove,
};

QRgb colourOf(const PictureCache::Picture &p)
{
    return p.image.isNull() ? 0 : p.image.pixel(side / 2, side / 2) | 0xff000000u;
}

bool writePicture(const QString &path, QRgb colour)
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "PNG");
}

} // namespace

Q_DECLARE_METATYPE(Change)

class TestPictureCache : public QObject
{
    Q_OBJECT

private slots:
    void changesOnDiskShowWithoutLookingAtTheFile_data();
    void changesOnDiskShowWithoutLookingAtTheFile();
    void recheckDecodesOnlyWhatChanged();
    void looksAskedForDuringADecodeWaitForIt();
    void forgottenPicturesTakeNoLooks();
};

void TestPictureCache::changesOnDiskShowWithoutLookingAtTheFile_data()
{
    QTest::addColumn<bool>("existsAtFirst");
    QTest::addColumn<Change>("change");

    QTest::newRow("created after the first look") << false << Change::Create;
    QTest::newRow("rewritten in place") << true << Change::Rewrite;
    QTest::newRow("another file renamed over it") << true << Change::RenameOver;
    QTest::newRow("removed") << true << Change::Remove;
}

// The file system's word brings a change in, twice over: a file put in place
// of the watched one is watched in its turn.
void TestPictureCache::changesOnDiskShowWithoutLookingAtTheFile()
{
    QFETCH(bool, existsAtFirst);
    QFETCH(Change, change);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("prize.png"));
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), green = qRgb(0, 255, 0);
    if (existsAtFirst)
        QVERIFY(writePicture(path, red));

    PictureCache cache;
    PictureCacheProbe probe(cache);
    QCOMPARE(colourOf(probe.fetchDecoded(path, side)), existsAtFirst ? red : 0);
    QCOMPARE(probe.decodes(), 1);

    const QString other = dir.filePath(QStringLiteral("saved-by-an-editor.png"));
    switch (change) {
    case Change::Create:
    case Change::Rewrite:
        QVERIFY(writePicture(path, blue));
        break;
    case Change::RenameOver:
        QVERIFY(writePicture(other, blue));
        QVERIFY(FileProbe::replace(other, path));
        break;
    case Change::Remove:
        QVERIFY(QFile::remove(path));
        break;
    }
    QTRY_COMPARE(probe.decodes(), 2);
    QCOMPARE(colourOf(cache.picture(path, side)), change == Change::Remove ? 0 : blue);
    if (change == Change::Remove)
        return;

    QVERIFY(writePicture(path, green));
    QTRY_COMPARE(probe.decodes(), 3);
    QCOMPARE(colourOf(cache.picture(path, side)), green);
}

// After a save every file is looked at again; only a changed one decodes.
void TestPictureCache::recheckDecodesOnlyWhatChanged()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("prize.png"));
    QVERIFY(writePicture(path, qRgb(255, 0, 0)));
    PictureCache cache;
    PictureCacheProbe probe(cache);
    probe.fetchDecoded(path, side);
    probe.fetchDecoded(dir.filePath(QStringLiteral("missing.png")), side);
    QCOMPARE(probe.decodes(), 2);

    cache.recheck();
    probe.waitForDecodes();
    QCOMPARE(probe.decodes(), 2);
    QCOMPARE(colourOf(cache.picture(path, side)), qRgb(255, 0, 0));
}

// A folder that keeps changing asks for look after look; each waits for
// the one under way, so a picture that takes long to decode still comes in.
void TestPictureCache::looksAskedForDuringADecodeWaitForIt()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("large.png"));
    QImage large(2000, 2000, QImage::Format_RGB32);
    for (int y = 0; y < large.height(); ++y)
        for (int x = 0; x < large.width(); ++x)
            large.setPixel(x, y, qRgb(x * 7, y * 13, (x ^ y) & 255)); // slow to decode
    QVERIFY(large.save(path, "PNG"));

    PictureCache cache;
    QSignalSpy ready(&cache, &PictureCache::pictureReady);
    QVERIFY(cache.picture(path, side).pending);
    QElapsedTimer asking;
    asking.start();
    while (ready.isEmpty() && asking.elapsed() < 30000) {
        cache.recheck();
        QTest::qWait(2);
    }
    QVERIFY(!ready.isEmpty());
    QVERIFY(!cache.picture(path, side).image.isNull());
    cache.finish(); // the look still wanted comes in, and finds nothing new
    QCOMPARE(ready.size(), 1);
}

// A picture no frame draws any more is forgotten at the next turn of the
// event loop; a save or a change of its file meanwhile asks nothing of it,
// and the cache is not left waiting for a look that never comes.
void TestPictureCache::forgottenPicturesTakeNoLooks()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("prize.png"));
    QVERIFY(writePicture(path, qRgb(255, 0, 0)));
    PictureCache cache;
    PictureCacheProbe probe(cache);
    probe.fetchDecoded(path, side);
    cache.endFrame(); // it was looked up in this frame
    cache.endFrame(); // and not in this one
    cache.recheck();
    QVERIFY(QFile::remove(path));
    cache.finish(); // would wait for ever for a look never started
    QTest::qWait(100); // the file system's word on the removal
    cache.finish();
    QCOMPARE(probe.decodes(), 1);
}

QTEST_GUILESS_MAIN(TestPictureCache)
#include "tst_picturecache.moc"
