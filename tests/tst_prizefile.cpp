#include "prizes/prizefile.h"

#include <QTemporaryDir>
#include <QtTest>

class TestPrizeFile : public QObject
{
    Q_OBJECT
private slots:
    void missingFileGivesDefaults();
};

void TestPrizeFile::missingFileGivesDefaults()
{
    QTemporaryDir dir;
    const PrizeTable t = PrizeFile(dir.filePath("peizhi.ini")).load();
    QCOMPARE(t.fontSize, 16);
    QCOMPARE(t.prizes[3].picture, QStringLiteral("./pic/3.png"));
}

QTEST_GUILESS_MAIN(TestPrizeFile)
#include "tst_prizefile.moc"
