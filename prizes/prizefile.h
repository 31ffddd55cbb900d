// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "prizes/prizetable.h"

#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class QSettings;

// Reads and writes the prize file, an INI file in QSettings' format with all
// keys in the section "text". Relative paths resolve against the working folder.
class PrizeFile
{
public:
    // A name and a picture for each prize, and the font size.
    static constexpr int keyCount = 2 * PrizeTable::prizeCount + 1;

    explicit PrizeFile(const QString &path = QStringLiteral("./peizhi.ini"));

    QString path() const { return m_path; }

    // Missing or empty values take the defaults. A missing, unreadable or
    // non-regular file (a folder, a pipe...) reads as all values missing.
    PrizeTable load() const;

    // Writes each prize's name and picture exactly as given, empty ones too,
    // and the font size as the text the operator typed (which may be empty,
    // "07" or, in a hand-edited file, anything): prizes.fontSize is not
    // used. Returns false, with a reason in *error, when the file could not
    // be written; the existing file is then left as it was.
    bool save(const PrizeTable &prizes, const QString &fontSizeText, QString *error = nullptr) const;

    // The font-size text as stored: empty gives the default, text that is not
    // a whole base-10 32-bit number gives 0.
    static int parseFontSize(const QString &text);

    // The file as QSettings reads it, handed to use, for the keys of other
    // sections; false, and use not called, where load() would find nothing.
    bool read(const std::function<void(const QSettings &)> &use) const;
    // Saves the file with change made to every value it holds, as save()
    // saves it: the old file replaced only once the new one is whole, and
    // left as it was, with a reason in *error, when that fails.
    bool update(const std::function<void(QMap<QString, QVariant> &)> &change, QString *error = nullptr) const;

private:
    // The step of a save that failed, which tells the operator what to mend.
    enum class Failure {
        NoCopy,        // no new file could be made beside the old one
        Permissions,   // the new file could not take the old one's permissions
        OldUnreadable, // the old file could not be read, so its keys would be lost
        Write,         // the new values did not reach the disk whole
        Replace,       // the new file could not take the old one's place
    };

    QString writeTarget() const;
    QString reason(Failure failure) const;
    static bool createCopy(const QString &target, QFile &copy);
    static bool takePermissions(const QString &target, QFile &copy);
    // Fills values, or says why they cannot be kept.
    static std::optional<Failure> readExisting(const QString &target, const QString &beside,
                                               QMap<QString, QVariant> &values);
    static bool writeValues(const QString &path, const QMap<QString, QVariant> &values);
    static QStringList inWrittenOrder(QStringList keys);
    static bool normaliseInPlace(const QString &path);
    static bool holdsEverything(const QString &path, const QSettings &written);

    QString m_path;
};
