// SPDX-License-Identifier: GPL-3.0-or-later
#include "prizes/prizefile.h"

#include "platform/fileprobe.h"
#include "prizes/initext.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryFile>
#include <QVariant>

#include <memory>

namespace {

// Seventeen values of the longest text a line editor holds, escaped, stay
// well below this. Anything larger is not a prize file, and QSettings would
// spend seconds parsing it at start-up, so it reads as missing.
constexpr qint64 maxFileBytes = 8 * 1024 * 1024;

QString nameKey(int k)
{
    return QStringLiteral("text/val_t%1").arg(k);
}

QString pictureKey(int k)
{
    return QStringLiteral("text/val_p%1").arg(k);
}

const QString fontSizeKey = QStringLiteral("text/fontSize");

// Whether a value read back from the file is the one that was written.
// Numbers and truth values go to the file as plain text and come back as
// strings, and a NaN never equals itself, so these compare by their text;
// a list does not, as every list longer than one item has the empty text.
bool sameValue(const QVariant &written, const QVariant &read)
{
    if (written == read)
        return true;
    const int type = written.userType();
    const bool list = type == QMetaType::QStringList || type == QMetaType::QVariantList;
    return !list && written.canConvert<QString>() && written.toString() == read.toString();
}

} // namespace

PrizeFile::PrizeFile(const QString &path)
    : m_path(path)
{
}

PrizeTable PrizeFile::load() const
{
    PrizeTable table;
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        table.prizes[k].name = PrizeTable::defaultName();
        table.prizes[k].picture = PrizeTable::defaultPicture(k);
    }
    table.fontSize = PrizeTable::defaultFontSize;

    // Only an ordinary file (possibly behind a link) is read: a pipe or a
    // device would block or read forever.
    const std::unique_ptr<QFile> file = FileProbe::openRegular(m_path);
    if (!file || file->size() > maxFileBytes)
        return table;
    // Files this program writes are plain ASCII and are read in place. Any
    // other (a hand-edited one) is read from an escaped copy, so that its
    // characters come out the same whichever Qt version reads them.
    const QByteArray bytes = file->read(maxFileBytes);
    file->close();
    QTemporaryFile escapedCopy;
    QString readFrom = m_path;
    if (!IniText::isAscii(bytes)) {
        const QByteArray ascii = IniText::escaped(bytes);
        if (!escapedCopy.open() || escapedCopy.write(ascii) != ascii.size() || !escapedCopy.flush())
            return table;
        readFrom = escapedCopy.fileName();
    }

    const QSettings settings(readFrom, QSettings::IniFormat);
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        // A value QSettings reads as a list (an unquoted comma) reads as
        // empty here, and so takes its default.
        const QString name = settings.value(nameKey(k)).toString();
        if (!name.isEmpty())
            table.prizes[k].name = name;
        const QString picture = settings.value(pictureKey(k)).toString();
        if (!picture.isEmpty())
            table.prizes[k].picture = picture;
    }
    table.fontSize = parseFontSize(settings.value(fontSizeKey).toString());
    return table;
}

bool PrizeFile::save(const PrizeTable &prizes, const QString &fontSizeText, QString *error) const
{
    // QSettings keeps a per-process cache of each file it has opened, and
    // changes it failed to write stay in that cache: the next QSettings on the
    // same path would read them back and write them out. So the values go into
    // a fresh copy of the file, which replaces the original by a rename only
    // once it has been read back complete; the original path never holds
    // unsaved changes.
    const QString target = writeTarget();
    QFile copy;
    if (!createCopy(target, copy)) {
        describeFailure(error);
        return false;
    }
    const bool copied = copyExistingContents(target, copy);
    copy.close();
    if (!copied || !writeValues(copy.fileName(), prizes, fontSizeText) || !FileProbe::replace(copy.fileName(), target)) {
        copy.remove();
        describeFailure(error);
        return false;
    }
    return true;
}

QString PrizeFile::writeTarget() const
{
    // Like QSaveFile, write through a link to the file it points at.
    const QFileInfo info(m_path);
    return info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
}

bool PrizeFile::createCopy(const QString &target, QFile &copy)
{
    // Made only if the name is still free, with the mode any new file gets,
    // from which the system takes away the bits the operator's umask removes.
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = target + QLatin1Char('.');
        for (int i = 0; i < 6; ++i)
            name += letters.at(int(QRandomGenerator::global()->bounded(letters.size())));
        copy.setFileName(name);
        if (copy.open(QIODevice::ReadWrite | QIODevice::NewOnly))
            return true;
        const QFileInfo taken(name);
        if (!taken.exists() && !taken.isSymLink())
            return false; // not for want of a free name
    }
    return false;
}

bool PrizeFile::copyExistingContents(const QString &target, QFile &copy)
{
    const std::unique_ptr<QFile> existing = FileProbe::openRegular(target);
    if (!existing) {
        // Nothing to keep, unless an ordinary file stands there that cannot
        // be read: replacing it would lose the keys it holds.
        return !FileProbe::identity(target).regular;
    }
    // The copy takes the old file's permissions before it holds its contents.
    const QFileDevice::Permissions modeBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (!copy.setPermissions(existing->permissions() & modeBits))
        return false;
    // Escaped like everything the program writes, so that QSettings of any Qt
    // version keeps the keys it does not own exactly as they read now.
    const QByteArray bytes = IniText::escaped(existing->readAll());
    return copy.write(bytes) == bytes.size() && copy.flush();
}

bool PrizeFile::writeValues(const QString &path, const PrizeTable &prizes, const QString &fontSizeText)
{
    QSettings settings(path, QSettings::IniFormat);
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        settings.setValue(nameKey(k), prizes.prizes[k].name);
        settings.setValue(pictureKey(k), prizes.prizes[k].picture);
    }
    settings.setValue(fontSizeKey, fontSizeText);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return false;
    return escapeInPlace(path) && holdsEverything(path, settings);
}

bool PrizeFile::holdsEverything(const QString &path, const QSettings &written)
{
    // QSettings does not learn of every failed write: on a full disk the end
    // of the file can be lost while it reports success. So what reached the
    // disk is read back and compared with what it meant to write, every key
    // it holds. It would answer this path from its cache, so the bytes are
    // read from a copy at a path it has never seen, beside the file, where
    // the save is known to be able to write.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    QTemporaryFile readBack(path + QStringLiteral(".XXXXXX"));
    if (!readBack.open() || readBack.write(bytes) != bytes.size() || !readBack.flush())
        return false;
    const QSettings onDisk(readBack.fileName(), QSettings::IniFormat);
    const QStringList keys = written.allKeys();
    if (onDisk.status() != QSettings::NoError || onDisk.allKeys() != keys)
        return false;
    for (const QString &key : keys) {
        if (!sameValue(written.value(key), onDisk.value(key)))
            return false;
    }
    return true;
}

bool PrizeFile::escapeInPlace(const QString &path)
{
    // Qt 6 writes characters outside ASCII as UTF-8; the file keeps the
    // escaped ASCII Qt 5 writes, which every Qt version reads alike.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray bytes = file.readAll();
    if (IniText::isAscii(bytes))
        return true;
    const QByteArray ascii = IniText::escaped(bytes);
    return file.seek(0) && file.write(ascii) == ascii.size() && file.resize(ascii.size()) && file.flush();
}

void PrizeFile::describeFailure(QString *error) const
{
    if (!error)
        return;
    const QFileInfo info(m_path);
    // A removed working folder still answers stat("."), but the system
    // can no longer give its name, so the absolute path stays relative.
    if (QDir::isRelativePath(info.absoluteFilePath()) || !info.dir().exists())
        *error = QStringLiteral("文件所在的文件夹不存在（可能已被删除或移走）");
    else if (info.exists() && !info.isFile())
        *error = QStringLiteral("该路径已被其他对象（如文件夹）占用");
    else
        *error = QStringLiteral("无法写入文件（磁盘已满、只读或没有权限）");
}

int PrizeFile::parseFontSize(const QString &text)
{
    if (text.isEmpty())
        return PrizeTable::defaultFontSize;
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}
