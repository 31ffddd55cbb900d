// SPDX-License-Identifier: GPL-3.0-or-later
// The list's readers: one table of people in every format a host brings,
// each read alike; the files a host may bring by mistake, each refused with
// its reason; mingdan.csv kept and read back.
#include "filesizelimit.h"
#include "participants/delimitedtext.h"
#include "participants/listfilereader.h"
#include "participants/listimport.h"
#include "participants/participantlist.h"
#include "testfiles.h"
#include "testworkbook.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>
#include <zip.h>

#include <functional>

namespace {

// The people every format below holds, under the header 姓名 / 工号: a
// duplicate name told apart by its number, a name with a comma and quotes,
// a blank row and a row with a number but no name.
const ParticipantList expected(QStringLiteral("工号"),
                               {{QStringLiteral("张三"), QStringLiteral("1001")},
                                {QStringLiteral("李四"), QStringLiteral("1002")},
                                {QStringLiteral("Tom \"T\" Lee, Jr."), QStringLiteral("1003")},
                                {QStringLiteral("张三"), QStringLiteral("2001")},
                                {QStringLiteral("欧阳小明"), QStringLiteral("13812345678")}});

QString tabbed()
{
    return QStringLiteral("姓名\t工号\n张三\t1001\n李四\t1002\n\nTom \"T\" Lee, Jr.\t1003\n"
                          "张三\t2001\n欧阳小明\t13812345678\n\t9999\n");
}

QString csv()
{
    return QStringLiteral("姓名,工号\r\n张三,1001\r\n李四,1002\r\n\r\n\"Tom \"\"T\"\" Lee, Jr.\",1003\r\n"
                          "张三,2001\r\n欧阳小明,13812345678\r\n,9999\r\n");
}

// csv() as a Chinese Excel saves plain "CSV": GBK.
QByteArray csvGbk()
{
    return QByteArray::fromHex("d0d5c3fb2cb9a4bac50d0ad5c5c8fd2c313030310d0ac0eecbc42c313030320d0a0d0a22546f6d2022"
                               "22542222204c65652c204a722e222c313030330d0ad5c5c8fd2c323030310d0ac5b7d1f4d0a1c3f72c"
                               "31333831323334353637380d0a2c393939390d0a");
}

// The same as GBK text: the CSV's commas as tabs (no GBK byte is a comma),
// its quoted name as plain text.
QByteArray gbkTabbed()
{
    QByteArray bytes = csvGbk();
    bytes.replace("\"Tom \"\"T\"\" Lee, Jr.\",", "Tom \"T\" Lee@ Jr.\t");
    bytes.replace(',', '\t');
    bytes.replace('@', ',');
    return bytes;
}

QByteArray utf16Le(const QString &text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

const QByteArray utf8Bom("\xEF\xBB\xBF");

using Writer = std::function<bool(const QString &path)>;

Writer bytesWriter(const QByteArray &bytes)
{
    return [bytes](const QString &path) { return TestFiles::write(path, bytes); };
}

// The table through libxlsxwriter, the writer the program exports with:
// shared strings, or inline strings where it writes row by row
// (constant memory), the numbers as numbers and the first name in two runs
// of rich text.
Writer libxlsxwriterBook(bool constantMemory)
{
    return [constantMemory](const QString &path) {
        return TestWorkbook::write(path, [constantMemory](lxw_workbook *book) {
            workbook_add_worksheet(book, "说明");
            lxw_worksheet *sheet = workbook_add_worksheet(book, "名单");
            lxw_format *bold = workbook_add_format(book);
            format_set_bold(bold);
            worksheet_write_string(sheet, 0, 0, "姓名", nullptr);
            worksheet_write_string(sheet, 0, 1, "工号", nullptr);
            if (constantMemory) {
                worksheet_write_string(sheet, 1, 0, "张三", nullptr);
            } else {
                lxw_rich_string_tuple first = {bold, const_cast<char *>("张")};
                lxw_rich_string_tuple second = {nullptr, const_cast<char *>("三")};
                lxw_rich_string_tuple *runs[] = {&first, &second, nullptr};
                worksheet_write_rich_string(sheet, 1, 0, runs, nullptr);
            }
            worksheet_write_number(sheet, 1, 1, 1001, nullptr);
            worksheet_write_string(sheet, 2, 0, "李四", nullptr);
            worksheet_write_number(sheet, 2, 1, 1002, nullptr);
            worksheet_write_string(sheet, 4, 0, "Tom \"T\" Lee, Jr.", nullptr);
            worksheet_write_number(sheet, 4, 1, 1003, nullptr);
            worksheet_write_string(sheet, 5, 0, "张三", nullptr);
            worksheet_write_string(sheet, 5, 1, "2001", nullptr);
            worksheet_write_string(sheet, 6, 0, "欧阳小明", nullptr);
            worksheet_write_number(sheet, 6, 1, 13812345678.0, nullptr);
            worksheet_write_number(sheet, 7, 1, 9999, nullptr);
        }, constantMemory);
    };
}

// The table through openpyxl, a writer of its own: what a second program
// (and Excel's way of naming the parts) gives.
Writer openpyxlBook()
{
    return [](const QString &path) {
#ifdef WHEEL_OPENPYXL_PYTHON
        const QString script = QStringLiteral(
            "import sys, openpyxl\n"
            "book = openpyxl.Workbook()\n"
            "book.active.title = '说明'\n"
            "sheet = book.create_sheet('名单')\n"
            "rows = [['姓名', '工号'], ['张三', 1001], ['李四', 1002], [None, None], ['Tom \"T\" Lee, Jr.', 1003],\n"
            "        ['张三', '2001'], ['欧阳小明', 13812345678], [None, 9999]]\n"
            "for r, row in enumerate(rows, 1):\n"
            "    for c, value in enumerate(row, 1):\n"
            "        if value is not None:\n"
            "            sheet.cell(row=r, column=c, value=value)\n"
            "book.save(sys.argv[1])\n");
        return QProcess::execute(QStringLiteral(WHEEL_OPENPYXL_PYTHON), {QStringLiteral("-c"), script, path}) == 0;
#else
        Q_UNUSED(path)
        return false;
#endif
    };
}

// A zip of the entries given, through minizip's writer.
bool writeZip(const QString &path, const std::vector<std::pair<QByteArray, QByteArray>> &entries)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const auto &entry : entries) {
        zip_fileinfo info = {};
        ok = ok && zipOpenNewFileInZip64(zip, entry.first.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                         Z_DEFLATED, 9, 1) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, entry.second.constData(), unsigned(entry.second.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// A one-sheet workbook whose cells are written by fill, through libxlsxwriter.
Writer bookWith(const std::function<void(lxw_workbook *, lxw_worksheet *)> &fill, bool constantMemory = false)
{
    return [fill, constantMemory](const QString &path) {
        return TestWorkbook::write(
            path, [&fill](lxw_workbook *book) { fill(book, workbook_add_worksheet(book, nullptr)); }, constantMemory);
    };
}

// The minimal parts of a workbook around a sheet's XML.
std::vector<std::pair<QByteArray, QByteArray>> workbookAround(const QByteArray &sheet)
{
    return {{"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
            {"xl/workbook.xml",
             "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
             "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
            {"xl/_rels/workbook.xml.rels",
             "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
             "</Relationships>"},
            {"xl/worksheets/sheet1.xml", sheet}};
}

} // namespace

Q_DECLARE_METATYPE(Writer)

class ParticipantsTest : public QObject
{
    Q_OBJECT

private slots:
    void everyFormatReadsAlike_data();
    void everyFormatReadsAlike();
    void cellsSplitAsExcelWrites_data();
    void cellsSplitAsExcelWrites();
    void badInputIsRefusedWithItsReason_data();
    void badInputIsRefusedWithItsReason();
    void importCountsWhatItSkips();
    void listFileRoundTrip();
    void listFileKeepsItsLastStateOnFailure();
};

void ParticipantsTest::everyFormatReadsAlike_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<int>("sheet");

    QTest::newRow("text UTF-8") << "mingdan.txt" << bytesWriter(tabbed().toUtf8()) << 0;
    QTest::newRow("text UTF-8 with BOM") << "mingdan.txt" << bytesWriter(utf8Bom + tabbed().toUtf8()) << 0;
    QTest::newRow("text GBK") << "mingdan.txt" << bytesWriter(gbkTabbed()) << 0;
    QTest::newRow("text UTF-16LE with BOM") << "mingdan.txt" << bytesWriter(utf16Le(tabbed())) << 0;
    QTest::newRow("CSV UTF-8 (Excel's CSV UTF-8)") << "mingdan.csv" << bytesWriter(utf8Bom + csv().toUtf8()) << 0;
    QTest::newRow("CSV UTF-8, LF, no BOM") << "mingdan.csv"
                                           << bytesWriter(QString(csv()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toUtf8())
                                           << 0;
    QTest::newRow("CSV GBK (Chinese Excel's CSV)") << "mingdan.csv" << bytesWriter(csvGbk()) << 0;
    QTest::newRow("xlsx by libxlsxwriter, shared strings") << "名单.xlsx" << libxlsxwriterBook(false) << 1;
    QTest::newRow("xlsx by libxlsxwriter, inline strings") << "名单.xlsx" << libxlsxwriterBook(true) << 1;
    QTest::newRow("xlsx by openpyxl") << "名单.xlsx" << openpyxlBook() << 1;
}

void ParticipantsTest::everyFormatReadsAlike()
{
    QFETCH(QString, fileName);
    QFETCH(Writer, writer);
    QFETCH(int, sheet);
#ifndef WHEEL_OPENPYXL_PYTHON
    if (QByteArray(QTest::currentDataTag()).contains("openpyxl"))
        QSKIP("no python3 with openpyxl was found when the build was configured");
#endif
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    QVERIFY(writer(path));
    QString error;
    const std::optional<CellTable> table = ListFileReader::read(path, sheet, &error);
    QVERIFY2(table, qPrintable(error));
    if (ListFileReader::kindOf(path) == ListFileReader::Kind::Workbook) {
        QCOMPARE(table->sheetNames, QStringList({QStringLiteral("说明"), QStringLiteral("名单")}));
        QCOMPARE(table->sheet, 1);
    }
    const ListImport::Outcome outcome = ListImport::take(*table, {0, 1, true});
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    QCOMPARE(outcome.list, expected);
    QCOMPARE(outcome.blankRows, 1);
    QCOMPARE(outcome.nameless, 1);

    // The names alone, without the second column, from the same file.
    const ListImport::Outcome namesOnly = ListImport::take(*table, {0, -1, true});
    QVERIFY(namesOnly.ok);
    QCOMPARE(namesOnly.list.detailHeader(), QString());
    QCOMPARE(namesOnly.list.people().size(), expected.people().size());
    for (std::size_t i = 0; i < expected.people().size(); ++i) {
        QCOMPARE(namesOnly.list.people()[i].name, expected.people()[i].name);
        QCOMPARE(namesOnly.list.people()[i].detail, QString());
    }
}

void ParticipantsTest::cellsSplitAsExcelWrites_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("tabbed");
    // Rows joined by '/', cells by '|'.
    QTest::addColumn<QString>("cells");

    QTest::newRow("line break inside quotes") << "\"a\nb\",c\r\nd,e" << false << "a\nb|c/d|e";
    QTest::newRow("CRLF inside quotes kept") << "\"a\r\nb\"\r\n" << false << "a\r\nb";
    QTest::newRow("doubled quote is a quote") << "\"say \"\"hi\"\"\",x" << false << "say \"hi\"|x";
    QTest::newRow("quote inside an unquoted cell") << "5\" screen,x" << false << "5\" screen|x";
    QTest::newRow("text after a closing quote kept") << "\"ab\"cd,e" << false << "abcd|e";
    QTest::newRow("empty cells and a trailing delimiter") << ",a,\n" << false << "|a|";
    QTest::newRow("old Mac line ends") << "a\rb\r" << false << "a/b";
    QTest::newRow("no line end after the last row") << "a\nb" << false << "a/b";
    QTest::newRow("blank line is an empty row") << "a\n\nb\n" << false << "a//b";
    QTest::newRow("pasted columns") << "张三\t1001\r\n李四\t1002\r\n" << true << "张三|1001/李四|1002";
    QTest::newRow("pasted cell with a line break") << "\"a\nb\"\tc\n" << true << "a\nb|c";
    QTest::newRow("pasted quote that never closes stays text") << "\"Bob\tx\ny" << true << "\"Bob|x/y";
}

void ParticipantsTest::cellsSplitAsExcelWrites()
{
    QFETCH(QString, text);
    QFETCH(bool, tabbed);
    QFETCH(QString, cells);
    QString error;
    const std::optional<CellTable> table =
        tabbed ? DelimitedText::parseTabbed(text, &error) : DelimitedText::parse(text, QLatin1Char(','), &error);
    QVERIFY2(table, qPrintable(error));
    QStringList rows;
    for (const CellTable::Row &row : table->rows) {
        QStringList texts;
        for (const CellTable::Cell &cell : row)
            texts << cell.text;
        rows << texts.join(QLatin1Char('|'));
    }
    QCOMPARE(rows.join(QLatin1Char('/')), cells);
}

void ParticipantsTest::badInputIsRefusedWithItsReason_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<Writer>("writer");
    // Part of the message the operator reads: what is wrong, and where.
    QTest::addColumn<QString>("reason");

    static const char pngHead[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0";
    QByteArray png(pngHead, sizeof(pngHead) - 1);
    png += QByteArray(200, '\x7f');
    QTest::newRow("picture renamed .xlsx") << "a.xlsx" << bytesWriter(png) << "改了扩展名";
    QTest::newRow("picture renamed .csv") << "a.csv" << bytesWriter(png) << "不是文本文件";
    QTest::newRow("program as text") << "a.txt" << bytesWriter(QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0", 10)) << "不是文本文件";
    QTest::newRow("old Excel .xls") << "a.xlsx" << bytesWriter(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10)) << "旧版 Excel";
    QTest::newRow("zip that is no workbook")
        << "a.xlsx" << Writer([](const QString &p) { return writeZip(p, {{"readme.txt", "hello"}}); }) << "没有 xl/workbook.xml";
    QTest::newRow("workbook cut in half") << "a.xlsx" << Writer([](const QString &p) {
        if (!libxlsxwriterBook(false)(p))
            return false;
        const QByteArray bytes = TestFiles::read(p);
        return TestFiles::write(p, bytes.left(bytes.size() / 2));
    }) << "不是有效的压缩包";
    QTest::newRow("workbook renamed .csv") << "a.csv" << libxlsxwriterBook(false) << "扩展名改为 .xlsx";
    QTest::newRow("empty sheet") << "a.xlsx" << bookWith([](lxw_workbook *, lxw_worksheet *) {}) << "是空的";
    QTest::newRow("merged names") << "a.xlsx" << bookWith([](lxw_workbook *, lxw_worksheet *s) {
        worksheet_write_string(s, 0, 0, "姓名", nullptr);
        worksheet_write_string(s, 1, 0, "张三", nullptr);
        worksheet_merge_range(s, 2, 0, 3, 0, "李四", nullptr);
    }) << "第 3 行的姓名是合并的单元格";
    // A few hundred bytes that once made twenty million cells, and again
    // for each copy: refused at once.
    QTest::newRow("one range merged over and over") << "a.xlsx" << Writer([](const QString &p) {
        QByteArray sheet = "<worksheet><sheetData><row r=\"100000\"><c r=\"A100000\" t=\"inlineStr\"><is><t>张三</t></is></c>"
                           "</row></sheetData><mergeCells>";
        sheet += QByteArray("<mergeCell ref=\"A1:GR100000\"/>").repeated(2000);
        sheet += "</mergeCells></worksheet>";
        return writeZip(p, workbookAround(sheet));
    }) << "合并单元格互相重叠";
    QTest::newRow("formula for a name") << "a.xlsx" << bookWith([](lxw_workbook *, lxw_worksheet *s) {
        worksheet_write_string(s, 0, 0, "姓名", nullptr);
        worksheet_write_formula_str(s, 1, 0, "=\"张\"&\"三\"", nullptr, "张三");
    }) << "第 2 行的姓名是公式";
    QTest::newRow("date for a name") << "a.xlsx" << bookWith([](lxw_workbook *b, lxw_worksheet *s) {
        lxw_format *date = workbook_add_format(b);
        format_set_num_format(date, "yyyy-mm-dd");
        lxw_datetime when = {2024, 2, 9, 0, 0, 0};
        worksheet_write_string(s, 0, 0, "姓名", nullptr);
        worksheet_write_datetime(s, 1, 0, &when, date);
    }) << "第 2 行的姓名是日期（2024-02-09）";
    QTest::newRow("number for a name") << "a.xlsx" << bookWith([](lxw_workbook *, lxw_worksheet *s) {
        worksheet_write_string(s, 0, 0, "姓名", nullptr);
        worksheet_write_string(s, 1, 0, "张三", nullptr);
        worksheet_write_number(s, 2, 0, 1001, nullptr);
    }) << "第 3 行的姓名是数字（1001）";
    QTest::newRow("a million rows in a workbook") << "a.xlsx" << bookWith([](lxw_workbook *, lxw_worksheet *s) {
        worksheet_write_string(s, 0, 0, "姓名", nullptr);
        worksheet_write_string(s, 999999, 0, "张三", nullptr);
    }, true) << "超过 100000 行";
    QTest::newRow("too many rows in a CSV") << "a.csv" << bytesWriter(QByteArray("a\n").repeated(CellTable::maxRows + 1))
                                            << "超过 100000 行";
    QTest::newRow("CSV cut short inside quotes") << "a.csv" << bytesWriter("姓名\n张三\n\"李四,100") << "第 3 行起的带引号的内容没有结束";
    QTest::newRow("huge text file") << "a.txt" << Writer([](const QString &p) {
        QFile f(p);
        return f.open(QIODevice::WriteOnly) && f.resize(ListFileReader::maxTextBytes + 1);
    }) << "超过 32 MB";
    // 70 MB of spaces deflate to tens of kilobytes: the reader stops at
    // its bound, not at the end.
    QTest::newRow("zip bomb") << "a.xlsx" << Writer([](const QString &p) {
        QByteArray sheet = "<worksheet><sheetData>";
        sheet += QByteArray(70 << 20, ' ');
        sheet += "</sheetData></worksheet>";
        return writeZip(p, workbookAround(sheet));
    }) << "解压后超过 64 MB";
    QTest::newRow("broken sheet XML") << "a.xlsx" << Writer([](const QString &p) {
        return writeZip(p, workbookAround("<worksheet><sheetData><row><c><v>1</row>"));
    }) << "读不下去";
    QTest::newRow("missing file") << "none.csv" << Writer([](const QString &) { return true; }) << "无法打开";
}

void ParticipantsTest::badInputIsRefusedWithItsReason()
{
    QFETCH(QString, fileName);
    QFETCH(Writer, writer);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    QVERIFY(writer(path));
    QString error;
    std::optional<CellTable> table = ListFileReader::read(path, 0, &error);
    if (table) {
        // Read as a table, and refused as a list of names.
        const ListImport::Outcome outcome = ListImport::take(*table, {0, -1, true});
        QVERIFY(!outcome.ok);
        error = outcome.error;
    }
    QVERIFY2(error.contains(reason), qPrintable(error));
}

void ParticipantsTest::importCountsWhatItSkips()
{
    const std::optional<CellTable> table =
        DelimitedText::parse(QStringLiteral("部门,姓名\n市场部,张三\n,\n研发部,\n , 李四 \n,\"王\n五\"\n"), QLatin1Char(','));
    QVERIFY(table);
    const ListImport::Outcome outcome = ListImport::take(*table, {1, 0, true});
    QVERIFY(outcome.ok);
    QCOMPARE(outcome.list, ParticipantList(QStringLiteral("部门"), {{QStringLiteral("张三"), QStringLiteral("市场部")},
                                                                   {QStringLiteral("李四"), QString()},
                                                                   {QStringLiteral("王 五"), QString()}}));
    QCOMPARE(outcome.blankRows, 1);
    QCOMPARE(outcome.nameless, 1);
    QCOMPARE(outcome.summary(), QStringLiteral("共 3 人；跳过 2 行（空行 1，没有姓名的行 1）。"));

    // Without a header row the first row is a person too.
    QCOMPARE(ListImport::take(*table, {1, -1, false}).list.people().front().name, QStringLiteral("姓名"));
    QVERIFY(!ListImport::take(*table, {0, 0, true}).ok);
}

void ParticipantsTest::listFileRoundTrip()
{
    QTemporaryDir dir;
    const QString path = ParticipantList::pathIn(dir.path());
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("mingdan.csv"));
    const ParticipantList list(QStringLiteral("部门, 组"), {{QStringLiteral("张三"), QStringLiteral("市场部")},
                                                            {QStringLiteral("Tom \"T\" Lee, Jr."), QString()},
                                                            {QStringLiteral("张三"), QStringLiteral(" 研发部")}});
    QString error;
    QVERIFY2(list.save(path, &error), qPrintable(error));
    QCOMPARE(TestFiles::read(path),
             utf8Bom + QStringLiteral("姓名,\"部门, 组\"\r\n张三,市场部\r\n\"Tom \"\"T\"\" Lee, Jr.\",\r\n张三,\" 研发部\"\r\n").toUtf8());
    ParticipantList back;
    QVERIFY2(ParticipantList::load(path, &back, &error), qPrintable(error));
    QCOMPARE(back, list);

    const ParticipantList namesOnly(QString(), {{QStringLiteral("李四"), QString()}});
    QVERIFY(namesOnly.save(path));
    QCOMPARE(TestFiles::read(path), utf8Bom + QStringLiteral("姓名\r\n李四\r\n").toUtf8());
    QVERIFY(ParticipantList::load(path, &back));
    QCOMPARE(back, namesOnly);

    // Half a surrogate pair in a UTF-16 list has no UTF-8 form: the name
    // is taken as the file keeps it, so that a restart finds the same list.
    const QString textPath = dir.filePath(QStringLiteral("名单.txt"));
    QVERIFY(TestFiles::write(textPath, utf16Le(QStringLiteral("姓名\r\n张") + QChar(0xD800) + QStringLiteral("三\r\n李四\r\n"))));
    const std::optional<CellTable> table = ListFileReader::read(textPath, 0, &error);
    QVERIFY2(table, qPrintable(error));
    const ListImport::Outcome halves = ListImport::take(*table, {0, -1, true});
    QVERIFY(halves.ok);
    QCOMPARE(halves.list.people().front().name, QStringLiteral("张\uFFFD三"));
    QVERIFY(halves.list.save(path));
    QVERIFY(ParticipantList::load(path, &back));
    QCOMPARE(back, halves.list);

    // A control character pasted with a name would make the file no text.
    const std::optional<CellTable> pasted = DelimitedText::parseTabbed(QStringLiteral("王\x10五\t10\x01\n"));
    QVERIFY(pasted);
    const ListImport::Outcome controls = ListImport::take(*pasted, {0, 1, false});
    QVERIFY(controls.ok);
    QCOMPARE(controls.list.people().front(), (Participant{QStringLiteral("王五"), QStringLiteral("10")}));
    QVERIFY(controls.list.save(path));
    QVERIFY2(ParticipantList::load(path, &back, &error), qPrintable(error));
    QCOMPARE(back, controls.list);

    // An empty list is no file, and no file an empty list.
    QVERIFY(ParticipantList().save(path));
    QVERIFY(!QFile::exists(path));
    QVERIFY(ParticipantList::load(path, &back));
    QVERIFY(back.isEmpty());
}

void ParticipantsTest::listFileKeepsItsLastStateOnFailure()
{
    QTemporaryDir dir;
    const QString path = ParticipantList::pathIn(dir.path());
    const ParticipantList list(QString(), {{QStringLiteral("张三"), QString()}});
    QVERIFY(list.save(path));
    const QByteArray before = TestFiles::read(path);
    QString error;
    if (FileSizeLimit::available) {
        const FileSizeLimit limit(16);
        std::vector<Participant> many(100, {QStringLiteral("李四"), QString()});
        QVERIFY(!ParticipantList(QString(), many).save(path, &error));
        QVERIFY2(error.contains(QStringLiteral("名单文件")), qPrintable(error));
    }
    QVERIFY(!list.save(dir.filePath(QStringLiteral("no/such/folder/mingdan.csv")), &error));
    QCOMPARE(TestFiles::read(path), before);

    // A file that does not read is an error and an empty list.
    QVERIFY(TestFiles::write(path, "\"cut short"));
    ParticipantList back = list;
    QVERIFY(!ParticipantList::load(path, &back, &error));
    QVERIFY(back.isEmpty());
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(ParticipantsTest)
#include "tst_participants.moc"
