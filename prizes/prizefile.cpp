#include "prizes/prizefile.h"

#include "platform/fileprobe.h"
#include "prizes/initext.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>
#include <QVariant>

#include <sys/stat.h>
#include <unistd.h>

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

bool PrizeFile::save(const QStringList &texts, QString *error) const
{
    Q_ASSERT(texts.size() == textCount);
    // QSettings keeps a per-process cache of each file it has opened, and
    // changes it failed to write stay in that cache: the next QSettings on the
    // same path would read them back and write them out. So the values go into
    // a fresh copy of the file, which replaces the original by a rename only
    // once it is complete; the original path never holds unsaved changes.
    const QString target = writeTarget();
    QTemporaryFile copy(target + QStringLiteral(".XXXXXX"));
    copy.setAutoRemove(true);
    if (!copy.open() || !copyExistingContents(target, copy)) {
        describeFailure(error);
        return false;
    }
    copy.close();
    if (!writeValues(copy.fileName(), texts)
        || !FileProbe::replace(copy.fileName(), target)) {
        describeFailure(error);
        return false;
    }
    copy.setAutoRemove(false); // it is the prize file now
    return true;
}

QString PrizeFile::writeTarget() const
{
    // Like QSaveFile, write through a link to the file it points at.
    const QFileInfo info(m_path);
    return info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
}

bool PrizeFile::copyExistingContents(const QString &target, QFile &copy)
{
    QFile existing(target);
    struct stat st;
    if (::stat(QFile::encodeName(target).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
        // A new file gets the permissions any new file would get.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return ::fchmod(copy.handle(), 0666 & ~mask) == 0;
    }
    if (!existing.open(QIODevice::ReadOnly))
        return false;
    // Escaped like everything the program writes, so that QSettings of any Qt
    // version keeps the keys it does not own exactly as they read now.
    const QByteArray bytes = IniText::escaped(existing.readAll());
    return copy.write(bytes) == bytes.size() && copy.flush() && ::fchmod(copy.handle(), st.st_mode & 07777) == 0;
}

bool PrizeFile::writeValues(const QString &path, const QStringList &texts)
{
    QSettings settings(path, QSettings::IniFormat);
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        settings.setValue(nameKey(k), texts.value(2 * k));
        settings.setValue(pictureKey(k), texts.value(2 * k + 1));
    }
    settings.setValue(fontSizeKey, texts.value(textCount - 1));
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return false;
    return escapeInPlace(path);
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
