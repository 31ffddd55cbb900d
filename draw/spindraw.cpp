// SPDX-License-Identifier: GPL-3.0-or-later
#include "draw/spindraw.h"

#include "draw/prizedraw.h"
#include "draw/recordlock.h"
#include "platform/nativepath.h"
#include "prizes/prizetable.h"

#include <QStringList>

SpinDraw::SpinDraw(const PrizeFile &file, const PrizeTable &table, QRandomGenerator *random, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_draw(std::make_unique<PrizeDraw>(file, random))
    , m_lock(std::make_unique<RecordLock>(m_draw->recordPath()))
{
    connect(m_draw.get(), &PrizeDraw::written, this, &SpinDraw::onWritten);
    holdRecord();
    // Rules switched on later take the folder then.
    connect(m_draw.get(), &PrizeDraw::changed, this, &SpinDraw::holdRecord);
}

// The draw goes before the lock: a line still on its way is waited for
// while the folder is this program's.
SpinDraw::~SpinDraw()
{
    m_draw.reset();
}

std::optional<int> SpinDraw::start()
{
    holdRecord();
    QString refusal;
    const std::optional<int> r = m_draw->start(&refusal);
    if (!r) {
        emit refused(refusal);
        return std::nullopt;
    }
    emit startAllowed(false);
    m_drawn = *r;
    return r;
}

void SpinDraw::stop()
{
    // Where the draw is recorded, the wheel spins again once its line is
    // on the disk.
    m_awaitingRecord = m_draw->stop(m_drawn, m_table.prizes[m_drawn].name);
    if (!m_awaitingRecord)
        emit startAllowed(true);
}

// While the draws are recorded the record's folder is this program's, or,
// held by another running copy, this one draws nothing. Asked again at each
// spin: once the other has gone, this one takes over and reads the record
// as the other left it.
void SpinDraw::holdRecord()
{
    if (!m_draw->rules().recording()) {
        if (m_lock->isHeld())
            m_lock->release();
        if (!m_draw->heldElsewhere().isEmpty())
            m_draw->setHeldElsewhere(QString());
        return;
    }
    if (m_lock->take()) {
        if (!m_draw->heldElsewhere().isEmpty()) {
            m_draw->setHeldElsewhere(QString());
            m_draw->reload();
        }
        return;
    }
    if (m_draw->heldElsewhere().isEmpty())
        m_draw->setHeldElsewhere(m_lock->holderInWords());
}

void SpinDraw::sayHeldElsewhere()
{
    if (!m_draw->heldElsewhere().isEmpty())
        emit heldElsewhere(m_draw->heldElsewhere());
}

QString SpinDraw::unwrittenInWords() const
{
    const std::vector<DrawRecord::Entry> &unwritten = m_draw->unwritten();
    if (unwritten.empty())
        return QString();
    QStringList draws;
    for (const DrawRecord::Entry &e : unwritten)
        draws << QStringLiteral("%1  奖项%2 %3").arg(e.time.left(19)).arg(e.prize + 1).arg(e.name);
    return QStringLiteral("还有 %1 次抽奖没有写进抽奖记录：\n\n%2\n\n关闭后它们不再计入，请先记下。仍要关闭吗？")
        .arg(unwritten.size())
        .arg(draws.join(QLatin1Char('\n')));
}

void SpinDraw::onWritten(bool ok, const QString &what, const QString &reason, bool kept)
{
    if (m_awaitingRecord) {
        m_awaitingRecord = false;
        emit startAllowed(true);
    }
    if (ok)
        return;
    const QString words = kept
        ? QStringLiteral("%1\n\n这次抽奖已经计入（这个奖品不会再被多抽出），但还没有写进抽奖记录。"
                         "腾出磁盘空间或插回 U 盘后，程序会自动补写；补写之前不能开始下一次抽奖。\n\n文件：%2\n原因：%3")
        : QStringLiteral("%1\n\n这一行没有写进抽奖记录，请记下它。\n\n文件：%2\n原因：%3");
    emit notWritten(words.arg(what, NativePath::absolute(m_draw->recordPath()), reason));
}
