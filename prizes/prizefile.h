#pragma once

#include "prizes/prizetable.h"

#include <QFile>
#include <QString>
#include <QStringList>

// Reads and writes the prize file, an INI file in QSettings' format with all
// keys in the section "text". Relative paths resolve against the working folder.
class PrizeFile
{
public:
    static constexpr int textCount = 2 * PrizeTable::prizeCount + 1;

    explicit PrizeFile(const QString &path = QStringLiteral("./peizhi.ini"));

    QString path() const { return m_path; }

    // Missing or empty values take the defaults. A missing, unreadable or
    // non-regular file (a folder, a pipe...) reads as all values missing.
    PrizeTable load() const;

    // Writes the 17 texts as given: for each prize its name then its picture,
    // then the font size. Returns false, with a reason in *error, when the
    // file could not be written; the existing file is then left as it was.
    bool save(const QStringList &texts, QString *error = nullptr) const;

    // The font-size text as stored: empty gives the default, text that is not
    // a whole base-10 32-bit number gives 0.
    static int parseFontSize(const QString &text);

private:
    QString writeTarget() const;
    void describeFailure(QString *error) const;
    static bool createCopy(const QString &target, QFile &copy);
    static bool copyExistingContents(const QString &target, QFile &copy);
    static bool writeValues(const QString &path, const QStringList &texts);
    static bool escapeInPlace(const QString &path);

    QString m_path;
};
