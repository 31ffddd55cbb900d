// SPDX-License-Identifier: GPL-3.0-or-later
#include "participants/xlsxreader.h"

#include "participants/ziparchive.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QTime>
#include <QXmlStreamReader>

#include <set>
#include <vector>

namespace {

using Kind = CellTable::Cell::Kind;

// The parts' fixed names in the container.
const QString packageRels = QStringLiteral("_rels/.rels");
const QString defaultWorkbook = QStringLiteral("xl/workbook.xml");

// The folder of a part's path, for the targets its relations name.
QString folderOf(const QString &part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

// A relation's target resolved against the part that names it: "/xl/..." is
// from the root, "worksheets/sheet1.xml" beside it, ".." goes up.
QString resolved(const QString &from, const QString &target)
{
    QString path = target.startsWith(QLatin1Char('/')) ? target.mid(1) : folderOf(from) + target;
    QStringList parts;
    for (const QString &piece : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String(".."))
        {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (piece != QLatin1String(".")) {
            parts << piece;
        }
    }
    return parts.join(QLatin1Char('/'));
}

// "rels" of a part: its relations' ids and targets.
QString relsOf(const QString &part)
{
    return folderOf(part) + QStringLiteral("_rels/") + part.mid(folderOf(part).size()) + QStringLiteral(".rels");
}

// The text of a string item (<si>, <is>) the reader stands at: every <t> in
// it, rich text runs joined, the phonetic guides (<rPh>) left out.
QString stringItem(QXmlStreamReader &xml)
{
    QString text;
    const QString endName = xml.name().toString();
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == endName)
                break;
        }
    }
    return text;
}

// Excel's built-in number formats that show dates or times.
bool isBuiltInDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// Whether a format code shows a date or a time: a y, m, d, h or s outside
// quoted text, escapes and colour or condition brackets ([h] and the like
// are elapsed times, and count).
bool isDateFormatCode(QString code)
{
    code.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|\\\\.|_.|\\*.")));
    code.remove(QRegularExpression(QStringLiteral("\\[(?![hHmMsS]+\\])[^\\]]*\\]")));
    return code.contains(QRegularExpression(QStringLiteral("[yYmMdDhHsS]")));
}

// A sheet's column from the letters of a cell's reference ("B3" -> 1), or -1.
int columnOf(QStringView reference)
{
    int column = 0;
    int letters = 0;
    for (QChar c : reference) {
        const ushort u = c.toUpper().unicode();
        if (u < 'A' || u > 'Z')
            break;
        if (++letters > 3)
            return -1;
        column = column * 26 + (u - 'A' + 1);
    }
    return letters ? column - 1 : -1;
}

// The row of a cell's reference ("B3" -> 2), or -1.
int rowOf(QStringView reference)
{
    int i = 0;
    while (i < reference.size() && reference.at(i).isLetter())
        ++i;
    bool ok = false;
    const int row = reference.mid(i).toString().toInt(&ok);
    return ok && row >= 1 ? row - 1 : -1;
}

// A plain number as a spreadsheet shows it: 1001, 13812345678, 0.5.
QString numberText(const QString &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? QString::number(number, 'g', 15) : value;
}

// A date's serial number (days since 1899-12-30, as Excel counts after its
// 1900 leap-year slip) as ISO text, with the time where it has one.
QString dateText(const QString &value)
{
    bool ok = false;
    const double serial = value.toDouble(&ok);
    if (!ok || serial < 0 || serial > 2958465) // up to 9999-12-31
        return value;
    const qint64 days = qint64(serial);
    const int seconds = int((serial - double(days)) * 86400.0 + 0.5);
    const QDate date = QDate(1899, 12, 30).addDays(days);
    if (seconds == 0)
        return date.toString(Qt::ISODate);
    return date.toString(Qt::ISODate) + QLatin1Char(' ') + QTime(0, 0).addSecs(seconds).toString(QStringLiteral("HH:mm:ss"));
}

// Everything a sheet's cells are read with besides the sheet.
struct Workbook
{
    QStringList sheetNames;
    QStringList sheetParts;
    std::vector<QString> sharedStrings;
    std::set<int> dateStyles; // indices into the cell formats that show dates
    QString sharedStringsPart;
    QString stylesPart;
};

class Reader
{
public:
    Reader(ZipArchive &zip, QString *error) : m_zip(zip), m_error(error) {}

    std::optional<CellTable> read(int sheet)
    {
        Workbook book;
        if (!readWorkbook(book))
            return std::nullopt;
        if (book.sheetParts.isEmpty())
            return m_fail(QStringLiteral("工作簿中没有工作表。"));
        if (sheet < 0 || sheet >= book.sheetParts.size())
            sheet = 0;
        if (!book.sharedStringsPart.isEmpty() && !readSharedStrings(book))
            return std::nullopt;
        if (!book.stylesPart.isEmpty() && !readStyles(book))
            return std::nullopt;
        std::optional<CellTable> table = readSheet(book, book.sheetParts.at(sheet), book.sheetNames.at(sheet));
        if (!table)
            return std::nullopt;
        table->sheetNames = book.sheetNames;
        table->sheet = sheet;
        return table;
    }

private:
    // The part at name as a stream, or nothing (the failure told) when it
    // is missing and must be there, or cannot be opened.
    std::unique_ptr<QIODevice> part(const QString &name, bool needed)
    {
        ZipArchive::Open how = ZipArchive::Open::Missing;
        std::unique_ptr<QIODevice> device = m_zip.open(name, XlsxReader::maxPartBytes, &how);
        switch (how) {
        case ZipArchive::Open::Done:
            break;
        case ZipArchive::Open::Missing:
            if (needed)
                m_fail(QStringLiteral("这不是 Excel 工作簿：压缩文件中没有 %1。").arg(name));
            break;
        case ZipArchive::Open::Encrypted:
            m_fail(QStringLiteral("工作簿有密码保护，请先在 Excel 中取消密码。"));
            break;
        case ZipArchive::Open::Broken:
            m_fail(QStringLiteral("工作簿已损坏：%1 无法解压。").arg(name));
            break;
        }
        return device;
    }

    // Whether a part's XML was read to its end; otherwise the failure told.
    bool finished(const QXmlStreamReader &xml, const QString &name)
    {
        if (!xml.hasError())
            return true;
        if (m_zip.overLimit())
            m_fail(QStringLiteral("工作簿的 %1 解压后超过 %2 MB，无法读取。").arg(name).arg(XlsxReader::maxPartBytes >> 20));
        else
            m_fail(QStringLiteral("工作簿已损坏：%1 读不下去（%2，第 %3 行）。").arg(name, xml.errorString()).arg(xml.lineNumber()));
        return false;
    }

    // A part's relations: id -> the part it names, and the parts of a type.
    bool readRels(const QString &of, QHash<QString, QString> &byId, QHash<QString, QString> &byType, bool needed)
    {
        const QString name = relsOf(of);
        std::unique_ptr<QIODevice> device = part(name, needed);
        if (!device)
            return !needed && !m_anyFailure;
        QXmlStreamReader xml(device.get());
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")) {
                const QXmlStreamAttributes a = xml.attributes();
                if (a.value(QLatin1String("TargetMode")) == QLatin1String("External"))
                    continue;
                const QString target = resolved(of, a.value(QLatin1String("Target")).toString());
                byId.insert(a.value(QLatin1String("Id")).toString(), target);
                const QString type = a.value(QLatin1String("Type")).toString();
                byType.insert(type.mid(type.lastIndexOf(QLatin1Char('/')) + 1), target);
            }
        }
        return finished(xml, name);
    }

    bool readWorkbook(Workbook &book)
    {
        QHash<QString, QString> ids;
        QHash<QString, QString> types;
        if (!readRels(QString(), ids, types, false))
            return false;
        const QString workbookPart = types.value(QStringLiteral("officeDocument"), defaultWorkbook);
        QHash<QString, QString> bookIds;
        QHash<QString, QString> bookTypes;
        std::unique_ptr<QIODevice> device = part(workbookPart, true);
        if (!device)
            return false;
        {
            QXmlStreamReader xml(device.get());
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == QLatin1String("sheet")) {
                    const QXmlStreamAttributes a = xml.attributes();
                    book.sheetNames << a.value(QLatin1String("name")).toString();
                    // The relation's id is r:id, whatever the prefix.
                    QString id;
                    for (const QXmlStreamAttribute &attribute : a) {
                        if (attribute.name() == QLatin1String("id"))
                            id = attribute.value().toString();
                    }
                    book.sheetParts << id;
                }
            }
            if (!finished(xml, workbookPart))
                return false;
        }
        device.reset();
        if (!readRels(workbookPart, bookIds, bookTypes, true))
            return false;
        for (QString &id : book.sheetParts) {
            id = bookIds.value(id);
            if (id.isEmpty()) {
                m_fail(QStringLiteral("工作簿已损坏：有工作表找不到它的内容。"));
                return false;
            }
        }
        book.sharedStringsPart = bookTypes.value(QStringLiteral("sharedStrings"));
        book.stylesPart = bookTypes.value(QStringLiteral("styles"));
        return true;
    }

    bool readSharedStrings(Workbook &book)
    {
        std::unique_ptr<QIODevice> device = part(book.sharedStringsPart, false);
        if (!device)
            return !m_anyFailure;
        QXmlStreamReader xml(device.get());
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si"))
                book.sharedStrings.push_back(stringItem(xml));
        }
        return finished(xml, book.sharedStringsPart);
    }

    bool readStyles(Workbook &book)
    {
        std::unique_ptr<QIODevice> device = part(book.stylesPart, false);
        if (!device)
            return !m_anyFailure;
        QXmlStreamReader xml(device.get());
        std::set<int> dateFormats;
        bool inCellFormats = false;
        int xf = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                const QXmlStreamAttributes a = xml.attributes();
                if (xml.name() == QLatin1String("numFmt")) {
                    if (isDateFormatCode(a.value(QLatin1String("formatCode")).toString()))
                        dateFormats.insert(a.value(QLatin1String("numFmtId")).toInt());
                } else if (xml.name() == QLatin1String("cellXfs")) {
                    inCellFormats = true;
                } else if (xml.name() == QLatin1String("xf") && inCellFormats) {
                    const int format = a.value(QLatin1String("numFmtId")).toInt();
                    if (isBuiltInDateFormat(format) || dateFormats.count(format))
                        book.dateStyles.insert(xf);
                    ++xf;
                }
            } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
                inCellFormats = false;
            }
        }
        return finished(xml, book.stylesPart);
    }

    std::optional<CellTable> readSheet(const Workbook &book, const QString &name, const QString &sheetName)
    {
        std::unique_ptr<QIODevice> device = part(name, true);
        if (!device)
            return std::nullopt;
        CellTable table;
        std::vector<std::pair<QString, QString>> merges; // first and last cell of each range
        QXmlStreamReader xml(device.get());
        int row = -1;
        int column = -1;
        bool anyValue = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            const QStringView element = xml.name();
            if (element == QLatin1String("row")) {
                const int r = xml.attributes().value(QLatin1String("r")).toInt();
                row = r >= 1 ? r - 1 : row + 1;
                column = -1;
            } else if (element == QLatin1String("c")) {
                const QXmlStreamAttributes a = xml.attributes();
                const QStringView reference = a.value(QLatin1String("r"));
                const int at = reference.isEmpty() ? column + 1 : columnOf(reference);
                if (!reference.isEmpty() && rowOf(reference) >= 0)
                    row = rowOf(reference);
                column = at;
                const QString type = a.value(QLatin1String("t")).toString();
                const int style = a.value(QLatin1String("s")).toInt();
                std::optional<CellTable::Cell> cell = readCell(xml, book, type, style);
                if (!cell)
                    continue;
                if (row < 0 || column < 0)
                    return m_fail(QStringLiteral("工作簿已损坏：单元格位置 “%1” 无法识别。").arg(reference.toString()));
                if (row >= CellTable::maxRows)
                    return m_fail(QStringLiteral("工作表 “%1” 超过 %2 行，名单过大。").arg(sheetName).arg(CellTable::maxRows));
                if (column >= CellTable::maxColumns)
                    return m_fail(QStringLiteral("工作表 “%1” 的第 %2 行超过 %3 列。").arg(sheetName).arg(row + 1).arg(CellTable::maxColumns));
                if (table.rows.size() <= std::size_t(row))
                    table.rows.resize(std::size_t(row) + 1);
                CellTable::Row &cells = table.rows[std::size_t(row)];
                if (cells.size() <= std::size_t(column))
                    cells.resize(std::size_t(column) + 1);
                cells[std::size_t(column)] = *cell;
                anyValue = true;
            } else if (element == QLatin1String("mergeCell")) {
                const QStringList ends = xml.attributes().value(QLatin1String("ref")).toString().split(QLatin1Char(':'));
                if (ends.size() == 2)
                    merges.emplace_back(ends.at(0), ends.at(1));
            }
        }
        if (!finished(xml, name))
            return std::nullopt;
        if (!anyValue)
            return m_fail(QStringLiteral("工作表 “%1” 是空的。").arg(sheetName));
        if (!markMerged(table, merges, sheetName))
            return std::nullopt;
        return table;
    }

    // The cell the reader stands at, read to its end; nothing for a cell
    // without a value (one that only carries a style).
    std::optional<CellTable::Cell> readCell(QXmlStreamReader &xml, const Workbook &book, const QString &type, int style)
    {
        QString value;
        bool hasValue = false;
        bool formula = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                if (xml.name() == QLatin1String("v")) {
                    value = xml.readElementText();
                    hasValue = true;
                } else if (xml.name() == QLatin1String("is")) {
                    value = stringItem(xml);
                    hasValue = true;
                } else if (xml.name() == QLatin1String("f")) {
                    formula = true;
                    xml.skipCurrentElement();
                }
            } else if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
                break;
            }
        }
        if (!hasValue && !formula)
            return std::nullopt;
        CellTable::Cell cell;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = value.toInt(&ok);
            if (!ok || index < 0 || std::size_t(index) >= book.sharedStrings.size()) {
                cell.text = QString();
                cell.kind = Kind::Other;
            } else {
                cell.text = book.sharedStrings[std::size_t(index)];
            }
        } else if (type == QLatin1String("inlineStr") || type == QLatin1String("str")) {
            cell.text = value;
        } else if (type == QLatin1String("b") || type == QLatin1String("e")) {
            cell.text = type == QLatin1String("b") ? (value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE")) : value;
            cell.kind = Kind::Other;
        } else if (type == QLatin1String("d")) {
            cell.text = value;
            cell.kind = Kind::Date;
        } else if (book.dateStyles.count(style)) {
            cell.text = dateText(value);
            cell.kind = Kind::Date;
        } else {
            cell.text = numberText(value);
            cell.kind = Kind::Number;
        }
        if (formula)
            cell.kind = Kind::Formula;
        return cell;
    }

    // Marks the cells of the merged ranges, within the rows the sheet has
    // and the columns that hold a value: a range past them marks cells no
    // one can choose, and one tag of a few bytes naming A1:GR100000 would
    // otherwise make twenty million cells. Excel never overlaps ranges;
    // ranges that together cover more cells than that span must overlap,
    // and are refused before they are marked, so that a sheet of thousands
    // of copies of one range costs no more than the sheet.
    bool markMerged(CellTable &table, const std::vector<std::pair<QString, QString>> &merges, const QString &sheetName)
    {
        const int rows = int(table.rows.size());
        const int columns = table.columnCount();
        struct Range
        {
            int top, left, bottom, right;
        };
        std::vector<Range> ranges;
        qint64 area = 0;
        for (const auto &range : merges) {
            const Range r {rowOf(range.first), columnOf(range.first), std::min(rowOf(range.second), rows - 1),
                           std::min(columnOf(range.second), columns - 1)};
            if (r.top < 0 || r.left < 0 || r.bottom < r.top || r.right < r.left)
                continue;
            area += qint64(r.bottom - r.top + 1) * (r.right - r.left + 1);
            if (area > qint64(rows) * columns) {
                m_fail(QStringLiteral("工作簿已损坏：工作表 “%1” 的合并单元格互相重叠。").arg(sheetName));
                return false;
            }
            ranges.push_back(r);
        }
        for (const Range &range : ranges) {
            for (int r = range.top; r <= range.bottom; ++r) {
                CellTable::Row &cells = table.rows[std::size_t(r)];
                if (cells.size() <= std::size_t(range.right))
                    cells.resize(std::size_t(range.right) + 1);
                for (int c = range.left; c <= range.right; ++c)
                    cells[std::size_t(c)].merged = true;
            }
        }
        return true;
    }

    std::nullopt_t m_fail(const QString &why)
    {
        if (!m_anyFailure && m_error)
            *m_error = why;
        m_anyFailure = true;
        return std::nullopt;
    }

    ZipArchive &m_zip;
    QString *m_error;
    bool m_anyFailure = false;
};

} // namespace

std::optional<CellTable> XlsxReader::read(QIODevice &device, int sheet, QString *error)
{
    ZipArchive zip(device);
    if (!zip.isOpen()) {
        if (error)
            *error = QStringLiteral("这不是 Excel 工作簿（.xlsx）：文件不是有效的压缩包，可能是改了扩展名的其他文件。");
        return std::nullopt;
    }
    return Reader(zip, error).read(sheet);
}
