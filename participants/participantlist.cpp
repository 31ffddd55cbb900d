// SPDX-License-Identifier: GPL-3.0-or-later
#include "participants/participantlist.h"

#include "participants/delimitedtext.h"
#include "participants/listfilereader.h"
#include "platform/fileprobe.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

const QString fileName = QStringLiteral("mingdan.csv");
const QString nameHeader = QStringLiteral("姓名");

// A cell as Excel writes CSV: quoted where a comma, a quote or a line
// break would split it, and space kept where Excel would trim it.
QString csvCell(const QString &text)
{
    const bool quoted = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) ||
                        (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()));
    if (!quoted)
        return text;
    QString cell = text;
    cell.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

QString ParticipantList::pathIn(const QString &folder)
{
    return QDir(folder).filePath(fileName);
}

bool ParticipantList::load(const QString &path, ParticipantList *list, QString *error)
{
    *list = ParticipantList();
    if (!FileProbe::identity(path).exists)
        return true;
    const std::unique_ptr<QFile> file = FileProbe::openRegular(path);
    if (!file)
        return fail(error, QStringLiteral("名单文件无法打开（它不是普通文件，或没有读取权限）。"));
    if (file->size() > ListFileReader::maxTextBytes)
        return fail(error, QStringLiteral("名单文件超过 %1 MB。").arg(ListFileReader::maxTextBytes >> 20));
    const QByteArray bytes = file->readAll();
    if (bytes.size() != file->size())
        return fail(error, QStringLiteral("名单文件未能完整读取：%1").arg(file->errorString()));
    const std::optional<QString> text = ListFileReader::text(bytes, error);
    if (!text)
        return false;
    const std::optional<CellTable> table = DelimitedText::parse(*text, QLatin1Char(','), error);
    if (!table)
        return false;
    if (table->rows.empty())
        return true;
    // The header row says whether there is a detail column and its name;
    // a row without a name (an edit by hand) is no one.
    const CellTable::Row &header = table->rows.front();
    const bool hasDetail = header.size() >= 2;
    std::vector<Participant> people;
    people.reserve(table->rows.size() - 1);
    for (std::size_t r = 1; r < table->rows.size(); ++r) {
        const CellTable::Row &row = table->rows[r];
        if (row.empty() || row.front().text.isEmpty())
            continue;
        people.push_back({row.front().text, hasDetail && row.size() >= 2 ? row[1].text : QString()});
    }
    *list = ParticipantList(hasDetail ? header[1].text : QString(), std::move(people));
    return true;
}

bool ParticipantList::save(const QString &path, QString *error) const
{
    if (m_people.empty()) {
        if (!FileProbe::identity(path).exists || QFile::remove(path))
            return true;
        return fail(error, QStringLiteral("名单文件未能删除。"));
    }
    bool hasDetail = !m_detailHeader.isEmpty();
    for (const Participant &person : m_people)
        hasDetail = hasDetail || !person.detail.isEmpty();
    // UTF-8 behind its mark and CRLF: what Excel and WPS open as Chinese
    // text when the operator double-clicks the file.
    QString text = QStringLiteral("\uFEFF") + nameHeader;
    if (hasDetail)
        text += QLatin1Char(',') + csvCell(m_detailHeader);
    text += QStringLiteral("\r\n");
    for (const Participant &person : m_people) {
        text += csvCell(person.name);
        if (hasDetail)
            text += QLatin1Char(',') + csvCell(person.detail);
        text += QStringLiteral("\r\n");
    }
    // Written beside the old file and renamed over it once whole, so that a
    // full disk or a pulled stick leaves the old list.
    QSaveFile file(path);
    // Unbuffered, so that a write the disk takes only in part says so here
    // rather than being lost in a flush that reports nothing.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(error, QStringLiteral("名单文件无法写入：%1").arg(file.errorString()));
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(error, QStringLiteral("名单文件未能写完（磁盘可能已满）：%1").arg(why));
    }
    if (!file.commit())
        return fail(error, QStringLiteral("名单文件未能保存：%1").arg(file.errorString()));
    return true;
}
