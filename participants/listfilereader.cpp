// SPDX-License-Identifier: GPL-3.0-or-later
#include "participants/listfilereader.h"

#include "participants/delimitedtext.h"
#include "participants/xlsxreader.h"
#include "platform/fileprobe.h"
#include "prizes/initext.h"

#include <QFileInfo>

namespace {

const QByteArray zipSignature("PK\x03\x04", 4);
// The compound file every .xls (Excel 97 to 2003) is.
const QByteArray oldExcelSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

std::optional<CellTable> refuse(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

// Whether text holds a control character a written list never has: a
// picture or a program read as text is full of them.
bool hasControlCharacters(const QString &text)
{
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r')
            return true;
    }
    return false;
}

} // namespace

ListFileReader::Kind ListFileReader::kindOf(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return Kind::Workbook;
    if (suffix == QLatin1String("csv"))
        return Kind::Csv;
    return Kind::Text;
}

std::optional<QString> ListFileReader::text(const QByteArray &bytes, QString *error)
{
    // The prize file's reading, so that a list and peizhi.ini saved by one
    // editor read alike; Latin-1 is what it falls back to for bytes that
    // are neither, which a list of names written in China never is.
    const IniText::Encoding encoding = IniText::detect(bytes);
    QString decoded = IniText::decode(bytes);
    if (encoding == IniText::Encoding::Latin1 || hasControlCharacters(decoded)) {
        if (error)
            *error = QStringLiteral("这不是文本文件，或者它的编码无法识别（请存为 UTF-8 或 GBK）。");
        return std::nullopt;
    }
    return decoded;
}

std::optional<CellTable> ListFileReader::read(const QString &path, int sheet, QString *error)
{
    const std::unique_ptr<QFile> file = FileProbe::openRegular(path);
    if (!file)
        return refuse(error, QStringLiteral("文件无法打开（它不存在、不是普通文件，或没有读取权限）。"));
    const Kind kind = kindOf(path);
    const qint64 cap = kind == Kind::Workbook ? maxWorkbookBytes : maxTextBytes;
    if (file->size() > cap)
        return refuse(error, QStringLiteral("文件超过 %1 MB，不像是一份名单。").arg(cap >> 20));
    const QByteArray head = file->peek(8);
    if (head.startsWith(oldExcelSignature))
        return refuse(error, QStringLiteral("这是旧版 Excel 文件（.xls）：请在 Excel 中另存为 .xlsx 或 CSV 后再导入。"));
    if (kind == Kind::Workbook) {
        if (!head.startsWith(zipSignature))
            return refuse(error, QStringLiteral("这不是 Excel 工作簿（.xlsx）：可能是改了扩展名的图片或其他文件。"));
        return XlsxReader::read(*file, sheet, error);
    }
    if (head.startsWith(zipSignature))
        return refuse(error, QStringLiteral("这是一个压缩文件（可能是 .xlsx 工作簿）：请把扩展名改为 .xlsx 再导入。"));
    const QByteArray bytes = file->readAll();
    if (bytes.size() != file->size())
        return refuse(error, QStringLiteral("文件未能完整读取：%1").arg(file->errorString()));
    const std::optional<QString> decoded = text(bytes, error);
    if (!decoded)
        return std::nullopt;
    if (kind == Kind::Csv)
        return DelimitedText::parse(*decoded, QLatin1Char(','), error);
    return DelimitedText::parseTabbed(*decoded, error);
}
