// SPDX-License-Identifier: GPL-3.0-or-later
#include "prizes/prizefile.h"

#include "platform/fileprobe.h"
#include "prizes/initext.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QSettings>
#include <QTemporaryFile>
#include <QVariant>

#include <QMap>
#include <QPair>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>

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

// bytes in a new file for QSettings to read, at a path it has never seen:
// it answers one it has read before from a cache of its own. Beside the
// file named (where the save is known to be able to write), or in the
// system's temporary folder. Null when it cannot be written whole.
std::unique_ptr<QTemporaryFile> freshCopy(const QByteArray &bytes, const QString &beside = QString())
{
    auto copy = beside.isEmpty() ? std::make_unique<QTemporaryFile>()
                                 : std::make_unique<QTemporaryFile>(beside + QStringLiteral(".XXXXXX"));
    if (!copy->open() || copy->write(bytes) != bytes.size() || !copy->flush())
        return nullptr;
    return copy;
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
    read([&table](const QSettings &settings) {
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
    });
    return table;
}

bool PrizeFile::read(const std::function<void(const QSettings &)> &use) const
{
    // Only an ordinary file (possibly behind a link) is read: a pipe or a
    // device would block or read forever.
    const std::unique_ptr<QFile> file = FileProbe::openRegular(m_path);
    if (!file || file->size() > maxFileBytes)
        return false;
    // Files this program writes are plain ASCII and are read in place. Any
    // other (a hand-edited one) is read from an escaped copy, so that its
    // characters come out the same whichever Qt version reads them.
    const QByteArray bytes = file->read(maxFileBytes);
    file->close();
    std::unique_ptr<QTemporaryFile> escapedCopy;
    QString readFrom = m_path;
    if (!IniText::isAscii(bytes)) {
        escapedCopy = freshCopy(IniText::escaped(bytes));
        if (!escapedCopy)
            return false;
        readFrom = escapedCopy->fileName();
    }
    const QSettings settings(readFrom, QSettings::IniFormat);
    use(settings);
    return true;
}

bool PrizeFile::save(const PrizeTable &prizes, const QString &fontSizeText, QString *error) const
{
    return update(
        [&](QMap<QString, QVariant> &values) {
            for (int k = 0; k < PrizeTable::prizeCount; ++k) {
                values.insert(nameKey(k), prizes.prizes[k].name);
                values.insert(pictureKey(k), prizes.prizes[k].picture);
            }
            values.insert(fontSizeKey, fontSizeText);
        },
        error);
}

bool PrizeFile::update(const std::function<void(QMap<QString, QVariant> &)> &change, QString *error) const
{
    // QSettings keeps a per-process cache of each file it has opened, and
    // changes it failed to write stay in that cache: the next QSettings on the
    // same path would read them back and write them out. So the values go into
    // a fresh file, which replaces the original by a rename only once it has
    // been read back complete; the original path never holds unsaved changes.
    const QString target = writeTarget();
    QFile copy;
    std::optional<Failure> failure = Failure::NoCopy;
    if (createCopy(target, copy)) {
        const bool permitted = takePermissions(target, copy);
        copy.close();
        QMap<QString, QVariant> values;
        failure = permitted ? readExisting(target, copy.fileName(), values) : Failure::Permissions;
        if (!failure) {
            change(values);
            if (!writeValues(copy.fileName(), values))
                failure = Failure::Write;
        }
        if (!failure && !FileProbe::replace(copy.fileName(), target))
            failure = Failure::Replace;
        if (!failure)
            return true;
        copy.remove();
    }
    if (error)
        *error = reason(*failure);
    return false;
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

// The copy takes the old file's permissions before it holds anything, where
// the file system keeps permissions at all: on one that keeps none (a FAT
// stick through FUSE) the save goes on without.
bool PrizeFile::takePermissions(const QString &target, QFile &copy)
{
    if (!FileProbe::identity(target).regular)
        return true;
    return FileProbe::copyMode(target, copy) != FileProbe::ModeCopy::Failed;
}

// Every value the old file holds, so that the keys the program does not own
// are kept. It is read from an escaped copy at a path QSettings has never
// seen (beside the new file, where the save can write), as load() reads it.
std::optional<PrizeFile::Failure> PrizeFile::readExisting(const QString &target, const QString &beside,
                                                          QMap<QString, QVariant> &values)
{
    const std::unique_ptr<QFile> existing = FileProbe::openRegular(target);
    if (!existing) {
        // Nothing to keep, unless an ordinary file stands there that cannot
        // be read: replacing it would lose the keys it holds.
        if (FileProbe::identity(target).regular)
            return Failure::OldUnreadable;
        return std::nullopt;
    }
    const std::unique_ptr<QTemporaryFile> escaped = freshCopy(IniText::escaped(existing->readAll()), beside);
    if (!escaped)
        return Failure::Write;
    const QSettings old(escaped->fileName(), QSettings::IniFormat);
    for (const QString &key : old.allKeys())
        values.insert(key, old.value(key));
    if (old.status() != QSettings::NoError)
        return Failure::OldUnreadable;
    return std::nullopt;
}

bool PrizeFile::writeValues(const QString &path, const QMap<QString, QVariant> &values)
{
    QSettings settings(path, QSettings::IniFormat);
    for (const QString &key : inWrittenOrder(values.keys()))
        settings.setValue(key, values.value(key));
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return false;
    return normaliseInPlace(path) && holdsEverything(path, settings);
}

// QSettings on Linux writes sections, and the keys in each, in the order of
// their names; on Windows it keeps the order they were set in (or read from
// a file in). Set in the first order, they come out the same on both.
QStringList PrizeFile::inWrittenOrder(QStringList keys)
{
    const auto sectionAndKey = [](const QString &key) {
        const int slash = key.indexOf(QLatin1Char('/'));
        return slash < 0 ? qMakePair(QString(), key) : qMakePair(key.left(slash), key.mid(slash + 1));
    };
    std::sort(keys.begin(), keys.end(),
              [&](const QString &a, const QString &b) { return sectionAndKey(a) < sectionAndKey(b); });
    return keys;
}

bool PrizeFile::holdsEverything(const QString &path, const QSettings &written)
{
    // QSettings does not learn of every failed write: on a full disk the end
    // of the file can be lost while it reports success. So what reached the
    // disk is read back and compared with what it meant to write, every key
    // it holds.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const std::unique_ptr<QTemporaryFile> readBack = freshCopy(file.readAll(), path);
    if (!readBack)
        return false;
    const QSettings onDisk(readBack->fileName(), QSettings::IniFormat);
    const QStringList keys = written.allKeys();
    if (onDisk.status() != QSettings::NoError || onDisk.allKeys() != keys)
        return false;
    for (const QString &key : keys) {
        if (!sameValue(written.value(key), onDisk.value(key)))
            return false;
    }
    return true;
}

bool PrizeFile::normaliseInPlace(const QString &path)
{
    // One form whichever Qt and system wrote it: escaped ASCII (Qt 6 writes
    // characters outside ASCII as UTF-8, which Qt 5 reads otherwise), and
    // lines that end in \n alone (QSettings ends them in \r\n on Windows;
    // values never hold a line end, QSettings escapes those).
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray bytes = file.readAll();
    QByteArray normal = IniText::isAscii(bytes) ? bytes : IniText::escaped(bytes);
    normal.replace("\r\n", "\n");
    if (normal == bytes)
        return true;
    return file.seek(0) && file.write(normal) == normal.size() && file.resize(normal.size()) && file.flush();
}

namespace {

// Full, or as good as: less room than a prize file takes.
bool diskIsFull(const QString &folder)
{
    const QStorageInfo storage(folder);
    return storage.isValid() && storage.isReady() && storage.bytesAvailable() >= 0
        && storage.bytesAvailable() < 64 * 1024;
}

} // namespace

QString PrizeFile::reason(Failure failure) const
{
    // What stands at the path says more than the step that failed.
    const QFileInfo info(m_path);
    // A removed working folder still answers stat("."), but the system
    // can no longer give its name, so the absolute path stays relative.
    if (QDir::isRelativePath(info.absoluteFilePath()) || !info.dir().exists())
        return QStringLiteral("文件所在的文件夹不存在（可能已被删除或移走）");
    if (info.exists() && !info.isFile())
        return QStringLiteral("该路径已被其他对象（如文件夹）占用");
    switch (failure) {
    case Failure::NoCopy:
        return QStringLiteral("文件夹只读或没有写入权限");
    case Failure::OldUnreadable:
        return QStringLiteral("原有文件无法读取或格式无法识别，为免丢失其中的内容未覆盖它");
    case Failure::Permissions:
        return QStringLiteral("新文件无法沿用原有文件的权限");
    case Failure::Write:
        return diskIsFull(info.absolutePath()) ? QStringLiteral("磁盘空间不足，文件未能完整写入")
                                               : QStringLiteral("文件未能完整写入（磁盘仍有空间，写入或读回时出错）");
    case Failure::Replace:
        break;
    }
    return QStringLiteral("无法替换原有文件（可能为只读或正被其他程序使用）");
}

int PrizeFile::parseFontSize(const QString &text)
{
    if (text.isEmpty())
        return PrizeTable::defaultFontSize;
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}
