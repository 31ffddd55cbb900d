// SPDX-License-Identifier: GPL-3.0-or-later
#include "participants/participantlist.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

// A stand-in, enough for the draw to load and keep a list: the list's own
// readers replace it.

namespace {

const QByteArray byteOrderMark("\xEF\xBB\xBF");

QString quoted(QString text)
{
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QStringList fieldsOf(const QString &line)
{
    QStringList fields(QString {});
    bool inQuotes = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('"') && inQuotes && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
            fields.last() += c;
            ++i;
        } else if (c == QLatin1Char('"')) {
            inQuotes = !inQuotes;
        } else if (c == QLatin1Char(',') && !inQuotes) {
            fields << QString();
        } else {
            fields.last() += c;
        }
    }
    return fields;
}

} // namespace

QString ParticipantList::pathIn(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("mingdan.csv"));
}

bool ParticipantList::load(const QString &path, ParticipantList *list, QString *error)
{
    *list = ParticipantList();
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith(byteOrderMark))
        bytes.remove(0, byteOrderMark.size());
    const QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return true;
    std::vector<Participant> people;
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList f = fieldsOf(lines.at(i));
        people.push_back(Participant { f.value(0), f.value(1) });
    }
    *list = ParticipantList(fieldsOf(lines.first()).value(1), std::move(people));
    return true;
}

bool ParticipantList::save(const QString &path, QString *error) const
{
    if (isEmpty())
        return !QFile::exists(path) || QFile::remove(path);
    QByteArray bytes = byteOrderMark + (QStringLiteral("姓名,") + quoted(m_detailHeader)).toUtf8() + "\r\n";
    for (const Participant &p : m_people)
        bytes += (quoted(p.name) + QLatin1Char(',') + quoted(p.detail)).toUtf8() + "\r\n";
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
