// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLockFile>
#include <QString>

// The record's folder held by one running program: a lock file beside
// jilu.csv, taken while the draws are recorded, so that a second copy
// started in the same folder (a second double-click, the first one still
// running behind the projector's window) shows the wheel but draws nothing.
// A program that crashed or was killed leaves its lock file behind; the
// next one finds its process gone and takes the folder over.
class RecordLock
{
public:
    explicit RecordLock(const QString &recordPath);

    // Takes the folder if no other running program holds it; true if this
    // program holds it now.
    bool take();
    bool isHeld() const { return m_lock.isLocked(); }
    void release() { m_lock.unlock(); }
    QString path() const { return m_path; }

    // Who holds the folder, in the operator's words: the other program's
    // process and when it took the folder, as far as its lock file says.
    QString holderInWords() const;

private:
    QString m_path;
    QLockFile m_lock;
};
