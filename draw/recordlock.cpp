// SPDX-License-Identifier: GPL-3.0-or-later
#include "draw/recordlock.h"

#include "platform/nativepath.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSysInfo>

RecordLock::RecordLock(const QString &recordPath)
    : m_path(recordPath + QStringLiteral(".lock")), m_lock(m_path)
{
    // Never stale by age: a draw night runs for hours. A holder on this
    // machine whose process is gone is stale all the same (QLockFile looks
    // its process up), and its folder is taken over.
    m_lock.setStaleLockTime(0);
}

bool RecordLock::take()
{
    return m_lock.isLocked() || m_lock.tryLock(0);
}

QString RecordLock::holderInWords() const
{
    qint64 pid = 0;
    QString host;
    QString program;
    const QString where = NativePath::folderOf(m_path);
    QString who = QStringLiteral("另一个正在运行的转盘程序");
    if (m_lock.getLockInfo(&pid, &host, &program)) {
        who += QStringLiteral("（进程 %1").arg(pid);
        if (!host.isEmpty() && host != QSysInfo::machineHostName())
            who += QStringLiteral("，在电脑 %1 上").arg(host);
        const QDateTime since = QFileInfo(m_path).lastModified();
        if (since.isValid())
            who += QStringLiteral("，%1 起").arg(since.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        who += QStringLiteral("）");
    }
    return QStringLiteral("%1正在使用这个文件夹的抽奖记录：\n%2\n\n这里只显示转盘，不能抽奖，以免同一个奖品被抽出两次。"
                          "请在那个程序里抽奖，或者关闭它后再点“启动转盘”。")
        .arg(who, where);
}
