// SPDX-License-Identifier: GPL-3.0-or-later
#include "draw/winnerexport.h"

#include "platform/nativepath.h"
#include "platform/narrowpath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <map>
#include <memory>

namespace {

const QString defaultDetailHeader = QStringLiteral("中奖人信息");

// Without its UTC offset, as the record window shows it; the check value
// finds the line, offset and all.
QString timeOf(const DrawRecord::Entry &e)
{
    return e.time.left(19);
}

QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString savedInWords(const QSaveFile &file, const QString &path)
{
    return QStringLiteral("无法保存中奖名单。\n\n文件：%1\n原因：%2").arg(NativePath::absolute(path), file.errorString());
}

struct WorkbookCloser
{
    void operator()(lxw_workbook *workbook) const { workbook_close(workbook); }
};

} // namespace

WinnerExport::WinnerExport(const std::vector<std::vector<DrawRecord::Entry>> &rounds, bool everyRound,
                           const QString &detailHeader)
    : m_detailHeader(detailHeader.isEmpty() ? defaultDetailHeader : detailHeader)
{
    const std::size_t first = everyRound || rounds.empty() ? 0 : rounds.size() - 1;
    for (std::size_t r = first; r < rounds.size(); ++r) {
        // Within a round a void and a naming go by the draw's number.
        std::map<qint64, std::size_t> rowOf;
        for (const DrawRecord::Entry &e : rounds[r]) {
            switch (e.kind) {
            case DrawRecord::Kind::Draw:
                rowOf[e.number] = m_rows.size();
                m_rows.push_back(Row { e, QString(), false });
                break;
            case DrawRecord::Kind::Naming:
                if (const auto it = rowOf.find(e.voided); it != rowOf.end())
                    m_rows[it->second].draw.winner = e.winner;
                break;
            case DrawRecord::Kind::Void:
                m_voids.push_back(e);
                if (const auto it = rowOf.find(e.voided); it != rowOf.end()) {
                    m_rows[it->second].voided = true;
                    m_rows[it->second].voidedBecause = e.reason;
                }
                break;
            case DrawRecord::Kind::NewRound:
                break;
            }
        }
    }
}

QStringList WinnerExport::header() const
{
    return { QStringLiteral("序号"), QStringLiteral("时间"), QStringLiteral("中奖人"), m_detailHeader,
             QStringLiteral("奖项"), QStringLiteral("奖品"), QStringLiteral("校验") };
}

QByteArray WinnerExport::csv() const
{
    QStringList lines;
    QStringList head = header();
    lines << (head << QStringLiteral("已作废")).join(QLatin1Char(','));
    for (const Row &row : m_rows) {
        const DrawRecord::Entry &e = row.draw;
        const QString voided = !row.voided ? QString()
            : row.voidedBecause.isEmpty() ? QStringLiteral("是")
                                          : QStringLiteral("是（%1）").arg(row.voidedBecause);
        lines << QStringList { QString::number(e.number), timeOf(e), csvField(e.winner.name), csvField(e.winner.detail),
                               QString::number(e.prize + 1), csvField(e.name), QString::fromLatin1(e.check),
                               csvField(voided) }
                     .join(QLatin1Char(','));
    }
    return "\xEF\xBB\xBF" + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

bool WinnerExport::save(const QString &path, Format format, QString *error) const
{
    if (format == Format::Xlsx)
        return saveXlsx(path, error);
    QSaveFile file(path);
    const QByteArray bytes = csv();
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = savedInWords(file, path);
    return false;
}

// libxlsxwriter writes the workbook (a zip of XML parts, through minizip)
// to a file it opens by name; it cannot write to memory in the version
// Debian has. It opens that name with fopen, which on Windows takes the ANSI
// code page only, so it writes into a folder of our own under a plain ASCII
// name, the folder named as fopen can take it (NarrowPath), and the bytes
// are then put in place in one step, under whatever name the operator chose.
// The system's temporary folder comes first; where even that cannot be
// named so, a folder beside the target.
bool WinnerExport::saveXlsx(const QString &path, QString *error) const
{
    const auto fail = [error, &path](const QString &why) {
        if (error)
            *error = QStringLiteral("无法保存中奖名单。\n\n文件：%1\n原因：%2").arg(NativePath::absolute(path), why);
        return false;
    };
    std::unique_ptr<QTemporaryDir> work;
    QByteArray folder;
    QString why;
    for (const QString &under : { QDir::tempPath(), QFileInfo(path).absolutePath() }) {
        work = std::make_unique<QTemporaryDir>(QDir(under).filePath(QStringLiteral("winners-XXXXXX")));
        if (!work->isValid()) {
            why = QStringLiteral("临时文件夹无法创建（%1）").arg(work->errorString());
            continue;
        }
        folder = NarrowPath::of(work->path());
        if (!folder.isEmpty())
            break;
        why = QStringLiteral("临时文件夹的名字表格库无法打开（%1）").arg(NativePath::absolute(work->path()));
    }
    if (folder.isEmpty())
        return fail(why);
    const QString temporary = work->filePath(QStringLiteral("winners.xlsx"));
    const QByteArray temporaryName = folder + "/winners.xlsx";
    QByteArray tmpdir = folder;
    lxw_workbook_options options {};
    options.constant_memory = LXW_FALSE;
    options.tmpdir = tmpdir.data(); // its own scratch files, where ours are
    {
        std::unique_ptr<lxw_workbook, WorkbookCloser> book(workbook_new_opt(temporaryName.constData(), &options));
        if (!book)
            return fail(QStringLiteral("无法创建工作簿"));
        lxw_worksheet *list = workbook_add_worksheet(book.get(), "中奖名单");
        lxw_worksheet *voids = workbook_add_worksheet(book.get(), "作废");
        if (!list || !voids)
            return fail(QStringLiteral("无法创建工作表"));
        const auto text = [](lxw_worksheet *sheet, lxw_row_t row, lxw_col_t column, const QString &value) {
            if (!value.isEmpty())
                worksheet_write_string(sheet, row, column, value.toUtf8().constData(), nullptr);
        };
        const QStringList head = header();
        for (int c = 0; c < head.size(); ++c)
            text(list, 0, lxw_col_t(c), head.at(c));
        lxw_row_t r = 1;
        for (const Row &row : m_rows) {
            if (row.voided)
                continue;
            const DrawRecord::Entry &e = row.draw;
            worksheet_write_number(list, r, 0, double(e.number), nullptr);
            text(list, r, 1, timeOf(e));
            text(list, r, 2, e.winner.name);
            text(list, r, 3, e.winner.detail);
            worksheet_write_number(list, r, 4, e.prize + 1, nullptr);
            text(list, r, 5, e.name);
            text(list, r, 6, QString::fromLatin1(e.check));
            ++r;
        }
        const QStringList voidHead { QStringLiteral("序号"), QStringLiteral("时间"), QStringLiteral("作废序号"),
                                     QStringLiteral("中奖人"), m_detailHeader, QStringLiteral("奖项"),
                                     QStringLiteral("奖品"), QStringLiteral("说明"), QStringLiteral("校验") };
        for (int c = 0; c < voidHead.size(); ++c)
            text(voids, 0, lxw_col_t(c), voidHead.at(c));
        r = 1;
        for (const DrawRecord::Entry &e : m_voids) {
            worksheet_write_number(voids, r, 0, double(e.number), nullptr);
            text(voids, r, 1, timeOf(e));
            worksheet_write_number(voids, r, 2, double(e.voided), nullptr);
            text(voids, r, 3, e.winner.name);
            text(voids, r, 4, e.winner.detail);
            worksheet_write_number(voids, r, 5, e.prize + 1, nullptr);
            text(voids, r, 6, e.name);
            text(voids, r, 7, e.reason);
            text(voids, r, 8, QString::fromLatin1(e.check));
            ++r;
        }
        // Wide enough for a time, a Chinese name and a check value.
        worksheet_set_column(list, 1, 1, 20, nullptr);
        worksheet_set_column(list, 2, 3, 14, nullptr);
        worksheet_set_column(list, 5, 6, 18, nullptr);
        worksheet_set_column(voids, 1, 1, 20, nullptr);
        worksheet_set_column(voids, 3, 4, 14, nullptr);
        worksheet_set_column(voids, 6, 8, 18, nullptr);
        const lxw_error closed = workbook_close(book.release());
        if (closed != LXW_NO_ERROR)
            return fail(QString::fromUtf8(lxw_strerror(closed)));
    }
    QFile written(temporary);
    if (!written.open(QIODevice::ReadOnly))
        return fail(written.errorString());
    const QByteArray bytes = written.readAll();
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = savedInWords(file, path);
    return false;
}
