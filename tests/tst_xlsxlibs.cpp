// SPDX-License-Identifier: GPL-3.0-or-later
// The spreadsheet libraries as this build links them (on Windows the static
// copies tools/windows-libs.sh makes): a workbook libxlsxwriter writes opens
// with minizip, each part inflated by zlib with its checksum right, its
// Chinese cells intact, wherever it is moved to.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unzip.h>
#include <xlsxwriter.h>

namespace {

// minizip's file functions over QFile. minizip itself opens a path with
// fopen, which on Windows takes the ANSI code page only; through Qt any
// name opens, the same on every system.
voidpf openFile(voidpf, const void *path, int)
{
    auto file = std::make_unique<QFile>(*static_cast<const QString *>(path));
    return file->open(QIODevice::ReadOnly) ? file.release() : nullptr;
}

uLong readFile(voidpf, voidpf file, void *buffer, uLong size)
{
    const qint64 read = static_cast<QFile *>(file)->read(static_cast<char *>(buffer), qint64(size));
    return read < 0 ? 0 : uLong(read);
}

uLong writeNothing(voidpf, voidpf, const void *, uLong)
{
    return 0;
}

ZPOS64_T tellFile(voidpf, voidpf file)
{
    return ZPOS64_T(static_cast<QFile *>(file)->pos());
}

long seekFile(voidpf, voidpf file, ZPOS64_T offset, int origin)
{
    auto *f = static_cast<QFile *>(file);
    const qint64 base = origin == ZLIB_FILEFUNC_SEEK_SET ? 0 : origin == ZLIB_FILEFUNC_SEEK_CUR ? f->pos() : f->size();
    return f->seek(base + qint64(offset)) ? 0 : -1;
}

int closeFile(voidpf, voidpf file)
{
    delete static_cast<QFile *>(file);
    return 0;
}

int fileError(voidpf, voidpf file)
{
    return static_cast<QFile *>(file)->error() == QFileDevice::NoError ? 0 : 1;
}

// Every entry of the zip at path, by name, or an error message.
QString readZip(const QString &path, QMap<QString, QByteArray> *entries)
{
    zlib_filefunc64_def functions {};
    functions.zopen64_file = openFile;
    functions.zread_file = readFile;
    functions.zwrite_file = writeNothing;
    functions.ztell64_file = tellFile;
    functions.zseek64_file = seekFile;
    functions.zclose_file = closeFile;
    functions.zerror_file = fileError;
    unzFile zip = unzOpen2_64(&path, &functions);
    if (!zip)
        return QStringLiteral("minizip cannot open it");
    QString error;
    for (int at = unzGoToFirstFile(zip); at == UNZ_OK && error.isEmpty(); at = unzGoToNextFile(zip)) {
        char name[256];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK
            || unzOpenCurrentFile(zip) != UNZ_OK) {
            error = QStringLiteral("an entry cannot be opened");
            break;
        }
        QByteArray data(int(info.uncompressed_size), Qt::Uninitialized);
        const int read = unzReadCurrentFile(zip, data.data(), unsigned(data.size()));
        // Closing checks the CRC of what was inflated.
        const int closed = unzCloseCurrentFile(zip);
        if (read != data.size() || closed != UNZ_OK)
            error = QStringLiteral("%1: read %2 of %3 bytes, close %4")
                        .arg(QString::fromUtf8(name)).arg(read).arg(data.size()).arg(closed);
        entries->insert(QString::fromUtf8(name), data);
    }
    unzClose(zip);
    return error;
}

} // namespace

class TestXlsxLibs : public QObject
{
    Q_OBJECT

private slots:
    void writtenWorkbookOpens_data();
    void writtenWorkbookOpens();
};

void TestXlsxLibs::writtenWorkbookOpens_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::newRow("Chinese folder") << QString() << QStringLiteral("list.xlsx");
    QTest::newRow("Chinese folder and name") << QStringLiteral("抽奖名单") << QStringLiteral("中奖名单.xlsx");
}

void TestXlsxLibs::writtenWorkbookOpens()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    // libxlsxwriter, like minizip, opens by fopen: written under an ASCII
    // name in the ASCII temporary folder, then moved by Qt.
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QByteArray written = QFile::encodeName(scratch.filePath(QStringLiteral("written.xlsx")));
    QByteArray tmpdir = QFile::encodeName(QDir::toNativeSeparators(scratch.path()));
    lxw_workbook_options options {};
    options.tmpdir = tmpdir.data();
    lxw_workbook *workbook = workbook_new_opt(written.constData(), &options);
    QVERIFY(workbook);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "参与名单");
    QVERIFY(sheet);
    QCOMPARE(worksheet_write_string(sheet, 0, 0, "姓名", nullptr), LXW_NO_ERROR);
    QCOMPARE(worksheet_write_string(sheet, 1, 0, "欧阳小明", nullptr), LXW_NO_ERROR);
    QCOMPARE(worksheet_write_number(sheet, 1, 1, 1001, nullptr), LXW_NO_ERROR);
    QCOMPARE(workbook_close(workbook), LXW_NO_ERROR);

    QTemporaryDir target(QDir::tempPath() + QStringLiteral("/抽奖-XXXXXX"));
    QVERIFY(target.isValid());
    const QString into = folder.isEmpty() ? target.path() : target.filePath(folder);
    QVERIFY(QDir().mkpath(into));
    const QString path = into + QLatin1Char('/') + name;
    QVERIFY(QFile::rename(QFile::decodeName(written), path));

    QMap<QString, QByteArray> entries;
    const QString error = readZip(path, &entries);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    for (const char *part : { "[Content_Types].xml", "xl/workbook.xml", "xl/sharedStrings.xml",
                              "xl/worksheets/sheet1.xml" })
        QVERIFY2(entries.contains(QLatin1String(part)), part);
    QVERIFY(entries.value(QStringLiteral("xl/workbook.xml")).contains(QStringLiteral("参与名单").toUtf8()));
    const QByteArray strings = entries.value(QStringLiteral("xl/sharedStrings.xml"));
    QVERIFY(strings.contains(QStringLiteral("姓名").toUtf8()));
    QVERIFY(strings.contains(QStringLiteral("欧阳小明").toUtf8()));
    QVERIFY(entries.value(QStringLiteral("xl/worksheets/sheet1.xml")).contains("<v>1001</v>"));
}

QTEST_GUILESS_MAIN(TestXlsxLibs)
#include "tst_xlsxlibs.moc"
