#include "prizes/prizefile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QVariant>

#include <sys/stat.h>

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

bool PrizeFile::isSafeToRead() const
{
    // Opening a pipe or a device would block or read forever; only an
    // ordinary file (possibly behind a link) is handed to QSettings.
    struct stat st;
    if (::stat(QFile::encodeName(m_path).constData(), &st) != 0)
        return false;
    return S_ISREG(st.st_mode) && st.st_size <= maxFileBytes;
}

PrizeTable PrizeFile::load() const
{
    PrizeTable table;
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        table.prizes[k].name = PrizeTable::defaultName();
        table.prizes[k].picture = PrizeTable::defaultPicture(k);
    }
    table.fontSize = PrizeTable::defaultFontSize;
    if (!isSafeToRead())
        return table;

    const QSettings settings(m_path, QSettings::IniFormat);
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
    QSettings settings(m_path, QSettings::IniFormat);
    for (int k = 0; k < PrizeTable::prizeCount; ++k) {
        settings.setValue(nameKey(k), texts.value(2 * k));
        settings.setValue(pictureKey(k), texts.value(2 * k + 1));
    }
    settings.setValue(fontSizeKey, texts.value(textCount - 1));
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    if (error) {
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
    return false;
}

int PrizeFile::parseFontSize(const QString &text)
{
    if (text.isEmpty())
        return PrizeTable::defaultFontSize;
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}
